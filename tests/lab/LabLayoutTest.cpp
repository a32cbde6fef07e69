// Where the Lab puts the scene and its panels, without GL: the scene keeps
// Kelmira's 800x600 at the default size, in window units, on any framebuffer
// scale, and the panels' column takes the rest.
#include "LabLayout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* name;
    int windowWidth, framebufferWidth, framebufferHeight;
    bool column;
    int sceneWidth, sceneHeight;
    double columnX;
};

TEST(LabLayout, TheSceneKeepsItsRegionAndThePanelsTakeTheRest) {
    const LayoutCase cases[] = {
        {"the default window", 1260, 1260, 600, true, 800, 600, 800},
        {"HiDPI, scale 2", 1260, 2520, 1200, true, 1600, 1200, 800},
        {"scale 1.25", 1260, 1575, 750, true, 1000, 750, 800},
        {"scale 1.5", 1260, 1890, 900, true, 1200, 900, 800},
        {"wider", 1600, 1600, 900, true, 1140, 900, 1140},
        {"a headless picture's framebuffer, 641 wide", 1101, 1101, 479, true, 641, 479, 641},
        {"no column: the whole framebuffer", 800, 800, 600, false, 800, 600, 800},
        {"no column, HiDPI", 800, 1600, 1200, false, 1600, 1200, 800},
        {"narrower than the column: one pixel of scene", 300, 300, 200, true, 1, 200, 1},
        {"minimised", 0, 0, 0, true, 1, 0, 1},
    };
    for (const LayoutCase& c : cases) {
        const LabLayout layout = ComputeLabLayout(c.windowWidth, c.framebufferWidth, c.framebufferHeight, c.column);
        EXPECT_EQ(layout.sceneWidth, c.sceneWidth) << c.name;
        EXPECT_EQ(layout.sceneHeight, c.sceneHeight) << c.name;
        EXPECT_EQ(layout.columnX, c.columnX) << c.name;
    }
}

TEST(LabLayout, TheDefaultWindowIsKelmirasWithTheColumnBeside) {
    EXPECT_EQ(labSceneWidth, 800);
    EXPECT_EQ(labSceneHeight, 600);
    const LabLayout layout =
        ComputeLabLayout(labSceneWidth + panelColumnWidth, labSceneWidth + panelColumnWidth, labSceneHeight, true);
    EXPECT_EQ(layout.sceneWidth, labSceneWidth);
    EXPECT_EQ(layout.sceneHeight, labSceneHeight);
}

// The panels above the controls, for each combination of opened panels, in
// a tall and a short column: in order down the column, none over another,
// a closed one its title bar alone, the opened ones sharing the room.
struct StackCase {
    const char* name;
    bool matricesOpen, inspectorOpen;
    float bottom;
};

class StackPanelsTest : public testing::TestWithParam<StackCase> {};

TEST_P(StackPanelsTest, NoPanelLiesOverAnother) {
    const StackCase& c = GetParam();
    constexpr float top = 8, gap = 8, title = 19, statsMinimum = 80;
    const PanelStack s = StackPanels(top, c.bottom, gap, title, statsMinimum, c.matricesOpen, c.inspectorOpen);
    EXPECT_EQ(s.matrices.y0, top);
    EXPECT_LE(s.matrices.y1 + gap, s.inspector.y0);
    EXPECT_LE(s.inspector.y1 + gap, s.stats.y0);
    EXPECT_FLOAT_EQ(s.stats.y1, c.bottom);
    if (!c.matricesOpen) {
        EXPECT_EQ(s.matrices.y1 - s.matrices.y0, title);
    }
    if (!c.inspectorOpen) {
        EXPECT_EQ(s.inspector.y1 - s.inspector.y0, title);
    }
    if (c.matricesOpen || c.inspectorOpen) {
        EXPECT_FLOAT_EQ(s.stats.y1 - s.stats.y0, statsMinimum);
    }
    if (c.matricesOpen && c.inspectorOpen) {
        EXPECT_FLOAT_EQ(s.matrices.y1 - s.matrices.y0, s.inspector.y1 - s.inspector.y0);
    }
    const PanelSpan& opened = c.inspectorOpen ? s.inspector : s.matrices;
    if (c.matricesOpen || c.inspectorOpen) {
        EXPECT_GT(opened.y1 - opened.y0, statsMinimum) << "an opened panel has the room";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, StackPanelsTest,
    testing::Values(StackCase{"none_open", false, false, 500}, StackCase{"matrices", true, false, 500},
                    StackCase{"inspector", false, true, 500}, StackCase{"both", true, true, 500},
                    StackCase{"both_short", true, true, 300}, StackCase{"inspector_short", false, true, 250}),
    [](const testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

}  // namespace
