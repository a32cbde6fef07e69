// The frame inspector's GL-free pieces on small fixtures with their answers
// worked out by hand: the draw list's arithmetic, a pick's stages and
// weights, the depth's tolerance, and the JSON documents byte for byte.
#include "DrawList.h"
#include "InspectJson.h"
#include "PickResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The parts these tests name, from a table of their own rather than the
// scene's, whose rows a teacher changes.
const ScenePart fixtureParts[] = {
    {"floor", nullptr, {1.0f, 0.4f, 0.4f}, nullptr, SceneGroup::Ground, everyPass},
    {"surface", nullptr, {1.0f, 0.8f, 0.4f}, nullptr, SceneGroup::Ground, everyPass},
    {"a \"quoted\" part", nullptr, {0.6f, 0.4f, 1.0f}, nullptr, SceneGroup::Figure, plainPass},
};

// The count must match the rows above. A record's part number is an index into this table, so part
// 0 is the floor and part 1 the surface.
const SceneTable<ScenePart> fixtureTable{fixtureParts, 3};

MatR4 Identity() {
    MatR4 m;
    m.SetIdentity();
    return m;
}

void IdentityFloats(float out[16]) { Identity().ToFloatColumns(out); }

// Builds a filled, culled draw of the plain pass. The drawEdges value -1 stands for a draw to
// which the setting does not apply and is written as null in the JSON. The pass number and the
// kind of pass are separate fields, so a caller wanting another kind sets it afterwards.
DrawRecord Record(int part, int passNumber, GLenum mode, GLsizei count, std::uintptr_t offset) {
    DrawRecord r{};
    r.part = part;
    r.passNumber = passNumber;
    r.pass = plainPass;
    r.drawEdges = -1;
    r.culling = true;
    r.mode = mode;
    r.count = count;
    r.type = GL_UNSIGNED_INT;
    r.offset = offset;
    IdentityFloats(r.modelview);
    return r;
}

// Two floor strips and a surface strip in pass 1, a floor strip in pass 2;
// matrices the identity, the viewport 16x16.
DrawList Fixture() {
    DrawList list;
    // Draws are numbered from 1, so draws[3] is draw 4. The second strip's offset is in bytes: the
    // first strip's 10 indices of 4 bytes each end at 40.
    list.draws = {Record(0, 1, GL_TRIANGLE_STRIP, 10, 0), Record(0, 1, GL_TRIANGLE_STRIP, 10, 40),
                  Record(1, 1, GL_TRIANGLE_STRIP, 9, 0), Record(0, 2, GL_TRIANGLE_STRIP, 10, 0)};
    list.draws[3].pass = normalsPass;
    list.draws[3].drawEdges = 0;
    IdentityFloats(list.projection);
    list.viewport = {0, 0, 16, 16};
    return list;
}

// Runs a writer on a stream in memory and returns what it wrote. The untyped pointer lets writers
// of different documents share this helper, so each caller must pair a writer with the type it
// casts to.
std::string Written(void (*write)(std::FILE*, const void*), const void* what) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    write(out, what);
    // Closing flushes the stream and settles text and size, so it must come before the string is
    // built. The buffer is then the caller's to free.
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    return s;
}

TEST(DrawList, TrianglesAndIndexBytesOfEachKind) {
    EXPECT_EQ(TrianglesOf(GL_TRIANGLES, 72), 24);
    EXPECT_EQ(TrianglesOf(GL_TRIANGLE_STRIP, 10), 8);
    // A strip's first two indices complete no triangle, so the count is n - 2: 10 indices give 8
    // and 2 give none.
    EXPECT_EQ(TrianglesOf(GL_TRIANGLE_STRIP, 2), 0);
    EXPECT_EQ(TrianglesOf(GL_LINES, 10), 0);
    EXPECT_EQ(IndexBytes(GL_UNSIGNED_INT), 4);
    EXPECT_EQ(IndexBytes(GL_UNSIGNED_SHORT), 2);
    EXPECT_EQ(IndexBytes(GL_UNSIGNED_BYTE), 1);
}

