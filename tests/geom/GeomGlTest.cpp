// GlGeomSphere and GlGeomCylinder against a real GL context: lazy uploads,
// vertex array layout, bindings, buffer contents, map failures, release, the
// Render-before-initialisation stop, and a real draw into an offscreen target.
#include "GlGeomCylinder.h"
#include "GlGeomSphere.h"
#include "GlHook.h"
#include "GlTestContext.h"
#include "MeshChecks.h"
#include "OffscreenTarget.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace meshcheck;

namespace {

// The two shapes behind one interface for the typed tests: n is the
// resolution given to every count.
struct SphereKind {
    using Shape = GlGeomSphere;
    static constexpr const char* kName = "GlGeomSphere";
    // The sphere takes two counts and the cylinder below three; setting them all to n lets one
    // typed test body drive either shape.
    static GlGeomSphere Make(int n) { return GlGeomSphere(n, n); }
    static void Resize(GlGeomSphere& s, int n) { s.SetResolution(n, n); }
};
struct CylinderKind {
    using Shape = GlGeomCylinder;
    static constexpr const char* kName = "GlGeomCylinder";
    static GlGeomCylinder Make(int n) { return GlGeomCylinder(n, n, n); }
    static void Resize(GlGeomCylinder& c, int n) { c.SetResolution(n, n, n); }
};

// ---- Hooked GL entry points (see GlHook.h) ----

// Counts glMapBuffer calls and can fail them for one target.
struct MapSpy {
    // The hook lambda captures nothing, so what it counts and which target it fails have to live
    // in statics. The count therefore outlasts the spy and is zeroed by the next ScopedMapSpy.
    static inline int calls = 0;
    // Zero is no buffer target, so with this value each mapping goes through to the real function.
    static inline GLenum failTarget = 0;
};
class ScopedMapSpy {
public:
    explicit ScopedMapSpy(GLenum failTarget = 0) {
        MapSpy::calls = 0;
        MapSpy::failTarget = failTarget;
    }
    void StopFailing() { MapSpy::failTarget = 0; }

private:
    using Hook = ScopedGlHook<__glewMapBuffer>;
    // A failed target returns null without reaching the real glMapBuffer. The buffer really stays
    // unmapped and GL records no error, so a later stray glUnmapBuffer on it would raise one that
    // the tests can see.
    Hook hook{[](GLenum target, GLenum access) -> void* {
        ++MapSpy::calls;
        return target == MapSpy::failTarget ? nullptr : Hook::Real()(target, access);
    }};
};

// Unmaps for real but reports corruption for one target.
class ScopedUnmapSpy {
public:
    explicit ScopedUnmapSpy(GLenum target) { failTarget = target; }

private:
    static inline GLenum failTarget = 0;
    using Hook = ScopedGlHook<__glewUnmapBuffer>;
    // The real unmap runs first, whatever is reported afterwards. Only the return value is
    // changed, so the buffer is not left mapped for the draws and read-backs that follow.
    Hook hook{[](GLenum target) -> GLboolean {
        const GLboolean result = Hook::Real()(target);
        return target == failTarget ? GLboolean(GL_FALSE) : result;
    }};
};

// Records the vertex array names the shapes create.
class ScopedGenSpy {
public:
    ScopedGenSpy() { lastVao = 0; }
    GLuint Vao() const { return lastVao; }

private:
    // Holds just the first name of the latest glGenVertexArrays call, so a test has to read Vao()
    // before another shape creates its own vertex array.
    static inline GLuint lastVao = 0;
    using Hook = ScopedGlHook<__glewGenVertexArrays>;
    Hook hook{[](GLsizei n, GLuint* arrays) {
        Hook::Real()(n, arrays);
        lastVao = arrays[0];
    }};
};

// Counts deletions.
struct DeleteSpy {
    // One counter serves both hooks and counts calls, not names: deleting two buffers in one call
    // adds 1. The tests compare it with zero only.
    static inline int calls = 0;
};
class ScopedDeleteSpy {
public:
    ScopedDeleteSpy() { DeleteSpy::calls = 0; }

private:
    using ArraysHook = ScopedGlHook<__glewDeleteVertexArrays>;
    using BuffersHook = ScopedGlHook<__glewDeleteBuffers>;
    ArraysHook arrays{[](GLsizei n, const GLuint* names) {
        ++DeleteSpy::calls;
        ArraysHook::Real()(n, names);
    }};
    BuffersHook buffers{[](GLsizei n, const GLuint* names) {
        ++DeleteSpy::calls;
        BuffersHook::Real()(n, names);
    }};
};

// ---- GL state helpers ----

GLint Integer(GLenum name) {
    // Starts at -1 so that a query which fails and writes nothing is not mistaken for "nothing
    // bound", which is 0.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

::testing::AssertionResult NothingBound() {
    const GLint vao = Integer(GL_VERTEX_ARRAY_BINDING);
    const GLint array = Integer(GL_ARRAY_BUFFER_BINDING);
    // The index buffer binding belongs to the bound vertex array. When the first query gives 0,
    // this one reports the binding of the default vertex array, not that of a shape.
    const GLint element = Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    if (vao == 0 && array == 0 && element == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "left bound: vertex array " << vao << ", array buffer " << array
                                         << ", element buffer " << element;
}

// The names a vertex array refers to: its index buffer and the buffer of attribute 0.
struct MeshBuffers {
    GLuint vbo = 0;
    GLuint ebo = 0;
};
// Reads both names out of the vertex array's own state, so it needs an array in which attribute 0
// and the index buffer are already recorded. It ends with no vertex array bound, which the
// NothingBound checks and BufferParameter rely on.
MeshBuffers BuffersOf(GLuint vao) {
    MeshBuffers b;
    glBindVertexArray(vao);
    b.ebo = static_cast<GLuint>(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING));
    GLint vbo = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &vbo);
    b.vbo = static_cast<GLuint>(vbo);
    glBindVertexArray(0);
    return b;
}

// Call this with no shape's vertex array bound. Binding GL_ELEMENT_ARRAY_BUFFER changes the bound
// vertex array, so the reset to 0 at the end would strip the index buffer from a shape's array.
GLint BufferParameter(GLenum target, GLuint buffer, GLenum name) {
    glBindBuffer(target, buffer);
    GLint value = -1;
    glGetBufferParameteriv(target, name, &value);
    glBindBuffer(target, 0);
    return value;
}

// The length comes from the size GL reports, not from the shape, so comparing the result with an
// expected vector also catches a store of the wrong size. The buffer must not be mapped, or
// glGetBufferSubData fails.
template <typename T>
std::vector<T> ReadBuffer(GLenum target, GLuint buffer) {
    const GLint bytes = BufferParameter(target, buffer, GL_BUFFER_SIZE);
    std::vector<T> data(static_cast<size_t>(bytes) / sizeof(T));
    glBindBuffer(target, buffer);
    glGetBufferSubData(target, 0, bytes, data.data());
    glBindBuffer(target, 0);
    return data;
}

// Primitives the vertex stage emitted during `draw` (before culling).
template <typename Draw>
GLuint PrimitivesOf(Draw draw) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    // Asking for GL_QUERY_RESULT waits until the count is ready, so no polling is needed. A draw
    // callback that issues no draw call gives 0, which is how the failed-map test sees that Render
    // skipped drawing.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

// ---- Typed tests over both shapes ----

template <typename Kind>
class GeomGl : public ::testing::Test {
protected:
    // Errors left from earlier work are dropped here, so the zero that TearDown expects speaks for
    // this test alone. The context has to come first because reading errors is itself a GL call.
    void SetUp() override {
        RequireGlContext();
        DrainGlErrors();
    }
    void TearDown() override { EXPECT_EQ(DrainGlErrors(), 0) << "GL errors left by the test"; }
};
using Kinds = ::testing::Types<SphereKind, CylinderKind>;
class KindNames {
public:
    template <typename T>
    static std::string GetName(int) {
        return T::kName;
    }
};
TYPED_TEST_SUITE(GeomGl, Kinds, KindNames);

// Runs the four attribute sets, where location -1 means the attribute is not wanted. The layout is
// inspected only after a resize and a second upload, so it also proves that uploading again leaves
// the recorded vertex array state intact.
TYPED_TEST(GeomGl, EveryAttributeSetIsRecordedInTheVertexArrayAndNothingStaysBound) {
    struct Locations {
        const Layout& layout;
        int normLoc, texLoc;
    };
    for (const Locations& loc : {Locations{kPos, -1, -1}, Locations{kPosNorm, 2, -1}, Locations{kPosTex, -1, 3},
                                 Locations{kPosNormTex, 2, 3}}) {
        SCOPED_TRACE(loc.layout.name);
        ScopedGenSpy gen;
        auto shape = TypeParam::Make(5);
        shape.InitializeAttribLocations(0, loc.normLoc, loc.texLoc);
        EXPECT_TRUE(NothingBound()) << "after InitializeAttribLocations";
        shape.Render();
        EXPECT_TRUE(NothingBound()) << "after Render";
        // Going from 5 to 6 makes the mesh stale, so the next Render takes the upload path instead
        // of drawing straight away.
        TypeParam::Resize(shape, 6);
        shape.Render();
        EXPECT_TRUE(NothingBound()) << "after a Render that uploads";

        const MeshBuffers buffers = BuffersOf(gen.Vao());
        // Unbinding the index buffer while the vertex array is still bound would erase it from the
        // array and give 0 here. The size checks below need a real name, so the test stops at this
        // point.
        ASSERT_NE(buffers.ebo, 0u) << "the vertex array lost its index buffer";
        // Layout strides count floats of 4 bytes. With kPosNorm, 6 floats per vertex make a stride
        // of 24 bytes.
        const GLint strideBytes = static_cast<GLint>(loc.layout.stride * 4);
        EXPECT_EQ(BufferParameter(GL_ARRAY_BUFFER, buffers.vbo, GL_BUFFER_SIZE), shape.GetNumVertices() * strideBytes);
        EXPECT_EQ(BufferParameter(GL_ELEMENT_ARRAY_BUFFER, buffers.ebo, GL_BUFFER_SIZE), shape.GetNumElements() * 4);

        // Attribute queries read the bound vertex array, so it has to stay bound for the three
        // expectAttrib calls and be unbound before the shape is released.
        glBindVertexArray(gen.Vao());
        // A size of 0 stands for an attribute left out of the set: it must be disabled, and its
        // stride, buffer and offset are then not looked at.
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
                EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), static_cast<uintptr_t>(offsetFloats * 4))
                    << "location " << location;
            }
        };
        expectAttrib(0, 3, 0);
        // Normals come right after the three position floats, so their offset is 3 floats, or 12
        // bytes.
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
        // InitializeAttribLocations has already uploaded the mesh, so the buffers can be read back
        // before the first Render.
        const MeshBuffers buffers = BuffersOf(gen.Vao());
        const Mesh expected = Fill(shape, kPosNorm);
        const std::vector<float> vertices = ReadBuffer<float>(GL_ARRAY_BUFFER, buffers.vbo);
        const std::vector<unsigned int> indices = ReadBuffer<unsigned int>(GL_ELEMENT_ARRAY_BUFFER, buffers.ebo);
        ASSERT_EQ(vertices.size(), static_cast<size_t>(expected.numVertices) * 6);
        // The Fill arrays are cut to the length in use before they are compared. The ASSERT above
        // ties that length to six floats per vertex.
        EXPECT_TRUE(
            SameBits(vertices.data(),
                     std::vector<float>(expected.vertices.begin(), expected.vertices.begin() + vertices.size())));
        EXPECT_EQ(indices,
                  std::vector<unsigned int>(expected.indices.begin(), expected.indices.begin() + expected.numElements));
        // Three indices make one triangle, so the primitive count shows that Render draws the
        // whole index buffer and not just a part.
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
        EXPECT_EQ(message,
                  std::string(TypeParam::kName) +
                      "::InitializeAttribLocations: glMapBuffer failed; the mesh will be built again at "
                      "the next draw.\n");
        EXPECT_EQ(DrainGlErrors(), 0) << "unmapped a buffer that was not mapped";
        EXPECT_TRUE(NothingBound());
        const MeshBuffers buffers = BuffersOf(gen.Vao());
        // One of the two buffers did map, and it has to be unmapped again even though the upload
        // as a whole failed.
        EXPECT_EQ(BufferParameter(GL_ARRAY_BUFFER, buffers.vbo, GL_BUFFER_MAPPED), GL_FALSE);
        EXPECT_EQ(BufferParameter(GL_ELEMENT_ARRAY_BUFFER, buffers.ebo, GL_BUFFER_MAPPED), GL_FALSE);

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PrimitivesOf([&] { shape.Render(); }), 0u) << "drew buffers that hold no mesh";
        ::testing::internal::GetCapturedStderr();
        // Two map calls during initialisation and two in this Render make 4. A shape that gave up
        // after a failed vertex map would make fewer, so the count also shows that both targets
        // are tried.
        EXPECT_EQ(MapSpy::calls, 4) << "the failed upload was not retried by Render";
        EXPECT_TRUE(NothingBound());

        map.StopFailing();
        EXPECT_EQ(PrimitivesOf([&] { shape.Render(); }), static_cast<GLuint>(shape.GetNumElements() / 3));
        // The successful retry adds its two maps to the earlier 4. It fills the same buffer names,
        // which is why buffers.ebo can still be read below.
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
    ScopedMapSpy map;
    auto shape = TypeParam::Make(4);
    {
        // The inner block takes this hook off before Render, so the second upload sees the true
        // unmap result and can succeed.
        ScopedUnmapSpy unmap(GL_ELEMENT_ARRAY_BUFFER);
        ::testing::internal::CaptureStderr();
        shape.InitializeAttribLocations(0, 2, -1);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("glUnmapBuffer"), std::string::npos);
    }
    EXPECT_TRUE(NothingBound());
    shape.Render();
    // Two maps from the corrupted upload plus two from the retry. A count of 2 would mean Render
    // had accepted the corrupted buffers.
    EXPECT_EQ(MapSpy::calls, 4) << "a corrupted upload was taken as current";
    shape.ReleaseGlObjects();
}

