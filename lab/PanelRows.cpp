/*
 * Turns the lab's measurements into the text its panels show: mesh sizes and frame times, shader
 * build status, matrices, controls, and the inspector's draws, picks and probes. Each function
 * takes plain data and returns a struct, string or pointer for a window to lay out; nothing here
 * draws or keeps state between calls. Lines are printed with snprintf into fixed arrays inside
 * those structs, so text that is too long is cut but still terminated. The pick and probe texts
 * grow a line at a time through NextLine, whose count is also the index of the next free line.
 */
#include "PanelRows.h"

#include "LabAngles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---- the meshes, frames and shaders panel ----

const char* const meshTableHeads[1 + meshColumnCount] = {"mesh",  "vertices",      "triangles",
                                                         "draws", "rebuild bytes", "rebuild ms"};

// Numbers are right-aligned to fixed widths, so digits line up from row to row in the panel's
// fixed-width font. The cells all have the same size, which is why sizeof row.cells[0] serves for
// each of them.
MeshRow MeshTableRow(const SceneMesh& mesh) {
    const MeshStats stats = GetMeshStats(mesh);
    MeshRow row{};
    row.mesh = mesh.name;
    std::snprintf(row.cells[vertexColumn], sizeof row.cells[0], "%6d", stats.vertices);
    std::snprintf(row.cells[triangleColumn], sizeof row.cells[0], "%6d", stats.triangles);
    std::snprintf(row.cells[drawColumn], sizeof row.cells[0], "%4d", stats.drawsPerFrame);
    std::snprintf(row.cells[rebuildBytesColumn], sizeof row.cells[0], "%9lld", stats.rebuiltBytes);
    // A negative time means there is none to show. The dash is padded to the same 8 characters as
    // a number.
    if (stats.rebuildMs >= 0) {
        std::snprintf(row.cells[rebuildMsColumn], sizeof row.cells[0], "%8.3f", stats.rebuildMs);
    } else {
        std::snprintf(row.cells[rebuildMsColumn], sizeof row.cells[0], "       -");
    }
    return row;
}

// Returns the count along with the text because the plot draws the same frames: StatsWindow's plot
// passes line.count back to Milliseconds. With no frames in the span, both times read 0.00.
FrameTimeLine FrameTimeText(const FrameTimes& times, double spanSeconds) {
    FrameTimeLine line{};
    line.count = times.CountWithin(spanSeconds);
    float newest = 0;
    float longest = 0;
    // Index 0 is the oldest frame of the span and count - 1 the newest, so after the loop newest
    // holds the last frame read.
    for (int i = 0; i < line.count; ++i) {
        const float ms = times.Milliseconds(i, line.count);
        newest = ms;
        longest = ms > longest ? ms : longest;
    }
    std::snprintf(line.text, sizeof line.text, "frame time, last %.0f s: now %.2f ms, longest %.2f ms", spanSeconds,
                  newest, longest);
    return line;
}

// Drops the program's name that starts the console's version of this line, as the panel has no
// need of it.
std::string ShaderFilePlaceLine(const LabShaderFile& file) {
    static constexpr char console[] = "Kelmira Lab: ";
    const std::string line = ShaderFileLine(file);
    // console is an array, so sizeof counts its terminator and the - 1 leaves the 13 visible
    // characters. A line without that prefix, or shorter than it, comes back unchanged.
    return line.compare(0, sizeof console - 1, console) == 0 ? line.substr(sizeof console - 1) : line;
}

ShaderBuildText ShaderBuildLines(const ShaderFileStatus& status, double now) {
    ShaderBuildText text{};
    if (status.lastLoadTime >= 0) {
        std::snprintf(text.built, sizeof text.built, "Kelmira.glsl built at %.1f s (%.1f s ago)", status.lastLoadTime,
                      now - status.lastLoadTime);
    } else {
        std::snprintf(text.built, sizeof text.built, "Kelmira.glsl: no successful build yet");
    }
    text.failed = status.hasErrors;
    // Error lines may exist without a failure, since a successful build can leave messages. With
    // neither, heading stays null and the stats panel skips it.
    if (status.hasErrors) {
        text.heading = "the last build failed; the running shaders are kept";
    } else if (!status.errors.empty()) {
        text.heading = "built, with these messages:";
    }
    return text;
}

