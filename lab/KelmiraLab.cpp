// KelmiraLab: the Kelmira scene for exploring. Everything Kelmira does, with
// the same keys, plus an overlay of its state and numbers, mouse orbit,
// screenshots, and pictures drawn from the command line.
#include "ConsoleLines.h"
#include "ConsoleText.h"
#include "LabApp.h"
#include "LabCheck.h"
#include "LabFiles.h"
#include "LabOptions.h"
#include "LabReplay.h"
#include "OutputTargets.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Lab(int argc, char** argv) {
    // Line by line even into a pipe, as Kelmira's console is.
    SetConsoleLineByLine();

#ifdef _WIN32
    // Paths and the console in UTF-8, as on Linux: a folder like "Łódź Kurs"
    // keeps its name.
    UseUtf8Console();
    std::vector<std::string> arguments;
    std::vector<char*> utf8Argv;
    if (Utf8Arguments(arguments) && static_cast<int>(arguments.size()) == argc) {
        for (std::string& argument : arguments) {
            utf8Argv.push_back(&argument[0]);
        }
        utf8Argv.push_back(nullptr);
        argv = utf8Argv.data();
    }
#endif
    LabOptions options;
    std::string error;
    switch (ParseLabOptions(argc, argv, options, error)) {
    case LabCommand::Help:
        std::fputs(LabUsage(), stdout);
        return 0;
    case LabCommand::Error:
        std::fprintf(stderr, "KelmiraLab: %s\n\n%s", EscapeControlBytes(error).c_str(), LabUsage());
        return 2;
    case LabCommand::Check:
        return options.drawnFolder.empty() ? RunLabCheck(options) : RunReplayCheck(options);
    case LabCommand::Run:
        break;
    }

    switch (CheckOutputTargets(options, error)) {
    case OutputTargets::OneFile:
        std::fprintf(stderr, "KelmiraLab: %s\n\n%s", EscapeControlBytes(error).c_str(), LabUsage());
        return 2;
    case OutputTargets::Taken:
        std::fprintf(stderr, "KelmiraLab: %s\n", EscapeControlBytes(error).c_str());
        return 1;
    case OutputTargets::Free:
        break;
    }
    // A JSON document is alone on standard output.
    std::FILE* document = stdout;
    if (PrintsJsonDocument(options)) {
        document = SetStandardOutputAside();
        if (document == nullptr) {
            std::fprintf(stderr, "KelmiraLab: standard output cannot be set aside for the JSON document\n");
            return 1;
        }
    }
    GLFWwindow* window = StartLab(options);
    if (window == nullptr) {
        return 1;
    }
    int status = 0;
    if (options.headless) {
        status = RunHeadless(window, options, document);
    } else {
        RunLabLoop(window);
    }
    StopLab();
    return status;
}

}  // namespace

// A failure's lines stay readable in a console window of the Lab's own.
int main(int argc, char** argv) { return HoldConsoleAfterFailure(Lab(argc, argv)); }
