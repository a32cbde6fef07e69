// Shared by the Lab's GL tests: the Lab started as main starts it (the
// arguments parsed by ParseLabOptions, then StartLab), input delivered through
// the Lab's own GLFW callbacks as GLFW would deliver it, and a snapshot of
// all that the keys and controls change.
//
// A test that compares two ways to the same state (a control and its key, a
// drag and its arrow presses) runs one of them in a second Lab process,
// forked before this process starts its own, so each way starts from the
// program's start-up and nothing is reset by hand.
#pragma once

#include "GlTestContext.h"  // ReadPixelsTopDown: the framebuffer read apart from the Lab's own code
#include "Overlay.h"
#include "TestImages.h"

#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

struct GLFWwindow;
struct LabOptions;

// The Lab with these arguments (program name not included); null when it did
// not start. Its start-up's standard output is kept for StartOutput().
GLFWwindow* StartLabWith(const std::vector<std::string>& args);
const std::string& StartOutput();
// The options StartLabWith parsed, for the stages main runs after StartLab.
const LabOptions& StartedOptions();

struct LabState {
    int meshResolution;
    double animPhase;
    double animStep;
    bool animRunning;
    bool animSingleStep;
    int normalMode;
    bool cullBackFacesOn;
    bool wireframeOn;
    double azimuthAngle;
    double elevationAngle;
    double view[16];
    // GL state the keys set, and what the overlay must leave as it was.
    GLint cullFaceEnabled;
    GLint polygonMode;
    GLint currentProgram;
    GLint cullBackFacesUniform;
    GLint floorBytes;  // vertex + index buffer sizes
    GLint surfaceBytes;
    int sphereVertices;
    int cylinderVertices;

    bool operator==(const LabState& o) const;
};
std::ostream& operator<<(std::ostream& out, const LabState& s);

LabState CurrentLabState();

// Starts a Lab with `args` in a child process, runs `steps` on its window and
// returns the state it ends in; false if the child failed. Call it before
// this process starts its own Lab.
bool StateOfOtherLab(const std::vector<std::string>& args, const std::function<void(GLFWwindow*)>& steps,
                     LabState& state);

// Input through the Lab's callbacks.
void MovePointer(GLFWwindow* window, double x, double y);
void PressLeft(GLFWwindow* window);
void ReleaseLeft(GLFWwindow* window);
void PressKey(GLFWwindow* window, int key, int mods = 0);  // press, then release
// Each of the Lab's --keys names in `names`, pressed and released in turn.
void PressKeys(GLFWwindow* window, const std::string& names);
// `name` and a space, `times` over: a --keys list of one key pressed again and again.
std::string Repeated(const std::string& name, int times);

// The centre of a control as the last frame laid it out.
void ControlCentre(OverlayControl control, double& x, double& y);

// Pointer to the control, a frame, press, a frame, release, a frame: ImGui
// acts on the click in the third frame, after its scene.
void ClickControl(GLFWwindow* window, OverlayControl control);
constexpr int framesPerClick = 3;

// A fresh empty directory under the system's temporary directory.
std::string MakeTempDir();
