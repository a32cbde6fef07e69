Kelmira.glsl: the shaders of the Kelmira demo, as named code blocks.

Each block starts with a line "#beginglsl <type> <name>" and ends with a line
"#endglsl"; the lines between are its GLSL source. <type> is vertexshader,
fragmentshader, geometryshader or codeblock (shared code compiled together
with a typed block). The program compiles blocks by name, so keep the names.
Text outside blocks, like this header, is ignored.

Vertex inputs (fixed locations, set by the program): 0 position, 1 colour,
2 normal, each a vec3. Uniforms: projectionMatrix and modelviewMatrix (both
programs), drawEdges and cullBackFaces (the normals program only).


The plain program's vertex shader: transforms the vertex and shades its colour
with one fixed directional light, so filled surfaces read as 3D.

#beginglsl vertexshader vertexShader_PosColorOnly2
#version 330 core
layout (location = 0) in vec3 vertPos;
layout (location = 1) in vec3 vertColor;
layout (location = 2) in vec3 vertNormal;

uniform mat4 projectionMatrix;
uniform mat4 modelviewMatrix;

out vec3 theColor;

// Direction towards the light in eye space: up, right and towards the viewer.
const vec3 lightDir = normalize(vec3(0.4, 0.8, 0.6));
const float ambient = 0.3;

void main()
{
    gl_Position = projectionMatrix * (modelviewMatrix * vec4(vertPos, 1.0));
    // Normals need the inverse transpose: the scene scales non-uniformly.
    mat3 normalMatrix = transpose(inverse(mat3(modelviewMatrix)));
    vec3 n = normalize(normalMatrix * vertNormal);
    float diffuse = max(dot(n, lightDir), 0.0);
    theColor = vertColor * (ambient + (1.0 - ambient) * diffuse);
}
#endglsl


The fragment shader of both programs: the interpolated colour, opaque.

#beginglsl fragmentshader fragmentShader_simple
#version 330 core
in vec3 theColor;
out vec4 fragColor;

void main()
{
    fragColor = vec4(theColor, 1.0);
}
#endglsl


The normals program's vertex shader: hands the eye-space position and normal
on to the geometry shader, which draws the lines.

#beginglsl vertexshader vertexShader_PosColorNormalInfo
#version 330 core
layout (location = 0) in vec3 vertPos;
layout (location = 1) in vec3 vertColor;
layout (location = 2) in vec3 vertNormal;

uniform mat4 projectionMatrix;
uniform mat4 modelviewMatrix;

out VertexData {
    vec3 eyePos;
    vec3 eyeNormal;   // unit length, eye space
} vOut;

void main()
{
    vec4 eyePos = modelviewMatrix * vec4(vertPos, 1.0);
    gl_Position = projectionMatrix * eyePos;
    vOut.eyePos = eyePos.xyz;
    // Inverse transpose, as in the plain program: keeps normals perpendicular.
    mat3 normalMatrix = transpose(inverse(mat3(modelviewMatrix)));
    vOut.eyeNormal = normalize(normalMatrix * vertNormal);
}
#endglsl


The normals program's geometry shader: per triangle, a yellow line along each
vertex's normal and, when drawEdges is 1, the triangle's edges in white.
While cullBackFaces is 1 a back-facing triangle draws nothing at all (GL face
culling does not apply to lines, so the shader does it). Front facing means
counter-clockwise on the screen.

#beginglsl geometryshader geomShaderNormals
#version 330 core
layout (triangles) in;
layout (line_strip, max_vertices = 10) out;   // 3 normals of 2 + 4 for the edges

in VertexData {
    vec3 eyePos;
    vec3 eyeNormal;
} gIn[];

uniform mat4 projectionMatrix;
uniform int drawEdges;
uniform int cullBackFaces;

out vec3 theColor;

const float normalLength = 0.3;            // eye-space units
const vec3 normalColor = vec3(1.0, 1.0, 0.0);
const vec3 edgeColor = vec3(1.0, 1.0, 1.0);

// Twice the signed area of the triangle in normalised device coordinates;
// positive when its vertices run counter-clockwise on the screen.
float SignedArea()
{
    vec2 p0 = gl_in[0].gl_Position.xy / gl_in[0].gl_Position.w;
    vec2 p1 = gl_in[1].gl_Position.xy / gl_in[1].gl_Position.w;
    vec2 p2 = gl_in[2].gl_Position.xy / gl_in[2].gl_Position.w;
    vec2 a = p1 - p0;
    vec2 b = p2 - p0;
    return a.x * b.y - a.y * b.x;
}

void main()
{
    if (cullBackFaces == 1 && SignedArea() < 0.0) {
        return;
    }
    for (int i = 0; i < 3; i++) {
        theColor = normalColor;
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
        theColor = normalColor;
        vec3 tip = gIn[i].eyePos + normalLength * gIn[i].eyeNormal;
        gl_Position = projectionMatrix * vec4(tip, 1.0);
        EmitVertex();
        EndPrimitive();
    }
    if (drawEdges == 1) {
        for (int i = 0; i < 4; i++) {
            theColor = edgeColor;
            gl_Position = gl_in[i % 3].gl_Position;
            EmitVertex();
        }
        EndPrimitive();
    }
}
#endglsl