TYPED_TEST(GeomGl, ReleaseDeletesTheNamesAndDestructionAfterwardsMakesNoGlCall) {
    ScopedGenSpy gen;
    MeshBuffers buffers;
    {
        auto shape = TypeParam::Make(4);
        shape.InitializeAttribLocations(0, 2, -1);
        buffers = BuffersOf(gen.Vao());
        shape.ReleaseGlObjects();
        EXPECT_EQ(glIsVertexArray(gen.Vao()), GL_FALSE);
        EXPECT_EQ(glIsBuffer(buffers.vbo), GL_FALSE);
        EXPECT_EQ(glIsBuffer(buffers.ebo), GL_FALSE);
        // Declared after the shape, so it is destroyed before it: this spy covers the second
        // ReleaseGlObjects call but not the shape's destructor. The spy in the outer scope takes
        // care of destruction.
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
        // ReleaseGlObjects has just added its own deletions. Zeroing the count here leaves only
        // what the destructor of `released` does at the end of the block.
        DeleteSpy::calls = 0;
    }
    EXPECT_EQ(DeleteSpy::calls, 0) << "the destructor made GL calls with no GL objects left";
}

// ---- Lazy uploads: the two classes have different staleness rules ----

class GeomGlUploads : public ::testing::Test {
protected:
    // The hook goes on after the context: glewInit sets every entry point.
    void SetUp() override {
        RequireGlContext();
        map.emplace();
    }
    void TearDown() override { EXPECT_EQ(DrainGlErrors(), 0); }
    // Optional so that the hook can be installed inside SetUp; a plain member would be constructed
    // before the context exists.
    std::optional<ScopedMapSpy> map;
    // Each upload maps the vertex buffer and the index buffer once, so two map calls make one
    // upload. This holds here because no mapping is made to fail.
    int Uploads() const { return MapSpy::calls / 2; }
};