// line is an index into status.errors, not a line number of the shader. The result points into
// status.folds, so it must not outlive a change to that list; null means the error has no fold and
// is drawn as plain text.
const FoldedErrorLines* FoldUnder(const ShaderFileStatus& status, std::size_t line) {
    for (const FoldedErrorLines& fold : status.folds) {
        if (fold.errorIndex == line) {
            return &fold;
        }
    }
    return nullptr;
}

// ---- the matrices panel ----

MatrixTable MatricesPanelTable(const LabMatrixSources& from, int index) {
    // Cells are filled by row, then column, as the matrix is written on paper. DrawMatrixTable
    // walks them in that order, so swapping r and c would show the transpose.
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

// Single step is tested first because it changes what animRunning means: in that mode, running is
// a step still to be taken, not continuous motion.
const char* AnimationCondition(const ControlsState& s) {
    if (s.animSingleStep) {
        return s.animRunning ? "single step, one step pending" : "single step, stopped";
    }
    return s.animRunning ? "running" : "paused";
}

}  // namespace

// Builds both the values the widgets take and the labels beside them from one snapshot of the
// controls, so the two agree within a frame.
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
    // The label is printed from the converted degrees, not from the raw angle, so it shows the
    // same number the control holds. The elevation and its limit go through the same conversion
    // for the same reason.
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
    // The range check also covers negative part numbers, which would otherwise index before the
    // table.
    return part >= 0 && part < parts.count ? parts[part].name : "(no part)";
}

// k is the number of draws shown after the clear, so 0 is a valid choice. sliderFormat is still a
// format string: its %d is left for the slider to fill, and the text for 0 has none.
DrawStepText DrawStepLine(int k, int count) {
    DrawStepText text{};
    text.sliderFormat = k == 0 ? "the clear alone" : "up to draw %d";
    std::snprintf(text.drawCount, sizeof text.drawCount, "of %d draws", count);
    return text;
}

// In the order of DrawRow's text fields: number, part, program, primitive, count, pass.
const char* const drawTableHeads[6] = {"#", "part", "program", "primitive", "count", "pass"};

// k counts from 1, as the panel numbers draws, and must lie in 1 to the list's size; 0, the clear,
// has no row.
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

// Returns a row index from 0 that puts the chosen draw near the middle, held to the list's ends.
// With 20 draws and 5 rows, draw 10 gives 7, so draws 8 to 12 show; draw 20 gives 15, the last
// full page; draw 1 gives 0. A list shorter than the page also gives 0.
int FirstDrawRow(int chosen, int count, int rows) {
    return std::max(0, std::min(chosen - (rows + 1) / 2, count - rows));
}

// Fills two lines whichever branch is taken. A k outside the list reads as the clear, so a choice
// left over from a longer list does not index past the end.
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
                  static_cast<int>(d.count), TrianglesOf(d.mode, d.count), d.culling ? "on" : "off", PolygonModeName(d),
                  ShownBy(d) == DrawShows::NormalsOnly ? ", normals only" : "");
    return text;
}