TEST(DrawList, WhatADrawShows) {
    DrawRecord d = Record(0, 1, GL_TRIANGLES, 3, 0);
    EXPECT_EQ(ShownBy(d), DrawShows::Filled);
    d.wireframe = true;
    EXPECT_EQ(ShownBy(d), DrawShows::Edges);
    // From here on drawEdges decides instead of the polygon mode, which is why the answer stays
    // Edges when wireframe is switched off below.
    d.pass = normalsPass;
    d.drawEdges = 1;
    EXPECT_EQ(ShownBy(d), DrawShows::Edges);
    d.wireframe = false;
    EXPECT_EQ(ShownBy(d), DrawShows::Edges) << "the polygon mode does not reach the normals' lines";
    d.drawEdges = 0;
    EXPECT_EQ(ShownBy(d), DrawShows::NormalsOnly);
}

// The mesh's triangles are its draws' in turn, counted again in each pass.
TEST(DrawList, AMeshTriangleCountsThePartsEarlierDrawsOfThePass) {
    const DrawList list = Fixture();
    EXPECT_EQ(MeshTriangle(list, 1, 5), 5);
    // Draw 1 is a strip of 10 indices and so 8 triangles of the floor's mesh; triangle 3 of draw 2
    // is therefore the mesh's triangle 11.
    EXPECT_EQ(MeshTriangle(list, 2, 3), 8 + 3);
    EXPECT_EQ(MeshTriangle(list, 3, 6), 6) << "another part";
    EXPECT_EQ(MeshTriangle(list, 4, 2), 2) << "another pass";
}

TEST(PickResult, IndexSlotsAreThoseGlAssembles) {
    // Each index equals its position, so the indices StripTriangle returns can be compared
    // directly with the slots. Eight indices make the six triangles the loop visits.
    const unsigned strip[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int k = 0; k < 6; ++k) {
        int slots[3];
        unsigned expected[3];
        // This is an assertion rather than an expectation because slots is uninitialised and may
        // be read only after a successful call.
        ASSERT_TRUE(TriangleIndexSlots(GL_TRIANGLE_STRIP, k, slots));
        StripTriangle(strip, k, expected);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(static_cast<unsigned>(slots[i]), expected[i]) << "strip triangle " << k << ", corner " << i;
        }
        ASSERT_TRUE(TriangleIndexSlots(GL_TRIANGLES, k, slots));
        EXPECT_EQ(slots[0], 3 * k);
        EXPECT_EQ(slots[2], 3 * k + 2);
    }
    int slots[3];
    EXPECT_FALSE(TriangleIndexSlots(GL_LINES, 0, slots));
}

// Identity matrices and a 16x16 viewport: window = (ndc + 1) * 8, and
// pixel (2, 2) has its centre (2.5, 2.5) a quarter of the way along both legs
// of the triangle (0.5, 0.5), (8.5, 0.5), (0.5, 8.5).
const float corners[3][3] = {{-0.9375f, -0.9375f, 0.0f}, {0.0625f, -0.9375f, 0.5f}, {-0.9375f, 0.0625f, -0.5f}};
// These values are expected back unchanged in the pick; the corner positions are passed beside
// them, so the indices need not refer to a real vertex buffer.
const unsigned cornerIndices[3] = {12, 13, 21};

