KelmiraWeb.glsl: the normal modes of the browser page, in the block format of
Kelmira.glsl. WebGL2 has no geometry shaders, so the page draws the normals
program as lines instead, and this vertex shader does what geomShaderNormals
does on the desktop, for 9 points a triangle of a draw call: vertex 9t + p is
point p of triangle t. Point 2k is corner k and point 2k + 1 the tip of its
normal (the yellow lines); points 6 to 8 are the corners again, in the edges'
white. The page draws the lines between them: each normal, then, when
drawEdges is 1, the edges 6-7, 7-8 and 8-6, so a point two lines share runs
the shader once. The shader fetches the triangle from textures the page
makes of the mesh's buffers, one texel each, in rows of 1024 texels:
meshTriangles holds each triangle's three vertex numbers, meshPositions and
meshNormals each vertex's position and normal.

The program is this block with fragmentShader_simple of Kelmira.glsl. A block
of the same name in Kelmira.glsl is taken instead of this one, so the page's
editor can change it too. Written in the desktop dialect like Kelmira.glsl:
the page rewrites the version line. (A block that still reads the uniform
endsPerTriangle, 12 line ends a triangle, is drawn as that block was, more
slowly, and the console says so.)

Uniforms the page sets for each draw: firstTriangle (the texel of the draw's
first triangle), stripMode (1 for a triangle strip, whose odd triangles swap
their first two corners to keep the strip's winding) and hasNormals (0 when
the mesh's normal is the constant constantNormal, as the floor's is). The
others are the desktop normals program's: projectionMatrix, modelviewMatrix,
cullBackFaces, and drawEdges, which the lines drawn follow already.

#beginglsl vertexshader vertexShader_NormalLines
#version 330 core
uniform mat4 projectionMatrix;
uniform mat4 modelviewMatrix;
uniform int cullBackFaces;

uniform usampler2D meshTriangles;
uniform sampler2D meshPositions;
uniform sampler2D meshNormals;
uniform int firstTriangle;
uniform int stripMode;
uniform int hasNormals;
uniform vec3 constantNormal;

out vec3 theColor;

const int rowLength = 1024;                // texels per row of the textures
const int pointsPerTriangle = 9;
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
    int t = gl_VertexID / pointsPerTriangle;
    int p = gl_VertexID % pointsPerTriangle;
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

    bool edgePoint = p >= 6;
    int k = edgePoint ? p - 6 : p / 2;
    vec4 eye = k == 0 ? eye0 : (k == 1 ? eye1 : eye2);
    gl_Position = k == 0 ? clip0 : (k == 1 ? clip1 : clip2);
    theColor = edgePoint ? edgeColor : normalColor;
    if (!edgePoint && p % 2 == 1) {
        int vertex = k == 0 ? c.x : (k == 1 ? c.y : c.z);
        vec3 normal = hasNormals == 1 ? texelFetch(meshNormals, Texel(vertex), 0).xyz : constantNormal;
        // Inverse transpose, as in the plain program: keeps normals perpendicular.
        mat3 normalMatrix = transpose(inverse(mat3(modelviewMatrix)));
        vec3 tip = eye.xyz + normalLength * normalize(normalMatrix * normal);
        gl_Position = projectionMatrix * vec4(tip, 1.0);
    }
}
#endglsl
