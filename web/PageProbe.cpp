/*
 * Finds the value one shader line computes at a picked pixel by compiling the line's block again
 * with an extra output and drawing the picked triangle by itself. RunPageProbe turns away requests
 * it cannot answer before it changes any GL state. It then saves that state, takes a program from
 * Program, sets the uniforms and corners, and hands over to ProbeFragment or ProbeVertex. Both
 * draw once for each column of the value and accept the bits only after reading a flag of 2, which
 * tells that the line ran. The GL objects and the last program stay in `objects` and `built`, so
 * repeating a probe builds nothing new.
 */
#include "PageProbe.h"

#include "AppState.h"
#include "FloorSurfaceGeometry.h"
#include "GlEntryPoints.h"
#include "GlInfoLog.h"
#include "GlShaderMgr.h"
#include "GlslEs.h"
#include "ProbeSites.h"
#include "SceneParts.h"
#include "SceneSetup.h"
#include "ShaderPrograms.h"

#include <webgl/webgl1.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The probe's own GL objects, made at the first probe and kept, as the
// inspector's are: a 1x1 unsigned integer target, the corners' buffer and
// vertex array, the transform feedback buffer.
struct ProbeObjects {
    GLuint fbo = 0;
    GLuint colour = 0;
    GLuint corners = 0;
    GLuint vao = 0;
    GLuint feedback = 0;
} objects;

// The last program built, kept while the same texts are probed again.
struct BuiltProbe {
    // The shared shader's name and both own texts joined by newlines; empty when nothing is
    // cached.
    std::string key;
    GLuint program = 0;
    // Shaders compiled for this program, 0 where a stage has none. The frame's shared shader is
    // not stored here, so clearing the cache leaves it alone.
    GLuint own[2] = {0, 0};
} built;

// The state a probe changes, put back as it was.
class SavedState {
public:
    // The constant colour and normal are context state, not part of a vertex array, so rebinding
    // the old array would not bring them back. The same holds for the array buffer binding. Draw
    // and read buffer choices need no saving because they belong to the probe's own framebuffer.
    SavedState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetVertexAttribfv(colorAttribLoc, GL_CURRENT_VERTEX_ATTRIB, color);
        glGetVertexAttribfv(normalAttribLoc, GL_CURRENT_VERTEX_ATTRIB, normal);
        discard = glIsEnabled(GL_RASTERIZER_DISCARD);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~SavedState() {
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vao));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glVertexAttrib4fv(colorAttribLoc, color);
        // A four-component set makes TrackBindings drop its noted constant normal, so
        // ReadMeshLayout asks GL for it until the frame sets one with glVertexAttrib3f again.
        glVertexAttrib4fv(normalAttribLoc, normal);
        Enable(GL_RASTERIZER_DISCARD, discard);
        Enable(GL_SCISSOR_TEST, scissor);
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

    static void Enable(GLenum capability, GLboolean on) {
        if (on) {
            glEnable(capability);
        } else {
            glDisable(capability);
        }
    }

private:
    GLint program = 0;
    GLint vao = 0;
    GLint arrayBuffer = 0;
    GLint fbo = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLfloat color[4] = {0, 0, 0, 1};
    GLfloat normal[4] = {0, 0, 0, 1};
    GLboolean discard = GL_FALSE;
    GLboolean scissor = GL_FALSE;
};

// The desktop's draw calls of one part in a pass: a call a strip for the
// floor and the surface, one for the others.
int PartDrawCalls(const ScenePart& part) {
    return std::strcmp(part.mesh->name, "floor") == 0 || std::strcmp(part.mesh->name, "surface") == 0 ? meshResolution
                                                                                                        : 1;
}

