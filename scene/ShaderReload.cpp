#include "ShaderReload.h"

#include "AppState.h"
#include "Camera.h"
#include "GlErrors.h"
#include "GlInfoLog.h"
#include "GlShaderMgr.h"
#include "ShaderLogLines.h"
#include "ShaderPrograms.h"
#include "ShaderSourceFile.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* shaderFileName = "Kelmira.glsl";
// What stat() says of the file; all zero when it is not there.
struct FileStamp {
    bool exists;
    bool regular;
    dev_t device;
    ino_t inode;
    off_t size;
    long long modifiedSeconds;
    long modifiedNanoseconds;
};

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.regular == b.regular && a.device == b.device && a.inode == b.inode &&
        a.size == b.size && a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

// Nanoseconds of the modification time, where the platform keeps them.
long ModifiedNanoseconds(const struct stat& s) {
#if defined(__APPLE__)
    return static_cast<long>(s.st_mtimespec.tv_nsec);
#elif defined(_WIN32)
    (void)s;
    return 0;
#else
    return static_cast<long>(s.st_mtim.tv_nsec);
#endif
}

FileStamp StampOfShaderFile() {
    struct stat s;
    if (stat(shaderFileName, &s) != 0) {
        return FileStamp{false, false, 0, 0, 0, 0, 0};
    }
    return FileStamp{true,
                     (s.st_mode & S_IFMT) == S_IFREG,
                     s.st_dev,
                     s.st_ino,
                     s.st_size,
                     static_cast<long long>(s.st_mtime),
                     ModifiedNanoseconds(s)};
}

// The GL objects of one build, each once.
struct BuildObjects {
    std::vector<GLuint> shaders;
    std::vector<GLuint> programs;
};

void AddOnce(std::vector<GLuint>& names, GLuint name) {
    if (name != 0 && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
    }
}

// Everything live editing keeps between polls.
struct LiveEdit {
    FileStamp watched;    // the file as last read or found missing
    FileStamp pending;    // a change not yet settled
    bool changePending;   // pending holds a change
    double pendingSince;  // the poll time that first saw pending
    double startUpTime;   // glfwGetTime() when start-up read the file
    // What the programs the frames draw with came with: the shaders compiled
    // for them, those never attached (the other program failed) and failed
    // ones; all deleted when a good rebuild replaces them.
    BuildObjects running;
    ShaderFileStatus status;
};

LiveEdit live{{false, false, 0, 0, 0, 0, 0}, {false, false, 0, 0, 0, 0, 0}, false, 0, -1, {}, {-1, false, {}}};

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

// Keeps at most maxStatusLines, the last saying how many more there were.
std::vector<std::string> ForStatus(std::vector<std::string> lines) {
    if (lines.size() > maxStatusLines) {
        const std::size_t more = lines.size() - (maxStatusLines - 1);
        lines.resize(maxStatusLines - 1);
        lines.push_back("... and " + std::to_string(more) + " more lines");
    }
    return lines;
}

// Where each block the file left open begins: the manager names only the
// line where it noticed.
std::vector<std::string> OpenBlockNotes() {
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& block = GlShaderMgr::GetShdrInfo(i);
        if (block.beginLine != 0 && block.endLine == 0) {
            notes.push_back(std::string(shaderFileName) + ":" + std::to_string(block.beginLine) + ": note: block " +
                            block.blockName + " begins here");
        }
    }
    return notes;
}

// Everything the failed attempt made, with the compiler's and linker's lines
// on the way: a block that failed names its last failed shader (its log lines
// restated as file lines, once however often it was compiled), a block that
// compiled has its shader in the cache, and a program that linked while the
// other did not is in `built`.
std::vector<std::string> ReportAndDeleteAttempt(const ShaderPrograms& built) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& block = GlShaderMgr::GetShdrInfo(i);
        if (block.failedShader != 0) {
            for (std::string& line : MapCompilerLog(ShaderInfoLog(block.failedShader), shaderFileName, block.beginLine,
                                                    block.blockName, block.sourceText)) {
                lines.push_back(std::move(line));
            }
        }
    }
    const BuildObjects attempt = ObjectsOfBuild(built);
    for (GLuint program : attempt.programs) {
        GLint linked = GL_TRUE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked == GL_FALSE) {
            const std::string log = ProgramInfoLog(program);  // the lines below point into it
            for (std::string_view line : SplitLogLines(log)) {
                lines.emplace_back(line);  // a link log names no block line
            }
        }
    }
    DeleteObjects(attempt);
    return lines;
}

