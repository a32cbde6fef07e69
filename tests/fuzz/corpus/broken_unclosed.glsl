#beginglsl vertexshader open
body
