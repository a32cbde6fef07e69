/*
 * Works out which light or colours an exercise asks for. DefaultLight and AmbientLevel read
 * constants out of a shader's text; a light read this way can be passed to SeedLight, which has
 * SeedLights list the candidates and draws one. SeedColours needs no shader. Random draws start
 * from a fresh generator on each call, but the order of candidates and of draws is part of the
 * answer: changing either can give the same seed another question.
 */
#include "Variants.h"

#include "PythonRandom.h"
#include "PythonText.h"
#include "Utf8.h"

#include <cmath>

namespace {

// Two seeds' lights are at least this far apart (degrees), or the same: far
// more than the check's 1 degree, and shading a picture shows.
constexpr double lightSeparation = 12.0;

// A zero vector gives NaN parts, which AngleBetween turns into an angle of 0. A default light of
// (0, 0, 0) therefore counts as too close to every candidate, and SeedLights keeps none.
Direction Unit(const Direction& v) {
    double sum = v[0] * v[0];
    sum += v[1] * v[1];
    sum += v[2] * v[2];
    const double length = std::sqrt(sum);
    return {v[0] / length, v[1] / length, v[2] / length};
}

PythonRandom VariantRandom(const std::string& number, int seed) {
    return PythonRandom(number + "-variant-" + std::to_string(seed));
}

bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// "[0-9]*\.?[0-9]+": digits, an optional point, and at least one digit after it.
bool IsAmbientNumber(const std::string& text) {
    // "5", ".5" and "0.25" pass; "5.", "-1" and "1.2.3" do not, the last because the text after
    // its first point still holds another.
    const std::size_t point = text.find('.');
    const std::string before = point == std::string::npos ? "" : text.substr(0, point);
    const std::string after = point == std::string::npos ? text : text.substr(point + 1);
    auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    return digits(before) && !after.empty() && digits(after);
}

}  // namespace

double AngleBetween(const Direction& a, const Direction& b) {
    const Direction ua = Unit(a), ub = Unit(b);
    double cosine = ua[0] * ub[0];
    cosine += ua[1] * ub[1];
    cosine += ua[2] * ub[2];
    // Python's max(-1.0, min(1.0, c)): a NaN becomes 1.
    cosine = cosine < 1.0 ? cosine : 1.0;
    cosine = cosine > -1.0 ? cosine : -1.0;
    return std::acos(cosine) * (180.0 / 3.141592653589793);  // math.degrees
}

// The numbers of a light line starting at `at`, or none when no light line starts there.
static std::optional<std::string> LightNumbersAt(const std::string& shader, std::size_t at) {
    // `at` must not lie past the end of the text, or compare throws. The end itself is allowed and
    // matches nothing, as after a final newline.
    const std::string prefix = "const vec3 lightDir = normalize(vec3(";
    if (shader.compare(at, prefix.size(), prefix) != 0) return std::nullopt;
    // The numbers run to the first parenthesis, which must close "));" at the line's end.
    const std::size_t begin = at + prefix.size();
    const std::size_t end = shader.find_first_of("()", begin);
    if (end == std::string::npos || shader.compare(end, 3, "));") != 0) return std::nullopt;
    if (end + 3 != shader.size() && shader[end + 3] != '\n') return std::nullopt;
    return shader.substr(begin, end - begin);
}

std::optional<Direction> DefaultLight(const std::string& shader) {
    std::optional<std::string> numbers;
    for (std::size_t at = 0; !numbers;) {
        numbers = LightNumbersAt(shader, at);
        at = shader.find('\n', at);
        if (at == std::string::npos) break;
        ++at;
    }
    if (!numbers) return std::nullopt;
    std::vector<double> values;
    for (std::size_t from = 0;;) {
        const std::size_t comma = numbers->find(',', from);
        const std::optional<double> value =
            PythonFloat(numbers->substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        // The first matching light line settles the answer: a bad or empty field in it gives none,
        // without a look at later lines.
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // A light of more or fewer numbers is no direction the course can ask about.
    if (values.size() != 3) return std::nullopt;
    return Direction{values[0], values[1], values[2]};
}

std::optional<double> AmbientLevel(const std::string& shader) {
    if (!IsUtf8(shader)) return std::nullopt;
    const std::string prefix = "const float ambient = ";
    for (const std::string& line : PythonLines(shader)) {
        // The length is tested first, so back() is never called on an empty line; the 2 leaves
        // room for one character and the semicolon.
        if (line.size() < prefix.size() + 2 || line.compare(0, prefix.size(), prefix) != 0 || line.back() != ';')
            continue;
        const std::string number = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (IsAmbientNumber(number)) return PythonFloat(number);
    }
    return std::nullopt;
}

std::vector<Direction> SeedLights(const std::optional<Direction>& defaultLight) {
    std::vector<Direction> kept;
    // A direction kept early shuts out later ones near it. The first, (-1, 0.5, 0.5), is the
    // page's own and falls out; (-1, 0.5, 1) is about 17.7 degrees from it and can stay; (-1, 0.5,
    // 0.25), at about 11.5, falls out.
    for (double x : {-1.0, -0.5, 0.5, 1.0, 0.0})
        for (double y : {0.5, 1.0, 0.25})
            for (double z : {0.5, 1.0, 0.25}) {
                const Direction v = {x, y, z};
                std::vector<Direction> others = kept;
                others.push_back(pageLight);
                if (defaultLight) others.push_back(*defaultLight);
                bool apart = true;
                for (const Direction& other : others) apart = apart && AngleBetween(v, other) >= lightSeparation;
                if (apart) kept.push_back(v);
            }
    return kept;
}

std::optional<Direction> SeedLight(const std::string& number, int seed, const std::optional<Direction>& defaultLight) {
    if (seed == 0) return number == "01" ? std::optional<Direction>(pageLight) : defaultLight;
    // The default light shapes this list, so one seed can give different lights for different
    // shaders.
    const std::vector<Direction> lights = SeedLights(defaultLight);
    if (lights.empty()) return std::nullopt;
    PythonRandom rng = VariantRandom(number, seed);
    return lights[rng.Choice(lights.size())];
}

std::array<ColourAxis, 3> SeedColours(int seed) {
    const std::array<ColourAxis, 3> page = {{{0, 1}, {1, 1}, {2, 1}}};
    if (seed == 0) return page;
    PythonRandom rng = VariantRandom("02", seed);
    while (true) {
        std::vector<int> axes = {0, 1, 2};
        rng.Shuffle(axes);
        std::array<ColourAxis, 3> chosen;
        bool same = true;
        for (int i = 0; i < 3; ++i) {
            chosen[i] = {axes[i], rng.Choice(2) == 0 ? 1 : -1};
            same = same && chosen[i].axis == page[i].axis && chosen[i].sign == page[i].sign;
        }
        // A draw equal to the page's colours is thrown away and the same generator goes on,
        // leaving 47 of the 48 arrangements. Starting it anew would repeat that draw for ever.
        if (!same) return chosen;
    }
}
