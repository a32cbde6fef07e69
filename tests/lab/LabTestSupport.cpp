/*
 * Starts the Lab in-process from an argument list, feeds it input by calling its GLFW callbacks
 * directly, and copies its globals and GL state into a LabState that tests can compare and print.
 * StartLabWith and the forked child in StateOfOtherLab share Start, so both ways of reaching a
 * state go through the same parsing and start-up. The fork has to come first, while this process
 * has no current GL context; the child runs its steps and sends its snapshot back through a pipe.
 * The kept options and start-up output are file-level variables that a later start overwrites.
 */
#include "LabTestSupport.h"

#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceMesh.h"
#include "GlTestContext.h"
#include "LabApp.h"
#include "LabInput.h"
#include "LabOptions.h"
#include "SceneSetup.h"

#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

std::string startOutput;
LabOptions startedOptions;

GLFWwindow* Start(const std::vector<std::string>& args) {
    // The pointers borrow from args, so argv is good only while args lives. The first entry stands
    // in for the program name that main would receive.
    std::vector<const char*> argv{"KelmiraLab"};
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    std::string error;
    if (ParseLabOptions(static_cast<int>(argv.size()), argv.data(), startedOptions, error) != LabCommand::Run) {
        std::fprintf(stderr, "bad Lab arguments: %s\n", error.c_str());
        return nullptr;
    }
    if (!ConnectGlfw()) {
        return nullptr;
    }
    return StartLab(startedOptions);  // its own glfwInit finds GLFW up
}

// Goes through the copy-read target so that the array and element bindings, which drawing depends
// on, stay untouched. The size stays 0 if the query writes nothing.
GLint BufferBytes(GLuint buffer) {
    GLint size = 0;
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return size;
}

}  // namespace

GLFWwindow* StartLabWith(const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    GLFWwindow* window = Start(args);
    // Runs after a failed start too: a capture left open would swallow later output and block the
    // next CaptureStdout.
    startOutput = testing::internal::GetCapturedStdout();
    return window;
}

const std::string& StartOutput() { return startOutput; }

const LabOptions& StartedOptions() { return startedOptions; }

// Doubles are compared exactly, with no tolerance, so two routes must do the same arithmetic to
// count as equal. A field added to LabState needs a line here, in the printer and in
// CurrentLabState.
bool LabState::operator==(const LabState& o) const {
    return meshResolution == o.meshResolution && animPhase == o.animPhase && animStep == o.animStep &&
        animRunning == o.animRunning && animSingleStep == o.animSingleStep && normalMode == o.normalMode &&
        cullBackFacesOn == o.cullBackFacesOn && wireframeOn == o.wireframeOn && azimuthAngle == o.azimuthAngle &&
        elevationAngle == o.elevationAngle && std::equal(std::begin(view), std::end(view), std::begin(o.view)) &&
        cullFaceEnabled == o.cullFaceEnabled && polygonMode == o.polygonMode && currentProgram == o.currentProgram &&
        cullBackFacesUniform == o.cullBackFacesUniform && floorBytes == o.floorBytes &&
        surfaceBytes == o.surfaceBytes && sphereVertices == o.sphereVertices && cylinderVertices == o.cylinderVertices;
}

std::ostream& operator<<(std::ostream& out, const LabState& s) {
    char text[1024];
    // 17 significant digits tell any two different doubles apart, so a failed comparison shows
    // even a last-bit difference. Element 14 is row 2 of column 3 when columns are stored one
    // after another (3 * 4 + 2).
    std::snprintf(text, sizeof text,
                  "{resolution %d, phase %.17g, step %.17g, running %d, single step %d, mode %d, culling %d, "
                  "wireframe %d, azimuth %.17g, elevation %.17g, view(2,3) %.17g, GL: cull %d, polygon 0x%x, "
                  "program %d, cullBackFaces %d, floor bytes %d, surface bytes %d, sphere vertices %d, "
                  "cylinder vertices %d}",
                  s.meshResolution, s.animPhase, s.animStep, s.animRunning, s.animSingleStep, s.normalMode,
                  s.cullBackFacesOn, s.wireframeOn, s.azimuthAngle, s.elevationAngle, s.view[14], s.cullFaceEnabled,
                  static_cast<unsigned>(s.polygonMode), s.currentProgram, s.cullBackFacesUniform, s.floorBytes,
                  s.surfaceBytes, s.sphereVertices, s.cylinderVertices);
    return out << text;
}