TEST(PickResult, ATrianglesStagesWeightsAndDepth) {
    const DrawList list = Fixture();
    const PickResult p = TrianglePick(list, 2, 3, cornerIndices, corners, 2, 2, 0.5, 24);
    EXPECT_EQ(p.draw, 2);
    EXPECT_EQ(p.part, 0);
    EXPECT_EQ(p.primitive, 3);
    EXPECT_EQ(p.triangle, 11);
    // For example, x = 0.0625 gives (0.0625 + 1) * 8 = 8.5 and z = 0.5 gives (0.5 + 1) / 2 = 0.75.
    // The inputs are binary fractions, so the results are exact and are compared without a
    // tolerance.
    const double window[3][3] = {{0.5, 0.5, 0.5}, {8.5, 0.5, 0.75}, {0.5, 8.5, 0.25}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.indices[i], cornerIndices[i]);
        EXPECT_EQ(p.vertices[i].eye[3], 1.0);
        EXPECT_EQ(p.vertices[i].clip[3], 1.0);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(p.vertices[i].window[c], window[i][c]) << "corner " << i << ", coordinate " << c;
        }
    }
    EXPECT_TRUE(p.weights.inside);
    EXPECT_EQ(p.weights.weights[0], 0.5);
    EXPECT_EQ(p.weights.weights[1], 0.25);
    EXPECT_EQ(p.weights.weights[2], 0.25);
    // The sum is 0.25 + 0.1875 + 0.0625 = 0.5, the same as the buffer depth handed to
    // TrianglePick.
    EXPECT_EQ(p.weights.depth, 0.5 * 0.5 + 0.25 * 0.75 + 0.25 * 0.25);
    // Twice the area of a right triangle with legs of 8; the JSON document gives the area itself,
    // 32.
    EXPECT_EQ(p.windowArea2, 64.0) << "counter-clockwise";
}

TEST(PickResult, TheBackgroundHasNoTriangle) {
    const PickResult p = BackgroundPick(7, 9, 1.0, 24);
    // Draw numbers start at 1, so 0 can mean no draw. Part numbers start at 0, so having no part
    // needs -1.
    EXPECT_EQ(p.draw, 0);
    EXPECT_EQ(p.part, -1);
    EXPECT_EQ(p.pixelX, 7);
    EXPECT_EQ(p.pixelY, 9);
    EXPECT_EQ(p.bufferDepth, 1.0);
}

// The start projection of an 800x600 window: near 20, far 38.
MatR4 StartProjection() {
    MatR4 p;
    p.SetFrustum(-8, 8, -6, 6, 20, 38);
    return p;
}

// A triangle facing the eye at distance `distance`, its corners a unit apart.
double ToleranceAt(double distance, int depthBits) {
    // The eye looks down the negative z axis, so a point at a positive distance has a negative z.
    const float object[3][3] = {{0, 0, static_cast<float>(-distance)},
                                {1, 0, static_cast<float>(-distance)},
                                {0, 1, static_cast<float>(-distance)}};
    const InspectViewport viewport{0, 0, 800, 600};
    VertexStages c[3];
    for (int i = 0; i < 3; ++i) {
        // The corners go through the same matrices and viewport that DepthTolerance receives
        // below, so the stages and the matrices describe the same triangle.
        c[i] = TransformVertex(Identity(), StartProjection(), viewport, object[i]);
    }
    return DepthTolerance(Identity(), StartProjection(), viewport, c, depthBits);
}

// At least a step of the buffer; the projection's two terms of z, which
// nearly cancel, weigh most near the eye; a few tens of 24-bit steps, not
// thousands.
TEST(DepthTolerance, IsTheBuffersStepAndTheFloatsRounding) {
    const double step24 = std::ldexp(1.0, -24);
    const double near = ToleranceAt(20.5, 24);
    const double far = ToleranceAt(37.5, 24);
    EXPECT_GT(far, step24);
    EXPECT_GT(near, far);
    // This upper bound matters as much as the lower one: a tolerance of thousands of steps would
    // accept a wrong depth.
    EXPECT_LT(near, 64 * step24);
    // At one distance the rounding part is the same for both buffers and cancels, leaving the
    // difference of one 16-bit step and one 24-bit step. The 1e-15 covers the double arithmetic of
    // the subtraction.
    EXPECT_NEAR(ToleranceAt(30, 16) - ToleranceAt(30, 24), std::ldexp(1.0, -16) - step24, 1e-15);
}

