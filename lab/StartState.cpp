#include "StartState.h"

#include "AppState.h"
#include "Camera.h"
#include "Inspector.h"
#include "KeyControls.h"
#include "Overlay.h"

namespace {

struct NotedState {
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
    bool overlayShown;
};

NotedState noted{};

}  // namespace

void NoteStartState() {
    noted = {meshResolution,  animPhase,   animStep,     animRunning,    animSingleStep, normalMode,
             cullBackFacesOn, wireframeOn, azimuthAngle, elevationAngle, OverlayShown()};
}

void ReturnToStartState() {
    SetInspectMode(false);
    if (OverlayShown() != noted.overlayShown) {
        ToggleOverlay();
    }
    animPhase = noted.animPhase;
    animStep = noted.animStep;
    animRunning = noted.animRunning;
    animSingleStep = noted.animSingleStep;
    normalMode = noted.normalMode;
    azimuthAngle = noted.azimuthAngle;
    elevationAngle = noted.elevationAngle;
    UpdateViewMatrix();
    // GL as the keys bring it in line, only where a view changed it: the
    // culling's work sets a uniform of the normals' program, which may not
    // have been built.
    if (cullBackFacesOn != noted.cullBackFacesOn) {
        cullBackFacesOn = noted.cullBackFacesOn;
        DoGlWork(KeyGlWork::Culling, nullptr);
    }
    if (wireframeOn != noted.wireframeOn) {
        wireframeOn = noted.wireframeOn;
        DoGlWork(KeyGlWork::PolygonMode, nullptr);
    }
    if (meshResolution != noted.meshResolution) {
        meshResolution = noted.meshResolution;
        DoGlWork(KeyGlWork::Meshes, nullptr);
    }
}
