// What the Lab's panels show about the scene, against the GL calls the frame
// makes: the meshes' numbers and the parts' matrices; and a part added to the
// scene's table (a second sphere), drawn in every normal mode, listed in the
// matrices panel and counted, with no change to the program's code. Each test
// runs in a process of its own, right after the Lab's start-up.
#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceMesh.h"
#include "GlCallSpy.h"
#include "GlGeomCommon.h"
#include "LabApp.h"
#include "LabMatrices.h"
#include "LabStats.h"
#include "LabTestSupport.h"
#include "LabWindow.h"
#include "PanelRows.h"
#include "PartShades.h"
#include "SceneParts.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- the frame's GL calls, in the order they were made ----

struct Call {
    enum Kind { Modelview, Colour, Draw, Upload } kind;
    std::array<float, 16> matrix;  // Modelview
    Color color;                   // Colour
    GLsizei count;                 // Draw: indices
    GLenum mode;                   // Draw
    GLenum target;                 // Upload
    GLuint buffer;                 // Upload: bound to the target
    long long bytes;               // Upload
};

// The calls above out of a spy's log, in order: the colour attribute's
// values alone of the constant attributes.
std::vector<Call> FrameCalls(const GlCallLog& log) {
    std::vector<Call> calls;
    std::size_t next[glCallKindCount] = {};  // of each kind, the calls taken
    for (const GlCallKind kind : log.order) {
        const std::size_t k = next[static_cast<int>(kind)]++;
        Call c{};
        switch (kind) {
        case GlCallKind::UniformMatrix4fv:
            c.kind = Call::Modelview;
            c.matrix = log.matrices[k].m;
            break;
        case GlCallKind::VertexAttrib3f:
            if (log.attribs[k].index != colorAttribLoc) {
                continue;
            }
            c.kind = Call::Colour;
            c.color = {log.attribs[k].x, log.attribs[k].y, log.attribs[k].z};
            break;
        case GlCallKind::DrawElements:
            c.kind = Call::Draw;
            c.count = log.draws[k].count;
            c.mode = log.draws[k].mode;
            break;
        case GlCallKind::BufferData:
            c.kind = Call::Upload;
            c.target = log.buffers[k].target;
            c.buffer = log.buffers[k].buffer;
            c.bytes = log.buffers[k].size;
            break;
        case GlCallKind::UseProgram:
        case GlCallKind::Uniform1i:
            continue;
        }
        calls.push_back(c);
    }
    return calls;
}

// The parts in the order a frame of the normal mode draws them: each pass
// the ground's, then the figure's, those of the pass in the table's order.
std::vector<const ScenePart*> DrawingOrder(int mode) {
    const std::vector<ScenePass> passes = mode == 0 ? std::vector<ScenePass>{plainPass}
        : mode == 1                                 ? std::vector<ScenePass>{normalsPass}
                                                    : std::vector<ScenePass>{normalsPass, plainPass};
    std::vector<const ScenePart*> order;
    for (const ScenePass pass : passes) {
        for (const SceneGroup group : {SceneGroup::Ground, SceneGroup::Figure}) {
            for (const ScenePart& part : SceneParts()) {
                if (part.group == group && (part.passes & pass) != 0) {
                    order.push_back(&part);
                }
            }
        }
    }
    return order;
}

// The calls sorted by the part they were made for. Each pass uploads one
// modelview per part it draws, in drawing order, after the part's colour
// and before its draws (and before the uploads of a mesh rebuilt by its first
// draw); uploads and draws before the first modelview belong to no part.
struct PartCalls {
    std::vector<std::array<float, 16>> modelviews;  // one per pass
    std::vector<std::vector<Call>> passes;          // each pass's calls after its modelview
    std::vector<Color> colorsBefore;                // the colour in effect at each of its modelviews
};

std::map<std::string, PartCalls> ByPart(const std::vector<Call>& calls, const std::vector<const ScenePart*>& order,
                                        std::vector<Call>& beforeAnyPart) {
    std::map<std::string, PartCalls> parts;
    std::size_t uploads = 0;
    PartCalls* current = nullptr;
    Color color{-1, -1, -1};
    for (const Call& c : calls) {
        if (c.kind == Call::Colour) {
            color = c.color;  // for the part whose modelview comes next
            continue;
        }
        if (c.kind == Call::Modelview) {
            current = &parts[order[uploads % order.size()]->name];
            ++uploads;
            current->modelviews.push_back(c.matrix);
            current->passes.emplace_back();
            current->colorsBefore.push_back(color);
            continue;
        }
        if (current != nullptr) {
            current->passes.back().push_back(c);
        } else {
            beforeAnyPart.push_back(c);
        }
    }
    return parts;
}

