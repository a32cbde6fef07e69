/*
 * Turns the raw words of a probe into numbers, and those numbers into JSON text. ProbeValueOfBits
 * decodes one value into a fixed grid of 16 doubles, and InterpolateCorners blends three such
 * values into the one at a pixel. ProbeJson walks a finished ProbeResult and passes its values to
 * AppendValue, which goes down through AppendVector to AppendComponent. No state is kept between
 * calls.
 */
#include "ShaderProbeResult.h"

#include "JsonText.h"

#include <cmath>
#include <cstring>

// The stride is four words a column whatever the row count: in a mat3, column 1 row 2 is word 6,
// and word 7 is skipped, its slot staying 0. With all bits set, a word gives -1 for an int and
// 4294967295 for a uint; a double holds both exactly.
ProbeValue ProbeValueOfBits(const ProbeType& type, const std::uint32_t* bits) {
    ProbeValue v;
    for (int c = 0; c < type.columns; ++c) {
        for (int r = 0; r < type.rows; ++r) {
            const std::uint32_t b = bits[4 * c + r];
            double& x = v.components[4 * c + r];
            switch (type.scalar) {
            case ProbeScalar::floating: {
                float f = 0.0f;
                // Copies the bits; a cast would convert the integer's value instead.
                std::memcpy(&f, &b, sizeof f);
                x = static_cast<double>(f);
                break;
            }
            case ProbeScalar::integer:
                x = static_cast<double>(static_cast<std::int32_t>(b));
                break;
            case ProbeScalar::unsigned_integer:
                x = static_cast<double>(b);
                break;
            case ProbeScalar::boolean:
                x = b != 0 ? 1.0 : 0.0;
                break;
            }
        }
    }
    return v;
}

ProbeValue InterpolateCorners(const ProbeType& type, const ProbeValue corners[3], const double windowWeights[3],
                              const double clipW[3]) {
    if (type.scalar != ProbeScalar::floating) {
        return corners[2];
    }
    // Window weights 0.5, 0.5, 0 with clip w 1, 3, 1 give shares 0.75, 0.25, 0, so the corner with
    // the smaller w counts more. Neither a clip w nor the sum may be 0.
    double w[3];
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        w[i] = windowWeights[i] / clipW[i];
        sum += w[i];
    }
    ProbeValue v;
    for (int k = 0; k < 16; ++k) {
        double x = 0.0;
        for (int i = 0; i < 3; ++i) {
            x += w[i] / sum * corners[i].components[k];
        }
        v.components[k] = x;
    }
    return v;
}

const char* ProbeStageName(ProbeStage stage) {
    switch (stage) {
    case ProbeStage::vertex:
        return "vertex";
    case ProbeStage::geometry:
        return "geometry";
    case ProbeStage::fragment:
        break;
    }
    return "fragment";
}

namespace {

// JSON has no number for NaN or the infinities, so they go out as quoted strings, tested first
// because an infinity would pass the float round trip below.
void AppendComponent(std::string& out, const ProbeType& type, double x) {
    if (type.scalar == ProbeScalar::boolean) {
        out += x != 0.0 ? "true" : "false";
    } else if (std::isnan(x)) {
        out += "\"NaN\"";
    } else if (std::isinf(x)) {
        out += x > 0 ? "\"inf\"" : "\"-inf\"";
    } else if (type.scalar == ProbeScalar::floating && static_cast<double>(static_cast<float>(x)) == x) {
        // An interpolated value that no float equals exactly takes the other branch and is written
        // as a double.
        AppendJsonFloat(out, static_cast<float>(x));  // as the GPU had it: 9 digits tell it
    } else {
        AppendJsonNumber(out, x);
    }
}

void AppendVector(std::string& out, const ProbeType& type, const double* x) {
    if (type.rows == 1) {
        AppendComponent(out, type, x[0]);
        return;
    }
    out += '[';
    for (int r = 0; r < type.rows; ++r) {
        if (r > 0) {
            out += ", ";
        }
        AppendComponent(out, type, x[r]);
    }
    out += ']';
}

void AppendValue(std::string& out, const ProbeType& type, const ProbeValue& v) {
    if (!v.ran) {
        out += "null";
        return;
    }
    if (type.columns == 1) {
        AppendVector(out, type, v.components);
        return;
    }
    out += '[';
    for (int c = 0; c < type.columns; ++c) {
        if (c > 0) {
            out += ", ";
        }
        AppendVector(out, type, v.components + 4 * c);
    }
    out += ']';
}

}  // namespace

std::string ProbeJson(const ProbeResult& p) {
    std::string out = "{\"line\": " + std::to_string(p.line);
    if (!p.error.empty()) {
        out += ", \"error\": ";
        AppendJsonString(out, p.error);
        return out + "}";
    }
    out += ", \"block\": ";
    AppendJsonString(out, p.block);
    out += ", \"stage\": \"" + std::string(ProbeStageName(p.stage)) + "\", \"variable\": ";
    AppendJsonString(out, p.variable);
    out += ", \"type\": ";
    AppendJsonString(out, p.type.name);
    if (p.hasCorners) {
        out += ", \"corners\": [";
        for (int i = 0; i < 3; ++i) {
            out += i > 0 ? ", " : "";
            AppendValue(out, p.type, p.corners[i]);
        }
        out += ']';
    }
    if (p.stage == ProbeStage::geometry) {
        // Chosen by the stage, not the count: a geometry line with nothing emitted gets an empty
        // array.
        out += ", \"emitted\": [";
        for (std::size_t i = 0; i < p.emitted.size(); ++i) {
            out += i > 0 ? ", " : "";
            AppendValue(out, p.type, p.emitted[i]);
        }
        out += ']';
    }
    out += ", \"value\": ";
    if (p.hasValue) {
        AppendValue(out, p.type, p.value);
    } else {
        out += "null";
    }
    return out + "}";
}
