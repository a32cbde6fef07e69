#include "ShaderReload.h"

#include "AppState.h"
#include "Camera.h"
#include "ConsoleText.h"
#include "GlErrors.h"
#include "GlInfoLog.h"
#include "GlShaderMgr.h"
#include "ShaderLogLines.h"
#include "ShaderPrograms.h"
#include "ShaderSourceFile.h"

#include <GL/glew.h>
#include <sys/stat.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>

#include <cerrno>
#include <csignal>
#endif

#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <cstdio>
#include <utility>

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
    // Microsoft's stat keeps whole seconds, so two saves of one size in one
    // second would look alike; the file's own time has steps of 100 ns.
    (void)s;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(shaderFileName, GetFileExInfoStandard, &data)) {
        return 0;
    }
    const unsigned long long ticks =
        (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    return static_cast<long>(ticks % 10000000ULL) * 100;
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
    double startUpTime;   // when start-up read the file
    // What the programs the frames draw with came with: the shaders compiled
    // for them, those never attached (the other program failed) and failed
    // ones; all deleted when a good rebuild replaces them.
    BuildObjects running;
    ShaderFileStatus status;
    std::vector<ShaderDiagnostic> startUpChecks;  // the module's checks before the start-up build
    std::vector<std::string> startUpReport;       // its lines, until start-up has printed its own
    std::vector<std::string> startUpRefused;      // blocks start-up kept from the driver
    std::vector<std::string> startUpRefusals;     // the report of those blocks alone
    // The text of each block this build does not run (BlocksNotRun), as last read.
    std::vector<std::pair<std::string, std::string>> notRunTexts;
};

LiveEdit live{{false, false, 0, 0, 0, 0, 0}, {false, false, 0, 0, 0, 0, 0}, false, 0, -1, {}, {-1, false, {}, {}, {}},
              {}, {}, {}, {}, {}};

// True when a process holds the file open for writing: the kernel refuses
// a read lease then. The lease is dropped at once; should a writer open the
// file in between, its break signal is one ignored by default.
bool OpenForWriting(std::FILE* file) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    const int fd = fileno(file);
    if (fcntl(fd, F_SETSIG, SIGURG) != 0) {
        return false;
    }
    if (fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        return errno == EAGAIN;  // not the owner, or no leases here: the settle time alone
    }
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
#else
    (void)file;
    return false;
#endif
}

// ---- the diagnostics module's view of the registry ----

DiagnosticBlock BlockForDiagnostics(const ShdrInfo& info) {
    return DiagnosticBlock{info.blockName, info.shaderType, info.beginLine, info.endLine, info.sourceText};
}

std::vector<DiagnosticBlock> RegistryBlocks() {
    std::vector<DiagnosticBlock> blocks;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(i);
        if (info.beginLine != 0) {  // a block of the file, not of the program's own texts
            blocks.push_back(BlockForDiagnostics(info));
        }
    }
    return blocks;
}

// The module's checks of each block before anything is compiled.
std::vector<ShaderDiagnostic> CheckBlocks(bool strict, std::vector<std::string>& refused) {
    std::vector<ShaderDiagnostic> found;
    for (const DiagnosticBlock& block : RegistryBlocks()) {
        bool refuse = false;
        for (ShaderDiagnostic& d : CheckBlockText(block, strict, refuse)) {
            found.push_back(std::move(d));
        }
        if (refuse) {
            refused.push_back(block.name);
        }
    }
    return found;
}

// Everything the module finds in the build just made, one per cause: its
// checks before compiling, each failed block's log (read from GL, or as the
// manager printed it) and the checks between stages.
std::vector<ShaderDiagnostic> Explain(std::vector<ShaderDiagnostic> found, bool logsFromGl) {
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(i);
        if (info.failedShader == 0 || info.beginLine == 0) {
            continue;
        }
        const std::string log = logsFromGl ? ShaderInfoLog(info.failedShader) : info.failedLog;
        for (ShaderDiagnostic& d : DiagnoseCompilerLog(log, BlockForDiagnostics(info))) {
            found.push_back(std::move(d));
        }
    }
    // Only blocks that compiled are judged against each other; a block whose
    // own text is at fault (or left open) is judged by that alone.
    std::vector<std::string> unchecked;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(i);
        if ((info.compiledShader == 0 && info.failedShader != 0) || info.endLine == 0) {
            unchecked.push_back(info.blockName);
        }
    }
    for (const ShaderDiagnostic& d : found) {
        unchecked.push_back(d.block);
    }
    for (ShaderDiagnostic& d : CheckPrograms(RegistryBlocks(), DiagnosticPrograms(), unchecked)) {
        found.push_back(std::move(d));
    }
    // Blocks in file order, each block's own order kept.
    auto order = [](const ShaderDiagnostic& d) {
        const std::size_t at = GlShaderMgr::FindShdrInfo(d.block);
        return d.block.empty() || at == GlShaderMgr::NumShdrInfo() ? ~0ull : GlShaderMgr::GetShdrInfo(at).beginLine;
    };
    std::stable_sort(found.begin(), found.end(),
                     [&order](const ShaderDiagnostic& a, const ShaderDiagnostic& b) { return order(a) < order(b); });
    return FoldByBlock(std::move(found));
}