int Count(const std::vector<Call>& calls, Call::Kind kind) {
    int n = 0;
    for (const Call& c : calls) {
        n += c.kind == kind ? 1 : 0;
    }
    return n;
}

std::array<float, 16> Floats(const MatR4& m) {
    std::array<float, 16> f{};
    m.ToFloatColumns(f.data());
    return f;
}

// Whether the last frame's overlay laid out a matrix table of this title.
bool OverlayLaidOutTable(const char* title) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    for (const ImGuiWindow* window : g.Windows) {
        const ImGuiTable* table = ImGui::TableFindByID(ImHashStr(title, 0, window->ID));
        if (table != nullptr && table->LastFrameActive == g.FrameCount) {
            return true;
        }
    }
    return false;
}

// A Lab drawing headless into an 800x600 offscreen framebuffer, overlay
// shown, after one frame with the matrices panel opened (it starts collapsed).
GLFWwindow* StartOffscreenLab() {
    GLFWwindow* window = StartLabWith({"--screenshot", MakeTempDir() + "/unused.png"});
    if (window == nullptr || !DrawOffscreen(window, 800, 600)) {
        return nullptr;
    }
    LabFrame();
    OpenOverlayPanel(OverlayPanel::Matrices);
    LabFrame();
    return window;
}

// The draws column's meaning, from the parts table alone: each part a pass
// draws adds one part's draws of its mesh, a strip a row of the resolution
// for the floor and the surface, one call for every other mesh.
std::map<const SceneMesh*, int> DrawsByTheTable(int mode) {
    const SceneMesh* strips[] = {FindScenePart("floor")->mesh, FindScenePart("surface")->mesh};
    std::map<const SceneMesh*, int> draws;
    for (const ScenePart* part : DrawingOrder(mode)) {
        const bool stripped = part->mesh == strips[0] || part->mesh == strips[1];
        draws[part->mesh] += stripped ? meshResolution : 1;
    }
    return draws;
}

// A panel cell's number; NaN when it holds anything else.
double Number(const char* cell) {
    char* end = nullptr;
    const double v = std::strtod(cell, &end);
    return end != cell && *end == '\0' ? v : std::nan("");
}

// The matrices panel's table of this title shows these uploaded floats
// (column-major), row by row, to its 3 decimals.
void ExpectTableShows(const char* title, const std::array<float, 16>& uploaded) {
    const LabMatrixSources from = SceneMatrixSources();
    for (int i = 0; i < LabMatrixCount(from); ++i) {
        const MatrixTable table = MatricesPanelTable(from, i);
        if (std::strcmp(table.title, title) != 0) {
            continue;
        }
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(Number(table.cells[r][c]), uploaded[static_cast<std::size_t>(4 * c + r)], 0.0006)
                    << title << ", row " << r << ", column " << c;
            }
        }
        return;
    }
    ADD_FAILURE() << "no table titled " << title;
}

// Vertex bytes per vertex: the floor has positions alone, the rest normals too.
int BytesPerVertex(const SceneMesh& mesh) { return std::strcmp(mesh.name, "floor") == 0 ? 12 : 24; }

class LabNumbers : public testing::TestWithParam<int> {};