// ---- outcomes ----

void PrintLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void PrintLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        PrintLine(line);
    }
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The file was not read: its headline and reason, on the console and in the status.
bool NotRead(const std::string& headline, const std::vector<std::string>& reason) {
    PrintLine(headline);
    PrintLines(reason);
    std::fflush(stdout);
    live.status.hasErrors = true;
    live.status.errors = ForStatus(Joined({headline}, reason));
    return false;
}

}  // namespace

void WatchShaderFile() {
    live.watched = StampOfShaderFile();
    live.changePending = false;
    live.startUpTime = glfwGetTime();
}

void NoteStartUpBuild(const std::vector<std::string>& managerLines) {
    const ShaderPrograms programs{programPlain, programNormals};
    live.running = ObjectsOfBuild(programs);
    const bool built = programs.plain != 0 && programs.normals != 0;
    live.status.lastLoadTime = built ? live.startUpTime : -1;
    live.status.hasErrors = !built;
    live.status.errors = ForStatus(Joined(managerLines, OpenBlockNotes()));
}

void PollShaderFile(double now) {
    const FileStamp seen = StampOfShaderFile();
    if (seen == live.watched) {
        live.changePending = false;
        return;
    }
    if (!live.changePending || !(seen == live.pending)) {
        live.pending = seen;
        live.pendingSince = now;
        live.changePending = true;
        return;
    }
    if (now - live.pendingSince >= shaderFileSettleTime) {
        ReloadShaderFile();
    }
}

bool ReloadShaderFile() {
    live.changePending = false;
    live.watched = StampOfShaderFile();
    // Opened once, and checked once opened: what is read is what was checked.
    const OpenedShaderFile file = OpenShaderSourceFile(shaderFileName);
    if (file.result == ShaderFileOpening::missing) {
        return NotRead("Kelmira.glsl is missing: the running shaders are kept.", {});
    }
    if (file.stream == nullptr) {
        return NotRead("Kelmira.glsl cannot be read: the running shaders are kept.",
                       {std::string(shaderFileName) + ": " + file.reason});
    }

    // As at start-up: whatever blocks the manager read are built, whether or
    // not it reported a problem; the restated report replaces the raw logs.
    std::vector<std::string> managerLines;
    GlShaderMgr::SetMessageLog(&managerLines);
    GlShaderMgr::SetQuiet(true);
    GlShaderMgr::ClearShdrInfo();
    GlShaderMgr::LoadShaderStream(file.stream, shaderFileName);
    std::fclose(file.stream);
    const ShaderPrograms built = CompileAndLinkPrograms();
    GlShaderMgr::SetQuiet(false);
    GlShaderMgr::SetMessageLog(nullptr);
    const std::vector<std::string> notes = OpenBlockNotes();

    if (built.plain != 0 && built.normals != 0) {
        const BuildObjects replaced = live.running;
        live.running = ObjectsOfBuild(built);
        DeleteObjects(replaced);
        InstallPrograms(built);
        UploadProjectionToPrograms();
        ReportGlErrors();
        PrintLine("Kelmira.glsl reloaded: both shader programs rebuilt.");
        PrintLines(notes);
        std::fflush(stdout);
        live.status.lastLoadTime = glfwGetTime();
        live.status.hasErrors = false;
        live.status.errors = ForStatus(Joined(managerLines, notes));
        return true;
    }

    const std::vector<std::string> compilerLines = ReportAndDeleteAttempt(built);
    // No record may name a shader that is gone; the next rebuild reads the file anew.
    GlShaderMgr::ClearShdrInfo();
    ReportGlErrors();
    const std::vector<std::string> report = Joined(notes, compilerLines);
    PrintLine("Kelmira.glsl has errors: the running shaders are kept.");
    PrintLines(report);
    std::fflush(stdout);
    live.status.hasErrors = true;
    live.status.errors = ForStatus(Joined(managerLines, report));
    if (live.status.errors.empty()) {
        live.status.errors.push_back("Kelmira.glsl has errors: the running shaders are kept.");
    }
    return false;
}

const ShaderFileStatus& GetShaderFileStatus() { return live.status; }