TEST_F(GeomGlUploads, SphereUploadsOnlyWhenItsCountsDifferFromTheUploadedOnes) {
    GlGeomSphere sphere(6, 6);
    sphere.SetResolution(4, 4);
    sphere.InitializeAttribLocations(0, 2, -1);
    EXPECT_EQ(Uploads(), 1);
    sphere.Render();
    sphere.Render();
    EXPECT_EQ(Uploads(), 1) << "Render re-uploaded a current mesh";
    sphere.SetResolution(4, 4);
    sphere.Render();
    EXPECT_EQ(Uploads(), 1) << "an unchanged request made the mesh stale";
    sphere.SetResolution(5, 5);
    sphere.SetResolution(6, 7);
    sphere.Render();
    EXPECT_EQ(Uploads(), 2) << "several changes between draws must cost one upload";
    // Counts (6, 7) give 6 * 6 * (7 - 1) = 216 indices, or 72 triangles, so the last request
    // before the draw is the one that was built.
    EXPECT_EQ(sphere.GetNumElements(), 6 * 6 * 6);
    sphere.SetResolution(255, 255);
    sphere.Render();
    EXPECT_EQ(Uploads(), 3);
    sphere.SetResolution(300, 300);  // clamps to the counts already uploaded
    sphere.Render();
    EXPECT_EQ(Uploads(), 3) << "the sphere compares counts, not requests";
    sphere.SetResolution(5, 5);
    sphere.SetResolution(255, 255);  // changed and changed back before a draw
    // Staleness is judged at the draw, by comparing the current counts with the uploaded ones. The
    // detour through 5 therefore leaves no trace.
    sphere.Render();
    EXPECT_EQ(Uploads(), 3);
    sphere.ReleaseGlObjects();
}