// After M and the frame that follows it (the figure rebuilds in its draws):
// the sizes, draw calls and rebuilt bytes the meshes panel's rows show are
// those of the GL calls made, its draws what the parts table makes of them,
// and the matrices panel's modelviews are the ones uploaded.
TEST_P(LabNumbers, AreThoseOfTheFramesGlCalls) {
    const int mode = GetParam();
    GLFWwindow* window = StartOffscreenLab();
    ASSERT_NE(window, nullptr);
    for (int k = 0; k < mode; ++k) {
        PressKey(window, GLFW_KEY_N);
    }
    LabFrame();
    // What each mesh showed before the key: one that the key leaves as it is
    // (a mesh without a resolution) shows its last rebuild still.
    std::map<const SceneMesh*, MeshRow> rowsBefore;
    for (const SceneMesh* mesh : SceneMeshes()) {
        rowsBefore[mesh] = MeshTableRow(*mesh);
    }
    std::vector<Call> calls;
    {
        GlSpy spy;
        PressKey(window, GLFW_KEY_M, GLFW_MOD_SHIFT);
        LabFrame();
        calls = FrameCalls(spy.log);
    }
    ASSERT_EQ(meshResolution, 5);
    const int passes = mode == 2 ? 2 : 1;

    std::vector<Call> byTheKey;
    const std::map<std::string, PartCalls> parts = ByPart(calls, DrawingOrder(mode), byTheKey);
    struct Expected {
        int draws = 0;
        int triangles = -1;  // of one part's draw
        long long bytes = 0;
        long long vertexBytes = 0;
    };
    std::map<const SceneMesh*, Expected> meshes;
    // The key rebuilt the floor and the surface, known by their buffers.
    for (const Call& c : byTheKey) {
        ASSERT_EQ(c.kind, Call::Upload) << "the key draws nothing";
        const SceneMesh* mesh = FindScenePart(c.buffer == floorVbo || c.buffer == floorEbo ? "floor" : "surface")->mesh;
        ASSERT_TRUE(c.buffer == floorVbo || c.buffer == floorEbo || c.buffer == surfaceVbo || c.buffer == surfaceEbo);
        meshes[mesh].bytes += c.bytes;
        meshes[mesh].vertexBytes += c.target == GL_ARRAY_BUFFER ? c.bytes : 0;
    }
    for (const ScenePart& part : SceneParts()) {
        const PartCalls& p = parts.at(part.name);
        ASSERT_EQ(p.passes.size(), static_cast<std::size_t>(passes)) << part.name;
        Expected& e = meshes[part.mesh];
        for (const std::vector<Call>& pass : p.passes) {
            int triangles = 0;
            for (const Call& c : pass) {
                if (c.kind == Call::Draw) {
                    ++e.draws;
                    triangles += c.mode == GL_TRIANGLE_STRIP ? c.count - 2 : c.count / 3;
                } else if (c.kind == Call::Upload) {  // the figure's meshes rebuild in their first draw
                    e.bytes += c.bytes;
                    e.vertexBytes += c.target == GL_ARRAY_BUFFER ? c.bytes : 0;
                }
            }
            e.triangles = triangles;
        }
        // The matrices panel shows what the last pass uploaded.
        const LabMatrix shown = GetLabMatrix(2 + static_cast<int>(&part - SceneParts().begin()));
        EXPECT_EQ(std::string(shown.title), std::string("modelview: ") + part.name);
        EXPECT_EQ(Floats(shown.matrix), p.modelviews.back()) << part.name;
        ExpectTableShows(shown.title, p.modelviews.back());
        EXPECT_TRUE(OverlayLaidOutTable(shown.title)) << shown.title;
    }

    std::map<const SceneMesh*, int> byTheTable = DrawsByTheTable(mode);
    for (const SceneMesh* mesh : SceneMeshes()) {
        const MeshRow row = MeshTableRow(*mesh);
        const Expected& e = meshes[mesh];
        EXPECT_EQ(Number(row.cells[drawColumn]), e.draws) << mesh->name;
        EXPECT_EQ(Number(row.cells[drawColumn]), byTheTable[mesh]) << mesh->name << ": the parts table's draws";
        EXPECT_EQ(Number(row.cells[triangleColumn]), e.triangles) << mesh->name;
        if (e.bytes == 0) {  // not rebuilt
            const MeshRow& was = rowsBefore[mesh];
            for (const MeshColumn c : {vertexColumn, rebuildBytesColumn, rebuildMsColumn}) {
                EXPECT_STREQ(row.cells[c], was.cells[c]) << mesh->name << ", column " << c;
            }
            continue;
        }
        EXPECT_EQ(Number(row.cells[rebuildBytesColumn]), e.bytes) << mesh->name;
        EXPECT_EQ(Number(row.cells[vertexColumn]), e.vertexBytes / BytesPerVertex(*mesh)) << mesh->name;
        EXPECT_GE(Number(row.cells[rebuildMsColumn]), 0.0)
            << mesh->name;  // timed, so it may read 0; "-" before any build
    }
    EXPECT_EQ(std::string(GetLabMatrix(0).title), "projection");
    EXPECT_EQ(Floats(GetLabMatrix(1).matrix), Floats(viewMatrix));
    ExpectTableShows("projection", Floats(projMatrix));
    ExpectTableShows("view", Floats(viewMatrix));
    EXPECT_EQ(LabMatrixCount(), 2 + SceneParts().count);
}

