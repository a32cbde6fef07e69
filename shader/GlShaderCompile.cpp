// Compiling code blocks with the per-block cache, and linking programs.
#include "GlShaderMgr.h"

#include "GlInfoLog.h"

#include <climits>
#include <cstdio>

// Indexed by a record's shaderType, so the order has to match the first three entries of
// shaderTypeNames.
const GLenum GlShaderMgr::glShaderTypes[3] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER};

std::vector<GLuint> GlShaderMgr::linkedPrograms;
std::vector<GLuint> GlShaderMgr::failedShaders;
std::vector<GLuint> GlShaderMgr::failedPrograms;
std::string GlShaderMgr::lastCompileLog;

namespace {

// This is one past the end of glShaderTypes, so only a typed block's shaderType may index that
// array.
constexpr int codeBlockType = 3;  // a block without a shader type of its own

}  // namespace

void GlShaderMgr::PrintUnlessQuiet(const char* text) {
    if (!quiet) {
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
}

// Every name is checked before GL is called, so a bad list creates no shader. Each failure returns
// 0; a failed compile also leaves its shader for TakeFailedShaders.
GLuint GlShaderMgr::CompileShader(int count, const char* const names[]) {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    std::vector<const GLchar*> sources(n);
    std::vector<GLint> lengths(n);
    // The list's size stands for no typed block found yet, the same value FindShdrInfo gives for
    // an unknown name.
    std::size_t typed = shdrInfoList.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = FindShdrInfo(names[i]);
        if (at == shdrInfoList.size()) {
            ReportLine(std::string("GlShaderMgr::CompileShader: No shader with name '") + names[i] + ".");
            return 0;
        }
        const ShdrInfo& info = shdrInfoList[at];
        if (info.shaderType != codeBlockType) {
            if (typed != shdrInfoList.size()) {
                ReportLine(
                    "GlShaderMgr::CompileShader: Found two code blocks specifying shader type: should be exactly one!");
                return 0;
            }
            typed = at;
        }
        if (info.sourceText.size() > static_cast<std::size_t>(INT_MAX)) {
            ReportLine("GlShaderMgr::CompileShader: Code block too long to compile: '" + info.blockName + "'.");
            return 0;
        }
        // These point into the registry's own strings, which stay put because no record is added
        // before glShaderSource copies the text. The explicit lengths keep a NUL inside a block
        // from ending the source there.
        sources[i] = info.sourceText.c_str();
        lengths[i] = static_cast<GLint>(info.sourceText.size());
    }
    if (typed == shdrInfoList.size()) {
        ReportLine("GlShaderMgr::CompileShader: No code block specifies the shader type. Unable to compile!");
        return 0;
    }
    // The cache lives in the typed block's record, so a list that ends with a
    // codeblock can never hand out a shader of another type.
    ShdrInfo& target = shdrInfoList[typed];
    // The key is the typed block alone: once it has compiled, later calls get that shader whatever
    // codeblocks they name, until ClearShdrInfo drops the record.
    if (target.compiledShader != 0) {
        return target.compiledShader;
    }
    const GLuint shader = glCreateShader(glShaderTypes[target.shaderType]);
    glShaderSource(shader, static_cast<GLsizei>(n), sources.data(), lengths.data());
    glCompileShader(shader);
    // Cleared first because a quiet check reads no log; without this the swap below could store an
    // older failure's log in this record.
    lastCompileLog.clear();
    if (!CheckCompileStatus(shader)) {
        target.failedLog.swap(lastCompileLog);
        if (!quiet) {
            std::string trailer;
            for (std::size_t i = 0; i < n; ++i) {
                trailer += (i == 0 ? "" : ", ");
                trailer += names[i];
            }
            std::printf("   Above errors from compiling: %s.\n", ForStdout(trailer).c_str());
            std::fflush(stdout);
        }
        // The record holds just its latest failure, while the list gathers each one, so repeated
        // failures of one block can all be deleted.
        target.failedShader = shader;
        failedShaders.push_back(shader);
        return 0;
    }
    shdrInfoList[typed].compiledShader = shader;
    return shader;
}

bool GlShaderMgr::CheckCompileStatus(GLuint shader) {
    // A handle that is no shader cannot be queried: glGetShaderiv would only raise a GL error and
    // leave status as it was.
    if (!glIsShader(shader)) {
        PrintUnlessQuiet("ERROR: Not a shader! Possibly an allocation error.\n");
        return false;
    }
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0) {
        return true;
    }
    if (quiet) {
        return false;
    }
    lastCompileLog = ShaderInfoLog(shader);
    std::printf("ERROR::Shader compilation failed!\n%s\n", ForStdout(lastCompileLog).c_str());
    std::fflush(stdout);
    return false;
}

// Checks every handle before creating the program, so a refused list leaves nothing to delete. The
// shaders are not deleted here, since the cache may hand them out again for another program.
GLuint GlShaderMgr::LinkShaderProgram(int count, const GLuint shaders[]) {
    std::vector<GLint> typesSeen;
    for (int i = 0; i < count; ++i) {
        GLint status = 0;
        if (glIsShader(shaders[i])) {
            glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &status);
        }
        if (status == 0) {
            PrintUnlessQuiet("ERROR: Shader is not valid or did not compile. \n");
            return 0;
        }
        GLint type = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        for (GLint seen : typesSeen) {
            if (seen == type) {
                PrintUnlessQuiet("ERROR: Cannot link with two shaders of the same type!\n");
                return 0;
            }
        }
        typesSeen.push_back(type);
    }
    const GLuint program = glCreateProgram();
    for (int i = 0; i < count; ++i) {
        glAttachShader(program, shaders[i]);
    }
    glLinkProgram(program);
    if (!glIsProgram(program)) {
        PrintUnlessQuiet("ERROR: Not a shader program! Possibly an allocation error.\n");
        return 0;
    }
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0) {
        if (!quiet) {
            std::printf("ERROR: Shader program link failed!\n%s\n", ForStdout(ProgramInfoLog(program)).c_str());
            std::fflush(stdout);
        }
        failedPrograms.push_back(program);
        return 0;
    }
    linkedPrograms.push_back(program);
    return program;
}

const std::vector<GLuint>& GlShaderMgr::LinkedPrograms() { return linkedPrograms; }

std::vector<GLuint> GlShaderMgr::TakeFailedShaders() {
    std::vector<GLuint> taken;
    // The swap leaves the static list empty, so each entry is handed over once and a second call
    // does not repeat it.
    taken.swap(failedShaders);
    return taken;
}

std::vector<GLuint> GlShaderMgr::TakeFailedPrograms() {
    std::vector<GLuint> taken;
    taken.swap(failedPrograms);
    return taken;
}
