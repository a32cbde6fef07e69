// Shared by the scene's and the keys' GL tests (tests/scene/SceneSetupGlTest.cpp,
// SceneFrameGlTest.cpp, tests/app/KeysGlTest.cpp): the fixture, which starts the
// program as main does (SceneHarness.h), a key press through the program's
// key callback, and readers of GL state and of uploaded matrices.
#pragma once

#include "Camera.h"
#include "KeyControls.h"
#include "SceneHarness.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>

class SceneTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(RequireScene()); }
};

inline void Press(int key, int mods = 0, int action = GLFW_PRESS) { KeyCallback(SceneWindow(), key, 0, action, mods); }

inline GLint ReadUniformInt(GLuint program, GLint location) {
    GLint v = -99;
    glGetUniformiv(program, location, &v);
    return v;
}

inline GLint PolygonMode() {
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    return modes[0];
}

inline GLint CurrentProgram() {
    GLint p = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return p;
}

inline std::array<float, 16> FloatColumns(const MatR4& m) {
    std::array<float, 16> f{};
    m.ToFloatColumns(f.data());
    return f;
}

// p' = M p for the float matrix of an upload.
inline std::array<double, 3> Apply(const std::array<float, 16>& m, double x, double y, double z) {
    std::array<double, 3> out{};
    for (int r = 0; r < 3; ++r) {
        out[static_cast<std::size_t>(r)] = m[static_cast<std::size_t>(r)] * x + m[static_cast<std::size_t>(4 + r)] * y +
            m[static_cast<std::size_t>(8 + r)] * z + m[static_cast<std::size_t>(12 + r)];
    }
    return out;
}

inline std::array<double, 3> ApplyView(double x, double y, double z) {
    return Apply(FloatColumns(viewMatrix), x, y, z);
}

// Sphere: 6 S (K - 1) indices; cylinder: 6 S (K + 2R - 1), at S = K = R = n.
inline int SphereElements(int n) { return 6 * n * (n - 1); }
inline int CylinderElements(int n) { return 6 * n * (3 * n - 1); }