// A block the build does not run, edited: said plainly, since nothing on
// the screen changes (the page draws the normals with a block of its own).
void NoteEditsNotRun(std::vector<ShaderDiagnostic>& diagnostics) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const std::string& name : BlocksNotRun()) {
        const std::size_t at = GlShaderMgr::FindShdrInfo(name);
        if (at == GlShaderMgr::NumShdrInfo()) {
            continue;
        }
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(at);
        for (const auto& [before, text] : live.notRunTexts) {
            if (before == name && text != info.sourceText) {
                ShaderDiagnostic d;
                d.severity = "note";
                d.line = info.beginLine;
                d.message = "this build draws the normals with its own block " + std::string(NormalsDrawnBy()) +
                    " instead of " + name + ": the edit is checked, not drawn";
                d.block = name;
                diagnostics.push_back(std::move(d));
            }
        }
        texts.emplace_back(name, info.sourceText);
    }
    live.notRunTexts = std::move(texts);
}

bool AnyError(const std::vector<ShaderDiagnostic>& diagnostics) {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const ShaderDiagnostic& d) { return d.severity == "error"; });
}

// The console's lines of the diagnostics, and their folds for the status
// (errorIndex counted from `offset`, where the lines will stand).
std::vector<std::string> ReportLines(const std::vector<ShaderDiagnostic>& diagnostics, std::size_t offset,
                                     std::vector<FoldedErrorLines>& folds) {
    std::vector<std::string> lines;
    for (const ShaderDiagnostic& d : diagnostics) {
        for (std::string& line : FormatDiagnostic(d, shaderFileName)) {
            lines.push_back(std::move(line));
        }
        if (!d.folded.empty()) {
            FoldedErrorLines fold{offset + lines.size() - 1, {}};
            for (const ShaderDiagnostic& f : d.folded) {
                fold.lines.push_back(DiagnosticHeadline(f, shaderFileName));
            }
            folds.push_back(std::move(fold));
        }
    }
    return lines;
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

// Keeps at most maxStatusLines, the last saying how many more there were.
std::vector<std::string> ForStatus(std::vector<std::string> lines) {
    if (lines.size() > maxStatusLines) {
        const std::size_t more = lines.size() - (maxStatusLines - 1);
        lines.resize(maxStatusLines - 1);
        lines.push_back("... and " + std::to_string(more) + " more lines");
    }
    return lines;
}

// The status's lines and folds; folds past the kept lines go with them.
void SetStatusLines(std::vector<std::string> lines, std::vector<FoldedErrorLines> folds,
                    std::vector<ShaderDiagnostic> diagnostics) {
    live.status.errors = ForStatus(std::move(lines));
    folds.erase(std::remove_if(folds.begin(), folds.end(),
                               [](const FoldedErrorLines& f) { return f.errorIndex + 1 >= maxStatusLines; }),
                folds.end());
    live.status.folds = std::move(folds);
    live.status.diagnostics = std::move(diagnostics);
}

// Where each block the file left open begins: the manager names only the
// line where it noticed.
std::vector<std::string> OpenBlockNotes() {
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfo(); ++i) {
        const ShdrInfo& block = GlShaderMgr::GetShdrInfo(i);
        if (block.beginLine != 0 && block.endLine == 0) {
            notes.push_back(EscapeControlBytes(std::string(shaderFileName) + ":" + std::to_string(block.beginLine) +
                                               ": note: block " + block.blockName + " begins here"));
        }
    }
    return notes;
}

// Everything the failed attempt made, with the linker's lines on the way (a
// block that compiled has its shader in the cache, and a program that
// linked while the other did not is in `built`); the compilers' logs are
// explained before.
std::vector<std::string> ReportAndDeleteAttempt(const ShaderPrograms& built) {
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
    SetStatusLines(Joined({headline}, reason), {}, {});
    return false;
}

}  // namespace

namespace {
bool Reload(bool polled, double now);
}  // namespace

void WatchShaderFile(double now) {
    live.watched = StampOfShaderFile();
    live.changePending = false;
    live.startUpTime = now;
}

void PrintStartUpReport(bool explain) {
    PrintLines(explain ? live.startUpReport : live.startUpRefusals);
    std::fflush(stdout);
    live.startUpReport.clear();
    live.startUpRefusals.clear();
}

std::vector<std::string> CheckBlocksAtStartUp() {
    live.startUpRefused.clear();
    live.startUpChecks = CheckBlocks(false, live.startUpRefused);
    return live.startUpRefused;
}