void WriteList(std::FILE* out, const void* list) { WriteDrawListJson(out, *static_cast<const DrawList*>(list), fixtureTable); }

TEST(InspectJson, TheDrawListByteForByte) {
    DrawList list = Fixture();
    // Two records are enough to show both forms of the varying fields: the second differs from the
    // first in part, program, primitive, count, offset, culling, polygon mode and drawEdges, while
    // the pass number stays 1.
    list.draws.resize(2);
    list.draws[1].part = 1;
    list.draws[1].wireframe = true;
    list.draws[1].culling = false;
    list.draws[1].pass = normalsPass;
    list.draws[1].drawEdges = 1;
    list.draws[1].mode = GL_TRIANGLES;
    list.draws[1].count = 72;
    EXPECT_EQ(Written(WriteList, &list),
              "[\n"
              "  {\"draw\": 1, \"part\": \"floor\", \"program\": \"plain\", \"primitive\": \"GL_TRIANGLE_STRIP\", "
              "\"count\": 10, \"offset\": 0, \"triangles\": 8, \"pass\": 1, \"culling\": true, \"polygonMode\": "
              "\"GL_FILL\", \"drawEdges\": null},\n"
              "  {\"draw\": 2, \"part\": \"surface\", \"program\": \"normals\", \"primitive\": \"GL_TRIANGLES\", "
              "\"count\": 72, \"offset\": 40, \"triangles\": 24, \"pass\": 1, \"culling\": false, \"polygonMode\": "
              "\"GL_LINE\", \"drawEdges\": 1}\n"
              "]\n");
    // An empty list is written as brackets on one line, without the line break that follows the
    // opening bracket otherwise.
    const DrawList empty{};
    EXPECT_EQ(Written(WriteList, &empty), "[]\n");
}

// The 2 and 13 are the pixel counted from the top row. In a viewport of 16 rows, GL's row 2 from
// the bottom is 15 - 2 = 13 from the top. The writer prints them as given, so the background test
// below shows them beside an unrelated glPixel.
void WritePick(std::FILE* out, const void* pick) { WritePickJson(out, *static_cast<const PickResult*>(pick), 2, 13, fixtureTable); }

TEST(InspectJson, APickByteForByte) {
    const DrawList list = Fixture();
    const PickResult p = TrianglePick(list, 2, 3, cornerIndices, corners, 2, 2, 0.5, 24);
    char tolerance[32];
    // The tolerance has no value worked out by hand here, so its text is taken from the pick
    // itself. Seventeen significant digits identify a double exactly, and their longest form fits
    // in 32 characters.
    std::snprintf(tolerance, sizeof tolerance, "%.17g", p.depthTolerance);
    EXPECT_EQ(Written(WritePick, &p),
              "{\n"
              "  \"pixel\": [2, 13],\n"
              "  \"glPixel\": [2, 2],\n"
              "  \"part\": \"floor\",\n"
              "  \"draw\": 2,\n"
              "  \"primitive\": 3,\n"
              "  \"triangle\": 11,\n"
              "  \"indices\": [12, 13, 21],\n"
              "  \"vertices\": [\n"
              "    {\"object\": [-0.9375, -0.9375, 0], \"eye\": [-0.9375, -0.9375, 0, 1], \"clip\": [-0.9375, "
              "-0.9375, 0, 1], \"ndc\": [-0.9375, -0.9375, 0], \"window\": [0.5, 0.5, 0.5], \"normal\": null, \"eyeNormal\": null},\n"
              "    {\"object\": [0.0625, -0.9375, 0.5], \"eye\": [0.0625, -0.9375, 0.5, 1], \"clip\": [0.0625, "
              "-0.9375, 0.5, 1], \"ndc\": [0.0625, -0.9375, 0.5], \"window\": [8.5, 0.5, 0.75], \"normal\": null, \"eyeNormal\": null},\n"
              "    {\"object\": [-0.9375, 0.0625, -0.5], \"eye\": [-0.9375, 0.0625, -0.5, 1], \"clip\": [-0.9375, "
              "0.0625, -0.5, 1], \"ndc\": [-0.9375, 0.0625, -0.5], \"window\": [0.5, 8.5, 0.25], \"normal\": null, \"eyeNormal\": null}\n"
              "  ],\n"
              "  \"barycentric\": [0.5, 0.25, 0.25],\n"
              "  \"inside\": true,\n"
              "  \"windowSignedArea\": 32,\n"
              "  \"facing\": \"front\",\n"
              "  \"depth\": {\"computed\": 0.5, \"tolerance\": " +
                  std::string(tolerance) +
                  ", \"buffer\": 0.5, \"bits\": 24}\n"
                  "}\n");
    // With the normals a draw's buffer holds, each in eye space beside it, made unit length.
    PickResult withNormals = p;
    // The first normal has length 2, so the document must show it unchanged as the normal and as
    // (0, 0, 1) in eye space. The draw's modelview is the identity, so length is all that changes.
    const float normals[3][3] = {{0, 0, 2}, {0, 1, 0}, {1, 0, 0}};
    SetPickNormals(withNormals, list, normals);
    const std::string text = Written(WritePick, &withNormals);
    EXPECT_NE(text.find("\"window\": [0.5, 0.5, 0.5], \"normal\": [0, 0, 2], \"eyeNormal\": [0, 0, 1]}"),
              std::string::npos)
        << text;
    // Checking the third corner as well shows that each normal stays with its own vertex.
    EXPECT_NE(text.find("\"window\": [0.5, 8.5, 0.25], \"normal\": [1, 0, 0], \"eyeNormal\": [1, 0, 0]}"),
              std::string::npos)
        << text;
}