// The picked triangle's draw as the Lab's frame inspector numbers draws:
// the desktop's calls counted from 1 over the frame's passes.
int DrawNumber(const PagePick& pick) {
    const SceneTable<ScenePart> parts = SceneParts();
    int draws = 0;
    // Walks one pass in the frame's order, ground before figure. `draws` is captured by reference,
    // so what an earlier pass counted carries over into the next call.
    const auto passDraws = [&](ScenePass pass, bool stopAtPick) {
        for (const SceneGroup group : {SceneGroup::Ground, SceneGroup::Figure}) {
            for (int i = 0; i < parts.count; ++i) {
                const ScenePart& part = parts[i];
                if (part.group != group || (part.passes & pass) == 0) {
                    continue;
                }
                if (stopAtPick && i == pick.part) {
                    const int n = meshResolution;
                    const bool floor = std::strcmp(part.mesh->name, "floor") == 0;
                    const bool surface = std::strcmp(part.mesh->name, "surface") == 0;
                    // A strip of L indices makes L - 2 triangles, so dividing the picked
                    // triangle's number by that gives its strip. With 2 draws counted before, 20
                    // triangles a strip and triangle 45 picked, the result is 2 + 45 / 20 + 1 = 5.
                    // A perStrip of 0 marks a part drawn in one call and keeps the division from
                    // running.
                    const int perStrip = floor ? FloorStripLength(n) - 2 : surface ? SurfaceStripLength(n) - 2 : 0;
                    return draws + (perStrip > 0 ? pick.triangle / perStrip : 0) + 1;
                }
                draws += PartDrawCalls(part);
            }
        }
        return 0;
    };
    // The normals pass is counted in full ahead of the plain pass, whose triangles are the ones
    // picked. Its return value has no use; it runs for what it adds to `draws`.
    if (normalMode == 2) {
        passDraws(normalsPass, false);
    }
    return passDraws(plainPass, true);
}