TEST_F(GeomGlUploads, CylinderUploadsWhenARequestDiffersEvenIfClampingKeepsTheCounts) {
    GlGeomCylinder cylinder(1, 1, 1);
    cylinder.SetResolution(4, 4, 4);
    cylinder.InitializeAttribLocations(0, 2, -1);
    EXPECT_EQ(Uploads(), 1);
    cylinder.Render();
    cylinder.Render();
    EXPECT_EQ(Uploads(), 1) << "Render re-uploaded a current mesh";
    cylinder.SetResolution(4, 4, 4);
    cylinder.Render();
    EXPECT_EQ(Uploads(), 1) << "an unchanged request made the mesh stale";
    cylinder.SetResolution(5, 5, 5);
    cylinder.SetResolution(6, 2, 3);
    cylinder.Render();
    EXPECT_EQ(Uploads(), 2) << "several changes between draws must cost one upload";
    // Counts (6, 2, 3) give 6 * 6 * (2 + 6 - 1) = 252 indices, or 84 triangles.
    EXPECT_EQ(cylinder.GetNumElements(), 6 * 6 * (2 + 2 * 3 - 1));
    cylinder.SetResolution(255, 255, 255);
    cylinder.Render();
    EXPECT_EQ(Uploads(), 3);
    cylinder.SetResolution(300, 300, 300);  // differs from 255 before clamping
    cylinder.Render();
    EXPECT_EQ(Uploads(), 4);
    // The element count still follows 255, not 300: the request made the mesh stale, but the
    // rebuilt mesh has the same size.
    EXPECT_EQ(cylinder.GetNumElements(), 6 * 255 * (255 + 2 * 255 - 1));
    cylinder.Render();
    // The request of 300 is now the remembered one, so drawing again without a new request uploads
    // nothing.
    EXPECT_EQ(Uploads(), 4);
    cylinder.ReleaseGlObjects();
}