namespace {

// Counter-clockwise in window space is GL's front face (glFrontFace's default).
const char* Facing(double area2) {
    // Only the sign matters here, so the caller passes twice the signed area and halves it just
    // for printing.
    if (area2 > 0) {
        return "counter-clockwise: a front face";
    }
    return area2 < 0 ? "clockwise: a back face" : "edge-on";
}

// Hands out the next line and counts it, with no check against the array's end. Callers must keep
// within it.
char* NextLine(PickLines& text) { return text.lines[text.count++]; }

// "  eye       1.0000    2.0000 ...": a corner at one stage.
void StageLine(PickLines& text, const char* stage, const double* v, int n) {
    char* line = NextLine(text);
    const int size = static_cast<int>(sizeof text.lines[0]);
    int at = std::snprintf(line, sizeof text.lines[0], "  %-7s", stage);
    // snprintf returns the length the whole text would have had, so at can pass size once a line
    // is cut. The test stops the loop before size - at turns negative and wraps to a huge size_t.
    for (int i = 0; i < n && at > 0 && at < size; ++i) {
        // + 0.0: no "-0.0000"
        at += std::snprintf(line + at, static_cast<std::size_t>(size - at), " %9.4f", v[i] + 0.0);
    }
}

}  // namespace

// Writes 2 lines for the background and 22 for a triangle: 4 first, 5 stages for each of 3
// corners, then 3 on weights and depth. PickLines must have room for them when a line is added.
PickLines PickPanelLines(const PickResult& p, SceneTable<ScenePart> parts) {
    PickLines text{};
    text.highlighted = -1;
    const std::size_t size = sizeof text.lines[0];
    std::snprintf(NextLine(text), size, "pixel (%d, %d), GL's window coordinates (origin bottom-left)", p.pixelX,
                  p.pixelY);
    if (p.draw == 0) {
        std::snprintf(NextLine(text), size, "the background: no triangle; depth buffer %.9f", p.bufferDepth);
        return text;
    }
    // Taken before NextLine advances the count, so it is the index of the triangle's own line. For
    // the background it stays -1.
    text.highlighted = text.count;
    std::snprintf(NextLine(text), size, "%s, triangle %d (draw %d, gl_PrimitiveID %d)", PanelPartName(p.part, parts),
                  p.triangle, p.draw, p.primitive);
    std::snprintf(NextLine(text), size, "window area %.2f, %s", p.windowArea2 / 2, Facing(p.windowArea2));
    std::snprintf(NextLine(text), size, "corners: vertex, object x y z; then eye, clip, ndc, window");
    for (int i = 0; i < 3; ++i) {
        const VertexStages& v = p.vertices[i];
        char vertex[32];
        std::snprintf(vertex, sizeof vertex, "v%u", p.indices[i]);
        StageLine(text, vertex, v.object, 3);
        StageLine(text, "eye", v.eye, 4);
        StageLine(text, "clip", v.clip, 4);
        StageLine(text, "ndc", v.ndc, 3);
        StageLine(text, "window", v.window, 3);
    }
    std::snprintf(NextLine(text), size, "barycentric at the centre: %.4f %.4f %.4f (%s)", p.weights.weights[0],
                  p.weights.weights[1], p.weights.weights[2], p.weights.inside ? "inside" : "outside");
    std::snprintf(NextLine(text), size, "depth: computed %.9f, buffer %.9f (%d bits)", p.weights.depth, p.bufferDepth,
                  p.depthBits);
    // One step of a depth buffer with that many bits: at 24 bits, about 6e-8. Dividing by it gives
    // the difference and the tolerance in the same unit, so they can be compared by eye.
    const double step = std::ldexp(1.0, -p.depthBits);
    std::snprintf(NextLine(text), size, "  %.1f steps apart; the GPU's floats allow up to %.0f",
                  std::fabs(p.weights.depth - p.bufferDepth) / step, p.depthTolerance / step);
    return text;
}

