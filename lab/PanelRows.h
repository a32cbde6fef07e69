// What each panel prints, as plain rows worked out without ImGui or GL from
// the Lab's numbers (LabStats.h), the scene's tables and the state: the
// panels' ImGui code (Overlay*.cpp, InspectorPanel.cpp) draws these rows and
// nothing else of its own, so what a column means is tested here, without a
// window. Fixed buffers: a frame builds them again and allocates nothing.
#pragma once

#include "DrawList.h"
#include "LabShaderFile.h"
#include "LabStats.h"
#include "PickResult.h"
#include "SceneParts.h"
#include "ShaderProbeResult.h"
#include "ShaderFileStatus.h"

#include <cstddef>
#include <string>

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

// The shader file's lines at the panel's head, where a student editing it
// looks: its place, then its last build.
//
// "shader file /home/me/kelmira/Kelmira.glsl", or where the Lab looked for
// it: the console's line (ShaderFileLine) without its "Kelmira Lab: ".
std::string ShaderFilePlaceLine(const LabShaderFile& file);

// "Kelmira.glsl built at 0.2 s (0.3 s ago)" at `now`, or "Kelmira.glsl: no
// successful build yet"; above the status's error lines (each as the console
// printed it), a heading when there are any or the build failed. A build can
// succeed with the manager's messages (a duplicated block name, a block left
// open): they show too, in the messages' colour rather than the errors'.
struct ShaderBuildText {
    char built[96];
    const char* heading;  // null: no heading
    bool failed;          // the heading and lines in the errors' colour
};
ShaderBuildText ShaderBuildLines(const ShaderFileStatus& status, double now);

// The knock-on errors folded under error line `line` of the status, shown
// under it when asked for; null when none are.
const FoldedErrorLines* FoldUnder(const ShaderFileStatus& status, std::size_t line);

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

// The checkbox, as F2; the line that alone follows it while inspect mode is
// off and nothing is picked; the line in place of a pick's.
constexpr const char* inspectModeLabel = "inspect (F2): the frame held, a click picks";
constexpr const char* pickAnyTimeLine = "Ctrl+click on the scene picks at any time.";
constexpr const char* pickPromptLine = "Click the scene to pick a pixel.";

// The draw slider at draw k ("up to draw %d", ImGui puts k in; at 0 "the
// clear alone"), and "of 11 draws" beside it.
struct DrawStepText {
    const char* sliderFormat;
    char drawCount[32];
};
DrawStepText DrawStepLine(int k, int count);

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

// Rows of the draw table, around the chosen draw: as many as leave the pick
// below them in view at the Lab's default size.
constexpr int drawTableRows = 5;

// The first of `rows` rows (from 0) the table shows around the chosen draw,
// of `count`: the chosen one among them once there is one.
int FirstDrawRow(int chosen, int count, int rows);

// The chosen draw's two lines: "draw 3: floor, plain program, pass 1,
// GL_TRIANGLE_STRIP", then "  10 indices, 8 triangles, culling on, GL_LINE".
struct DrawLines {
    char lines[2][256];
};
DrawLines ChosenDrawLines(const DrawList& list, int k, SceneTable<ScenePart> parts);

// The last pick's lines: its pixel, then the background's depth, or the
// part's triangle (in the pick outline's colour), its facing, each corner at
// each stage, the centre's weights and the depth against the buffer's.
constexpr int maxPickLines = 22;
struct PickLines {
    char lines[maxPickLines][160];
    int count;
    int highlighted;  // the line in the pick outline's colour; -1: none
};
PickLines PickPanelLines(const PickResult& pick, SceneTable<ScenePart> parts);

// The probe under the pick: the field's label (a line of Kelmira.glsl; 0
// probes none) and what the probe of that line found, value by value: the
// line's block, stage, variable and type, then for a vertex line each
// corner's value and the value at the pixel, for a geometry line each
// emitted vertex's and the value at the pixel, for a fragment line the value
// alone; a matrix a line a column. A line that cannot be probed: its reason
// alone, in the errors' colour.
constexpr const char* probeFieldLabel = "probe line";
constexpr const char* probePromptLine = "Type a line of Kelmira.glsl to see its value at the pixel.";
constexpr int maxProbeLines = 24;
struct ProbeLines {
    char lines[maxProbeLines][192];
    int count;
    bool failed;
};
ProbeLines ProbePanelLines(const ProbeResult& probe);
