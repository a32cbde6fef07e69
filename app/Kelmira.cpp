// Kelmira: entry point. The program skeleton (Program.h) with the plain
// frame and the key table's callback; its stages are StartUp.h's, which the
// tests and benchmarks call too.
#include "KeyControls.h"
#include "Program.h"
#include "SceneRender.h"

#include <cstdio>

namespace {

const ProgramParts kelmira = {"Kelmira Demo", nullptr, nullptr, nullptr, nullptr, RenderFrame, KeyCallback};

}  // namespace

int main() {
    // Line-buffered even into a pipe, so the console and a log show the
    // program's lines in the order they were written.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);

    GLFWwindow* window = StartProgram(kelmira);
    if (window == nullptr) {
        return -1;
    }
    RunProgram(window, kelmira);
    StopProgram();
    return 0;
}