namespace {

char* NextLine(ProbeLines& text) { return text.lines[text.count++]; }

// One component as the document shows it, in a column of its own.
int Component(char* at, std::size_t size, const ProbeType& type, double v) {
    // Values of every scalar type arrive as double, so integers are printed with no decimals. Each
    // case takes a space and at least 9 characters, and returns snprintf's length for ValueLines
    // to advance by.
    switch (type.scalar) {
    case ProbeScalar::boolean:
        return std::snprintf(at, size, " %9s", v != 0 ? "true" : "false");
    case ProbeScalar::integer:
    case ProbeScalar::unsigned_integer:
        return std::snprintf(at, size, " %9.0f", v);
    case ProbeScalar::floating:
        break;
    }
    // Spelled out by hand because printf's own text for NaN and infinity differs between C
    // libraries.
    if (std::isnan(v)) {
        return std::snprintf(at, size, " %9s", "NaN");
    }
    if (std::isinf(v)) {
        return std::snprintf(at, size, " %9s", v > 0 ? "inf" : "-inf");
    }
    return std::snprintf(at, size, " %9.4f", v + 0.0);  // + 0.0: no "-0.0000"
}

// "  corner 1    0.0000   31.3629 ...": the value under its label, a matrix
// a line a column (the label on the first); "(did not run)" for a value the
// line had not run for. The last line says how many were left out.
void ValueLines(ProbeLines& text, const char* label, const ProbeType& type, const ProbeValue& value) {
    const std::size_t size = sizeof text.lines[0];
    for (int c = 0; c < type.columns; ++c) {
        // A matrix can run out of lines partway, so the limit is tested before each column, not
        // once per value.
        if (text.count == maxProbeLines) {
            return;
        }
        char* line = NextLine(text);
        int at = std::snprintf(line, size, "  %-10s", c == 0 ? label : "");
        // One line stands for the whole value, even for a matrix, as there are no components to
        // show.
        if (!value.ran) {
            std::snprintf(line + at, size - static_cast<std::size_t>(at), " (the line did not run for it)");
            return;
        }
        if (type.columns > 1) {
            at += std::snprintf(line + at, size - static_cast<std::size_t>(at), " [%d]", c);
        }
        // Components are stored by column with a stride of 4 whatever the number of rows: column
        // 2, row 1 of a 3x3 matrix is at index 9.
        for (int r = 0; r < type.rows && at > 0 && static_cast<std::size_t>(at) < size; ++r) {
            at += Component(line + at, size - static_cast<std::size_t>(at), type, value.components[c * 4 + r]);
        }
    }
}

}  // namespace

// Lists corners, then the pixel, then as many emitted vertices as there is room for. An error
// replaces all of that with its message and sets failed.
ProbeLines ProbePanelLines(const ProbeResult& probe) {
    ProbeLines text{};
    const std::size_t size = sizeof text.lines[0];
    if (!probe.error.empty()) {
        text.failed = true;
        std::snprintf(NextLine(text), size, "%s", probe.error.c_str());
        return text;
    }
    std::snprintf(NextLine(text), size, "line %u, %s (%s): %s, %s", probe.line, probe.block.c_str(),
                  ProbeStageName(probe.stage), probe.variable.c_str(), probe.type.name.c_str());
    char label[32];
    if (probe.hasCorners) {
        for (int i = 0; i < 3; ++i) {
            std::snprintf(label, sizeof label, "corner %d", i);
            ValueLines(text, label, probe.type, probe.corners[i]);
        }
    }
    // The pixel's value before the emitted vertices: a primitive can emit more of them than fit.
    if (probe.hasValue) {
        ValueLines(text, "pixel", probe.type, probe.value);
    }
    // ValueLines takes a line per column, so a 4x4 matrix needs 4. One line is held back for the
    // closing count: with 10 lines left, 9 / 4 gives room for 2 such vertices, and of 5 emitted
    // the last line reports 3 more. The max guards against dividing by zero when a type has no
    // columns.
    const int rowsEach = probe.type.columns;
    const int room = (maxProbeLines - 1 - text.count) / std::max(1, rowsEach);
    const int emitted = static_cast<int>(probe.emitted.size());
    for (int i = 0; i < std::min(emitted, room); ++i) {
        std::snprintf(label, sizeof label, "emitted %d", i);
        ValueLines(text, label, probe.type, probe.emitted[static_cast<std::size_t>(i)]);
    }
    if (emitted > room) {
        std::snprintf(NextLine(text), size, "  and %d more emitted vertices (the document has them all)",
                      emitted - room);
    }
    return text;
}
