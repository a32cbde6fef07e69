#include "ShaderReload.h"

#include "AppState.h"
#include "Camera.h"
#include "GlErrors.h"
#include "GlShaderMgr.h"
#include "ShaderLogLines.h"
#include "ShaderPrograms.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>

namespace {

constexpr const char* shaderFileName = "Kelmira.glsl";
// A change is taken when two looks in a row saw the same file; they are at
// least lookInterval apart, so the file has then stood still for that long.
constexpr double lookInterval = 0.25;  // seconds between two stat() calls
constexpr double settleTime = 0.2;     // a change must look the same this long
static_assert(lookInterval >= settleTime, "two looks in a row must span the settle time");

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

FileStamp StampOfShaderFile() {
    struct stat s;
    if (stat(shaderFileName, &s) != 0) {
        return FileStamp{false, false, 0, 0, 0, 0, 0};
    }
    return FileStamp{true, S_ISREG(s.st_mode), s.st_dev, s.st_ino, s.st_size, static_cast<long long>(s.st_mtim.tv_sec),
                     static_cast<long>(s.st_mtim.tv_nsec)};
}

FileStamp watched{false, false, 0, 0, 0, 0, 0};  // the file as last read or found missing
FileStamp pending{false, false, 0, 0, 0, 0, 0};  // a change not yet settled
bool changePending = false;
double nextLook = -std::numeric_limits<double>::infinity();

ShaderFileStatus status{-1, false, {}};
bool startUpToNote = false;  // status not yet filled in from the start-up build
double startUpTime = -1;

// ---- what a rebuild creates ----

// The manager keeps no handle of a shader that failed to compile or a program
// that failed to link, so the rebuild notes every one it creates and a failed
// attempt can delete them all.
std::vector<GLuint> createdShaders;
std::vector<GLuint> createdPrograms;
PFNGLCREATESHADERPROC realCreateShader = nullptr;
PFNGLCREATEPROGRAMPROC realCreateProgram = nullptr;

GLuint GLAPIENTRY NoteCreateShader(GLenum type) {
    const GLuint shader = realCreateShader(type);
    createdShaders.push_back(shader);
    return shader;
}

GLuint GLAPIENTRY NoteCreateProgram() {
    const GLuint program = realCreateProgram();
    createdPrograms.push_back(program);
    return program;
}

void BeginNotingCreations() {
    createdShaders.clear();
    createdPrograms.clear();
    realCreateShader = __glewCreateShader;
    realCreateProgram = __glewCreateProgram;
    __glewCreateShader = NoteCreateShader;
    __glewCreateProgram = NoteCreateProgram;
}

void EndNotingCreations() {
    __glewCreateShader = realCreateShader;
    __glewCreateProgram = realCreateProgram;
}

void DeleteCreations() {
    for (GLuint program : createdPrograms) {
        glDeleteProgram(program);
    }
    for (GLuint shader : createdShaders) {
        glDeleteShader(shader);
    }
    createdShaders.clear();
    createdPrograms.clear();
}

// The replaced programs and their shaders (the fragment shader is shared).
void DeletePrograms(const ShaderPrograms& programs) {
    GLuint shaders[8] = {};
    GLsizei numShaders = 0;
    for (GLuint program : {programs.plain, programs.normals}) {
        if (program == 0) {
            continue;
        }
        GLuint attached[4] = {};
        GLsizei n = 0;
        glGetAttachedShaders(program, 4, &n, attached);
        for (GLsizei i = 0; i < n; ++i) {
            bool seen = false;
            for (GLsizei k = 0; k < numShaders; ++k) {
                seen = seen || shaders[k] == attached[i];
            }
            if (!seen) {
                shaders[numShaders++] = attached[i];
            }
        }
        glDeleteProgram(program);
    }
    for (GLsizei k = 0; k < numShaders; ++k) {
        glDeleteShader(shaders[k]);
    }
}

// ---- the shader manager's messages ----

// The manager writes its messages to standard error itself. While a capture
// is on they go to a temporary file; EndStderrCapture writes them on to the
// real standard error unchanged and returns them as lines.
struct StderrCapture {
    std::FILE* file;
    int savedFd;
};

StderrCapture BeginStderrCapture() {
    std::fflush(stderr);
    StderrCapture capture{std::tmpfile(), -1};
    if (capture.file == nullptr) {
        return capture;  // no capture: the messages go straight out
    }
    capture.savedFd = dup(STDERR_FILENO);
    if (capture.savedFd < 0 || dup2(fileno(capture.file), STDERR_FILENO) < 0) {
        if (capture.savedFd >= 0) {
            close(capture.savedFd);
            capture.savedFd = -1;
        }
    }
    return capture;
}

std::vector<std::string> EndStderrCapture(StderrCapture& capture) {
    std::vector<std::string> lines;
    std::fflush(stderr);
    if (capture.savedFd >= 0) {
        dup2(capture.savedFd, STDERR_FILENO);
        close(capture.savedFd);
        std::string text;
        std::rewind(capture.file);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture.file)) > 0;) {
            text.append(buffer, n);
        }
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    if (capture.file != nullptr) {
        std::fclose(capture.file);
    }
    return lines;
}

// ---- compile logs ----

