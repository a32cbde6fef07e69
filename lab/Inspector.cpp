#include "Inspector.h"

#include "AppState.h"
#include "Camera.h"
#include "GlDrawObserver.h"
#include "GlEntryPoints.h"
#include "IdPass.h"
#include "Probe.h"
#include "SceneRender.h"

#include <algorithm>

// Cyan for the draw stepped to, magenta for the picked triangle: apart from
// every colour of the scene and from the normals' yellow and the edges' white.
const float stepOutlineColor[3] = {0.0f, 1.0f, 1.0f};
const float pickOutlineColor[3] = {1.0f, 0.0f, 1.0f};

namespace {

// Draw records kept ready when the inspector first records: more than the
// program's frame draws at the highest resolution in mode 2 (2 x 163).
constexpr std::size_t reservedDraws = 1024;

// The animation as the frame held in inspect mode begins it.
struct HeldAnimation {
    double phase;
    bool running;
    bool singleStep;
    bool runningAfter;  // as the last held frame left it, to tell a key's change from the frame's
    bool singleStepAfter;
};

// All of the inspector's state.
struct InspectorState {
    // What this frame does, as BeginFrameInspection decided it.
    FrameInspection frame{};
    bool discarding = false;  // GL_RASTERIZER_DISCARD is on for the rest of the frame
    // A one-frame inspection asked for by InspectNextFrame.
    bool nextFramePending = false;
    FrameInspection nextFrame{};
    // Inspect mode.
    bool inspectMode = false;
    bool everyDraw = true;  // the chosen draw follows the number of draws
    bool stepping = false;  // a draw was chosen: it is outlined
    int chosenDraw = 0;
    bool heldValid = false;  // the held animation is taken at the mode's first frame
    HeldAnimation held{};
    bool pickWanted = false;
    int pickX = 0;
    int pickY = 0;
    int probeLine = 0;
    // What the last inspected frame found.
    DrawList list{};
    int listStoppedAt = 0;  // the draw its picture went up to
    bool hasPick = false;
    PickResult pick{};
    bool hasPickList = false;
    std::vector<PickResult> pickList;
    bool hasProbe = false;
    ProbeResult probe{};
} inspector;

void RecordDraw(const GlDrawCall& call) {
    const FrameProgress& progress = CurrentFrameProgress();
    DrawRecord r{};
    r.part = progress.part != nullptr ? static_cast<int>(progress.part - SceneParts().begin()) : -1;
    r.passNumber = progress.passIndex + 1;
    r.pass = progress.pass;
    r.program = progress.program;
    r.drawEdges = progress.drawEdges;
    r.culling = cullBackFacesOn;
    r.wireframe = wireframeOn;
    r.vao = call.vao;
    r.mode = call.mode;
    r.count = call.count;
    r.type = call.type;
    r.offset = call.offset;
    std::copy(std::begin(matUploadBuf), std::end(matUploadBuf), std::begin(r.modelview));
    inspector.list.draws.push_back(r);

    const int drawn = static_cast<int>(inspector.list.draws.size());  // this draw's number
    if (inspector.frame.lastDraw >= 0 && drawn > inspector.frame.lastDraw && !inspector.discarding) {
        glEnable(GL_RASTERIZER_DISCARD);
        inspector.discarding = true;
    }
}

void HoldAnimation() {
    HeldAnimation& h = inspector.held;
    if (!inspector.heldValid) {
        h = {animPhase, animRunning, animSingleStep, animRunning, animSingleStep};
        inspector.heldValid = true;
    } else if (animRunning != h.runningAfter || animSingleStep != h.singleStepAfter) {
        h.running = animRunning;  // a key changed them since the last held frame
        h.singleStep = animSingleStep;
    }
    animPhase = h.phase;
    animRunning = h.running;
    animSingleStep = h.singleStep;
}

void NoteHeldFrameDone() {
    inspector.held.runningAfter = animRunning;
    inspector.held.singleStepAfter = animSingleStep;
}

FrameInspection InspectModeFrame() {
    FrameInspection f;
    f.record = true;
    f.lastDraw = inspector.everyDraw ? -1 : inspector.chosenDraw;
    f.outlineDraw = inspector.stepping ? ChosenDraw() : 0;
    f.pick = inspector.pickWanted;
    f.pickX = inspector.pickX;
    f.pickY = inspector.pickY;
    f.probeLine = inspector.probeLine;
    f.outline = true;
    return f;
}

// The pixel's pick once the ID pass is drawn (or, `drawn` false, could not
// be): the background unless the pass found a triangle there.
PickResult PickDrawnPixel(int x, int y, bool drawn) {
    const double depth = ReadFrameDepth(x, y);
    const int bits = FrameDepthBits();
    PickResult pick = BackgroundPick(x, y, depth, bits);
    if (!drawn) {
        return pick;
    }
    const PixelId id = ReadPixelId(x, y);
    if (id.draw <= 0 || id.draw > static_cast<int>(inspector.list.draws.size())) {
        return pick;
    }
    const DrawRecord& d = inspector.list.draws[static_cast<std::size_t>(id.draw - 1)];
    unsigned indices[3];
    float corners[3][3];
    if (ReadDrawnTriangle(d, id.primitive, indices, corners)) {
        pick = TrianglePick(inspector.list, id.draw, id.primitive, indices, corners, x, y, depth, bits);
        float normals[3][3];
        if (ReadDrawnNormals(d, indices, normals)) {
            SetPickNormals(pick, inspector.list, normals);
        }
    }
    return pick;
}

// From the ID pass of the whole scene when one is asked for too, else of
// the pixel alone. The ID pass is drawn before anything is read back, so that
// the GL draws it while it still finishes the frame.
void Pick(int x, int y, int lastDraw, bool wholeScene) {
    const ScenePixel pixel{x, y};
    const bool drawn = DrawIdPass(inspector.list, lastDraw, wholeScene ? nullptr : &pixel);
    inspector.hasPick = drawn;
    inspector.pick = PickDrawnPixel(x, y, drawn);
}

// Every pixel from one ID pass of the whole scene: a pass costs the frame's
// vertices, a pixel read back little.
void PickEach(const std::vector<ScenePixel>& pixels, int lastDraw) {
    inspector.pickList.clear();
    inspector.hasPickList = DrawIdPass(inspector.list, lastDraw);
    inspector.hasPick = inspector.hasPickList && !pixels.empty();
    if (!inspector.hasPickList) {
        return;
    }
    for (const ScenePixel& p : pixels) {
        inspector.pickList.push_back(PickDrawnPixel(p.x, p.y, true));
    }
    if (inspector.hasPick) {
        inspector.pick = inspector.pickList.front();  // what the panel shows
    }
}

void OutlinePick(const PickResult& pick) {
    if (pick.draw > 0) {
        OutlineTriangle(inspector.list, inspector.list.draws[static_cast<std::size_t>(pick.draw - 1)], pick.primitive,
                        pickOutlineColor);
    }
}

void DrawOutlines(int stepped, bool pickedList) {
    const std::vector<DrawRecord>& draws = inspector.list.draws;
    if (stepped >= 1 && stepped <= static_cast<int>(draws.size())) {
        OutlineDraw(inspector.list, draws[static_cast<std::size_t>(stepped - 1)], stepOutlineColor);
    }
    if (pickedList) {
        for (const PickResult& pick : inspector.pickList) {
            OutlinePick(pick);
        }
    } else if (inspector.hasPick) {
        OutlinePick(inspector.pick);
    }
}

}  // namespace

