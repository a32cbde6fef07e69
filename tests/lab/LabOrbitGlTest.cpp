// The Lab's mouse orbit on a real GL (Mesa): drags through the window's
// callbacks against the same arrow presses, and presses the panels keep.
// Each test runs in a process of its own, right after the Lab's start-up.
#include "AppState.h"
#include "Camera.h"
#include "LabApp.h"
#include "LabInput.h"
#include "LabTestSupport.h"
#include "Overlay.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

namespace {

struct PointerEvent {
    enum Kind { Move, Press, Release } kind;
    double x = 0;
    double y = 0;
};

PointerEvent To(double x, double y) { return {PointerEvent::Move, x, y}; }
const PointerEvent press{PointerEvent::Press};
const PointerEvent release{PointerEvent::Release};

struct DragCase {
    const char* name;
    double startX, startY;  // where the pointer is for a frame first
    std::vector<PointerEvent> events;
    std::string keys;
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class LabDrag : public testing::TestWithParam<DragCase> {};

// The drag and its arrow presses, each in a Lab of its own with the same
// frames, end in the same state.
TEST_P(LabDrag, TurnsTheViewExactlyAsTheArrowPresses) {
    const DragCase c = GetParam();
    LabState byKeys{};
    ASSERT_TRUE(StateOfOtherLab(
        {},
        [&c](GLFWwindow* window) {
            for (int k = 0; k < 3; ++k) {
                LabFrame();
            }
            PressKeys(window, c.keys);
            LabFrame();
        },
        byKeys));

    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    MovePointer(window, c.startX, c.startY);
    LabFrame();  // ImGui sees whether the pointer is over it
    for (const PointerEvent& e : c.events) {
        switch (e.kind) {
        case PointerEvent::Move:
            MovePointer(window, e.x, e.y);
            break;
        case PointerEvent::Press:
            PressLeft(window);
            break;
        case PointerEvent::Release:
            ReleaseLeft(window);
            break;
        }
    }
    LabFrame();
    EXPECT_EQ(CurrentLabState(), byKeys) << c.name;
}

// The scene is x = 0..800 of the window, the panels' column x = 800..1260;
// (1000, 40) is on the title bar of the panel below the matrices'.
std::vector<PointerEvent> LeftFrom500To(int x) {
    std::vector<PointerEvent> events{press};
    for (int to = 400; to >= x; to -= 100) {
        events.push_back(To(to, 200));
    }
    events.push_back(release);
    return events;
}

INSTANTIATE_TEST_SUITE_P(
    Drags, LabDrag,
    testing::Values(
        DragCase{"SmallMovesCarryTheirRest",
                 450,
                 200,
                 {press, To(451, 200), To(453, 200), To(457, 200), release},
                 "Left Left Left"},
        DragCase{"DownIsUpAndClampsAsItDoes", 450, 150, {press, To(450, 250), release}, Repeated("Up", 50)},
        DragCase{"UpIsDownAndClampsAsItDoes",
                 450,
                 300,
                 {press, To(450, 276), To(450, 252), To(450, 204), To(450, 156), To(450, 108), To(450, 60), release},
                 Repeated("Down", 120)},
        DragCase{"LeftIsRightAndWrapsAsItDoes", 500, 200, LeftFrom500To(-200), Repeated("Right", 350)},
        DragCase{"BackAndForthUndoesStepForStep",
                 450,
                 200,
                 {press, To(459, 200), To(450, 200), release},
                 Repeated("Left", 4) + Repeated("Right", 4)},
        DragCase{"NoJumpAtTheFirstMove", 450, 100, {To(480, 300), press, To(482, 300), release}, "Left"},
        DragCase{"ReleaseEndsTheDrag", 450, 200, {press, To(454, 200), release, To(470, 200)}, "Left Left"},
        DragCase{"APressOnTheOverlayIsTheOverlays", 1000, 40, {press, To(1100, 40), To(1100, 100), release}, ""},
        DragCase{"APressInTheColumnBetweenPanelsIsTheOverlays", 804, 300, {press, To(700, 300), release}, ""},
        DragCase{"ADragGoesOnOverThePanels", 790, 300, {press, To(810, 300), release}, Repeated("Left", 10)},
        // The pointer moves between panel and scene and presses before a frame shows where it is.
        DragCase{
            "AQuickMoveOffThePanelStillDrags", 1000, 40, {To(450, 200), press, To(454, 200), release}, "Left Left"},
        DragCase{"AQuickMoveOntoThePanelDoesNotDrag", 450, 200, {To(1000, 40), press, To(1100, 40), release}, ""}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

}  // namespace