// Needs the Lab's GL context to be current, since half of the fields are asked from GL.
LabState CurrentLabState() {
    LabState s{};
    s.meshResolution = meshResolution;
    s.animPhase = animPhase;
    s.animStep = animStep;
    s.animRunning = animRunning;
    s.animSingleStep = animSingleStep;
    s.normalMode = normalMode;
    s.cullBackFacesOn = cullBackFacesOn;
    s.wireframeOn = wireframeOn;
    s.azimuthAngle = azimuthAngle;
    s.elevationAngle = elevationAngle;
    std::copy(std::begin(viewMatrix.m), std::end(viewMatrix.m), std::begin(s.view));
    s.cullFaceEnabled = glIsEnabled(GL_CULL_FACE);
    // Room for two values, because GL may answer with separate front and back modes; the first is
    // kept.
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    s.polygonMode = modes[0];
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.currentProgram);
    // -1 survives if GL writes no value, which keeps "no answer" apart from a uniform that is 0 or
    // 1.
    s.cullBackFacesUniform = -1;
    glGetUniformiv(programNormals, cullBackFacesLoc, &s.cullBackFacesUniform);
    s.floorBytes = BufferBytes(floorVbo) + BufferBytes(floorEbo);
    s.surfaceBytes = BufferBytes(surfaceVbo) + BufferBytes(surfaceEbo);
    s.sphereVertices = figureSphere.GetNumVertices();
    s.cylinderVertices = figureCylinder.GetNumVertices();
    return s;
}

bool StateOfOtherLab(const std::vector<std::string>& args, const std::function<void(GLFWwindow*)>& steps,
                     LabState& state) {
    if (glfwGetCurrentContext() != nullptr) {
        ADD_FAILURE() << "the other Lab must be forked before this process starts its own";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    // Pending text would otherwise be copied into the child's buffers and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        // Keeps the child's standard output out of the test's; its stderr stays connected, so
        // start-up errors are still seen.
        dup2(devNull, STDOUT_FILENO);
        GLFWwindow* window = Start(args);
        if (window == nullptr) {
            // _exit skips the exit handlers and stdio buffers inherited from the test process. The
            // codes differ by cause: 3 for no window, 4 for a short write.
            _exit(3);
        }
        steps(window);
        const LabState s = CurrentLabState();
        // The struct crosses as raw bytes, which works because both ends are the same program
        // image. A member that owns memory, such as a string, would break this.
        const bool sent = write(fds[1], &s, sizeof s) == static_cast<ssize_t>(sizeof s);
        _exit(sent ? 0 : 4);
    }
    // The parent must drop its write end before reading, or read would never see end of file if
    // the child died early.
    close(fds[1]);
    std::size_t got = 0;
    char* bytes = reinterpret_cast<char*>(&state);
    // A pipe may deliver the struct in pieces, so reading goes on until it is full, the child
    // closes its end, or an error comes.
    for (ssize_t n; got < sizeof state && (n = read(fds[0], bytes + got, sizeof state - got)) > 0;) {
        got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    const bool exited = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return exited && got == sizeof state;
}

void MovePointer(GLFWwindow* window, double x, double y) { LabCursorPosCallback(window, x, y); }

void PressLeft(GLFWwindow* window) { LabMouseButtonCallback(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0); }

void ReleaseLeft(GLFWwindow* window) { LabMouseButtonCallback(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0); }

void PressKey(GLFWwindow* window, int key, int mods) {
    LabKeyCallback(window, key, 0, GLFW_PRESS, mods);
    LabKeyCallback(window, key, 0, GLFW_RELEASE, mods);
}

void ControlCentre(OverlayControl control, double& x, double& y) {
    const OverlayRect r = OverlayControlRect(control);
    // Dividing by 2.0 keeps half pixels: edges at 10 and 15 give 12.5.
    x = (r.x0 + r.x1) / 2.0;
    y = (r.y0 + r.y1) / 2.0;
}

void ClickControl(GLFWwindow* window, OverlayControl control) {
    double x = 0;
    double y = 0;
    ControlCentre(control, x, y);
    MovePointer(window, x, y);
    LabFrame();
    PressLeft(window);
    LabFrame();
    ReleaseLeft(window);
    LabFrame();
}

std::string MakeTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/kelmira-lab-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern itself becomes the directory's name.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp " << pattern << ": " << std::strerror(errno);
        return "/tmp";
    }
    return pattern;
}

void PressKeys(GLFWwindow* window, const std::string& names) {
    std::vector<LabKey> keys;
    std::string error;
    // A failed assertion returns from this function alone: no key is pressed, and the calling test
    // goes on.
    ASSERT_TRUE(ParseKeyList(names, keys, error)) << error;
    for (const LabKey& k : keys) {
        PressKey(window, k.key, k.mods);
    }
}

std::string Repeated(const std::string& name, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += name + " ";
    }
    return text;
}
