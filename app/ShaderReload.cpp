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

FileStamp watched{false, false, 0, 0, 0, 0, 0};  // the file as last read or found missing
FileStamp pending{false, false, 0, 0, 0, 0, 0};  // a change not yet settled
bool changePending = false;
double nextLook = -std::numeric_limits<double>::infinity();

ShaderFileStatus status{-1, false, {}};
bool startUpToNote = false;  // status not yet filled in from the start-up build
double startUpTime = -1;

// ---- what a failed attempt leaves ----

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

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    std::string log(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        if (isProgram) {
            glGetProgramInfoLog(object, length, nullptr, &log[0]);
        } else {
            glGetShaderInfoLog(object, length, nullptr, &log[0]);
        }
        log.resize(std::char_traits<char>::length(log.c_str()));
    }
    return log;
}

// Everything the failed attempt made, with the compiler's and linker's lines
// on the way: a block that failed names its last failed shader (its log lines
// restated as file lines), a block that compiled has its shader in the cache,
// and a program that linked while the other did not is in `built`.
std::vector<std::string> ReportAndDeleteAttempt(const ShaderPrograms& built) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& block = GlShaderMgr::GetShdrInfo(i);
        if (block.failedShader != 0) {
            for (std::string& line : MapCompilerLog(InfoLog(block.failedShader, false), shaderFileName, block.beginLine,
                                                    block.blockName, block.sourceText)) {
                lines.push_back(std::move(line));
            }
        }
        if (block.compiledShader != 0) {
            glDeleteShader(block.compiledShader);
        }
    }
    for (GLuint shader : GlShaderMgr::TakeFailedShaders()) {
        glDeleteShader(shader);
    }
    for (GLuint program : GlShaderMgr::TakeFailedPrograms()) {
        for (std::string_view line : SplitLogLines(InfoLog(program, true))) {
            lines.emplace_back(line);  // a link log names no block line
        }
        glDeleteProgram(program);
    }
    for (GLuint program : {built.plain, built.normals}) {
        if (program != 0) {
            glDeleteProgram(program);
        }
    }
    return lines;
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
    std::vector<std::string> managerLines;
    GlShaderMgr::SetMessageLog(&managerLines);
    GlShaderMgr::ClearShdrInfo();
    // A file the manager could not read whole counts as broken, even when
    // the blocks read before the problem would build.
    const bool fileRead = GlShaderMgr::LoadShaderSource(shaderFileName);
    if (fileRead) {
        built = CompileAndLinkPrograms();
    }
    GlShaderMgr::SetMessageLog(nullptr);

    if (fileRead && built.plain != 0 && built.normals != 0) {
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

    const std::vector<std::string> compilerLines = ReportAndDeleteAttempt(built);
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