// ---- Render before InitializeAttribLocations ----

// Any GL call in the child ends it with this status instead of the assertion's abort.
[[noreturn]] void ExitOnGlCall() { std::_Exit(42); }
void GLAPIENTRY GenArrays(GLsizei, GLuint*) { ExitOnGlCall(); }
void GLAPIENTRY BindArray(GLuint) { ExitOnGlCall(); }
void GLAPIENTRY BindBuffer(GLenum, GLuint) { ExitOnGlCall(); }
void GLAPIENTRY BufferData(GLenum, GLsizeiptr, const void*, GLenum) { ExitOnGlCall(); }
void* GLAPIENTRY MapBuffer(GLenum, GLenum) { ExitOnGlCall(); }

// Overwrites the GLEW pointers and never restores them, so it may run only inside a death test's
// child process. GenArrays also stands in for glGenBuffers, which has the same signature.
void TrapGlCalls() {
    __glewGenVertexArrays = GenArrays;
    __glewGenBuffers = GenArrays;
    __glewBindVertexArray = BindArray;
    __glewBindBuffer = BindBuffer;
    __glewBufferData = BufferData;
    __glewMapBuffer = MapBuffer;
}

// Needs no GL context. TrapGlCalls sits inside the EXPECT_EXIT statement and so runs in the child
// only. Stopping at the assertion ends the child by SIGABRT, while reaching a trapped GL call
// first ends it with status 42 and fails the test.
TEST(GeomGlDeathTest, RenderBeforeInitializeAttribLocationsStopsBeforeAnyGlCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GlGeomSphere sphere(4, 4);
    EXPECT_EXIT((TrapGlCalls(), sphere.Render()), ::testing::KilledBySignal(SIGABRT),
                "GlGeomSphere::InitializeAttribLocations must be called before rendering!");
    GlGeomCylinder cylinder(4, 4, 4);
    EXPECT_EXIT((TrapGlCalls(), cylinder.Render()), ::testing::KilledBySignal(SIGABRT),
                "GlGeomCylinder::InitializeAttribLocations must be called before rendering!");
}

