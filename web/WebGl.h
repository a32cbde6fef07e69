// The browser's GL, shimmed where WebGL2 lacks what the desktop code calls.
// The project's GL header (gl/GlEntryPoints.h) declares the page's own entry
// points (PageGl*, which its macros give GL's names); the shim files here
// define them, each doing its work, then calling Emscripten's own
// (emscripten_gl*) where there is one. What each stands in for:
//
//   glShaderSource   the desktop version line rewritten (GlslEs.h), so file
//                    lines and error columns stay the file's own
//   glPolygonMode    WEBGL_polygon_mode where the browser offers it; else
//                    (or with wireframe=edges) the mode is kept, and
//                    triangles drawn in GL_LINE show their edges only:
//                    the fragment shaders discard what lies off an edge, by
//                    barycentric coordinates of their own vertex attribute
//   glMapBuffer,     a write-only mapping into a copy in memory, uploaded
//   glUnmapBuffer    whole at the unmapping (WebGL2 maps nothing)
//   glBufferData     also kept as that copy, for the two uses below
//   glUseProgram     remembered, to tell the normals program's draws
//   glDrawElements   with the normals program: lines instead, 12 line ends a
//                    triangle (6 without edges) in one draw, whose vertex
//                    shader fetches the triangle's corners from textures of
//                    the mesh's buffers (the desktop geometry shader's work;
//                    SwiftShader draws one instance a triangle about eight
//                    times slower than this at resolution 80); in the barycentric
//                    wireframe: the triangles drawn unindexed with their
//                    barycentric coordinates
//
//   (both draws)     a part's strips (the floor's and the surface's rows) in
//                    one call from the frame after the first, joined by the
//                    restart index or listed in one texture (DrawShims.cpp)
//
// Conventions: buffer copies are byte for byte what GL holds; the textures
// the lines fetch are made from them (MeshTextures.h) on texture units 0 to 2,
// again after every change of the buffer. No stand-in asks WebGL anything in
// a frame (each answer waits for the GPU process): the bindings they need are
// noted as they are made, and a vertex array's layout is asked once (again
// after a change of its attributes, a mesh rebuilt).
#pragma once
// Vertex attribute of the barycentric coordinates in the edges-only wireframe.
constexpr unsigned barycentricAttribLoc = 7;

// After the context is current: finds WEBGL_polygon_mode, unless the
// barycentric wireframe is asked for. Before any shader is compiled.
void InstallWebGlShims(bool barycentricWireframe);

// "WEBGL_polygon_mode" or "barycentric edges".
const char* WireframeMethod();
