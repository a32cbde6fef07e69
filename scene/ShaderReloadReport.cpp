/*
 * Turns the outcome of a build, or of a failed attempt to read the shader file, into console lines
 * and into the single status kept here. The status lists the manager's messages first, then the
 * notes, then the explained errors, and the fold indices are counted for that order. Start-up
 * differs from a reload: KeepStartUpReport fills the status at once but holds the console lines
 * back until PrintKeptStartUpReport.
 */
#include "ShaderReloadReport.h"

#include "ConsoleText.h"
#include "GlShaderMgr.h"
#include "ShaderBuildChecks.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The -1 stands until a build succeeds; a reload that fails later leaves the time of the last good
// one.
ShaderFileStatus status{-1, false, {}, {}, {}};
std::vector<std::string> startUpReport;    // the start-up build's lines, until start-up has printed its own
std::vector<std::string> startUpRefusals;  // the report of the blocks start-up kept from the driver alone

// Written by length and not as a format, so a percent sign in shader text prints as it stands.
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
            // The fold belongs to the last line just added for d. With an offset of 3 and three
            // lines for the first diagnostic, those stand at 3 to 5 and errorIndex is 3 + 3 - 1 =
            // 5.
            FoldedErrorLines fold{offset + lines.size() - 1, {}};
            for (const ShaderDiagnostic& f : d.folded) {
                fold.lines.push_back(DiagnosticHeadline(f, shaderFileName));
            }
            folds.push_back(std::move(fold));
        }
    }
    return lines;
}

// Keeps at most maxStatusLines, the last saying how many more there were.
std::vector<std::string> ForStatus(std::vector<std::string> lines) {
    // A list of exactly 200 stays whole. Of 250 lines the first 199 are kept and the 200th says 51
    // more, which is 250 - 199.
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
    status.errors = ForStatus(std::move(lines));
    // 198 is the last index whose fold is kept, because in a shortened list 199 holds the "more
    // lines" text.
    folds.erase(std::remove_if(folds.begin(), folds.end(),
                               [](const FoldedErrorLines& f) { return f.errorIndex + 1 >= maxStatusLines; }),
                folds.end());
    status.folds = std::move(folds);
    // Kept in full, even where the lines were cut.
    status.diagnostics = std::move(diagnostics);
}

// The file was not read: its headline and reason, on the console and in the status.
void NotRead(const std::string& headline, const std::vector<std::string>& reason) {
    PrintLine(headline);
    PrintLines(reason);
    std::fflush(stdout);
    // lastLoadTime is left alone, as the running shaders are still those of that build. The empty
    // lists below clear the folds and diagnostics of the report before.
    status.hasErrors = true;
    SetStatusLines(Joined({headline}, reason), {}, {});
}

}  // namespace

// Reads the registry, so it must be called before DiscardCandidate empties it. A block counts as
// left open when it has a begin line but no end line.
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

void KeepStartUpReport(const std::vector<std::string>& managerLines, std::vector<ShaderDiagnostic> diagnostics,
                       const std::vector<std::string>& refused, bool built, double buildTime) {
    const std::vector<std::string> notes = OpenBlockNotes();
    std::vector<FoldedErrorLines> folds;
    // The offset is the number of lines put before the report in the status: two manager messages
    // and one note make its first line index 3.
    const std::vector<std::string> report = ReportLines(diagnostics, managerLines.size() + notes.size(), folds);
    startUpReport = report;
    std::vector<ShaderDiagnostic> refusals;
    // Copies the diagnostics of refused blocks, since the full list is still needed for the
    // status.
    for (const ShaderDiagnostic& d : diagnostics) {
        if (std::find(refused.begin(), refused.end(), d.block) != refused.end()) {
            refusals.push_back(d);
        }
    }
    std::vector<FoldedErrorLines> refusalFolds;  // only the status keeps folds
    startUpRefusals = ReportLines(refusals, 0, refusalFolds);
    status.lastLoadTime = built ? buildTime : -1;
    // Programs that both linked set lastLoadTime, yet an error from the module still sets
    // hasErrors. This has to be read before diagnostics is moved away below.
    status.hasErrors = !built || AnyError(diagnostics);
    SetStatusLines(Joined(Joined(managerLines, notes), report), std::move(folds), std::move(diagnostics));
}

void PrintKeptStartUpReport(bool explain) {
    PrintLines(explain ? startUpReport : startUpRefusals);
    std::fflush(stdout);
    // Both lists are emptied, whichever was printed, so a second call prints no lines.
    startUpReport.clear();
    startUpRefusals.clear();
}

void ReportMissingFile() { NotRead("Kelmira.glsl is missing: the running shaders are kept.", {}); }

void ReportUnreadableFile(const std::string& reason) {
    NotRead("Kelmira.glsl cannot be read: the running shaders are kept.",
            {std::string(shaderFileName) + ": " + reason});
}

void ReportReloaded(const std::vector<std::string>& managerLines, const std::vector<std::string>& notes,
                    std::vector<ShaderDiagnostic> diagnostics, double now) {
    // managerLines go into the status alone here, as the manager has already written them to
    // stderr.
    PrintLine("Kelmira.glsl reloaded: both shader programs rebuilt.");
    PrintLines(notes);
    std::fflush(stdout);
    status.lastLoadTime = now;
    status.hasErrors = false;
    std::vector<FoldedErrorLines> folds;
    const std::vector<std::string> report = ReportLines(diagnostics, managerLines.size() + notes.size(), folds);
    PrintLines(report);
    std::fflush(stdout);
    SetStatusLines(Joined(Joined(managerLines, notes), report), std::move(folds), std::move(diagnostics));
}

void ReportErrors(const std::vector<std::string>& managerLines, const std::vector<std::string>& notes,
                  std::vector<ShaderDiagnostic> diagnostics, const std::vector<std::string>& linkLines) {
    std::vector<FoldedErrorLines> folds;
    const std::vector<std::string> explained = ReportLines(diagnostics, managerLines.size() + notes.size(), folds);
    // The link lines come last, so the fold indices counted for the explained lines stay right.
    const std::vector<std::string> report = Joined(Joined(notes, explained), linkLines);
    PrintLine("Kelmira.glsl has errors: the running shaders are kept.");
    PrintLines(report);
    std::fflush(stdout);
    status.hasErrors = true;
    SetStatusLines(Joined(managerLines, report), std::move(folds), std::move(diagnostics));
    // With no message, note, diagnostic or link line, the headline is kept so that hasErrors never
    // stands beside an empty list after a failed reload.
    if (status.errors.empty()) {
        status.errors.push_back("Kelmira.glsl has errors: the running shaders are kept.");
    }
}

// Refers to the one status, which the next report overwrites; a caller that needs the old lines
// must copy them.
const ShaderFileStatus& KeptShaderFileStatus() { return status; }
