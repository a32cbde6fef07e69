#beginglsl pixelshader p
#endglsl
