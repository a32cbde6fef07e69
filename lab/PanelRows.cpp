#include "PanelRows.h"

#include "LabAngles.h"

#include <algorithm>
#include <cstdio>

// ---- the meshes, frames and shaders panel ----

const char* const meshTableHeads[1 + meshColumnCount] = {"mesh",  "vertices",      "triangles",
                                                         "draws", "rebuild bytes", "rebuild ms"};

MeshRow MeshTableRow(const SceneMesh& mesh) {
    const MeshStats stats = GetMeshStats(mesh);
    MeshRow row{};
    row.mesh = mesh.name;
    std::snprintf(row.cells[vertexColumn], sizeof row.cells[0], "%6d", stats.vertices);
    std::snprintf(row.cells[triangleColumn], sizeof row.cells[0], "%6d", stats.triangles);
    std::snprintf(row.cells[drawColumn], sizeof row.cells[0], "%4d", stats.drawsPerFrame);
    std::snprintf(row.cells[rebuildBytesColumn], sizeof row.cells[0], "%9lld", stats.rebuiltBytes);
    if (stats.rebuildMs >= 0) {
        std::snprintf(row.cells[rebuildMsColumn], sizeof row.cells[0], "%8.3f", stats.rebuildMs);
    } else {
        std::snprintf(row.cells[rebuildMsColumn], sizeof row.cells[0], "       -");
    }
    return row;
}

FrameTimeLine FrameTimeText(const FrameTimes& times, double spanSeconds) {
    FrameTimeLine line{};
    line.count = times.CountWithin(spanSeconds);
    float newest = 0;
    float longest = 0;
    for (int i = 0; i < line.count; ++i) {
        const float ms = times.Milliseconds(i, line.count);
        newest = ms;
        longest = ms > longest ? ms : longest;
    }
    std::snprintf(line.text, sizeof line.text, "frame time, last %.0f s: now %.2f ms, longest %.2f ms", spanSeconds,
                  newest, longest);
    return line;
}

// ---- the matrices panel ----

MatrixTable MatricesPanelTable(const LabMatrixSources& from, int index) {
    const LabMatrix m = GetLabMatrix(from, index);
    MatrixTable table{};
    std::snprintf(table.title, sizeof table.title, "%s", m.title);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            std::snprintf(table.cells[r][c], sizeof table.cells[r][c], "%8.3f", m.matrix(r, c));
        }
    }
    return table;
}

// ---- the controls panel ----

const char* const normalModeNames[3] = {"plain", "normals and edges", "normals under the scene"};

namespace {

const char* AnimationCondition(const ControlsState& s) {
    if (s.animSingleStep) {
        return s.animRunning ? "single step, one step pending" : "single step, stopped";
    }
    return s.animRunning ? "running" : "paused";
}

}  // namespace

ControlsText ControlsPanelText(const ControlsState& s) {
    ControlsText text{};
    text.dragLine = "a left-button drag on the scene turns the view";
    text.resolution = s.meshResolution;
    text.resolutionLine = "resolution (m M)";
    text.mode = s.normalMode;
    text.culling = s.cullBackFacesOn;
    text.wireframe = s.wireframeOn;
    std::snprintf(text.animation, sizeof text.animation, "animation: %s", AnimationCondition(s));
    // A pending single step is not running: the button offers to run.
    text.offersPause = s.animRunning && !s.animSingleStep;
    std::snprintf(text.step, sizeof text.step, "step %.6g", s.animStep);
    text.phaseFraction = static_cast<float>(s.animPhase);
    std::snprintf(text.phase, sizeof text.phase, "phase %.4f", s.animPhase);
    text.azimuthDegrees = ShownDegrees(s.azimuthAngle);
    std::snprintf(text.azimuth, sizeof text.azimuth, angleFormat, text.azimuthDegrees);
    text.azimuthLine = "azimuth (Left Right)";
    text.elevationDegrees = ShownDegrees(s.elevationAngle);
    text.elevationLimitDegrees = ShownDegrees(elevationLimit);
    std::snprintf(text.elevation, sizeof text.elevation, angleFormat, text.elevationDegrees);
    text.elevationLine = "elevation (Down Up)";
    return text;
}

// ---- the frame inspector's panel ----

const char* PanelPartName(int part, SceneTable<ScenePart> parts) {
    return part >= 0 && part < parts.count ? parts[part].name : "(no part)";
}

const char* const drawTableHeads[6] = {"#", "part", "program", "primitive", "count", "pass"};

DrawRow DrawTableRow(const DrawList& list, int k, SceneTable<ScenePart> parts) {
    const DrawRecord& d = list.draws[static_cast<std::size_t>(k - 1)];
    DrawRow row{};
    row.draw = k;
    std::snprintf(row.number, sizeof row.number, "%d", k);
    row.part = PanelPartName(d.part, parts);
    row.program = ProgramName(d);
    row.primitive = PrimitiveName(d.mode);
    std::snprintf(row.count, sizeof row.count, "%d", static_cast<int>(d.count));
    std::snprintf(row.pass, sizeof row.pass, "%d", d.passNumber);
    return row;
}

int FirstDrawRow(int chosen, int count, int rows) { return std::max(0, std::min(chosen - (rows + 1) / 2, count - rows)); }

DrawLines ChosenDrawLines(const DrawList& list, int k, SceneTable<ScenePart> parts) {
    DrawLines text{};
    if (k < 1 || k > static_cast<int>(list.draws.size())) {
        std::snprintf(text.lines[0], sizeof text.lines[0], "draw 0: the clear alone");
        std::snprintf(text.lines[1], sizeof text.lines[1], " ");
        return text;
    }
    const DrawRecord& d = list.draws[static_cast<std::size_t>(k - 1)];
    std::snprintf(text.lines[0], sizeof text.lines[0], "draw %d: %s, %s program, pass %d, %s", k,
                  PanelPartName(d.part, parts), ProgramName(d), d.passNumber, PrimitiveName(d.mode));
    std::snprintf(text.lines[1], sizeof text.lines[1], "  %d indices, %d triangles, culling %s, %s%s",
                  static_cast<int>(d.count), TrianglesOf(d.mode, d.count), d.culling ? "on" : "off",
                  PolygonModeName(d), ShownBy(d) == DrawShows::NormalsOnly ? ", normals only" : "");
    return text;
}
