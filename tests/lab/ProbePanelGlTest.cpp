// The probe in the Lab's window: a line typed in the inspector panel's field
// is probed at the pick in every inspected frame, and its value is what the
// headless probe of that line gives; a pick away from the scene says why.
// Each test runs in a process of its own, right after the Lab's start-up.
#include "Inspector.h"
#include "InspectorPanel.h"
#include "LabApp.h"
#include "LabTestSupport.h"
#include "Overlay.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

namespace {

constexpr int fragColorLine = 53;  // fragColor = vec4(theColor, 1.0), in the shipped Kelmira.glsl

// In inspect mode with the animation stopped, the panel laid out open.
GLFWwindow* StartInspecting() {
    GLFWwindow* window = StartLabWith({});
    if (window == nullptr) {
        return nullptr;
    }
    PressKeys(window, "r");
    LabFrame();
    PressKey(window, GLFW_KEY_F2);
    LabFrame();
    LabFrame();
    return window;
}

// A pixel of the scene where a part is drawn, GL's convention, picked.
bool PickAPart() {
    for (int y = 100; y < 600; y += 50) {
        PickAt(400, y);
        LabFrame();
        if (LastPick() != nullptr && LastPick()->draw > 0) {
            return true;
        }
    }
    return false;
}

TEST(ProbePanel, ALineTypedInTheFieldIsProbedAtThePick) {
    GLFWwindow* window = StartInspecting();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PickAPart());
    EXPECT_EQ(LastProbe(), nullptr) << "no line typed yet";

    // Its box's right end: after the "0" it holds, or over it all selected.
    const OverlayRect field = InspectorControlRect(InspectorControl::ProbeLine);
    ASSERT_GT(field.x1, field.x0);
    MovePointer(window, field.x0 + probeFieldWidth - 8, (field.y0 + field.y1) / 2);
    LabFrame();
    PressLeft(window);
    LabFrame();
    ReleaseLeft(window);
    LabFrame();
    for (const char c : std::to_string(fragColorLine)) {
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
        LabFrame();
    }
    EXPECT_EQ(ProbedLine(), fragColorLine);
    LabFrame();  // the first frame inspected with the line
    const ProbeResult* probe = LastProbe();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->error, "");
    EXPECT_EQ(probe->line, static_cast<unsigned>(fragColorLine));
    EXPECT_EQ(probe->variable, "fragColor");
    EXPECT_TRUE(probe->hasValue);
    EXPECT_DOUBLE_EQ(probe->value.components[3], 1.0);

    // Followed frame after frame, with the same value (the same frame, held).
    const ProbeValue first = probe->value;
    LabFrame();
    ASSERT_NE(LastProbe(), nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(LastProbe()->value.components[i], first.components[i]) << i;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(ProbePanel, APickOfTheBackgroundSaysWhyNothingIsProbed) {
    GLFWwindow* window = StartInspecting();
    ASSERT_NE(window, nullptr);
    ProbeLineAt(fragColorLine);
    PickAt(2, 598);  // the top-left corner, left black at the start view
    LabFrame();
    ASSERT_NE(LastPick(), nullptr);
    ASSERT_EQ(LastPick()->draw, 0);
    ASSERT_NE(LastProbe(), nullptr);
    EXPECT_EQ(LastProbe()->error, "no part of the scene is drawn at the picked pixel");
    ProbeLineAt(0);
    LabFrame();
    EXPECT_EQ(LastProbe(), nullptr);
}

}  // namespace