void NoteStartUpBuild(const std::vector<std::string>& managerLines) {
    const ShaderPrograms programs{programPlain, programNormals};
    live.running = ObjectsOfBuild(programs);
    const bool built = programs.plain != 0 && programs.normals != 0;
    // After everything start-up printed: no GL call, nothing for a good file.
    std::vector<ShaderDiagnostic> diagnostics = Explain(std::move(live.startUpChecks), false);
    NoteEditsNotRun(diagnostics);
    live.startUpChecks.clear();
    const std::vector<std::string> notes = OpenBlockNotes();
    std::vector<FoldedErrorLines> folds;
    const std::vector<std::string> report = ReportLines(diagnostics, managerLines.size() + notes.size(), folds);
    live.startUpReport = report;
    std::vector<ShaderDiagnostic> refusals;
    for (const ShaderDiagnostic& d : diagnostics) {
        if (std::find(live.startUpRefused.begin(), live.startUpRefused.end(), d.block) != live.startUpRefused.end()) {
            refusals.push_back(d);
        }
    }
    std::vector<FoldedErrorLines> refusalFolds;  // only the status keeps folds
    live.startUpRefusals = ReportLines(refusals, 0, refusalFolds);
    live.status.lastLoadTime = built ? live.startUpTime : -1;
    live.status.hasErrors = !built || AnyError(diagnostics);
    SetStatusLines(Joined(Joined(managerLines, notes), report), std::move(folds), std::move(diagnostics));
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
        Reload(true, now);
    }
}

bool ReloadShaderFile(double now) { return Reload(false, now); }

namespace {

// At `now`. polled: from a poll, which waits for a writer that still has the
// file open and for a file that changed while it was read.
bool Reload(bool polled, double now) {
    const FileStamp before = StampOfShaderFile();
    // Opened once, and checked once opened: what is read is what was checked.
    const OpenedShaderFile file = OpenShaderSourceFile(shaderFileName);
    if (polled && file.stream != nullptr && OpenForWriting(file.stream)) {
        std::fclose(file.stream);
        return false;  // still pending: looked at again by the next poll
    }
    live.changePending = false;
    live.watched = before;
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
    GlShaderMgr::SetMessagesEscaped(true);
    GlShaderMgr::ClearShdrInfo();
    GlShaderMgr::LoadShaderStream(file.stream, shaderFileName);
    std::fclose(file.stream);
    const FileStamp after = StampOfShaderFile();
    if (polled && !(after == before)) {
        // Changed while it was read: read again once it settles.
        GlShaderMgr::SetQuiet(false);
        GlShaderMgr::SetMessagesEscaped(false);
        GlShaderMgr::SetMessageLog(nullptr);
        GlShaderMgr::ClearShdrInfo();
        live.pending = after;
        live.pendingSince = now;
        live.changePending = true;
        return false;
    }
    BuildRules rules;
    rules.onceEach = true;
    std::vector<ShaderDiagnostic> checked = CheckBlocks(true, rules.refused);
    const ShaderPrograms built = CompileAndLinkPrograms(rules);
    GlShaderMgr::SetQuiet(false);
    GlShaderMgr::SetMessagesEscaped(false);
    GlShaderMgr::SetMessageLog(nullptr);
    const std::vector<std::string> notes = OpenBlockNotes();
    std::vector<ShaderDiagnostic> diagnostics = Explain(std::move(checked), true);
    NoteEditsNotRun(diagnostics);

    if (built.plain != 0 && built.normals != 0 && !AnyError(diagnostics)) {
        const BuildObjects replaced = live.running;
        live.running = ObjectsOfBuild(built);
        DeleteObjects(replaced);
        InstallPrograms(built);
        UploadProjectionToPrograms();
        ReportGlErrors();
        PrintLine("Kelmira.glsl reloaded: both shader programs rebuilt.");
        PrintLines(notes);
        std::fflush(stdout);
        live.status.lastLoadTime = now;
        live.status.hasErrors = false;
        std::vector<FoldedErrorLines> folds;
        const std::vector<std::string> report =
            ReportLines(diagnostics, managerLines.size() + notes.size(), folds);  // warnings only
        PrintLines(report);
        std::fflush(stdout);
        SetStatusLines(Joined(Joined(managerLines, notes), report), std::move(folds), std::move(diagnostics));
        return true;
    }

    // The link log only says what the module has not: a build it finds fault
    // with is not linked in vain, and a link that failed still shows.
    std::vector<std::string> linkLines = ReportAndDeleteAttempt(built);
    if (AnyError(diagnostics)) {
        linkLines.clear();  // what the linker found follows from what the module explains
    }
    // No record may name a shader that is gone; the next rebuild reads the file anew.
    GlShaderMgr::ClearShdrInfo();
    ReportGlErrors();
    std::vector<FoldedErrorLines> folds;
    const std::vector<std::string> explained = ReportLines(diagnostics, managerLines.size() + notes.size(), folds);
    const std::vector<std::string> report = Joined(Joined(notes, explained), linkLines);
    PrintLine("Kelmira.glsl has errors: the running shaders are kept.");
    PrintLines(report);
    std::fflush(stdout);
    live.status.hasErrors = true;
    SetStatusLines(Joined(managerLines, report), std::move(folds), std::move(diagnostics));
    if (live.status.errors.empty()) {
        live.status.errors.push_back("Kelmira.glsl has errors: the running shaders are kept.");
    }
    return false;
}

}  // namespace

const ShaderFileStatus& GetShaderFileStatus() { return live.status; }
