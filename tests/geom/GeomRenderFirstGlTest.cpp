// Render before InitializeAttribLocations stops with the assertion's message
// before it makes any GL call.
#include "GlGeomCylinder.h"
#include "GlGeomSphere.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

// Any GL call in the child ends it with this status instead of the assertion's abort.
[[noreturn]] void ExitOnGlCall() { std::_Exit(42); }
void GLAPIENTRY GenArrays(GLsizei, GLuint*) { ExitOnGlCall(); }
void GLAPIENTRY BindArray(GLuint) { ExitOnGlCall(); }
void GLAPIENTRY BindBuffer(GLenum, GLuint) { ExitOnGlCall(); }
void GLAPIENTRY BufferData(GLenum, GLsizeiptr, const void*, GLenum) { ExitOnGlCall(); }
void* GLAPIENTRY MapBuffer(GLenum, GLenum) { ExitOnGlCall(); }

void TrapGlCalls() {
    __glewGenVertexArrays = GenArrays;
    __glewGenBuffers = GenArrays;
    __glewBindVertexArray = BindArray;
    __glewBindBuffer = BindBuffer;
    __glewBufferData = BufferData;
    __glewMapBuffer = MapBuffer;
}

TEST(GeomGlDeathTest, RenderBeforeInitializeAttribLocationsStopsBeforeAnyGlCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GlGeomSphere sphere(4, 4);
    EXPECT_EXIT((TrapGlCalls(), sphere.Render()), ::testing::KilledBySignal(SIGABRT),
                "GlGeomSphere::InitializeAttribLocations must be called before rendering!");
    GlGeomCylinder cylinder(4, 4, 4);
    EXPECT_EXIT((TrapGlCalls(), cylinder.Render()), ::testing::KilledBySignal(SIGABRT),
                "GlGeomCylinder::InitializeAttribLocations must be called before rendering!");
}

}  // namespace
