KelmiraWeb.glsl: the normal modes of the browser page, in the block format of
Kelmira.glsl. WebGL2 has no geometry shaders, so the page draws the normals
program as lines instead: one instance of 12 line ends per triangle of each
draw call, and this vertex shader does what geomShaderNormals does on the
desktop. It fetches the triangle's corners from two textures the page makes
of the mesh's buffers: meshFloats holds the vertex buffer, one float a texel,
and meshIndices the index buffer, one index a texel, in rows of 1024 texels.

The program is this block with fragmentShader_simple of Kelmira.glsl. A block
of the same name in Kelmira.glsl is taken instead of this one, so the page's
editor can change it too. Written in the desktop dialect like Kelmira.glsl:
the page rewrites the version line.

Uniforms set by the page for each draw: meshLayout (floats per vertex, the
position's offset, the normal's offset or -1 when the normal is the constant
constantNormal), firstIndex (where the draw's indices start) and stripMode
(1 for a triangle strip, 0 for a list of triangles). The others are the
desktop normals program's: projectionMatrix, modelviewMatrix, drawEdges,
cullBackFaces.

#beginglsl vertexshader vertexShader_NormalLines
#version 330 core
uniform mat4 projectionMatrix;
uniform mat4 modelviewMatrix;
uniform int drawEdges;
uniform int cullBackFaces;

uniform sampler2D meshFloats;
uniform usampler2D meshIndices;
uniform ivec4 meshLayout;
uniform int firstIndex;
uniform int stripMode;
uniform vec3 constantNormal;

out vec3 theColor;

const int rowLength = 1024;                // texels per row of both textures
const float normalLength = 0.3;            // eye-space units
const vec3 normalColor = vec3(1.0, 1.0, 0.0);
const vec3 edgeColor = vec3(1.0, 1.0, 1.0);
const vec4 nowhere = vec4(2.0, 2.0, 2.0, 1.0);   // outside the clip volume

float FetchFloat(int i)
{
    return texelFetch(meshFloats, ivec2(i % rowLength, i / rowLength), 0).r;
}

vec3 FetchVec3(int i)
{
    return vec3(FetchFloat(i), FetchFloat(i + 1), FetchFloat(i + 2));
}

// Corner k of triangle t in the order a geometry shader gets it: a strip's
// odd triangles swap their first two corners, keeping the strip's winding.
int CornerVertex(int t, int k)
{
    int at = firstIndex + 3 * t + k;
    if (stripMode == 1) {
        at = firstIndex + t + ((t % 2 == 1 && k < 2) ? 1 - k : k);
    }
    return int(texelFetch(meshIndices, ivec2(at % rowLength, at / rowLength), 0).r);
}

void main()
{
    int t = gl_InstanceID;
    vec4 clip[3];
    vec3 eyePos[3];
    vec3 eyeNormal[3];
    // Inverse transpose, as in the plain program: keeps normals perpendicular.
    mat3 normalMatrix = transpose(inverse(mat3(modelviewMatrix)));
    for (int k = 0; k < 3; k++) {
        int v = CornerVertex(t, k) * meshLayout.x;
        vec4 eye = modelviewMatrix * vec4(FetchVec3(v + meshLayout.y), 1.0);
        vec3 normal = meshLayout.z >= 0 ? FetchVec3(v + meshLayout.z) : constantNormal;
        clip[k] = projectionMatrix * eye;
        eyePos[k] = eye.xyz;
        eyeNormal[k] = normalize(normalMatrix * normal);
    }

    // Twice the signed area in normalised device coordinates; positive when
    // the corners run counter-clockwise on the screen.
    vec2 a = clip[1].xy / clip[1].w - clip[0].xy / clip[0].w;
    vec2 b = clip[2].xy / clip[2].w - clip[0].xy / clip[0].w;
    bool culled = cullBackFaces == 1 && a.x * b.y - a.y * b.x < 0.0;

    int end = gl_VertexID % 2;
    if (gl_VertexID < 6) {           // the normal of corner gl_VertexID / 2
        int k = gl_VertexID / 2;
        theColor = normalColor;
        gl_Position = end == 0 ? clip[k] : projectionMatrix * vec4(eyePos[k] + normalLength * eyeNormal[k], 1.0);
    } else {                         // edge from corner e to corner e + 1
        int k = ((gl_VertexID - 6) / 2 + end) % 3;
        theColor = edgeColor;
        gl_Position = drawEdges == 1 ? clip[k] : nowhere;
    }
    if (culled) {
        gl_Position = nowhere;
    }
}
#endglsl
