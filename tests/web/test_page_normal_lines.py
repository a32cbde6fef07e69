"""The normal lines share their points: the page's block makes 9 points a
triangle and the lines between them are drawn by index. A block written for
the page before (12 line ends a triangle, read from endsPerTriangle), as a
student's Kelmira.glsl may still hold, draws the same picture as the page's
own block, and the console says once that it is the older kind.
"""
import os
import shutil
import tempfile
import unittest

from PIL import ImageChops

import webpage

# The page's block as it was before its lines shared their points.
OLDER_BLOCK = """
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
"""

NOTE = "note: this vertexShader_NormalLines reads endsPerTriangle"

# (what, the address's keys): the normals with edges, without them, of back
# faces too, and a run of strips of the floor's.
STATES = [
    ("normals and edges", "n"),
    ("normals under the filled scene", "w+n+n"),
    ("culling off, normals of back faces", "w+c+n"),
    ("resolution 1, normals", "m+m+m+n"),
]


class NormalLinesTest(unittest.TestCase):
    def setUp(self):
        self.browser = webpage.Browser()
        self.addCleanup(self.browser.close)

    def serve(self, directory=webpage.WEB_DIR):
        server = webpage.PageServer(directory)
        self.addCleanup(server.close)
        return server

    def page_with_the_older_block(self):
        directory = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, directory)
        for name in os.listdir(webpage.WEB_DIR):
            if not name.startswith(".") and os.path.isfile(os.path.join(webpage.WEB_DIR, name)):
                shutil.copy(os.path.join(webpage.WEB_DIR, name), directory)
        with open(os.path.join(directory, "Kelmira.glsl"), "a") as f:
            f.write(OLDER_BLOCK)
        return self.serve(directory)

    def picture_and_console(self, server, keys):
        self.browser.open(server.url("?overlay=0&frames=4&keys=r+" + keys))
        self.browser.wait_frames_drawn()
        return (self.browser.canvas_picture(),
                self.browser.evaluate("document.getElementById('console').textContent"))

    def test_an_older_block_draws_what_the_pages_block_draws_and_says_so(self):
        shipped = self.serve()
        older = self.page_with_the_older_block()
        for what, keys in STATES:
            with self.subTest(what=what):
                ours, our_console = self.picture_and_console(shipped, keys)
                theirs, their_console = self.picture_and_console(older, keys)
                self.assertIsNone(ImageChops.difference(ours, theirs).getbbox())
                self.assertIsNotNone(ImageChops.difference(ours, ours.point(lambda v: 0)).getbbox())
                self.assertNotIn(NOTE, our_console)
                self.assertEqual(their_console.count(NOTE), 1)


if __name__ == "__main__":
    unittest.main()
