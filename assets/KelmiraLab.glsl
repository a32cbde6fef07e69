KelmiraLab.glsl: the Lab's own shaders, for its frame inspector, as named code
blocks in the format of Kelmira.glsl. The Lab builds this file into itself
when it is compiled: it is not read from the working directory, so the
inspector works whatever Kelmira.glsl holds, and editing Kelmira.glsl never
touches these. Block names begin with "kelmiraLab_", apart from any a student
gives a block of Kelmira.glsl.

Both programs draw a recorded draw call again, with the matrices the frame
uploaded for it: vertex input 0 (position), uniforms projectionMatrix and
modelviewMatrix, composed exactly as the plain program composes them.


#beginglsl vertexshader kelmiraLab_positionVertex
#version 330 core
layout (location = 0) in vec3 vertPos;

uniform mat4 projectionMatrix;
uniform mat4 modelviewMatrix;

void main()
{
    gl_Position = projectionMatrix * (modelviewMatrix * vec4(vertPos, 1.0));
}
#endglsl


The ID pass: each pixel holds who drew it into an unsigned integer target,
red the part's row in the scene table plus 1 (0 is the background), green
the triangle within the draw (gl_PrimitiveID, counted from 0 in each draw
call, culled triangles included), blue the draw's number in the frame.

#beginglsl fragmentshader kelmiraLab_idFragment
#version 330 core
uniform uint partCode;
uniform uint drawCode;

layout (location = 0) out uvec4 id;

void main()
{
    id = uvec4(partCode, uint(gl_PrimitiveID), drawCode, 1u);
}
#endglsl


Outlines: the triangles of the draw being stepped to, and the picked one,
in one flat colour.

#beginglsl fragmentshader kelmiraLab_outlineFragment
#version 330 core
uniform vec3 outlineColor;

out vec4 fragColor;

void main()
{
    fragColor = vec4(outlineColor, 1.0);
}
#endglsl