void InspectNextFrame(const FrameInspection& inspection) {
    inspector.nextFrame = inspection;
    inspector.nextFramePending = true;
}

bool InspectMode() { return inspector.inspectMode; }

void SetInspectMode(bool on) {
    if (on == inspector.inspectMode) {
        return;
    }
    inspector.inspectMode = on;
    inspector.heldValid = false;
    if (on) {
        ChooseEveryDraw();
    } else {
        ForgetPick();
    }
}

int ChosenDraw() {
    const int count = static_cast<int>(inspector.list.draws.size());
    if (!inspector.inspectMode) {
        return inspector.listStoppedAt;  // a headless run's --draws
    }
    return inspector.everyDraw ? count : std::min(inspector.chosenDraw, count);
}

void ChooseDraw(int k) {
    const int count = static_cast<int>(inspector.list.draws.size());
    inspector.chosenDraw = std::max(0, std::min(k, count));
    inspector.everyDraw = inspector.chosenDraw == count;
    inspector.stepping = true;
}

void ChooseEveryDraw() {
    inspector.everyDraw = true;
    inspector.stepping = false;
}

bool EveryDrawChosen() { return inspector.everyDraw; }

void PickAt(int x, int y) {
    inspector.pickWanted = true;
    inspector.pickX = x;
    inspector.pickY = y;
}

