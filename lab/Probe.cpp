/*
 * Replays one recorded draw with an instrumented shader and reads back the bits that one source
 * line produced. RunProbe checks the line and the pick, gathers the shaders, takes a program from
 * the one-entry cache or compiles and links it, sets the frame's uniforms, then hands over to the
 * fragment, vertex or geometry routine. Those run the draw once per matrix column, selected by a
 * uniform, and read the results from an integer target, a feedback buffer or both. The target, the
 * buffer and the last program outlive the call; a SavedProbeState holds the GL state for its
 * duration.
 */
#include "Probe.h"

#include "AppState.h"
#include "GlDrawObserver.h"
#include "GlInfoLog.h"
#include "GlShaderMgr.h"
#include "OffscreenTarget.h"
#include "ProbeSites.h"
#include "SceneParts.h"
#include "ShaderPrograms.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The probe's framebuffer: unsigned integer bits and a depth buffer, the
// viewport's size; and its transform feedback buffer. Never deleted, as the
// inspector's other GL objects.
struct ProbeTargets {
    OffscreenTarget buffers;
    // Size the target was last made for; 0 after a failed attempt, so a later request of positive
    // size builds it anew.
    int width = 0;
    int height = 0;
    GLuint feedback = 0;
    GLuint query = 0;
} targets;

// The last program built, kept while the same texts are probed again (a
// pick followed every frame in the window).
struct BuiltProbe {
    // Empty while nothing is cached. RunProbe's keys begin with the stage number, so they never
    // match the empty one.
    std::string key;
    GLuint program = 0;
    std::vector<GLuint> own;  // shaders made for it alone
} built;

// The state a probe changes, put back as it was.
class SavedProbeState {
public:
    // Must be constructed before the probe's first GL change, because the destructor puts back
    // whatever was current here.
    SavedProbeState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        glGetIntegerv(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, &feedback);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        // The constant colour attribute is context state, not part of a vertex array, so it needs
        // saving apart from the vao. SetFrameUniforms overwrites it.
        glGetVertexAttribfv(colorAttribLoc, GL_CURRENT_VERTEX_ATTRIB, color);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        discard = glIsEnabled(GL_RASTERIZER_DISCARD);
    }
    ~SavedProbeState() {
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vao));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));
        // glBindBufferBase also changes the general binding of the same target, so the indexed
        // point is released first and the saved general binding restored after it. The other order
        // would leave 0 bound.
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLuint>(feedback));
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
        glVertexAttrib4fv(colorAttribLoc, color);
        Enable(GL_DEPTH_TEST, depthTest);
        Enable(GL_SCISSOR_TEST, scissorTest);
        Enable(GL_CULL_FACE, cull);
        Enable(GL_RASTERIZER_DISCARD, discard);
    }
    SavedProbeState(const SavedProbeState&) = delete;
    SavedProbeState& operator=(const SavedProbeState&) = delete;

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
    GLint drawFbo = 0;
    GLint readFbo = 0;
    GLint feedback = 0;
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    GLfloat color[4] = {0, 0, 0, 1};
    GLboolean depthTest = GL_TRUE;
    GLboolean scissorTest = GL_FALSE;
    GLboolean cull = GL_FALSE;
    GLboolean discard = GL_FALSE;
};

