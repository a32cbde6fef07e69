#include "ShaderRebuild.h"

#include "Camera.h"
#include "ConsoleText.h"
#include "GlEntryPoints.h"
#include "GlErrors.h"
#include "GlInfoLog.h"
#include "GlShaderMgr.h"
#include "ShaderBuildChecks.h"
#include "ShaderLogLines.h"

#include <algorithm>

namespace {

// The GL objects of one build, each once.
struct BuildObjects {
    std::vector<GLuint> shaders;
    std::vector<GLuint> programs;
};

// What the programs the frames draw with came with: the shaders compiled for
// them, those never attached (the other program failed) and failed ones.
BuildObjects running;

void AddOnce(std::vector<GLuint>& names, GLuint name) {
    if (name != 0 && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
    }
}

// The build just made from the registry: its compiled and failed shaders,
// its programs and those that failed to link.
BuildObjects ObjectsOfBuild(const ShaderPrograms& programs) {
    BuildObjects objects;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        AddOnce(objects.shaders, GlShaderMgr::GetShdrInfo(i).compiledShader);
    }
    for (GLuint shader : GlShaderMgr::TakeFailedShaders()) {
        AddOnce(objects.shaders, shader);
    }
    AddOnce(objects.programs, programs.plain);
    AddOnce(objects.programs, programs.normals);
    for (GLuint program : GlShaderMgr::TakeFailedPrograms()) {
        AddOnce(objects.programs, program);
    }
    return objects;
}

void DeleteObjects(const BuildObjects& objects) {
    for (GLuint program : objects.programs) {
        glDeleteProgram(program);
    }
    for (GLuint shader : objects.shaders) {
        glDeleteShader(shader);
    }
}

// The manager back to start-up's ways: printing, unescaped, keeping nothing.
void EndCapture() {
    GlShaderMgr::SetQuiet(false);
    GlShaderMgr::SetMessagesEscaped(false);
    GlShaderMgr::SetMessageLog(nullptr);
}

}  // namespace

void NoteRunningBuild(const ShaderPrograms& programs) { running = ObjectsOfBuild(programs); }

void LoadCandidate(std::FILE* file, const char* fileName, std::vector<std::string>& managerLines) {
    // As at start-up: whatever blocks the manager reads are built, whether or
    // not it reports a problem; the restated report replaces the raw logs.
    GlShaderMgr::SetMessageLog(&managerLines);
    GlShaderMgr::SetQuiet(true);
    GlShaderMgr::SetMessagesEscaped(true);
    GlShaderMgr::ClearShdrInfo();
    GlShaderMgr::LoadShaderStream(file, fileName);
    std::fclose(file);
}

void DropCandidate() {
    EndCapture();
    GlShaderMgr::ClearShdrInfo();
}

ShaderPrograms BuildCandidate(std::vector<ShaderDiagnostic>& checked) {
    BuildRules rules;
    rules.onceEach = true;
    checked = CheckRegistryBlocks(true, rules.refused);
    const ShaderPrograms built = CompileAndLinkPrograms(rules);
    EndCapture();
    return built;
}

void SwapIn(const ShaderPrograms& built) {
    const BuildObjects replaced = running;
    running = ObjectsOfBuild(built);
    DeleteObjects(replaced);
    InstallPrograms(built);
    UploadProjectionToPrograms();
    ReportGlErrors();
}

std::vector<std::string> DiscardCandidate(const ShaderPrograms& built) {
    std::vector<std::string> lines;
    const BuildObjects attempt = ObjectsOfBuild(built);
    for (GLuint program : attempt.programs) {
        GLint linked = GL_TRUE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == GL_FALSE) {
            const std::string log = ProgramInfoLog(program);  // the lines below point into it
            for (std::string_view line : SplitLogLines(log)) {
                lines.push_back(EscapeControlBytes(line));  // no block line; it may quote the file's names
            }
        }
    }
    DeleteObjects(attempt);
    GlShaderMgr::ClearShdrInfo();
    ReportGlErrors();
    return lines;
}
