header text
#beginglsl codeblock shared
vec3 F();
#endglsl
#beginglsl FragmentShader fs extra
  x

   #endglsl
