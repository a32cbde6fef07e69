#beginglsl codeblock
#endglsl
#beginglsl codeblock