INSTANTIATE_TEST_SUITE_P(NormalModes, LabNumbers, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "mode" + std::to_string(info.param); });

// ---- a part added to the table ----

GlGeomSphere addedSphere(6, 6);
const SceneMesh addedSphereMesh = GeomMesh<addedSphere>("added sphere");

// A mesh class of a new kind, as a teacher adds one to geom/: the cube from
// -1 to 1, four vertices a face, of one size (no SetResolution).
class OneSizeBox {
public:
    ~OneSizeBox() { ReleaseGlObjects(); }
    void InitializeAttribLocations(int posLoc, int normLoc, int texLoc) {
        GlGeomCommon::UploadMesh("OneSizeBox", {vao, vbo, ebo}, posLoc, normLoc, texLoc, GetNumVertices(),
                                 GetNumElements(), glCounts,
                                 [](float* vertices, unsigned int* indices, int pos, int norm, int tex,
                                    unsigned int stride) { Fill(vertices, indices, pos, norm, tex, stride); });
    }
    void Render() { GlGeomCommon::DrawMesh(vao, GetNumElements(), glCounts); }
    int GetNumVertices() const { return 24; }
    int GetNumElements() const { return 36; }
    const GlGeomCounts& GetGlCounts() const { return glCounts; }
    void ReleaseGlObjects() { GlGeomCommon::ReleaseMesh({vao, vbo, ebo}); }

private:
    // Face f has the normal n = +-axis f/2 and the corners n + a u + b v, u x v = n.
    static void Fill(float* vertices, unsigned int* indices, int pos, int norm, int tex, unsigned int stride) {
        const GlGeomCommon::VertexWriter out(vertices, pos, norm, tex, stride);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (unsigned int f = 0; f < 6; ++f) {
            float n[3] = {0, 0, 0};
            float u[3] = {0, 0, 0};
            float v[3] = {0, 0, 0};
            const int axis = static_cast<int>(f / 2);
            const float sign = f % 2 == 0 ? 1.0f : -1.0f;
            n[axis] = sign;
            u[(axis + 1) % 3] = sign;
            v[(axis + 2) % 3] = 1.0f;
            for (unsigned int k = 0; k < 4; ++k) {
                const float a = corners[k][0];
                const float b = corners[k][1];
                out.Put(4 * f + k, n[0] + a * u[0] + b * v[0], n[1] + a * u[1] + b * v[1], n[2] + a * u[2] + b * v[2],
                        n[0], n[1], n[2], 0, 0);
            }
            const unsigned int face[6] = {0, 1, 2, 0, 2, 3};
            for (unsigned int i = 0; i < 6; ++i) {
                indices[6 * f + i] = 4 * f + face[i];
            }
        }
    }

    unsigned int vao = 0;
    unsigned int vbo = 0;
    unsigned int ebo = 0;
    GlGeomCounts glCounts;
};

OneSizeBox addedBox;
const SceneMesh addedBoxMesh = GeomMesh<addedBox>("added box");

// On the way from the starting camera to the point it looks at, 21.5 from
// the eye, just past the near plane (20): in front of every part over the
// floor, whatever the table holds besides.
void PlaceAddedSphere(MatR4& m) {
    m.PostTranslate(0.0, 5.3, 7.3);
    m.PostScale(0.8, 0.8, 0.8);
}

constexpr Color magenta = {1.0f, 0.2f, 0.8f};

struct AddedPart {
    const char* name;
    const SceneMesh* mesh;  // null: the program's sphere mesh
    int trianglesAtStart;   // of a mesh of its own
};

void PrintTo(const AddedPart& c, std::ostream* out) { *out << c.name; }

class LabAddedPart : public testing::TestWithParam<AddedPart> {};

// The program's tables and one more part, in use before the Lab starts.
struct ExtendedTables {
    std::vector<ScenePart> parts;
    std::vector<const SceneMesh*> meshes;
    ExtendedTables(const ScenePart& added, const SceneMesh* addedMesh) {
        parts.assign(SceneParts().begin(), SceneParts().end());
        meshes.assign(SceneMeshes().begin(), SceneMeshes().end());
        parts.push_back(added);
        if (addedMesh != nullptr) {
            meshes.push_back(addedMesh);
        }
        UseSceneTables({parts.data(), static_cast<int>(parts.size())},
                       {meshes.data(), static_cast<int>(meshes.size())});
    }
};