// The log of a block compiled alone, from a shader of our own that goes again
// at once: the manager printed the same log, but keeps no handle to read it from.
std::string CompileLog(const ShdrInfo& block) {
    const GLuint shader = glCreateShader(GlShaderMgr::glShaderTypes[block.shaderType]);
    const GLchar* source = block.sourceText.c_str();
    const GLint length = static_cast<GLint>(block.sourceText.size());
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    std::string log;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (compiled == 0 && logLength > 0) {
        log.resize(static_cast<std::size_t>(logLength));
        glGetShaderInfoLog(shader, logLength, nullptr, &log[0]);
    }
    glDeleteShader(shader);
    return log;
}

// Every typed block the manager could not compile (its cache is still
// empty), its log lines restated as file lines.
void AddCompileErrors(std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& block = GlShaderMgr::GetShdrInfo(i);
        if (block.shaderType < 0 || block.shaderType > 2 || block.compiledShader != 0) {
            continue;
        }
        for (std::string& line : MapCompilerLog(CompileLog(block), shaderFileName, block.beginLine, block.blockName)) {
            lines.push_back(std::move(line));
        }
    }
}

// The log of each program of the attempt that did not link, as it came:
// a link log names no block line.
void AddLinkErrors(std::vector<std::string>& lines) {
    for (GLuint program : createdPrograms) {
        GLint linked = 1;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        GLint logLength = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
        if (linked != 0 || logLength <= 0) {
            continue;
        }
        std::string log(static_cast<std::size_t>(logLength), '\0');
        glGetProgramInfoLog(program, logLength, nullptr, &log[0]);
        for (std::string_view line : SplitLogLines(log)) {
            lines.emplace_back(line);
        }
    }
}

// ---- outcomes ----

void PrintLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

// Prints the headline and the compiler's lines; the status keeps what says
// what is wrong: the manager's messages and the compiler's lines, or the
// headline itself when there are none.
bool KeepRunningShaders(const std::string& headline, std::vector<std::string> managerLines,
                        const std::vector<std::string>& compilerLines) {
    PrintLine(headline);
    for (const std::string& line : compilerLines) {
        PrintLine(line);
    }
    std::fflush(stdout);
    status.hasErrors = true;
    status.errors = std::move(managerLines);
    status.errors.insert(status.errors.end(), compilerLines.begin(), compilerLines.end());
    if (status.errors.empty()) {
        status.errors.push_back(headline);
    }
    return false;
}

}  // namespace

void WatchShaderFile() {
    watched = StampOfShaderFile();
    changePending = false;
    startUpToNote = true;
    startUpTime = glfwGetTime();
}

void PollShaderFile(double now) {
    if (now < nextLook) {
        return;
    }
    nextLook = now + lookInterval;
    const FileStamp seen = StampOfShaderFile();
    if (seen == watched) {
        changePending = false;
        return;
    }
    if (!changePending || !(seen == pending)) {
        pending = seen;
        changePending = true;
        return;
    }
    ReloadShaderFile();
}

bool ReloadShaderFile() {
    startUpToNote = false;
    changePending = false;
    watched = StampOfShaderFile();
    if (!watched.exists) {
        return KeepRunningShaders("Kelmira.glsl is missing: the running shaders are kept.", {}, {});
    }
    std::FILE* probe = watched.regular ? std::fopen(shaderFileName, "rb") : nullptr;
    if (probe == nullptr) {
        return KeepRunningShaders("Kelmira.glsl cannot be read: the running shaders are kept.", {}, {});
    }
    std::fclose(probe);

    const ShaderPrograms running{programPlain, programNormals};
    ShaderPrograms built{0, 0};
    BeginNotingCreations();
    StderrCapture capture = BeginStderrCapture();
    GlShaderMgr::ClearShdrInfo();
    // A file the manager could not read whole counts as broken, even when
    // the blocks read before the problem would build.
    const bool fileRead = GlShaderMgr::LoadShaderSource(shaderFileName);
    if (fileRead) {
        built = CompileAndLinkPrograms();
    }
    std::vector<std::string> managerLines = EndStderrCapture(capture);
    EndNotingCreations();

    if (fileRead && built.plain != 0 && built.normals != 0) {
        createdShaders.clear();
        createdPrograms.clear();
        DeletePrograms(running);
        InstallPrograms(built);
        UploadProjectionToPrograms();
        ReportGlErrors();
        PrintLine("Kelmira.glsl reloaded: both shader programs rebuilt.");
        std::fflush(stdout);
        status.lastLoadTime = glfwGetTime();
        status.hasErrors = false;
        status.errors.clear();
        return true;
    }

    std::vector<std::string> compilerLines;
    if (fileRead) {
        AddCompileErrors(compilerLines);
        AddLinkErrors(compilerLines);
    }
    DeleteCreations();
    // No record may name a shader that is gone; the next rebuild reads the file anew.
    GlShaderMgr::ClearShdrInfo();
    ReportGlErrors();
    return KeepRunningShaders("Kelmira.glsl has errors: the running shaders are kept.", std::move(managerLines),
                              compilerLines);
}

const ShaderFileStatus& GetShaderFileStatus() {
    if (startUpToNote) {
        startUpToNote = false;
        if (programPlain != 0 && programNormals != 0) {
            status.lastLoadTime = startUpTime;
        } else {
            status.hasErrors = true;
        }
    }
    return status;
}