// Returns 0 on failure with no shader left behind. `error` gets the first line of the log, and the
// console gets all of it.
GLuint Compile(GLenum type, const std::string& text, std::string& error) {
    const GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    // The GL name here is the page's shim (PageGlShaderSource), so in the barycentric wireframe
    // this text gets the same prologue and epilogue as the frame's shaders. That keeps its
    // varyings in step with the shared vertex shader's.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        const std::string log = ShaderInfoLog(shader);
        error = "the instrumented block did not compile: " + log.substr(0, log.find('\n'));
        std::printf("Kelmira: the probe's instrumented block did not compile:\n%s\n", log.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The program of `shared` (the frame's compiled shader, or 0) and the
// probe's own texts; the cached one for the same key.
GLuint Program(GLuint shared, const std::string ownTexts[2], const GLenum ownTypes[2], bool feedback,
               std::string& error) {
    // `feedback` needs no place in the key: a fragment probe leaves the vertex text empty and a
    // vertex probe fills it, so the two kinds cannot share a key.
    const std::string key = std::to_string(shared) + "\n" + ownTexts[0] + "\n" + ownTexts[1];
    if (built.key == key && built.program != 0) {
        return built.program;
    }
    if (built.program != 0) {
        glDeleteProgram(built.program);
    }
    for (GLuint s : built.own) {
        if (s != 0) {
            glDeleteShader(s);
        }
    }
    // Emptied before building, so a failed compile or link leaves no deleted names in the cache
    // and the next probe tries again.
    built = BuiltProbe{};
    GLuint own[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // An empty text means the stage comes from `shared`.
        if (ownTexts[i].empty()) {
            continue;
        }
        own[i] = Compile(ownTypes[i], ownTexts[i], error);
        if (own[i] == 0) {
            // The first shader is not yet in `built`, so nothing else would free it when the
            // second fails.
            if (i == 1 && own[0] != 0) {
                glDeleteShader(own[0]);
            }
            return 0;
        }
    }
    const GLuint program = glCreateProgram();
    if (shared != 0) {
        glAttachShader(program, shared);
    }
    for (GLuint s : own) {
        if (s != 0) {
            glAttachShader(program, s);
        }
    }
    if (feedback) {
        // Takes effect at the next link, so it has to come before glLinkProgram. Interleaving puts
        // both varyings of a corner side by side, which gives the five-word stride ProbeVertex
        // reads.
        glTransformFeedbackVaryings(program, 2, probeVertexVaryings, GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        const std::string log = ProgramInfoLog(program);
        error = "the instrumented program did not link: " + log.substr(0, log.find('\n'));
        std::printf("Kelmira: the probe's instrumented program did not link:\n%s\n", log.c_str());
        // The shared shader belongs to the frame and is left undeleted; the program and the
        // probe's own shaders go.
        glDeleteProgram(program);
        for (GLuint s : own) {
            if (s != 0) {
                glDeleteShader(s);
            }
        }
        return 0;
    }
    built.key = key;
    built.program = program;
    built.own[0] = own[0];
    built.own[1] = own[1];
    return program;
}

// The picked triangle's three corners, positions then normals, in the
// pick's order, in the probe's vertex array.
void BindCorners(const PickMesh& mesh, const PagePick& pick) {
    // Nine floats of positions, then nine of normals. Vertex 7 of the mesh has its position at
    // floats 21 to 23, and as corner 1 it goes to data[3] to data[5], with its normal at data[12]
    // to data[14].
    float data[18];
    for (int k = 0; k < 3; ++k) {
        const std::size_t v = pick.indices[k];
        std::copy(&mesh.positions[3 * v], &mesh.positions[3 * v] + 3, data + 3 * k);
        if (!mesh.normals.empty()) {
            std::copy(&mesh.normals[3 * v], &mesh.normals[3 * v] + 3, data + 9 + 3 * k);
        }
    }
    // The buffer is made together with the vertex array, so one test covers both.
    if (objects.vao == 0) {
        glGenVertexArrays(1, &objects.vao);
        glGenBuffers(1, &objects.corners);
    }
    glBindVertexArray(objects.vao);
    glBindBuffer(GL_ARRAY_BUFFER, objects.corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STREAM_DRAW);
    glEnableVertexAttribArray(posAttribLoc);
    glVertexAttribPointer(posAttribLoc, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (mesh.normals.empty()) {
        glDisableVertexAttribArray(normalAttribLoc);
        glVertexAttrib3f(normalAttribLoc, 0.0f, 1.0f, 0.0f);  // the floor's constant normal, as the frame gives it
    } else {
        glEnableVertexAttribArray(normalAttribLoc);
        // The normals start after three corners of three floats, 36 bytes into the buffer.
        glVertexAttribPointer(normalAttribLoc, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(9 * sizeof(float)));
    }
    const Color& c = SceneParts()[mesh.part].color;
    glVertexAttrib3f(colorAttribLoc, c.r, c.g, c.b);  // the constant colour the frame gave the part
}

// Leaves `program` current, which SetColumn and the draws rely on. A uniform the linker dropped
// has location -1, and GL ignores a set to that. `m` can serve both matrices because
// glUniformMatrix4fv copies it before returning.
void SetUniforms(GLuint program, const PickScene& scene, const PickMesh& mesh) {
    glUseProgram(program);
    float m[16];
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionMatrix"), 1, GL_FALSE, scene.projection.ToFloatColumns(m));
    glUniformMatrix4fv(glGetUniformLocation(program, "modelviewMatrix"), 1, GL_FALSE, mesh.modelview.ToFloatColumns(m));
}

// Picks what the instrumented block writes out: a column of the value, or with -1, in the fragment
// probe, the flag for whether the line ran.
void SetColumn(GLuint program, int column) { glUniform1i(glGetUniformLocation(program, probeColumnUniform), column); }

// The probe's own draws, of its own vertex array and off the frame: WebGL's
// entry point itself, as the shims' own draws, so no frame's draw sees them.
void DrawCorners(GLenum mode) { emscripten_glDrawArrays(mode, 0, 3); }

// The fragment line: the triangle drawn into the 1x1 target, the picked
// pixel its one pixel.
void ProbeFragment(ProbeResult& r, GLuint program, int location, const PickScene& scene, int x, int y) {
    if (objects.fbo == 0) {
        glGenFramebuffers(1, &objects.fbo);
        GLint bound = 0;  // the unit's texture may be one the normals' lines fetch from
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGenTextures(1, &objects.colour);
        glBindTexture(GL_TEXTURE_2D, objects.colour);
        // One immutable level makes the texture complete as an attachment without any filter
        // settings.
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32UI, 1, 1);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, objects.fbo);
    // WebGL takes output i to colour attachment i alone.
    const GLenum attachment = static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + location);
    // The free location can differ from block to block, so the texture is attached for this probe
    // and detached at its end. Otherwise a later probe at another location would find it on two
    // attachments.
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, objects.colour, 0);
    GLenum buffers[8];
    for (int i = 0; i < 8; ++i) {
        // At location 1 the list is GL_NONE, then GL_COLOR_ATTACHMENT1, with a count of 2. Outputs
        // at lower locations, the block's own colour among them, are thrown away.
        buffers[i] = i == location ? attachment : GL_NONE;
    }
    glDrawBuffers(location + 1, buffers);
    glReadBuffer(attachment);
    // The frame's scissor box need not cover pixel (0, 0) of the target, and it would cut off
    // clears as well as draws.
    glDisable(GL_SCISSOR_TEST);
    // Size stays the same and only the origin moves, so the triangle is interpolated as in the
    // frame. With a viewport at (0, 0) and pixel (320, 200) picked, the origin becomes (-320,
    // -200) and that pixel lands on (0, 0).
    glViewport(scene.viewport.x - x, scene.viewport.y - y, scene.viewport.width, scene.viewport.height);
    std::uint32_t bits[16] = {};
    // The flag pass comes first, then the columns: a three-column matrix takes passes -1, 0, 1 and
    // 2.
    for (int c = -1; c < r.type.columns; ++c) {
        SetColumn(program, c);
        static const GLuint zero[4] = {0, 0, 0, 0};
        // An unsigned integer target needs this typed clear. The index is the draw buffer's, equal
        // to the location. Clearing to 0 is what lets a pixel without a fragment be told from one
        // where the line did not run.
        glClearBufferuiv(GL_COLOR, location, zero);
        DrawCorners(GL_TRIANGLES);
        GLuint v[4] = {0, 0, 0, 0};
        glReadPixels(0, 0, 1, 1, GL_RGBA_INTEGER, GL_UNSIGNED_INT, v);
        // 2 means the line ran, 0 that no fragment reached the pixel, and anything else that a
        // fragment was shaded without reaching the line.
        if (c < 0 && v[0] != 2) {
            r.error = v[0] == 0 ? "the picked draw's shaders leave no fragment at the pixel"
                                : NotRunError(r.line, "the pixel");
            // Leaves the loop, not the function, so that the texture is still detached below.
            break;
        }
        // Column c fills words 4c to 4c + 3, so column 2 goes to bits[8] to bits[11]. The flag
        // pass lands in column 0's place, and the next pass overwrites it.
        std::copy(v, v + 4, bits + 4 * std::max(c, 0));
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
    if (!r.error.empty()) {
        return;
    }
    r.value = ProbeValueOfBits(r.type, bits);
    r.hasValue = true;
}

// The vertex line: the corners as points, captured.
void ProbeVertex(ProbeResult& r, GLuint program, const PagePick& pick) {
    // Four words of value bits, then the flag at index 4. Corner 2 has words 10 to 14, its flag at
    // 14.
    constexpr int stride = 5;  // words: bits, ran
    if (objects.feedback == 0) {
        glGenBuffers(1, &objects.feedback);
    }
    std::uint32_t bits[3][16] = {};
    // Stays on when this returns; SavedState puts the old setting back.
    glEnable(GL_RASTERIZER_DISCARD);
    for (int c = 0; c < r.type.columns && r.error.empty(); ++c) {
        SetColumn(program, c);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, objects.feedback);
        // Room for exactly three corners, 60 bytes. It fills the buffer that glBindBufferBase has
        // just bound, since that call sets the general binding point too.
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, 3 * stride * 4, nullptr, GL_STREAM_READ);
        // The mode must match the draw's. Points give one record for each corner, in the order
        // BindCorners stored them.
        glBeginTransformFeedback(GL_POINTS);
        DrawCorners(GL_POINTS);
        glEndTransformFeedback();
        std::uint32_t words[3 * stride] = {};
        // Reads through the general binding, so it must come after the feedback has ended and
        // before the unbinding below.
        glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, sizeof words, words);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
        for (int i = 0; i < 3; ++i) {
            if (words[stride * i + 4] != 2) {
                // The error also ends the column loop through its condition, so a corner that
                // missed the line leaves no partly filled value in the result.
                r.error = NotRunError(r.line, "corner " + std::to_string(i));
                break;
            }
            std::copy(words + stride * i, words + stride * i + 4, bits[i] + 4 * c);
        }
    }
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
    if (!r.error.empty()) {
        return;
    }
    // Listed in the same corner order as `bits` and the pick's weights, so index i means one
    // corner in all three.
    const double clipW[3] = {pick.vertices[0].clip[3], pick.vertices[1].clip[3], pick.vertices[2].clip[3]};
    SetCornerValues(r, bits, pick.weights.weights, clipW);
}

