// GlGeomSphere and GlGeomCylinder alike against a real GL context, in typed
// tests over both: vertex array layout and bindings, buffer contents against
// the fills on plain arrays, map failures, release.
#include "GeomGlTest.h"
#include "GlGeomCylinder.h"
#include "GlGeomSphere.h"
#include "GlTestContext.h"
#include "MeshChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace geomgl;
using namespace meshcheck;

namespace {

// The two shapes behind one interface for the typed tests: n is the
// resolution given to every count.
struct SphereKind {
    using Shape = GlGeomSphere;
    // Used twice: as the type's suffix in the test names, and as the class name that the expected
    // error message starts with.
    static constexpr const char* kName = "GlGeomSphere";
    static GlGeomSphere Make(int n) { return GlGeomSphere(n, n); }
    static void Resize(GlGeomSphere& s, int n) { s.SetResolution(n, n); }
};
// Must offer the same Shape, kName, Make and Resize as SphereKind, since the typed tests reach the
// shapes through these names. Here n sets three counts instead of two.
struct CylinderKind {
    using Shape = GlGeomCylinder;
    static constexpr const char* kName = "GlGeomCylinder";
    static GlGeomCylinder Make(int n) { return GlGeomCylinder(n, n, n); }
    static void Resize(GlGeomCylinder& c, int n) { c.SetResolution(n, n, n); }
};

template <typename Kind>
class GeomGl : public ::testing::Test {
protected:
    // GL keeps an error flag until it is read, so errors from earlier work are drained here;
    // otherwise TearDown would blame them on this test.
    void SetUp() override {
        RequireGlContext();
        DrainGlErrors();
    }
    void TearDown() override { EXPECT_EQ(DrainGlErrors(), 0) << "GL errors left by the test"; }
};
using Kinds = ::testing::Types<SphereKind, CylinderKind>;
class KindNames {
public:
    // GoogleTest calls this with the position of the type in Kinds. The position is ignored, and
    // the tests are listed as GeomGl/GlGeomSphere and so on instead of by number.
    template <typename T>
    static std::string GetName(int) {
        return T::kName;
    }
};
TYPED_TEST_SUITE(GeomGl, Kinds, KindNames);

TYPED_TEST(GeomGl, EveryAttributeSetIsRecordedInTheVertexArrayAndNothingStaysBound) {
    struct Locations {
        const Layout& layout;
        int normLoc, texLoc;
    };
    // A location of -1 leaves that attribute out, and the layout beside it is the one the buffers
    // must then have. Locations 2 and 3 leave a gap after 0, so code that assumed consecutive
    // locations would show.
    for (const Locations& loc : {Locations{kPos, -1, -1}, Locations{kPosNorm, 2, -1}, Locations{kPosTex, -1, 3},
                                 Locations{kPosNormTex, 2, 3}}) {
        SCOPED_TRACE(loc.layout.name);
        // Must stand before InitializeAttribLocations, because it catches the name of the vertex
        // array as it is generated; gen.Vao() gives it back later.
        ScopedGenSpy gen;
        auto shape = TypeParam::Make(5);
        shape.InitializeAttribLocations(0, loc.normLoc, loc.texLoc);
        EXPECT_TRUE(NothingBound()) << "after InitializeAttribLocations";
        shape.Render();
        EXPECT_TRUE(NothingBound()) << "after Render";
        // The new resolution makes the mesh stale, so the next Render has to upload before it
        // draws. The sizes checked below are therefore those for 6, not 5.
        TypeParam::Resize(shape, 6);
        shape.Render();
        EXPECT_TRUE(NothingBound()) << "after a Render that uploads";

        const MeshBuffers buffers = BuffersOf(gen.Vao());
        // The index buffer binding is part of the vertex array's state. Unbinding that buffer
        // while the vertex array is still bound would erase it here, so the vertex array has to be
        // unbound first.
        ASSERT_NE(buffers.ebo, 0u) << "the vertex array lost its index buffer";
        // Layouts count in floats and GL in bytes: position with normal is 6 floats, so 24 bytes.
        const GLint strideBytes = static_cast<GLint>(loc.layout.stride * 4);
        EXPECT_EQ(BufferParameter(GL_ARRAY_BUFFER, buffers.vbo, GL_BUFFER_SIZE), shape.GetNumVertices() * strideBytes);
        EXPECT_EQ(BufferParameter(GL_ELEMENT_ARRAY_BUFFER, buffers.ebo, GL_BUFFER_SIZE), shape.GetNumElements() * 4);

        // The attribute queries below answer for the vertex array that is bound, so it must be
        // bound before expectAttrib runs.
        glBindVertexArray(gen.Vao());
        // A size of 0 means that the location must be disabled; its other values are then not
        // looked at.
        auto expectAttrib = [&](int location, int size, int offsetFloats) {
            GLint enabled = 0, components = 0, stride = 0, buffer = 0;
            void* pointer = nullptr;
            const GLuint l = static_cast<GLuint>(location);
            glGetVertexAttribiv(l, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            glGetVertexAttribiv(l, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
            glGetVertexAttribiv(l, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            glGetVertexAttribiv(l, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
            glGetVertexAttribPointerv(l, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            EXPECT_EQ(enabled, size > 0 ? GL_TRUE : GL_FALSE) << "location " << location;
            if (size > 0) {
                EXPECT_EQ(components, size) << "location " << location;
                EXPECT_EQ(stride, strideBytes) << "location " << location;
                EXPECT_EQ(static_cast<GLuint>(buffer), buffers.vbo) << "location " << location;
                // With a buffer bound, the attribute pointer is a byte offset into it, not an
                // address. Normals start at float 3, so at byte 12.
                EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), static_cast<uintptr_t>(offsetFloats * 4))
                    << "location " << location;
            }
        };
        expectAttrib(0, 3, 0);
        // Location 2 is queried even when no normals were asked for, to catch an attribute that
        // was enabled without need.
        expectAttrib(2, loc.normLoc == -1 ? 0 : 3, 3);
        expectAttrib(3, loc.texLoc == -1 ? 0 : 2, loc.layout.texOffset);
        glBindVertexArray(0);
        shape.ReleaseGlObjects();
    }
}

TYPED_TEST(GeomGl, UploadedBuffersEqualFillBuffersOnPlainArraysAndRenderDrawsThemAll) {
    for (const int n : {4, 7}) {
        SCOPED_TRACE(n);
        ScopedGenSpy gen;
        auto shape = TypeParam::Make(n);
        shape.InitializeAttribLocations(0, 2, -1);  // the demo's attribute set
        const MeshBuffers buffers = BuffersOf(gen.Vao());
        const Mesh expected = Fill(shape, kPosNorm);
        const std::vector<float> vertices = ReadBuffer<float>(GL_ARRAY_BUFFER, buffers.vbo);
        const std::vector<unsigned int> indices = ReadBuffer<unsigned int>(GL_ELEMENT_ARRAY_BUFFER, buffers.ebo);
        // Stops the test on a mismatch, because the comparison below cuts the expected array at
        // vertices.size() and would run past its end if the buffer were too large.
        ASSERT_EQ(vertices.size(), static_cast<size_t>(expected.numVertices) * 6);
        EXPECT_TRUE(
            SameBits(vertices.data(),
                     std::vector<float>(expected.vertices.begin(), expected.vertices.begin() + vertices.size())));
        EXPECT_EQ(indices,
                  std::vector<unsigned int>(expected.indices.begin(), expected.indices.begin() + expected.numElements));
        // Three indices make a triangle: the 4x4x4 cylinder has 264 indices and must draw 88
        // primitives.
        EXPECT_EQ(PrimitivesOf([&] { shape.Render(); }), static_cast<GLuint>(shape.GetNumElements() / 3));
        shape.ReleaseGlObjects();
    }
}

// Both mappings are attempted; whichever failed, what did map is unmapped,
// nothing is written or drawn, bindings are undone, and the next Render
// tries again.
TYPED_TEST(GeomGl, FailedMapLeavesTheMeshStaleUntilAnUploadSucceeds) {
    for (const GLenum failing : {GLenum(GL_ARRAY_BUFFER), GLenum(GL_ELEMENT_ARRAY_BUFFER)}) {
        SCOPED_TRACE(failing == GL_ARRAY_BUFFER ? "vertex map fails" : "index map fails");
        ScopedGenSpy gen;
        ScopedMapSpy map(failing);
        auto shape = TypeParam::Make(4);
        ::testing::internal::CaptureStderr();
        shape.InitializeAttribLocations(0, 2, -1);
        const std::string message = ::testing::internal::GetCapturedStderr();
        // Compares the whole of stderr, so a second message, or one for each buffer, would fail as
        // well.
        EXPECT_EQ(message,
                  std::string(TypeParam::kName) +
                      "::InitializeAttribLocations: glMapBuffer failed; the mesh will be built again at "
                      "the next draw.\n");
        // glUnmapBuffer on a buffer that is not mapped raises GL_INVALID_OPERATION, so an error
        // here means that the failed mapping was unmapped too.
        EXPECT_EQ(DrainGlErrors(), 0) << "unmapped a buffer that was not mapped";
        EXPECT_TRUE(NothingBound());
        const MeshBuffers buffers = BuffersOf(gen.Vao());
        EXPECT_EQ(BufferParameter(GL_ARRAY_BUFFER, buffers.vbo, GL_BUFFER_MAPPED), GL_FALSE);
        EXPECT_EQ(BufferParameter(GL_ELEMENT_ARRAY_BUFFER, buffers.ebo, GL_BUFFER_MAPPED), GL_FALSE);

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PrimitivesOf([&] { shape.Render(); }), 0u) << "drew buffers that hold no mesh";
        ::testing::internal::GetCapturedStderr();
        // Two map calls from InitializeAttribLocations and two from Render. A count of 3 or less
        // would mean that the second mapping was skipped after the first had failed, or that
        // Render did not try again.
        EXPECT_EQ(MapSpy::calls, 4) << "the failed upload was not retried by Render";
        EXPECT_TRUE(NothingBound());

        map.StopFailing();
        EXPECT_EQ(PrimitivesOf([&] { shape.Render(); }), static_cast<GLuint>(shape.GetNumElements() / 3));
        // The upload that succeeds adds its two map calls to the 4 before it. The Render after it
        // must add none, which shows that success, and not the attempt, marks the mesh as current.
        EXPECT_EQ(MapSpy::calls, 6);
        const Mesh expected = Fill(shape, kPosNorm);
        EXPECT_EQ(ReadBuffer<unsigned int>(GL_ELEMENT_ARRAY_BUFFER, buffers.ebo),
                  std::vector<unsigned int>(expected.indices.begin(), expected.indices.begin() + expected.numElements));
        shape.Render();
        EXPECT_EQ(MapSpy::calls, 6) << "uploaded again although the mesh is current";
        shape.ReleaseGlObjects();
    }
}

// glUnmapBuffer returning false means the store was corrupted while mapped.
TYPED_TEST(GeomGl, CorruptedUnmapLeavesTheMeshStale) {
    // Made without a target, so no mapping fails; it is here for its count of calls.
    ScopedMapSpy map;
    auto shape = TypeParam::Make(4);
    {
        // Lives in this inner block so that the simulated corruption is over before the Render
        // below, whose own upload can then succeed.
        ScopedUnmapSpy unmap(GL_ELEMENT_ARRAY_BUFFER);
        ::testing::internal::CaptureStderr();
        shape.InitializeAttribLocations(0, 2, -1);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("glUnmapBuffer"), std::string::npos);
    }
    EXPECT_TRUE(NothingBound());
    shape.Render();
    // Two map calls from the corrupted upload and two from the repeat. A count of 2 would mean
    // that Render drew from the corrupted store.
    EXPECT_EQ(MapSpy::calls, 4) << "a corrupted upload was taken as current";
    shape.ReleaseGlObjects();
}

TYPED_TEST(GeomGl, ReleaseDeletesTheNamesAndDestructionAfterwardsMakesNoGlCall) {
    ScopedGenSpy gen;
    MeshBuffers buffers;
    {
        auto shape = TypeParam::Make(4);
        shape.InitializeAttribLocations(0, 2, -1);
        // Read before the release, since the buffer names are found through the vertex array,
        // which is gone afterwards.
        buffers = BuffersOf(gen.Vao());
        shape.ReleaseGlObjects();
        EXPECT_EQ(glIsVertexArray(gen.Vao()), GL_FALSE);
        EXPECT_EQ(glIsBuffer(buffers.vbo), GL_FALSE);
        EXPECT_EQ(glIsBuffer(buffers.ebo), GL_FALSE);
        // Set up after the first release, so it counts just the second one, which has no names
        // left to delete.
        ScopedDeleteSpy deletes;
        shape.ReleaseGlObjects();
        EXPECT_EQ(DeleteSpy::calls, 0);
    }
    ScopedDeleteSpy deletes;
    { auto neverInitialised = TypeParam::Make(4); }
    {
        auto released = TypeParam::Make(4);
        released.InitializeAttribLocations(0, 2, -1);
        released.ReleaseGlObjects();
        // The release above has made delete calls of its own. Zeroing the count leaves those of
        // the destructor, which runs at the closing brace.
        DeleteSpy::calls = 0;
    }
    EXPECT_EQ(DeleteSpy::calls, 0) << "the destructor made GL calls with no GL objects left";
}

}  // namespace