TEST_P(LabAddedPart, IsDrawnInEveryNormalModeListedAndCounted) {
    const AddedPart c = GetParam();
    const SceneMesh* mesh = c.mesh != nullptr ? c.mesh : FindScenePart("sphere")->mesh;
    const ExtendedTables tables({c.name, mesh, magenta, PlaceAddedSphere, SceneGroup::Figure, everyPass}, c.mesh);
    GLFWwindow* window = StartOffscreenLab();
    ASSERT_NE(window, nullptr);
    const ScenePart& added = *FindScenePart(c.name);
    if (c.mesh != nullptr) {
        EXPECT_EQ(c.mesh->glCounts().uploads, 1) << "set up with the others";
        EXPECT_EQ(c.mesh->size().triangles, c.trianglesAtStart) << "at the start resolution, 4";
    }
    PressKey(window, GLFW_KEY_W);  // filled, so its colour shows
    LabFrame();

    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        ASSERT_EQ(normalMode, mode);
        const int passes = mode == 2 ? 2 : 1;
        std::vector<Call> calls;
        {
            GlSpy spy;
            LabFrame();
            calls = FrameCalls(spy.log);
        }
        std::vector<Call> before;
        const std::map<std::string, PartCalls> parts = ByPart(calls, DrawingOrder(mode), before);
        const PartCalls& p = parts.at(c.name);
        ASSERT_EQ(p.passes.size(), static_cast<std::size_t>(passes));
        for (int pass = 0; pass < passes; ++pass) {
            EXPECT_EQ(p.modelviews[pass], Floats(PartModelview(added))) << "pass " << pass;
            EXPECT_TRUE(p.colorsBefore[pass] == magenta) << "pass " << pass;
            ASSERT_EQ(Count(p.passes[pass], Call::Draw), 1) << "pass " << pass;
            EXPECT_EQ(p.passes[pass].back().count, mesh->size().triangles * 3) << "pass " << pass;
        }
        // Counted: its draws, and those of the mesh it shares.
        int partsWithTheMesh = 0;
        for (const ScenePart& part : SceneParts()) {
            partsWithTheMesh += part.mesh == mesh ? 1 : 0;
        }
        const MeshRow row = MeshTableRow(*mesh);
        EXPECT_EQ(Number(row.cells[drawColumn]), passes * partsWithTheMesh);
        EXPECT_GT(Number(row.cells[rebuildBytesColumn]), 0);
        // Listed, with the matrix it was drawn with.
        const LabMatrix shown = GetLabMatrix(LabMatrixCount() - 1);
        EXPECT_EQ(std::string(shown.title), std::string("modelview: ") + c.name);
        EXPECT_EQ(Floats(shown.matrix), p.modelviews.back());
        EXPECT_TRUE(OverlayLaidOutTable(shown.title));
        PressKey(window, GLFW_KEY_N);
    }

    // And seen: in the plain pass, unless the overlay covers it.
    PressKey(window, GLFW_KEY_F1);
    LabFrame();
    const std::vector<unsigned char> picture = ReadPixelsTopDown(800, 600);
    std::size_t shown = 0;
    for (std::size_t pixel = 0; pixel < 800u * 600u; ++pixel) {
        shown += IsShadeOf(magenta, picture[pixel * 3], picture[pixel * 3 + 1], picture[pixel * 3 + 2]) ? 1 : 0;
    }
    EXPECT_GT(shown, 1000u) << "a ball of radius 0.8 there covers far more pixels";
}

INSTANTIATE_TEST_SUITE_P(SecondSphere, LabAddedPart,
                         testing::Values(AddedPart{"added sphere", &addedSphereMesh, 2 * 4 * 3},
                                         AddedPart{"sphere twin", nullptr, 0}),
                         [](const testing::TestParamInfo<AddedPart>& info) {
                             return std::string(info.param.mesh != nullptr ? "OfItsOwnMesh" : "SharingTheSphereMesh");
                         });
INSTANTIATE_TEST_SUITE_P(MeshOfANewKind, LabAddedPart, testing::Values(AddedPart{"added box", &addedBoxMesh, 12}),
                         [](const testing::TestParamInfo<AddedPart>&) { return std::string("OfOneSize"); });

}  // namespace