TEST(InspectJson, TheBackgroundByteForByte) {
    // A background pick still has a buffer depth and a bit count, the two depth values the
    // document keeps; what depends on a triangle is null.
    const PickResult p = BackgroundPick(7, 8, 1.0, 24);
    EXPECT_EQ(Written(WritePick, &p),
              "{\n"
              "  \"pixel\": [2, 13],\n"
              "  \"glPixel\": [7, 8],\n"
              "  \"part\": null,\n"
              "  \"draw\": null,\n"
              "  \"primitive\": null,\n"
              "  \"triangle\": null,\n"
              "  \"indices\": null,\n"
              "  \"vertices\": null,\n"
              "  \"barycentric\": null,\n"
              "  \"inside\": null,\n"
              "  \"windowSignedArea\": null,\n"
              "  \"facing\": null,\n"
              "  \"depth\": {\"computed\": null, \"tolerance\": null, \"buffer\": 1, \"bits\": 24}\n"
              "}\n");
}

// A corner in the eye's plane has no normalised coordinates: null, as JSON has no infinity.
TEST(InspectJson, NumbersThatAreNotFiniteAreNull) {
    const DrawList list = Fixture();
    PickResult p = TrianglePick(list, 2, 3, cornerIndices, corners, 2, 2, 0.5, 24);
    // The values are set directly because this fixture's w is 1 and its division gives finite
    // results. The third coordinate stays 0, which shows that null replaces single numbers and not
    // the whole array.
    p.vertices[0].ndc[0] = INFINITY;
    p.vertices[0].ndc[1] = NAN;
    const std::string json = Written(WritePick, &p);
    EXPECT_NE(json.find("\"ndc\": [null, null, 0]"), std::string::npos) << json;
}

// The pointer is ignored, so the test can pass null; the table alone supplies the names.
void WriteParts(std::FILE* out, const void*) { WritePartNamesJson(out, fixtureTable); }

TEST(InspectJson, ThePartsInTheTablesOrder) {
    // The third name contains quotation marks, which must be escaped with backslashes for the
    // document to remain valid JSON.
    EXPECT_EQ(Written(WriteParts, nullptr),
              "{\"parts\": [\"floor\", \"surface\", \"a \\\"quoted\\\" part\"]}\n");
}

}  // namespace