// Returns 0 on failure with the shader already deleted. The caller's error gets the first line of
// the log, or all of it when it has no line break; stderr gets the whole log.
GLuint Compile(GLenum type, const std::string& text, std::string& error) {
    const GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        const std::string log = ShaderInfoLog(shader);
        error = "the instrumented block did not compile: " + log.substr(0, log.find('\n'));
        std::fprintf(stderr, "KelmiraLab: the probe's instrumented block did not compile:\n%s\n", log.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The program of these shaders, transform feedback capturing `varyings`
// (interleaved); the cached one for the same key.
GLuint Link(const std::string& key, const std::vector<GLuint>& shared, const std::vector<GLuint>& own,
            const char* const* varyings, int varyingCount, std::string& error) {
    if (built.program != 0) {
        glDeleteProgram(built.program);
    }
    for (GLuint s : built.own) {
        glDeleteShader(s);
    }
    // Emptied before the new program is tried, so that a failed link cannot leave a key that leads
    // to a deleted program.
    built = BuiltProbe{};
    const GLuint program = glCreateProgram();
    for (GLuint s : shared) {
        glAttachShader(program, s);
    }
    for (GLuint s : own) {
        glAttachShader(program, s);
    }
    if (varyingCount > 0) {
        // The captured varyings take effect at link time, so they must be named before
        // glLinkProgram.
        glTransformFeedbackVaryings(program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        const std::string log = ProgramInfoLog(program);
        error = "the instrumented program did not link: " + log.substr(0, log.find('\n'));
        std::fprintf(stderr, "KelmiraLab: the probe's instrumented program did not link:\n%s\n", log.c_str());
        glDeleteProgram(program);
        for (GLuint s : own) {
            glDeleteShader(s);
        }
        return 0;
    }
    built = BuiltProbe{key, program, own};
    return program;
}

// Leaves `program` current, which the later calls rely on: SetColumn's glUniform1i and the draws
// act on the current program. A uniform the program lacks has location -1, which GL ignores, so a
// vertex line's reduced program can take the same calls.
void SetFrameUniforms(GLuint program, const DrawList& list, const DrawRecord& d) {
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionMatrix"), 1, GL_FALSE, list.projection);
    glUniformMatrix4fv(glGetUniformLocation(program, "modelviewMatrix"), 1, GL_FALSE, d.modelview);
    if (d.drawEdges >= 0) {
        glUniform1i(glGetUniformLocation(program, "drawEdges"), d.drawEdges);
    }
    glUniform1i(glGetUniformLocation(program, "cullBackFaces"), d.culling ? 1 : 0);
    if (d.part >= 0 && d.part < SceneParts().count) {
        const Color& c = SceneParts()[d.part].color;
        glVertexAttrib3f(colorAttribLoc, c.r, c.g, c.b);  // the constant colour the frame gave the part
    }
}

// The target reaches from the window's origin to the viewport's far corner, so that window
// coordinates can be used in it unchanged. With a viewport at x = 200 that is 800 wide, the target
// is 1000 wide and pixel 950 lies inside.
bool MakeTarget(const DrawList& list, std::string& error) {
    const int width = list.viewport.x + list.viewport.width;
    const int height = list.viewport.y + list.viewport.height;
    if (targets.buffers.Exists() && targets.width == width && targets.height == height) {
        return true;
    }
    std::string why;
    // GL_RGBA32UI stores four 32-bit words with no conversion or blending, so the bits of a float
    // or an integer come back exactly as the shader wrote them.
    if (width <= 0 || height <= 0 || !targets.buffers.Create(width, height, why, GL_RGBA32UI)) {
        targets.width = targets.height = 0;
        error = "the probe's framebuffer cannot be made (" + why + ")";
        return false;
    }
    targets.width = width;
    targets.height = height;
    return true;
}

// The draw into the target at the pixel alone, its colour at output
// `location`; the bits left there (0s where nothing was drawn).
void DrawAtPixel(const DrawRecord& d, int location, int x, int y, GLuint bits[4]) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets.buffers.Framebuffer());
    GLenum buffers[8];
    for (int i = 0; i < 8; ++i) {
        // Entry i says where fragment output i goes. For location 2 the list is none, none,
        // attachment 0, and three entries are passed, so the block's ordinary colour outputs are
        // dropped.
        buffers[i] = i == location ? GL_COLOR_ATTACHMENT0 : GL_NONE;
    }
    glDrawBuffers(location + 1, buffers);
    glEnable(GL_SCISSOR_TEST);
    // The scissor confines the two clears below as well as the draw, so a pass touches one pixel
    // however large the target is.
    glScissor(x, y, 1, 1);
    static const GLuint zero[4] = {0, 0, 0, 0};
    static const GLfloat farDepth = 1.0f;
    // The index here counts draw buffers, not attachments, so it is `location` although the
    // attachment is number 0.
    glClearBufferuiv(GL_COLOR, location, zero);
    glClearBufferfv(GL_DEPTH, 0, &farDepth);
    // With the depth cleared to the far plane, the draw's own triangles compete at the pixel as
    // they do in the frame, but nothing from other draws can hide them.
    glEnable(GL_DEPTH_TEST);
    SavedProbeState::Enable(GL_CULL_FACE, d.culling);
    glPolygonMode(GL_FRONT_AND_BACK, d.wireframe ? GL_LINE : GL_FILL);
    glBindVertexArray(d.vao);
    DrawIndexed({d.vao, d.mode, d.count, d.type, d.offset});
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.buffers.Framebuffer());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // An integer attachment can only be read with an integer format; plain GL_RGBA would be a GL
    // error.
    glReadPixels(x, y, 1, 1, GL_RGBA_INTEGER, GL_UNSIGNED_INT, bits);
}

// Columns from 0 select which four words the instrumented block puts out; -1 selects the pass that
// tells whether the line ran.
void SetColumn(GLuint program, int column) { glUniform1i(glGetUniformLocation(program, probeColumnUniform), column); }