// ---- A real draw ----

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 2) in vec3 normal;
uniform mat4 transform;
out vec3 colour;
void main() {
    colour = normal * 0.5 + 0.5;
    gl_Position = transform * vec4(position, 1.0);
})";
// Alpha is 1 for each drawn fragment and 0 after Clear, so alpha alone tells whether a pixel was
// covered.
const char* const kFragmentShader = R"(#version 330 core
in vec3 colour;
out vec4 fragColour;
void main() { fragColour = vec4(colour, 1.0); })";

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
// function that returns one. After a failed compile the link check in SetUp stops the test.
GLuint CompileShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE) << "test shader does not compile";
    return shader;
}

// A 64x64 colour + depth framebuffer with a program that colours each
// fragment by its interpolated object-space normal, n * 0.5 + 0.5.
class OffscreenDraw : public ::testing::Test {
protected:
    // The pixel positions in ShowsOutsideAt are worked out for this size and have to change with
    // it.
    static constexpr int kSize = 64;

    void SetUp() override {
        RequireGlContext();
        DrainGlErrors();
        std::string error;
        // No framebuffer is bound after this call, so the draws and reads rely on Create leaving
        // the target bound.
        ASSERT_TRUE(target.Create(kSize, kSize, error)) << error;
        glViewport(0, 0, kSize, kSize);

        const GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // Attached shaders are only marked for deletion here; they go away when TearDown deletes
        // the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE);
        glUseProgram(program);
        transformLoc = glGetUniformLocation(program, "transform");

        // Culling makes winding visible to the test: a triangle wound the wrong way vanishes and
        // the far side shows through. Flipping z in SetTransform leaves window x and y alone, so
        // counter-clockwise faces stay counter-clockwise.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
    }

    void TearDown() override {
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(0);
        glDeleteProgram(program);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Comes last so that errors raised by the clean-up calls are caught too.
        EXPECT_EQ(DrainGlErrors(), 0);
    }

    // Object -> clip: rotate about x by `quarterTurns` * 90 degrees, scale by
    // 0.5, move to x = +0.4; z is flipped so that +z faces the viewer.
    void SetTransform(int quarterTurns) {
        // Exact values for -1, 0 and 1 quarter turns, the only ones used; other numbers act like 1
        // or -1 by their sign. With 1, the object point (0, 1, 0) lands at clip z = -0.5, nearer
        // than the centre, so the top faces the viewer.
        const float c = quarterTurns == 0 ? 1.0f : 0.0f;
        const float s = quarterTurns == 0 ? 0.0f : (quarterTurns > 0 ? 1.0f : -1.0f);
        // Rotation about x: y' = c y - s z, z' = s y + c z; columns of the matrix.
        const float m[16] = {0.5f, 0.0f,      0.0f,      0.0f,  // x
                             0.0f, 0.5f * c,  -0.5f * s, 0.0f,  // y
                             0.0f, -0.5f * s, -0.5f * c, 0.0f,  // z
                             0.4f, 0.0f,      0.0f,      1.0f};
        // The array is already in column order, hence no transpose. The call acts on the program
        // in use, which SetUp has made current.
        glUniformMatrix4fv(transformLoc, 1, GL_FALSE, m);
    }

