// Kelmira: entry point. The program skeleton (Program.h) with Kelmira's
// parts (KelmiraProgram.h); its stages are StartUp.h's.
#include "ConsoleLines.h"
#include "KelmiraProgram.h"

int main() {
    SetConsoleLineByLine();

    const ProgramParts& kelmira = KelmiraProgram();
    GLFWwindow* window = StartProgram(kelmira);
    if (window == nullptr) {
        return HoldConsoleAfterFailure(-1);
    }
    RunProgram(window, kelmira);
    StopProgram();
    return 0;
}
