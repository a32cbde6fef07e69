KelmiraWeb.glsl: the normal modes of the browser page, in the block format of
Kelmira.glsl. WebGL2 has no geometry shaders, so the page draws the normals
program as lines instead: for each triangle of a draw call, 12 line ends (6
without edges, endsPerTriangle), and this vertex shader does for each line
end what geomShaderNormals does on the desktop. It fetches the triangle from
textures the page makes of the mesh's buffers, one texel each, in rows of
1024 texels: meshTriangles holds each triangle's three vertex numbers,
meshPositions and meshNormals each vertex's position and normal.

The program is this block with fragmentShader_simple of Kelmira.glsl. A block
of the same name in Kelmira.glsl is taken instead of this one, so the page's
editor can change it too. Written in the desktop dialect like Kelmira.glsl:
the page rewrites the version line.

Uniforms the page sets for each draw: firstTriangle (the texel of the draw's
first triangle), stripMode (1 for a triangle strip, whose odd triangles swap
their first two corners to keep the strip's winding), hasNormals (0 when the
mesh's normal is the constant constantNormal, as the floor's is) and
endsPerTriangle (12, or 6 when drawEdges is 0). The others
are the desktop normals program's: projectionMatrix, modelviewMatrix,
drawEdges, cullBackFaces.

#beginglsl vertexshader vertexShader_NormalLines
#version 330 core
uniform mat4 projectionMatrix;
uniform mat4 modelviewMatrix;
uniform int drawEdges;
uniform int cullBackFaces;

uniform usampler2D meshTriangles;
uniform sampler2D meshPositions;
uniform sampler2D meshNormals;
uniform int firstTriangle;
uniform int stripMode;
uniform int hasNormals;
uniform vec3 constantNormal;
uniform int endsPerTriangle;

out vec3 theColor;

const int rowLength = 1024;                // texels per row of the textures
const float normalLength = 0.3;            // eye-space units
const vec3 normalColor = vec3(1.0, 1.0, 0.0);
const vec3 edgeColor = vec3(1.0, 1.0, 1.0);
const vec4 nowhere = vec4(2.0, 2.0, 2.0, 1.0);   // outside the clip volume

ivec2 Texel(int i)
{
    return ivec2(i % rowLength, i / rowLength);
}

vec4 EyePosition(int vertex)
{
    return modelviewMatrix * vec4(texelFetch(meshPositions, Texel(vertex), 0).xyz, 1.0);
}

void main()
{
    int t = gl_VertexID / endsPerTriangle;
    int id = gl_VertexID % endsPerTriangle;
    ivec3 c = ivec3(texelFetch(meshTriangles, Texel(firstTriangle + t), 0).xyz);
    if (stripMode == 1 && t % 2 == 1) {
        c = c.yxz;
    }
    vec4 eye0 = EyePosition(c.x);
    vec4 eye1 = EyePosition(c.y);
    vec4 eye2 = EyePosition(c.z);
    vec4 clip0 = projectionMatrix * eye0;
    vec4 clip1 = projectionMatrix * eye1;
    vec4 clip2 = projectionMatrix * eye2;

    // Twice the signed area in normalised device coordinates; positive when
    // the corners run counter-clockwise on the screen.
    vec2 a = clip1.xy / clip1.w - clip0.xy / clip0.w;
    vec2 b = clip2.xy / clip2.w - clip0.xy / clip0.w;
    if (cullBackFaces == 1 && a.x * b.y - a.y * b.x < 0.0) {
        gl_Position = nowhere;
        theColor = normalColor;
        return;
    }

    int end = id % 2;
    bool normalLine = id < 6;
    // A normal's line runs from its corner; edge e runs from corner e to e + 1.
    int k = normalLine ? id / 2 : ((id - 6) / 2 + end) % 3;
    vec4 eye = k == 0 ? eye0 : (k == 1 ? eye1 : eye2);
    gl_Position = k == 0 ? clip0 : (k == 1 ? clip1 : clip2);
    theColor = normalLine ? normalColor : edgeColor;
    if (normalLine && end == 1) {
        int vertex = k == 0 ? c.x : (k == 1 ? c.y : c.z);
        vec3 normal = hasNormals == 1 ? texelFetch(meshNormals, Texel(vertex), 0).xyz : constantNormal;
        // Inverse transpose, as in the plain program: keeps normals perpendicular.
        mat3 normalMatrix = transpose(inverse(mat3(modelviewMatrix)));
        vec3 tip = eye.xyz + normalLength * normalize(normalMatrix * normal);
        gl_Position = projectionMatrix * vec4(tip, 1.0);
    }
    if (!normalLine && drawEdges != 1) {
        gl_Position = nowhere;
    }
}
#endglsl