// Makes the buffer and the query together on first use, then gives the buffer new storage for each
// pass. It ends up on the general binding, which glGetBufferSubData reads from, and on indexed
// point 0, where the capture is written.
void FeedbackBuffer(GLsizeiptr bytes) {
    if (targets.feedback == 0) {
        glGenBuffers(1, &targets.feedback);
        glGenQueries(1, &targets.query);
    }
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, targets.feedback);
    glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, targets.feedback);
}

// The fragment line: its value at the pixel.
void ProbeFragment(ProbeResult& r, GLuint program, int location, const DrawRecord& d, const PickResult& pick) {
    std::uint32_t bits[16] = {};
    for (int c = -1; c < r.type.columns; ++c) {
        SetColumn(program, c);
        GLuint v[4] = {0, 0, 0, 0};
        DrawAtPixel(d, location, pick.pixelX, pick.pixelY, v);
        // The first pass tells three cases apart: 0 is the cleared value, so no fragment arrived;
        // 2 means the line ran; anything else is a fragment that did not reach the line. The
        // column passes are skipped unless it ran.
        if (c < 0 && v[0] != 2) {
            r.error = v[0] == 0 ? "the picked draw's shaders leave no fragment at the pixel"
                                : NotRunError(r.line, "the pixel");
            return;
        }
        // Four words a column: column 2 lands in words 8 to 11. The flag of pass -1 lands in
        // column 0 and is overwritten by the next pass.
        std::copy(v, v + 4, bits + 4 * std::max(c, 0));
    }
    r.value = ProbeValueOfBits(r.type, bits);
    r.hasValue = true;
}

// The vertex line: at the picked triangle's corners, as points.
void ProbeVertex(ProbeResult& r, GLuint program, const DrawRecord& d, const PickResult& pick) {
    int slots[3];
    if (!TriangleIndexSlots(d.mode, pick.primitive, slots)) {
        r.error = "the picked draw's triangles cannot be replayed";
        return;
    }
    constexpr int stride = 5;  // words: bits, ran
    std::uint32_t bits[3][16] = {};
    glEnable(GL_RASTERIZER_DISCARD);
    glBindVertexArray(d.vao);
    for (int c = 0; c < r.type.columns; ++c) {
        SetColumn(program, c);
        FeedbackBuffer(3 * stride * 4);
        glBeginTransformFeedback(GL_POINTS);
        // One draw for each corner, so the records arrive in corner order whatever the draw's own
        // mode is.
        for (int i = 0; i < 3; ++i) {
            // Byte offset of the corner's index in the element buffer: slot 7 of 2-byte indices
            // starting at 100 is at 114. Drawing through the index keeps gl_VertexID what it was
            // in the frame.
            const std::uintptr_t at = d.offset + static_cast<std::uintptr_t>(slots[i] * IndexBytes(d.type));
            DrawIndexed({d.vao, GL_POINTS, 1, d.type, at});
        }
        glEndTransformFeedback();
        std::uint32_t words[3 * stride] = {};
        glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, sizeof words, words);
        for (int i = 0; i < 3; ++i) {
            // The flag is the fifth word of a record, so corner 1 has it at word 9. One corner
            // that missed the line ends the probe, as the value at the pixel needs all three.
            if (words[stride * i + 4] != 2) {
                r.error = NotRunError(r.line, "corner " + std::to_string(i));
                return;
            }
            std::copy(words + stride * i, words + stride * i + 4, bits[i] + 4 * c);
        }
    }
    // Window-space weights alone are not perspective-correct; the corners' clip w is needed along
    // with them.
    const double clipW[3] = {pick.vertices[0].clip[3], pick.vertices[1].clip[3], pick.vertices[2].clip[3]};
    SetCornerValues(r, bits, pick.weights.weights, clipW);
}

