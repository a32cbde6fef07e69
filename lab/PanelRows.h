// What each panel prints, as plain rows worked out without ImGui or GL from
// the Lab's numbers (LabStats.h), the scene's tables and the state: the
// panels' ImGui code (Overlay*.cpp, InspectorPanel.cpp) draws these rows and
// nothing else of its own, so what a column means is tested here, without a
// window. Fixed buffers: a frame builds them again and allocates nothing.
#pragma once

#include "DrawList.h"
#include "LabStats.h"
#include "SceneParts.h"

// ---- the meshes, frames and shaders panel ----

// The meshes table's columns after the mesh's name.
enum MeshColumn {
    vertexColumn,        // its vertices at the current resolution
    triangleColumn,      // its triangles: what one part's draws of it assemble (a strip of n indices makes n - 2)
    drawColumn,          // glDrawElements calls of the last frame: the floor and surface one a strip, the other
                         // meshes one a part drawn with them, each pass (normal mode 2 has two)
    rebuildBytesColumn,  // vertex plus index bytes of the last upload
    rebuildMsColumn,     // how long it took; "-" before the first
};
constexpr int meshColumnCount = 5;
extern const char* const meshTableHeads[1 + meshColumnCount];  // "mesh", then a head a column

struct MeshRow {
    const char* mesh;                  // its name in the mesh table
    char cells[meshColumnCount][32];  // right-aligned numbers, as "%6d"
};
MeshRow MeshTableRow(const SceneMesh& mesh);

// "frame time, last 5 s: now 16.67 ms, longest 33.33 ms": the newest interval
// and the longest of the `count` newest that span at most `spanSeconds`,
// which the plot beneath shows.
struct FrameTimeLine {
    char text[96];
    int count;
};
FrameTimeLine FrameTimeText(const FrameTimes& times, double spanSeconds);

// ---- the matrices panel ----

// A 4x4 table under its title, row by row ("%8.3f"), whatever order the
// matrix stores its elements in.
struct MatrixTable {
    char title[64];
    char cells[4][4][32];  // [row][column]
};
// Table `index` of LabMatrixCount(from): the projection, the view, then each
// part's modelview in the parts table's order.
MatrixTable MatricesPanelTable(const LabMatrixSources& from, int index);

// ---- the controls panel ("Kelmira Lab") ----

// The state it shows (AppState's globals, read by the panel).
struct ControlsState {
    int meshResolution;
    int normalMode;
    bool cullBackFacesOn;
    bool wireframeOn;
    bool animRunning;
    bool animSingleStep;
    double animStep;
    double animPhase;
    double azimuthAngle;    // radians
    double elevationAngle;  // radians
};

// The sliders' formats: the angles as the headless state line shows them.
constexpr const char* angleFormat = "%.2f deg";
// The run button's label while the animation runs; otherwise the key's own.
constexpr const char* pauseLabel = "pause (r)";
extern const char* const normalModeNames[3];  // the radio buttons, mode 0 to 2

// The panel's words and values, top to bottom; the key buttons' labels are
// the key tables' (KeyTable.h, LabKeys.h).
struct ControlsText {
    const char* dragLine;        // under the Lab's key buttons
    int resolution;              // the slider's value
    const char* resolutionLine;  // beside it
    int mode;                    // the radio button chosen
    bool culling;                // the checkboxes
    bool wireframe;
    char animation[48];  // "animation: running"
    bool offersPause;    // the run button reads pauseLabel
    char step[40];       // "step 0.01"
    float phaseFraction;  // the bar's fill, 0 to 1
    char phase[32];       // its label, "phase 0.2500"
    float azimuthDegrees;  // the slider's value, and the text it shows with angleFormat
    char azimuth[32];
    const char* azimuthLine;
    float elevationDegrees;  // the slider's, from -elevationLimitDegrees to elevationLimitDegrees
    float elevationLimitDegrees;
    char elevation[32];
    const char* elevationLine;
};
ControlsText ControlsPanelText(const ControlsState& state);

// ---- the frame inspector's panel ----

// A part's name by its row in `parts`; "(no part)" outside the table.
const char* PanelPartName(int part, SceneTable<ScenePart> parts);

extern const char* const drawTableHeads[6];  // "#", "part", "program", "primitive", "count", "pass"

// Draw k (from 1) of the list as the draw table shows it: "count" is its
// indices, not its triangles.
struct DrawRow {
    int draw;
    char number[16];
    const char* part;
    const char* program;
    const char* primitive;
    char count[16];
    char pass[16];
};
DrawRow DrawTableRow(const DrawList& list, int k, SceneTable<ScenePart> parts);

// The first of `rows` rows the table shows around the chosen draw, of `count`.
int FirstDrawRow(int chosen, int count, int rows);

// The chosen draw's two lines: "draw 3: floor, plain program, pass 1,
// GL_TRIANGLE_STRIP", then "  10 indices, 8 triangles, culling on, GL_LINE".
struct DrawLines {
    char lines[2][256];
};
DrawLines ChosenDrawLines(const DrawList& list, int k, SceneTable<ScenePart> parts);
