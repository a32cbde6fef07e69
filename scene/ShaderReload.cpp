#include "ShaderReload.h"

#include "AppState.h"
#include "ShaderBuildChecks.h"
#include "ShaderFileNotice.h"
#include "ShaderFileWatch.h"
#include "ShaderPrograms.h"
#include "ShaderRebuild.h"
#include "ShaderReloadReport.h"
#include "ShaderSourceFile.h"

#include <cstdio>
#include <utility>

namespace {

FileWatch watch(shaderFileName, shaderFileSettleTime);
FileNotice notice;                            // the system's word on the file, where it gives one
double startUpTime = -1;                      // when start-up read the file
std::vector<ShaderDiagnostic> startUpChecks;  // the module's checks before the start-up build
std::vector<std::string> startUpRefused;      // blocks start-up kept from the driver

// At `now`. polled: from a poll, which waits for a writer that still has the
// file open and for a file that changed while it was read.
bool Reload(bool polled, double now) {
    const FileStamp before = watch.Stamp();
    // Opened once, and checked once opened: what is read is what was checked.
    const OpenedShaderFile file = OpenShaderSourceFile(shaderFileName);
    if (polled && file.stream != nullptr && OpenForWriting(file.stream, shaderFileName)) {
        std::fclose(file.stream);
        return false;  // still pending: looked at again by the next poll
    }
    if (file.heldNow) {
        // Its stamp is not taken, or the save would be lost once it opens.
        if (watch.HeldNow()) {
            std::printf("%s cannot be opened now (%s): trying again\n", shaderFileName, file.reason.c_str());
            std::fflush(stdout);
        }
        return false;
    }
    watch.Read(before);
    notice.Renew();  // the link may lead elsewhere now, or the working directory have moved
    if (file.result == ShaderFileOpening::missing) {
        ReportMissingFile();
        return false;
    }
    if (file.stream == nullptr) {
        ReportUnreadableFile(file.reason);
        return false;
    }

    std::vector<std::string> managerLines;
    LoadCandidate(file.stream, shaderFileName, managerLines);
    const FileStamp after = watch.Stamp();
    if (polled && !(after == before)) {
        // Changed while it was read: read again once it settles.
        DropCandidate();
        watch.Changed(after, now);
        return false;
    }
    std::vector<ShaderDiagnostic> checked;
    const ShaderPrograms built = BuildCandidate(checked);
    const std::vector<std::string> notes = OpenBlockNotes();
    std::vector<ShaderDiagnostic> diagnostics = ExplainBuild(std::move(checked), true);
    NoteEditsNotRun(diagnostics);

    if (built.plain != 0 && built.normals != 0 && !AnyError(diagnostics)) {
        SwapIn(built);
        ReportReloaded(managerLines, notes, std::move(diagnostics), now);
        return true;
    }
    // The link log only says what the module has not: a build it finds fault
    // with is not linked in vain, and a link that failed still shows.
    std::vector<std::string> linkLines = DiscardCandidate(built);
    if (AnyError(diagnostics)) {
        linkLines.clear();  // what the linker found follows from what the module explains
    }
    ReportErrors(managerLines, notes, std::move(diagnostics), linkLines);
    return false;
}

}  // namespace

void WatchShaderFile(double now) {
    notice.Open(shaderFileName);  // before the look, so no save goes unheard; without it the looks alone
    watch.Read(watch.Stamp());
    startUpTime = now;
}

std::vector<std::string> CheckBlocksAtStartUp() {
    startUpRefused.clear();
    startUpChecks = CheckRegistryBlocks(false, startUpRefused);
    return startUpRefused;
}

void NoteStartUpBuild(const std::vector<std::string>& managerLines) {
    const ShaderPrograms programs{programPlain, programNormals};
    NoteRunningBuild(programs);
    // After everything start-up printed: no GL call, nothing for a good file.
    std::vector<ShaderDiagnostic> diagnostics = ExplainBuild(std::move(startUpChecks), false);
    NoteEditsNotRun(diagnostics);
    startUpChecks.clear();
    KeepStartUpReport(managerLines, std::move(diagnostics), startUpRefused,
                      programs.plain != 0 && programs.normals != 0, startUpTime);
}

void PrintStartUpReport(bool explain) { PrintKeptStartUpReport(explain); }

void PollShaderFile(double now) {
    if (watch.Due(now, notice.Take())) {
        Reload(true, now);
    }
}

bool ReloadShaderFile(double now) { return Reload(false, now); }

const ShaderFileStatus& GetShaderFileStatus() { return KeptShaderFileStatus(); }