// The geometry line: each vertex emitted for the picked primitive, and the
// value at the pixel.
void ProbeGeometry(ProbeResult& r, GLuint program, const DrawRecord& d, const PickResult& pick) {
    GLint maxVertices = 0;
    GLint outputType = GL_POINTS;
    glGetProgramiv(program, GL_GEOMETRY_VERTICES_OUT, &maxVertices);
    glGetProgramiv(program, GL_GEOMETRY_OUTPUT_TYPE, &outputType);
    // A geometry shader puts out strips, but transform feedback records them as separate
    // primitives, and the mode given at its start has to match the output type.
    const GLenum mode = outputType == GL_LINE_STRIP ? GL_LINES : outputType == GL_TRIANGLE_STRIP ? GL_TRIANGLES : GL_POINTS;
    const int perPrimitive = mode == GL_LINES ? 2 : mode == GL_TRIANGLES ? 3 : 1;
    constexpr int stride = 7;  // words: bits, ran, primitive, vertex
    // Room for the primitives up to and including the picked one. A strip of n vertices splits
    // into fewer than n triangles, so 3n records are enough: primitive 4 with at most 6 vertices
    // gives 5 * 6 * 3 = 90 records, 2520 bytes. What later primitives emit may not fit and is not
    // needed.
    const std::size_t capacity =
        static_cast<std::size_t>(pick.primitive + 1) * static_cast<std::size_t>(std::max(maxVertices, 1)) * 3;
    std::map<std::uint32_t, std::vector<std::uint32_t>> emitted;  // by vertex number: bits of each column, ran
    std::uint32_t pixelBits[16] = {};
    bool atPixel = false;
    for (int c = -1; c < r.type.columns; ++c) {
        SetColumn(program, c);
        FeedbackBuffer(static_cast<GLsizeiptr>(capacity * stride * 4));
        // The query tells how many primitives were really written, which depends on what the
        // shader emitted and on where the buffer filled up.
        glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, targets.query);
        glBeginTransformFeedback(mode);
        GLuint v[4] = {0, 0, 0, 0};
        DrawAtPixel(d, 0, pick.pixelX, pick.pixelY, v);  // captured and rasterised at once
        glEndTransformFeedback();
        glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
        GLuint primitives = 0;
        glGetQueryObjectuiv(targets.query, GL_QUERY_RESULT, &primitives);
        const std::size_t records = std::min<std::size_t>(primitives * static_cast<std::size_t>(perPrimitive), capacity);
        std::vector<std::uint32_t> words(records * stride);
        if (!words.empty()) {
            glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, targets.feedback);
            glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, static_cast<GLsizeiptr>(words.size() * 4), words.data());
        }
        for (std::size_t k = 0; k < records; ++k) {
            const std::uint32_t* w = &words[k * stride];
            if (w[5] != static_cast<std::uint32_t>(pick.primitive)) {
                continue;
            }
            // Keyed by vertex number, because splitting a strip repeats its inner vertices: 4
            // vertices make 2 triangles and 6 records, which fall back into 4 entries.
            std::vector<std::uint32_t>& e = emitted[w[6]];
            // Sixteen words of value and the ran flag. After the first pass this changes nothing,
            // so the columns already copied stay.
            e.resize(17, 0);
            e[16] = w[4];
            if (c >= 0) {
                std::copy(w, w + 4, e.begin() + 4 * c);
            }
        }
        if (c < 0) {
            // Unlike a fragment line, a miss here is no error: the column passes still run for the
            // emitted vertices, and the result just has no value at the pixel.
            atPixel = v[0] == 2;
        } else {
            std::copy(v, v + 4, pixelBits + 4 * c);
        }
    }
    // The map yields ascending vertex numbers. Vertices that did not reach the line stay in the
    // list, marked as not run.
    for (const auto& e : emitted) {
        ProbeValue value = ProbeValueOfBits(r.type, e.second.data());
        value.ran = e.second[16] == 2;
        r.emitted.push_back(value);
    }
    if (atPixel) {
        r.value = ProbeValueOfBits(r.type, pixelBits);
        r.hasValue = true;
    }
}

// The blocks of the program the draw was made with, in link order.
std::vector<std::string> DrawBlocks(const DrawRecord& d) {
    const std::vector<DiagnosticProgram> programs = DiagnosticPrograms();
    const std::size_t which = d.pass == plainPass ? 0 : 1;
    return which < programs.size() ? programs[which].blocks : std::vector<std::string>{};
}

// The shader the frame's program has for a block; 0 when it has none.
GLuint CompiledShader(const std::string& name) {
    const std::size_t at = GlShaderMgr::FindShdrInfo(name);
    return at == GlShaderMgr::NumShdrInfo() ? 0 : GlShaderMgr::GetShdrInfo(at).compiledShader;
}

// The directive without its line break, or an empty string when there is none. The probe's own
// fragment shaders start with it so that they are written in the same GLSL version as the block
// they are linked with.
std::string VersionLine(const std::string& source) {
    const std::size_t at = source.find("#version");
    return at == std::string::npos ? std::string() : source.substr(at, source.find('\n', at) - at);
}

}  // namespace