// Body lines after the #version line move down in GLSL ES by the lines
// ToGlslEs puts after it: `line` as the ES text numbers it.
unsigned EsLine(const std::string& desktop, const std::string& es, unsigned line) {
    const std::size_t version = desktop.find("#version");
    if (version == std::string::npos || es == desktop) {
        return line;
    }
    const unsigned versionLine =
        1 + static_cast<unsigned>(std::count(desktop.begin(), desktop.begin() + static_cast<std::ptrdiff_t>(version), '\n'));
    const unsigned added = static_cast<unsigned>(std::count(es.begin(), es.end(), '\n') -
                                                 std::count(desktop.begin(), desktop.end(), '\n'));
    return line <= versionLine ? line : line + added;
}

}  // namespace

ProbeResult RunPageProbe(const PickScene& scene, const PagePick& pick, bool pickable, int x, int y, unsigned line) {
    ProbeResult r;
    r.line = line;
    std::size_t index = 0;
    ProbeSite site;
    // Leaves the reason in r.error on failure. The early returns from here down to the saving of
    // state work the same way: the caller gets a result with an error and no value.
    if (!FindProbeLine(line, index, site, r.error)) {
        return r;
    }
    const ShdrInfo& block = GlShaderMgr::GetShdrInfo(index);
    const unsigned begin = static_cast<unsigned>(block.beginLine);
    if (static_cast<ProbeStage>(block.shaderType) == ProbeStage::geometry) {
        r.error = ProbeLineName(line) + " is in block " + block.blockName +
            ", a geometry shader: the page has no geometry stage (WebGL 2 has none); KelmiraLab probes it";
        return r;
    }
    if (!pickable) {
        r.error = "the page picks filled triangles alone: turn wireframe off, or leave normal mode 1, to probe";
        return r;
    }
    if (!pick.found) {
        r.error = "no part of the scene is drawn at the picked pixel";
        return r;
    }
    // The page picks the plain program's triangles alone.
    const std::vector<DiagnosticProgram> programs = DiagnosticPrograms();
    const std::vector<std::string> blocks = programs.empty() ? std::vector<std::string>{} : programs[0].blocks;
    // A line in a block the plain program does not use has no value at this pixel, so the error
    // names the draw that did cover it.
    if (std::find(blocks.begin(), blocks.end(), block.blockName) == blocks.end()) {
        r.error = UnusedBlockError(line, block.blockName, DrawNumber(pick), "plain");
        return r;
    }
    const PickMesh* mesh = nullptr;
    // Meshes are matched by part number, not by their place in the list, since the scene holds
    // just the parts the frame drew.
    for (const PickMesh& m : scene.meshes) {
        mesh = m.part == pick.part ? &m : mesh;
    }
    if (mesh == nullptr) {
        r.error = "no part of the scene is drawn at the picked pixel";
        return r;
    }
    SetProbeSite(r, index, site);

    // The block as WebGL compiles it, instrumented there.
    const std::string es = ToGlslEs(block.sourceText);
    const ProbeSite esSite = FindProbeSite(es, EsLine(block.sourceText, es, line - begin));
    if (!esSite.error.empty() || esSite.variable != site.variable) {
        r.error = "the probe cannot find " + ProbeLineName(line) + " in the block's GLSL ES text";
        return r;
    }
    const bool fragment = r.stage == ProbeStage::fragment;
    // Chosen from the ES text so that the probe's output does not take a location the block
    // already uses.
    const int location = fragment ? FreeFragmentLocation(es) : 0;
    std::string texts[2];
    GLenum types[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    GLuint shared = 0;
    if (fragment) {
        const std::string& vertexBlock = blocks.front();
        const std::size_t at = GlShaderMgr::FindShdrInfo(vertexBlock);
        // FindShdrInfo returns the block count when there is no such name, so that index must not
        // be looked up. Using the frame's own compiled vertex shader puts the triangle where the
        // frame put it.
        shared = at == GlShaderMgr::NumShdrInfo() ? 0 : GlShaderMgr::GetShdrInfo(at).compiledShader;
        if (shared == 0) {
            r.error = UncompiledBlockError(vertexBlock);
            return r;
        }
        texts[1] = InstrumentBlock(es, esSite, r.stage, location);
    } else {
        texts[0] = InstrumentBlock(es, esSite, r.stage);
        // Some GLs draw nothing with a vertex shader alone, rasterising off or not.
        texts[1] = "#version 300 es\nvoid main()\n{\n}\n";
    }

    // Needs a name: a temporary would put the state back at once. Held to the end of the function,
    // it restores the state on the failed build's return as well as on the last one.
    const SavedState saved;
    const GLuint program = Program(shared, texts, types, !fragment, r.error);
    if (program == 0) {
        return r;
    }
    // Has to run before either probe, as their SetColumn calls act on the current program.
    SetUniforms(program, scene, *mesh);
    BindCorners(*mesh, pick);
    if (fragment) {
        ProbeFragment(r, program, location, scene, x, y);
    } else {
        ProbeVertex(r, program, pick);
    }
    return r;
}
