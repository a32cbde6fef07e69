// The probe's result without GL: the bits the GPU handed out decoded by
// type, the vertex stage's value interpolated at the pixel as the rasteriser
// interpolates an output, and the "probe" object of the pick's document.
#include "ShaderProbeResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::uint32_t Bits(float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

ProbeType TypeOf(const char* name) {
    ProbeType t;
    EXPECT_TRUE(ProbeTypeOf(name, t)) << name;
    return t;
}

ProbeResult Probed(const char* type, ProbeStage stage) {
    ProbeResult r;
    r.line = 38;
    r.block = "b";
    r.stage = stage;
    r.variable = "v";
    r.type = TypeOf(type);
    r.hasValue = true;
    return r;
}

// Each type as the document writes it, from the bits the write function keeps.
TEST(ProbeJson, WritesEachTypeFromItsBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* type;
        std::uint32_t bits[16];
        const char* value;
    };
    const Case cases[] = {
        {"float", {Bits(0.62f)}, "0.620000005"},
        {"float", {Bits(nan)}, "\"NaN\""},
        {"vec3", {Bits(inf), Bits(-inf), Bits(-0.5f)}, "[\"inf\", \"-inf\", -0.5]"},
        {"int", {0xffffffffu}, "-1"},
        {"uvec2", {0xffffffffu, 7}, "[4294967295, 7]"},
        {"bool", {1}, "true"},
        {"bvec2", {0, 1}, "[false, true]"},
        {"mat2", {Bits(1), Bits(2), 0, 0, Bits(3), Bits(4)}, "[[1, 2], [3, 4]]"},
        {"mat2x3", {Bits(1), Bits(2), Bits(3), 0, Bits(4), Bits(5), Bits(6)}, "[[1, 2, 3], [4, 5, 6]]"},
    };
    for (const Case& c : cases) {
        ProbeResult r = Probed(c.type, ProbeStage::fragment);
        r.value = ProbeValueOfBits(r.type, c.bits);
        EXPECT_EQ(ProbeJson(r), std::string("{\"line\": 38, \"block\": \"b\", \"stage\": \"fragment\", \"variable\": "
                                             "\"v\", \"type\": \"") +
                      c.type + "\", \"value\": " + c.value + "}")
            << c.type;
    }
}

TEST(ProbeJson, WritesCornersEmittedVerticesAndErrors) {
    ProbeResult vertex = Probed("float", ProbeStage::vertex);
    vertex.hasCorners = true;
    for (int i = 0; i < 3; ++i) {
        vertex.corners[i].components[0] = i;
    }
    vertex.value.components[0] = 0.25;  // interpolated: not a float's value
    EXPECT_NE(ProbeJson(vertex).find("\"stage\": \"vertex\", \"variable\": \"v\", \"type\": \"float\", "
                                     "\"corners\": [0, 1, 2], \"value\": 0.25}"),
              std::string::npos)
        << ProbeJson(vertex);

    ProbeResult geometry = Probed("float", ProbeStage::geometry);
    geometry.hasValue = false;  // no primitive of it covers the pixel
    geometry.emitted.resize(2);
    geometry.emitted[0].ran = false;
    geometry.emitted[1].components[0] = 3;
    EXPECT_NE(ProbeJson(geometry).find("\"emitted\": [null, 3], \"value\": null}"), std::string::npos)
        << ProbeJson(geometry);

    ProbeResult refused;
    refused.line = 35;
    refused.error = "line 35 is a comment";
    EXPECT_EQ(ProbeJson(refused), "{\"line\": 35, \"error\": \"line 35 is a comment\"}");
}

// The corners weighted by the window-space weights over their clip w: a
// corner nearer the eye counts for more than its weight on the screen.
TEST(InterpolateCorners, IsPerspectiveCorrectAndFlatForIntegers) {
    const double w[3] = {1, 2, 4};
    const double weights[3] = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
    ProbeValue corners[3];
    for (int i = 0; i < 3; ++i) {
        corners[i].components[0] = 10.0 * i;
        corners[i].components[1] = 1.0;
    }
    const ProbeValue v = InterpolateCorners(TypeOf("vec2"), corners, weights, w);
    // Weights 1/1, 1/2, 1/4 normalised: 4/7, 2/7, 1/7.
    EXPECT_NEAR(v.components[0], (0 * 4 + 10 * 2 + 20 * 1) / 7.0, 1e-12);
    EXPECT_NEAR(v.components[1], 1.0, 1e-12);
    const ProbeValue flat = InterpolateCorners(TypeOf("int"), corners, weights, w);
    EXPECT_EQ(flat.components[0], 20.0) << "the provoking vertex's: the last";
}

}  // namespace
