// Kelmira: entry point. The program skeleton (Program.h) with the plain
// frame and the key table's callback; its stages are StartUp.h's, which the
// tests and benchmarks call too.
#include "ConsoleLines.h"
#include "KeyControls.h"
#include "Program.h"
#include "SceneRender.h"
#include "ShaderReload.h"

namespace {

void AfterScene(GLFWwindow* /*window*/) { PrintStartUpReport(false); }  // after every text of start-up's own

const ProgramParts kelmira = {"Kelmira Demo", nullptr, nullptr, nullptr, nullptr, nullptr,
                              AfterScene,     RenderFrame, KeyCallback};

}  // namespace

int main() {
    SetConsoleLineByLine();

    GLFWwindow* window = StartProgram(kelmira);
    if (window == nullptr) {
        return -1;
    }
    RunProgram(window, kelmira);
    StopProgram();
    return 0;
}