    // Needed before each view: old pixels would pass for coverage, and old depth values could hide
    // the new draw. Depth 1 is the farthest value.
    void Clear() {
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const GLfloat far = 1.0f;
        glClearBufferfv(GL_COLOR, 0, black);
        glClearBufferfv(GL_DEPTH, 0, &far);
    }

    // Rows count from the bottom of the image. The bytes are widened to int so that differences
    // can be negative and messages print numbers, not characters.
    std::array<int, 4> Pixel(int x, int y) {
        std::array<unsigned char, 4> rgba{};
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // The shape covers its centre pixel (44, 32) with the outward normal
    // `facing` (object space) and leaves the mirrored place and the space
    // above it empty.
    ::testing::AssertionResult ShowsOutsideAt(const std::array<float, 3>& facing) {
        // Clip x = 0.4 maps to (0.4 + 1) / 2 * 64 = 44.8, so column 44; clip y = 0 maps to row 32.
        const std::array<int, 4> centre = Pixel(44, 32);
        if (centre[3] != 255) {
            return ::testing::AssertionFailure() << "nothing drawn at the shape's centre";
        }
        for (int k = 0; k < 3; ++k) {
            // Normal components 1, 0 and -1 become 255, 128 and 0. The tolerance of 26 is about
            // 0.2 of a component, enough for faceting and rounding, while a reversed normal is off
            // by 255.
            const int want = static_cast<int>((facing[k] * 0.5f + 0.5f) * 255.0f + 0.5f);
            if (std::abs(centre[k] - want) > 26) {
                return ::testing::AssertionFailure() << "centre shows normal component " << k << " as " << centre[k]
                                                     << ", want " << want << ": the inside or the far side is shown";
            }
        }
        // Column 19 mirrors column 44 in a 64-pixel row, since 63 - 44 = 19. Row 54 is at clip y
        // of about 0.7, which is 1.4 in object units before the 0.5 scale.
        if (Pixel(19, 32)[3] != 0 || Pixel(44, 54)[3] != 0) {
            return ::testing::AssertionFailure() << "drawn outside the place the transform puts it";
        }
        return ::testing::AssertionSuccess();
    }

    // Seen from the front, turned to show its top, and turned to show its
    // bottom: each time the outside faces the viewer.
    template <typename Mesh>
    void ExpectOutsideFromFrontTopAndBottom(Mesh& mesh) {
        struct View {
            int quarterTurns;
            std::array<float, 3> facing;
        };
        for (const View view : {View{0, {0, 0, 1}}, View{1, {0, 1, 0}}, View{-1, {0, -1, 0}}}) {
            SCOPED_TRACE(view.quarterTurns);
            Clear();
            SetTransform(view.quarterTurns);
            mesh.Render();
            EXPECT_TRUE(ShowsOutsideAt(view.facing));
        }
    }

    OffscreenTarget target;  // lives as long as the test's context
    // If SetUp stops early this is still 0, which glDeleteProgram ignores, so TearDown can run
    // regardless.
    GLuint program = 0;
    // glUniformMatrix4fv silently ignores location -1, so a missing uniform would show up in the
    // pixel checks and not as a GL error.
    GLint transformLoc = -1;
};

TEST_F(OffscreenDraw, SphereShowsItsOutsideWhereTheTransformPutsIt) {
    GlGeomSphere sphere(32, 16);
    // Locations 0 and 2 match the layout qualifiers in kVertexShader; -1 leaves out texture
    // coordinates, which the shader does not read.
    sphere.InitializeAttribLocations(0, 2, -1);
    ExpectOutsideFromFrontTopAndBottom(sphere);
    sphere.ReleaseGlObjects();
}

TEST_F(OffscreenDraw, CylinderShowsItsSideAndBothCapsFromOutside) {
    GlGeomCylinder cylinder(32, 4, 3);
    cylinder.InitializeAttribLocations(0, 2, -1);
    // The front view looks at the curved side, and the quarter turns bring the top and then the
    // bottom cap to the viewer.
    ExpectOutsideFromFrontTopAndBottom(cylinder);
    cylinder.ReleaseGlObjects();
}

}  // namespace