ProbeResult RunProbe(const DrawList& list, const PickResult& pick, unsigned line) {
    ProbeResult r;
    r.line = line;
    std::size_t index = 0;
    ProbeSite site;
    if (!FindProbeLine(line, index, site, r.error)) {
        return r;
    }
    const ShdrInfo& block = GlShaderMgr::GetShdrInfo(index);
    // Draws are counted from 1 in a pick, so the record is at `draw - 1`, and 0 or less means that
    // nothing was hit.
    if (pick.draw <= 0 || pick.draw > static_cast<int>(list.draws.size())) {
        r.error = "no part of the scene is drawn at the picked pixel";
        return r;
    }
    const DrawRecord& d = list.draws[static_cast<std::size_t>(pick.draw - 1)];
    const std::vector<std::string> blocks = DrawBlocks(d);
    if (std::find(blocks.begin(), blocks.end(), block.blockName) == blocks.end()) {
        r.error = UnusedBlockError(line, block.blockName, pick.draw, ProgramName(d));
        return r;
    }
    SetProbeSite(r, index, site);

    // Declared before MakeTarget and the compiling, so that each return below, failed or not,
    // restores the state.
    const SavedProbeState saved;
    if (!MakeTarget(list, r.error)) {
        return r;
    }
    const int location = r.stage == ProbeStage::fragment ? FreeFragmentLocation(block.sourceText) : 0;
    const std::string text = InstrumentBlock(block.sourceText, site, r.stage, location);
    std::vector<GLuint> shared;
    std::vector<std::string> ownTexts;
    std::vector<GLenum> ownTypes;
    const char* const* varyings = nullptr;
    int varyingCount = 0;
    for (const std::string& name : blocks) {
        const std::size_t at = GlShaderMgr::FindShdrInfo(name);
        // A name the shader manager does not know gets -1, matches no stage, and is reported as
        // uncompiled when its shader is needed.
        const int type = at == GlShaderMgr::NumShdrInfo() ? -1 : GlShaderMgr::GetShdrInfo(at).shaderType;
        if (name == block.blockName) {
            ownTexts.push_back(text);
            ownTypes.push_back(GlShaderMgr::glShaderTypes[block.shaderType]);
        } else if (r.stage == ProbeStage::vertex || (r.stage == ProbeStage::geometry && type == 1)) {
            continue;  // a vertex line runs its block alone; a geometry line has the probe's fragment shader
        } else if (CompiledShader(name) == 0) {
            r.error = UncompiledBlockError(name);
            return r;
        } else {
            shared.push_back(CompiledShader(name));
        }
    }
    if (r.stage == ProbeStage::vertex) {
        // Some GLs draw nothing with a vertex shader alone, rasterising off or not.
        ownTexts.push_back(VersionLine(block.sourceText) + "\nvoid main()\n{\n}\n");
        ownTypes.push_back(GL_FRAGMENT_SHADER);
        varyings = probeVertexVaryings;
        // The varyings fix the record layout: these make the 5 words that ProbeVertex steps by,
        // and the geometry line's four make the 7 of ProbeGeometry. A change to either list needs
        // the matching stride changed.
        varyingCount = 2;
    } else if (r.stage == ProbeStage::geometry) {
        ownTexts.push_back(ProbeFragmentShader(VersionLine(block.sourceText), r.type));
        ownTypes.push_back(GL_FRAGMENT_SHADER);
        varyings = probeGeometryVaryings;
        varyingCount = 4;
    }
    // Shared shaders enter the key by GL name and the probe's own by their full text: shared
    // shaders 3 and 5 add ",3,5", then each text follows on a new line. A different instrumented
    // text therefore gives a new program.
    std::string key = std::to_string(static_cast<int>(r.stage));
    for (GLuint s : shared) {
        key += "," + std::to_string(s);
    }
    for (const std::string& t : ownTexts) {
        key += "\n" + t;
    }
    GLuint program = built.key == key ? built.program : 0;
    if (program == 0) {
        std::vector<GLuint> own;
        for (std::size_t i = 0; i < ownTexts.size(); ++i) {
            const GLuint s = Compile(ownTypes[i], ownTexts[i], r.error);
            if (s == 0) {
                // Until Link is called the finished shaders belong to this loop, so a later one
                // that fails to compile has to release the earlier ones.
                for (GLuint o : own) {
                    glDeleteShader(o);
                }
                return r;
            }
            own.push_back(s);
        }
        program = Link(key, shared, own, varyings, varyingCount, r.error);
        if (program == 0) {
            return r;
        }
    }
    SetFrameUniforms(program, list, d);
    switch (r.stage) {
    case ProbeStage::fragment:
        ProbeFragment(r, program, location, d, pick);
        break;
    case ProbeStage::vertex:
        ProbeVertex(r, program, d, pick);
        break;
    case ProbeStage::geometry:
        ProbeGeometry(r, program, d, pick);
        break;
    }
    return r;
}