void ForgetPick() {
    inspector.pickWanted = false;
    inspector.hasPick = false;
}

void ProbeLineAt(int line) { inspector.probeLine = std::max(0, line); }

int ProbedLine() { return inspector.probeLine; }

void BeginFrameInspection() {
    if (inspector.nextFramePending) {
        inspector.frame = inspector.nextFrame;
        inspector.nextFramePending = false;
    } else if (inspector.inspectMode) {
        inspector.frame = InspectModeFrame();
        HoldAnimation();
    } else {
        inspector.frame = FrameInspection{};
        return;
    }
    if (inspector.frame.record) {
        if (inspector.list.draws.capacity() < reservedDraws) {
            inspector.list.draws.reserve(reservedDraws);
        }
        inspector.list.draws.clear();
        glDrawObserver = RecordDraw;
    }
}

void EndFrameInspection() {
    const FrameInspection& f = inspector.frame;
    if (!f.record) {
        return;
    }
    glDrawObserver = nullptr;
    if (inspector.discarding) {
        glDisable(GL_RASTERIZER_DISCARD);
        inspector.discarding = false;
    }
    if (inspector.inspectMode) {
        NoteHeldFrameDone();
        if (!inspector.everyDraw) {
            inspector.chosenDraw = std::min(inspector.chosenDraw, static_cast<int>(inspector.list.draws.size()));
        }
    }
    const int count = static_cast<int>(inspector.list.draws.size());
    inspector.listStoppedAt = f.lastDraw < 0 ? count : std::min(f.lastDraw, count);
    projMatrix.ToFloatColumns(inspector.list.projection);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    inspector.list.viewport = {viewport[0], viewport[1], viewport[2], viewport[3]};

    const InspectViewport& v = inspector.list.viewport;
    const bool inScene = f.pickX >= v.x && f.pickY >= v.y && f.pickX < v.x + v.width && f.pickY < v.y + v.height;
    const bool pickedList = !f.pickList.empty();
    inspector.hasPickList = false;
    if (pickedList) {
        PickEach(f.pickList, f.lastDraw);
        inspector.hasProbe = false;
    } else if (f.pick && !inScene) {
        ForgetPick();  // the window shrank under the pixel
    } else if (f.pick) {
        Pick(f.pickX, f.pickY, f.lastDraw, f.idPass);
        inspector.hasProbe = f.probeLine > 0 && inspector.hasPick;
        if (inspector.hasProbe) {
            inspector.probe = RunProbe(inspector.list, inspector.pick, static_cast<unsigned>(f.probeLine));
        }
    } else if (f.idPass) {
        DrawIdPass(inspector.list, f.lastDraw);
    }
    if (f.outline) {
        DrawOutlines(f.outlineDraw, pickedList);
    }
    inspector.frame = FrameInspection{};
}

const DrawList& LastDrawList() { return inspector.list; }

const PickResult* LastPick() { return inspector.hasPick ? &inspector.pick : nullptr; }

void PickInLastFrame(const std::vector<ScenePixel>& pixels) { PickEach(pixels, inspector.listStoppedAt); }

const std::vector<PickResult>* LastPickList() { return inspector.hasPickList ? &inspector.pickList : nullptr; }

const ProbeResult* LastProbe() { return inspector.hasPick && inspector.hasProbe ? &inspector.probe : nullptr; }

bool LastPartMap(std::vector<unsigned char>& grey, int& width, int& height) {
    std::vector<unsigned> codes;
    if (!ReadPartCodes(codes, width, height)) {
        return false;
    }
    grey.resize(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        grey[i] = static_cast<unsigned char>(std::min(codes[i], 255u));
    }
    return true;
}
