#endglsl
