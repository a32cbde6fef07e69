/*
 * Lets a value inside a GLSL shader be read from outside, by finding the variable that a chosen
 * source line sets and rewriting the shader to output that variable's bits. FindProbeSite splits
 * the scanned tokens into statements, takes one that touches the line, and fills a ProbeSite with
 * the variable, its type and the insertion points, or with an error to show. InstrumentBlock then
 * needs that site together with the same source text, since the site holds line and column
 * positions in it. The generated GLSL shares a small protocol: a negative probe column asks
 * whether the probed line ran, 2 for yes and 1 for no, and other columns ask for the value.
 */
#include "ShaderProbe.h"

#include "GlslScan.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <vector>

// These names are spelled out again inside the GLSL text generated below, so renaming one means
// changing both places.
const char* const probeColumnUniform = "kelmiraProbeColumn";
const char* const probeVertexVaryings[2] = {"kelmiraProbeBits", "kelmiraProbeRan"};
// The geometry stage has one more output, kelmiraProbeSmooth, which is not in this list;
// ProbeFragmentShader reads it.
const char* const probeGeometryVaryings[4] = {"kelmiraProbeBits", "kelmiraProbeRan", "kelmiraProbePrimitive",
                                              "kelmiraProbeVertex"};

// Splits a GLSL type name into scalar kind, columns and rows. The result is reset first, so parts
// a branch does not set keep their defaults, and callers take one column and one row to mean a
// scalar. When it returns false, the name has still been stored.
bool ProbeTypeOf(std::string_view t, ProbeType& type) {
    type = ProbeType{};
    type.name = std::string(t);
    std::string_view rest = t;
    if (rest == "float" || rest == "int" || rest == "uint" || rest == "bool") {
        type.scalar = rest == "float" ? ProbeScalar::floating
            : rest == "int"           ? ProbeScalar::integer
            : rest == "uint"          ? ProbeScalar::unsigned_integer
                                      : ProbeScalar::boolean;
        return true;
    }
    // Gives 0 for anything but 2, 3 or 4, so the one test rejects names such as vec1 or mat5.
    auto digit = [](char c) { return c >= '2' && c <= '4' ? c - '0' : 0; };
    if (rest.size() == 4 && rest.substr(0, 3) == "mat" && digit(rest[3]) != 0) {
        type.columns = type.rows = digit(rest[3]);
        return true;
    }
    // GLSL puts columns first: mat2x3 has 2 columns of 3 rows.
    if (rest.size() == 6 && rest.substr(0, 3) == "mat" && rest[4] == 'x' && digit(rest[3]) != 0 &&
        digit(rest[5]) != 0) {
        type.columns = digit(rest[3]);
        type.rows = digit(rest[5]);
        return true;
    }
    // The name must end exactly one digit after "vec". For ivec3, v is 1 and the size is 5, which
    // is v + 4; the prefix is then "i".
    const std::size_t v = rest.find("vec");
    if (v == std::string_view::npos || rest.size() != v + 4 || digit(rest.back()) == 0) {
        return false;
    }
    const std::string_view prefix = rest.substr(0, v);
    if (prefix.empty()) {
        type.scalar = ProbeScalar::floating;
    } else if (prefix == "i") {
        type.scalar = ProbeScalar::integer;
    } else if (prefix == "u") {
        type.scalar = ProbeScalar::unsigned_integer;
    } else if (prefix == "b") {
        type.scalar = ProbeScalar::boolean;
    } else {
        return false;
    }
    type.rows = digit(rest.back());
    return true;
}

namespace {

// A vector type of `rows` components of `scalar`.
std::string VectorName(ProbeScalar scalar, int rows) {
    // Both tables are indexed by the enumerator's value, so their order must follow ProbeScalar:
    // floating, integer, unsigned_integer, boolean.
    static const char* const scalars[] = {"float", "int", "uint", "bool"};
    static const char* const prefixes[] = {"", "i", "u", "b"};
    const int s = static_cast<int>(scalar);
    return rows == 1 ? scalars[s] : std::string(prefixes[s]) + "vec" + std::to_string(rows);
}

bool IsPunct(const GlslToken& t, std::string_view p) { return t.kind == GlslTokenKind::punct && t.text == p; }
bool IsName(const GlslToken& t) { return t.kind == GlslTokenKind::name; }

// Compares the whole token, so this relies on the scanner giving "==" or "<=" as one token and not
// as two.
bool IsAssignment(const GlslToken& t) {
    static const char* const ops[] = {"=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "^=", "|="};
    return t.kind == GlslTokenKind::punct && std::any_of(std::begin(ops), std::end(ops),
                                                         [&](const char* op) { return t.text == op; });
}

// "layout" is left out because its parenthesised list has to be skipped too; ReadStatement handles
// it.
bool IsQualifier(std::string_view w) {
    static const char* const words[] = {"const",  "highp",  "mediump",       "lowp",     "precise", "invariant",
                                        "flat",   "smooth", "noperspective", "centroid", "in",      "out",
                                        "inout",  "uniform"};
    return std::any_of(std::begin(words), std::end(words), [&](const char* q) { return w == q; });
}

// One statement: tokens [first, last], last its ';' when it has one.
struct Statement {
    std::size_t first;
    std::size_t last;
    bool terminated;   // ended by ';' (else by '{' or '}')
    bool inFunction;   // inside a function's body
    bool inBlockBody;  // inside the braces of a struct or an interface block
};

// The statements of the block, from its non-directive tokens.
std::vector<Statement> SplitStatements(const std::vector<GlslToken>& t) {
    // Cuts the token stream at each ';', '{' or '}' outside parentheses and brackets. The kind of
    // the outermost open brace tells whether a statement lies in a function or in a struct or
    // interface block, so nested braces need no analysis of their own.
    std::vector<Statement> out;
    std::vector<bool> braces;  // each open brace: a function's (or inside one)
    int parens = 0;
    std::size_t start = 0;
    bool open = false;
    auto inFunction = [&] { return !braces.empty() && braces.front(); };
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == GlslTokenKind::directive) {
            continue;
        }
        if (!open) {
            start = i;
            open = true;
        }
        // Counting these keeps the semicolons of a "for (a; b; c)" header from ending the
        // statement.
        if (IsPunct(t[i], "(") || IsPunct(t[i], "[")) {
            ++parens;
        } else if (IsPunct(t[i], ")") || IsPunct(t[i], "]")) {
            // Held at zero, because a stray closing bracket would otherwise leave the count
            // negative and no later ';' would split anything.
            parens = std::max(0, parens - 1);
        } else if (parens == 0 && (IsPunct(t[i], ";") || IsPunct(t[i], "{") || IsPunct(t[i], "}"))) {
            const bool semicolon = IsPunct(t[i], ";");
            // A lone brace gives no statement, while a lone ';' does. The brace is not part of the
            // statement it ends: "if (c) {" is recorded up to ')' and marked unterminated.
            if (semicolon || i > start) {
                out.push_back({start, semicolon ? i : i - 1, semicolon, inFunction(),
                               !braces.empty() && !braces.front()});
            }
            if (IsPunct(t[i], "{")) {
                // A function's body opens after ')'; a struct's or a block's after a name.
                const bool function = inFunction() || (braces.empty() && i > 0 && IsPunct(t[i - 1], ")"));
                // Pushed after the statement is recorded, so a function's header counts as outside
                // the function and the first statement of its body as inside.
                braces.push_back(function);
            } else if (IsPunct(t[i], "}") && !braces.empty()) {
                braces.pop_back();
            }
            open = false;
        }
    }
    // Source that stops in mid-statement still yields that statement, unterminated, which
    // ReadStatement reports as assigning nothing.
    if (open) {
        out.push_back({start, t.size() - 1, false, inFunction(), false});
    }
    return out;
}

// Joins tokens [from, to) without blanks, so "a [ i ] . x" becomes "a[i].x". The result serves in
// messages and also as the GLSL expression handed to the write call.
std::string Joined(const std::vector<GlslToken>& t, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to; ++i) {
        s += t[i].text;
    }
    return s;
}

// Types of built-in variables, which a shader can use without declaring them. Null sends the
// caller on to the shader's own declarations.
const char* BuiltInType(std::string_view name) {
    if (name == "gl_Position" || name == "gl_FragColor" || name == "gl_FragCoord") {
        return "vec4";
    }
    if (name == "gl_PointSize" || name == "gl_FragDepth") {
        return "float";
    }
    if (name == "gl_Layer" || name == "gl_ViewportIndex" || name == "gl_PrimitiveID" || name == "gl_VertexID" ||
        name == "gl_InstanceID") {
        return "int";
    }
    return nullptr;
}

// The declaration of `name` that the statement at `at` sees: the last one
// before it (scopes aside), else the first.
const GlslVariable* Declared(const GlslReading& r, std::string_view name, const GlslToken& at) {
    const GlslVariable* found = nullptr;
    for (const GlslVariable& v : r.variables) {
        if (v.name != name || v.storage == "block" || v.storage == "member") {
            continue;
        }
        const bool before = v.line < at.line || (v.line == at.line && v.column <= at.column);
        if (found == nullptr || before) {
            found = &v;
        }
        if (!before) {
            break;
        }
    }
    return found;
}

// The type of the assignment's left side, tokens [from, to); false with the reason.
bool LeftSideType(const GlslReading& r, std::size_t from, std::size_t to, std::string& type, std::string& error) {
    // Starts from the type of the first name and narrows it with each subscript or field, left to
    // right. With "vec4 a[3]", the left side "a[i].xy" goes from vec4, past the element subscript,
    // to vec2.
    const std::vector<GlslToken>& t = r.tokens;
    const std::string lhs = Joined(t, from, to);
    if (!IsName(t[from])) {
        error = "the probe cannot tell what '" + lhs + "' is";
        return false;
    }
    const GlslVariable* v = nullptr;
    // For a built-in, v stays null, so the array step below is skipped.
    if (const char* builtIn = BuiltInType(t[from].text)) {
        type = builtIn;
    } else {
        v = Declared(r, t[from].text, t[from]);
        if (v == nullptr) {
            error = "'" + std::string(t[from].text) + "' is not declared in this block";
            return false;
        }
        type = v->type;
    }
    std::size_t i = from + 1;
    // The first subscript of an array only picks an element, so it is stepped over and the type
    // stays the declared one.
    if (v != nullptr && v->array) {
        if (i >= to || !IsPunct(t[i], "[")) {
            error = "'" + lhs + "' is a whole array: probe a line that assigns one of its elements";
            return false;
        }
        // Depth is counted so that an index holding brackets of its own, as in a[b[i]], is skipped
        // as a whole.
        int depth = 0;
        for (; i < to; ++i) {
            depth += IsPunct(t[i], "[") ? 1 : IsPunct(t[i], "]") ? -1 : 0;
            if (depth == 0) {
                ++i;
                break;
            }
        }
    }
    while (i < to) {
        ProbeType now;
        if (IsPunct(t[i], ".") && i + 1 < to && IsName(t[i + 1])) {
            const std::string_view field = t[i + 1].text;
            bool member = false;
            // Members are tried before swizzles: a variable recorded under the current type's name
            // and matching the field gives the next type.
            for (const GlslVariable& m : r.variables) {
                if (m.storage != "block" && m.interfaceBlock == type && m.name == field && m.type != type) {
                    type = m.type;
                    member = true;
                    break;
                }
            }
            if (!member) {
                // What is left must be a swizzle, which needs a vector and at most four letters.
                // Its length gives the result: on a vec4, ".xyz" is a vec3 and ".x" a float.
                if (!ProbeTypeOf(type, now) || now.columns != 1 || now.rows == 1 || field.size() > 4) {
                    error = "the probe cannot tell the type of '" + lhs + "'";
                    return false;
                }
                type = VectorName(now.scalar, static_cast<int>(field.size()));
            }
            i += 2;
        } else if (IsPunct(t[i], "[")) {
            if (!ProbeTypeOf(type, now) || (now.columns == 1 && now.rows == 1)) {
                error = "the probe cannot tell the type of '" + lhs + "'";
                return false;
            }
            // Subscripting a matrix gives one column, a vector of its row count, and subscripting
            // a vector gives a scalar. For a mat3x2, m[1] is a vec2 and m[1][0] a float.
            type = now.columns > 1 ? VectorName(now.scalar, now.rows) : VectorName(now.scalar, 1);
            int depth = 0;
            for (; i < to; ++i) {
                depth += IsPunct(t[i], "[") ? 1 : IsPunct(t[i], "]") ? -1 : 0;
                if (depth == 0) {
                    ++i;
                    break;
                }
            }
        } else {
            error = "the probe cannot tell what '" + lhs + "' is";
            return false;
        }
    }
    return true;
}

bool IsTypeName(const GlslReading& r, std::string_view w) {
    return IsGlslType(w) || std::find(r.structs.begin(), r.structs.end(), w) != r.structs.end();
}

// The statement's variable and type, its control headers skipped.
void ReadStatement(const GlslReading& r, const Statement& s, unsigned shown, ProbeSite& site) {
    const std::vector<GlslToken>& t = r.tokens;
    const std::string at = "line " + std::to_string(shown);
    const std::string nothing = at + " assigns nothing: probe a line that assigns or declares a variable";
    std::size_t a = s.first;
    // Leaves out the ';' when there is one, so the scans below see only the statement's own
    // tokens.
    const std::size_t end = s.terminated ? s.last : s.last + 1;  // one past the statement's own tokens
    bool braceless = false;
    // Strips headers until none is left, so "else if (c) x = 1.0;" ends with a at x. A header
    // still in front of a terminated statement means its body has no braces, which InstrumentBlock
    // must then add.
    for (;;) {
        if (a < end && IsName(t[a]) && (t[a].text == "if" || t[a].text == "while" || t[a].text == "for" ||
                                        t[a].text == "switch") && a + 1 < end && IsPunct(t[a + 1], "(")) {
            int depth = 0;
            std::size_t i = a + 1;
            for (; i < end; ++i) {
                depth += IsPunct(t[i], "(") ? 1 : IsPunct(t[i], ")") ? -1 : 0;
                if (depth == 0) {
                    break;
                }
            }
            a = i + 1;
            braceless = true;
        } else if (a < end && IsName(t[a]) && (t[a].text == "else" || t[a].text == "do")) {
            ++a;
            braceless = true;
        } else {
            break;
        }
    }
    // Covers headers that open a brace, and also the "while (c);" that closes a do loop, where
    // nothing is left after the header.
    if (!s.terminated || a >= end) {
        site.error = nothing;
        return;
    }
    if (IsName(t[a]) && (t[a].text == "return" || t[a].text == "discard" || t[a].text == "break" ||
                         t[a].text == "continue" || t[a].text == "precision")) {
        site.error = nothing;
        return;
    }
    // A declaration: qualifiers, a type, then declarators; the last one's.
    std::size_t k = a;
    bool output = false;
    bool input = false;
    bool uniform = false;
    while (k < end && IsName(t[k]) && (IsQualifier(t[k].text) || t[k].text == "layout")) {
        output = output || t[k].text == "out" || t[k].text == "inout";
        input = input || t[k].text == "in";
        uniform = uniform || t[k].text == "uniform";
        if (t[k].text == "layout" && k + 1 < end && IsPunct(t[k + 1], "(")) {
            while (k < end && !IsPunct(t[k], ")")) {
                ++k;
            }
        }
        ++k;
    }
    // A known type name must be followed by a name or '[', which tells a declaration from an
    // expression that starts with a constructor such as vec3(...).
    if (k + 1 < end && IsName(t[k]) && IsTypeName(r, t[k].text) &&
        (IsName(t[k + 1]) || IsPunct(t[k + 1], "["))) {
        if (IsPunct(t[k + 1], "[")) {
            site.error = at + " declares an array: probe a line that assigns one of its elements";
            return;
        }
        // The last declarator: after the last comma outside brackets.
        std::size_t declarator = k + 1;
        int depth = 0;
        for (std::size_t i = k + 1; i < end; ++i) {
            // Commas inside calls do not separate declarators: in "float a = f(1, 2), b = 3.0" the
            // last declarator is b.
            depth += IsPunct(t[i], "(") || IsPunct(t[i], "[") ? 1 : IsPunct(t[i], ")") || IsPunct(t[i], "]") ? -1 : 0;
            if (depth == 0 && IsPunct(t[i], ",") && i + 1 < end) {
                declarator = i + 1;
            }
        }
        const bool initialised = declarator + 1 < end && IsPunct(t[declarator + 1], "=");
        const std::string name(t[declarator].text);
        if (declarator + 1 < end && IsPunct(t[declarator + 1], "[")) {
            site.error = at + " declares an array: probe a line that assigns one of its elements";
            return;
        }
        if (!s.inFunction && output) {
            site.error = at + " declares the output " + name +
                ": probe the line that assigns it";
            return;
        }
        // A global input or uniform already has its value when main starts, so it can be shown
        // without an initialiser; other declarations need one.
        if (!initialised && !(!s.inFunction && (input || uniform))) {
            site.error = at + " declares " + name + " without a value: probe the line that assigns it";
            return;
        }
        if (!ProbeTypeOf(t[k].text, site.type)) {
            site.error = name + " is a " + std::string(t[k].text) + ", which the probe cannot show";
            return;
        }
        site.variable = name;
        // A call cannot stand at file scope, so InstrumentBlock writes a global at the start of
        // main and not after its declaration.
        site.global = !s.inFunction;
    } else {
        if (!s.inFunction) {
            site.error = nothing;
            return;
        }
        // Looks for the first assignment operator outside brackets; everything before it is the
        // left side.
        std::size_t op = a;
        int depth = 0;
        for (; op < end; ++op) {
            depth += IsPunct(t[op], "(") || IsPunct(t[op], "[") ? 1 : IsPunct(t[op], ")") || IsPunct(t[op], "]") ? -1 : 0;
            if (depth == 0 && IsAssignment(t[op])) {
                break;
            }
        }
        std::size_t from = a;
        std::size_t to = op;
        if (op == end) {
            // x++, ++x, x--, --x
            if (end - a >= 2 && (IsPunct(t[end - 1], "++") || IsPunct(t[end - 1], "--"))) {
                to = end - 1;
            } else if (end - a >= 2 && (IsPunct(t[a], "++") || IsPunct(t[a], "--"))) {
                from = a + 1;
                to = end;
            } else {
                site.error = nothing;
                return;
            }
        }
        if (from >= to) {
            site.error = nothing;
            return;
        }
        std::string type;
        if (!LeftSideType(r, from, to, type, site.error)) {
            return;
        }
        if (!ProbeTypeOf(type, site.type)) {
            site.error = Joined(t, from, to) + " is a " + type + ", which the probe cannot show";
            return;
        }
        site.variable = Joined(t, from, to);
    }
    // The insertion point is just after the ';', as a 1-based column. With the ';' in column 12
    // this is 13, which InstrumentBlock turns into string index 12.
    site.line = t[s.last].line;
    site.column = t[s.last].column + 1;
    // Without braces, the inserted call would fall outside the if or loop and run even when the
    // statement did not. The wrap turns "if (c) x = 1.0;" into "if (c) { x = 1.0;
    // kelmiraProbeWrite(x); }".
    if (braceless && s.inFunction) {
        site.wrapLine = t[a].line;
        site.wrapColumn = t[a].column;
    }
}

}  // namespace

// The line counts from 1 within source. shownOffset only shifts the number shown in messages, so
// that they can use the numbering of a larger file.
ProbeSite FindProbeSite(std::string_view source, unsigned line, unsigned shownOffset) {
    ProbeSite site;
    const GlslReading r = ReadGlsl(source);
    const std::string at = "line " + std::to_string(line + shownOffset);
    if (line == 0 || line > r.lines.size()) {
        site.error = at + " is not in the block";
        return site;
    }
    const std::vector<Statement> statements = SplitStatements(r.tokens);
    const Statement* found = nullptr;
    for (const Statement& s : statements) {
        bool on = false;
        // A statement spread over several lines is found from each line that holds one of its
        // tokens. When several touch the line, the last wins: "a = 1.0; b = 2.0;" probes b.
        for (std::size_t i = s.first; i <= s.last && !on; ++i) {
            on = r.tokens[i].kind != GlslTokenKind::directive && r.tokens[i].line == line;
        }
        if (on) {
            found = &s;
        }
    }
    // No statement covers the line, so this only picks the message. Code is tested first, then a
    // directive, then a blank line; what remains can only be a comment.
    if (found == nullptr) {
        const std::string_view text = r.lines[line - 1];
        bool directive = false;
        bool code = false;  // a brace alone, say
        for (const GlslToken& t : r.tokens) {
            directive = directive || (t.kind == GlslTokenKind::directive && t.line == line);
            code = code || (t.kind != GlslTokenKind::directive && t.line == line);
        }
        const bool blank = text.find_first_not_of(" \t\r\v\f") == std::string_view::npos;
        const std::string rest = ": probe a line that assigns or declares a variable";
        site.error = code    ? at + " assigns nothing" + rest
            : directive      ? at + " is a preprocessor line" + rest
            : blank          ? at + " is empty" + rest
                             : at + " is a comment" + rest;
        return site;
    }
    if (found->inBlockBody) {
        site.error = at + " declares a member of a struct or an interface block: probe the line that assigns it";
        return site;
    }
    ReadStatement(r, *found, line + shownOffset, site);
    return site;
}

// Collects each literal "location = N" in the block, on inputs as well as outputs, which can only
// skip more numbers than needed. The search starts at 1 because InstrumentBlock may give location
// 0 to an output that has none. With 0 and 1 taken, the result is 2.
int FreeFragmentLocation(std::string_view source) {
    const GlslReading r = ReadGlsl(source);
    std::set<long> taken;
    const std::vector<GlslToken>& t = r.tokens;
    // Written as i + 2 < size because size - 2 would wrap around for a stream of fewer than two
    // tokens.
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        if (IsName(t[i]) && t[i].text == "location" && IsPunct(t[i + 1], "=") &&
            t[i + 2].kind == GlslTokenKind::number) {
            // Base 0 accepts the decimal, octal and hexadecimal forms GLSL has, and strtol stops
            // at a "u" suffix.
            taken.insert(std::strtol(std::string(t[i + 2].text).c_str(), nullptr, 0));
        }
    }
    int location = 1;
    while (taken.count(location) != 0) {
        ++location;
    }
    return location;
}

namespace {

// Every write overload, and the bits it keeps.
std::string WriteFunctions() {
    // GLSL overload resolution picks the right write function, so the inserted call need not name
    // a type. Each write replaces the one before, so the last one in a run is what gets output.
    std::string s;
    s += "highp uvec4 kelmiraProbeHeld = uvec4(0u);\n";
    s += "highp vec4 kelmiraProbeHeldFloat = vec4(0.0);\n";
    s += "bool kelmiraProbeSet = false;\n";
    s += "uniform int kelmiraProbeColumn;\n";
    s += "void kelmiraProbeKeep(highp uvec4 bits, highp vec4 v) { kelmiraProbeHeld = bits; kelmiraProbeHeldFloat = v; "
         "kelmiraProbeSet = true; }\n";
    // Indexed by component count, to fill a value up to four components: n = 2 gives
    // uvec4(floatBitsToUint(v), 0u, 0u). Entry 0 is only there to make the index fit.
    static const char* const pads[] = {"", ", 0u, 0u, 0u", ", 0u, 0u", ", 0u", ""};
    static const char* const floatPads[] = {"", ", 0.0, 0.0, 0.0", ", 0.0, 0.0", ", 0.0", ""};
    for (int n = 1; n <= 4; ++n) {
        const std::string pad = pads[n];
        const std::string fpad = floatPads[n];
        const std::string f = VectorName(ProbeScalar::floating, n);
        const std::string i = VectorName(ProbeScalar::integer, n);
        const std::string u = VectorName(ProbeScalar::unsigned_integer, n);
        const std::string b = VectorName(ProbeScalar::boolean, n);
        const std::string uv = n == 1 ? "uint" : "uvec" + std::to_string(n);
        const std::string fv = n == 1 ? "float" : "vec" + std::to_string(n);
        // Floats are kept bit for bit, so the reader can restore the exact value, NaN patterns
        // aside.
        s += "void kelmiraProbeWrite(highp " + f + " v) { kelmiraProbeKeep(uvec4(floatBitsToUint(v)" + pad +
            "), vec4(v" + fpad + ")); }\n";
        // The conversion to unsigned keeps an int's bit pattern, so -1 is held as 4294967295.
        s += "void kelmiraProbeWrite(highp " + i + " v) { kelmiraProbeKeep(uvec4(" + uv + "(v)" + pad + "), vec4(" + fv +
            "(v)" + fpad + ")); }\n";
        s += "void kelmiraProbeWrite(highp " + u + " v) { kelmiraProbeKeep(uvec4(v" + pad + "), vec4(" + fv + "(v)" +
            fpad + ")); }\n";
        // No highp here, since bool types take no precision qualifier. True is held as 1 and false
        // as 0.
        s += "void kelmiraProbeWrite(" + b + " v) { kelmiraProbeKeep(uvec4(" + uv + "(v)" + pad + "), vec4(" + fv +
            "(v)" + fpad + ")); }\n";
    }
    for (int c = 2; c <= 4; ++c) {
        for (int rows = 2; rows <= 4; ++rows) {
            const std::string m = "mat" + std::to_string(c) + (c == rows ? "" : "x" + std::to_string(rows));
            // Passes one column on to the vector overloads, which must therefore be declared
            // earlier. The clamp makes the status query, with its negative column, read column 0
            // and not index outside the matrix.
            s += "void kelmiraProbeWrite(highp " + m + " m) { kelmiraProbeWrite(m[clamp(kelmiraProbeColumn, 0, " +
                std::to_string(c - 1) + ")]); }\n";
        }
    }
    return s;
}

// Gives the stage its outputs and the kelmiraProbeFinish that the generated main calls last.
// fragmentLocation matters only to the fragment stage.
std::string StageDeclarations(ProbeStage stage, int fragmentLocation) {
    switch (stage) {
    case ProbeStage::fragment:
        // A fragment has a single output for both questions, so the sign of kelmiraProbeColumn
        // chooses between the status and the held bits.
        return "layout(location = " + std::to_string(fragmentLocation) +
            ") out highp uvec4 kelmiraProbeOut;\n"
            "void kelmiraProbeFinish() { kelmiraProbeOut = kelmiraProbeColumn < 0 ? "
            "uvec4(kelmiraProbeSet ? 2u : 1u, 0u, 0u, 0u) : kelmiraProbeHeld; }\n";
    case ProbeStage::vertex:
        // Status and bits go out as separate outputs here, so the column's sign is not consulted.
        // Integer outputs must be flat, as they cannot be interpolated.
        return "flat out highp uvec4 kelmiraProbeBits;\n"
               "flat out highp uint kelmiraProbeRan;\n"
               "void kelmiraProbeFinish() { kelmiraProbeBits = kelmiraProbeHeld; "
               "kelmiraProbeRan = kelmiraProbeSet ? 2u : 1u; }\n";
    case ProbeStage::geometry:
        // A geometry shader outputs at each EmitVertex, so the values are copied there and
        // kelmiraProbeFinish is empty. The outputs are set again for each vertex because GLSL
        // leaves them undefined after EmitVertex. The macro must follow kelmiraProbeEmit, or the
        // call inside that function would become a call to itself.
        return "flat out highp uvec4 kelmiraProbeBits;\n"
               "flat out highp uint kelmiraProbeRan;\n"
               "flat out highp uint kelmiraProbePrimitive;\n"
               "flat out highp uint kelmiraProbeVertex;\n"
               "smooth out highp vec4 kelmiraProbeSmooth;\n"
               "highp uint kelmiraProbeEmitted = 0u;\n"
               "void kelmiraProbeEmit() { kelmiraProbeBits = kelmiraProbeHeld; kelmiraProbeSmooth = "
               "kelmiraProbeHeldFloat; kelmiraProbeRan = kelmiraProbeSet ? 2u : 1u; kelmiraProbePrimitive = "
               "uint(gl_PrimitiveIDIn); kelmiraProbeVertex = kelmiraProbeEmitted; kelmiraProbeEmitted += 1u; "
               "EmitVertex(); }\n"
               "void kelmiraProbeFinish() {}\n"
               "#define EmitVertex() kelmiraProbeEmit()\n";
    }
    return "";
}

// Lines with their line feeds; the last may lack one.
std::vector<std::string> Lines(std::string_view source) {
    // Each piece keeps its line feed, so joining them gives back the source; an empty source gives
    // no lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < source.size()) {
        const std::size_t end = source.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? source.size() : end + 1;
        lines.emplace_back(source.substr(start, next - start));
        start = next;
    }
    return lines;
}

}  // namespace

// Adds text within existing lines, adds the helpers after #version, and wraps the shader's main in
// a new one. No line feed is put inside the shader's own text, so its line count stays the same.
std::string InstrumentBlock(std::string_view source, const ProbeSite& site, ProbeStage stage, int fragmentLocation) {
    const GlslReading r = ReadGlsl(source);
    unsigned versionLine = 0;
    for (const GlslToken& t : r.tokens) {
        if (t.kind == GlslTokenKind::directive && t.text.substr(0, 8) == "#version") {
            versionLine = t.line;
            break;
        }
    }
    std::vector<std::string> lines = Lines(source);
    // The last line needs its line feed, or the "#undef main" added after it would not start a
    // line.
    if (!lines.empty() && lines.back().back() != '\n') {
        lines.back() += '\n';
    }
    if (!site.global && site.line >= 1 && site.line <= lines.size()) {
        std::string& at = lines[site.line - 1];
        // Limited to the place before the line feed, so the call stays on its line.
        const std::size_t column = std::min<std::size_t>(site.column - 1, at.size() - 1);
        at.insert(column, std::string(" kelmiraProbeWrite(") + site.variable + ");" + (site.wrapLine != 0 ? " }" : ""));
        // Must come after the insertion above: when both are on one line, the opening brace stands
        // further left and would shift site.column.
        if (site.wrapLine != 0 && site.wrapLine <= lines.size()) {
            std::string& w = lines[site.wrapLine - 1];
            w.insert(std::min<std::size_t>(site.wrapColumn - 1, w.size()), "{ ");
        }
    }
    if (stage == ProbeStage::fragment && r.es) {
        // GLSL ES wants a location on every output once there are two.
        for (const Statement& s : SplitStatements(r.tokens)) {
            const GlslToken& first = r.tokens[s.first];
            bool output = false;
            bool located = false;
            for (std::size_t i = s.first; i <= s.last; ++i) {
                output = output || (IsName(r.tokens[i]) && r.tokens[i].text == "out");
                located = located || (IsName(r.tokens[i]) && r.tokens[i].text == "layout");
            }
            // Picks finished file-scope declarations that have "out" but no layout, so "out vec4
            // c;" becomes "layout(location = 0) out vec4 c;".
            if (s.terminated && !s.inFunction && !s.inBlockBody && output && !located && first.line <= lines.size()) {
                std::string& at = lines[first.line - 1];
                at.insert(std::min<std::size_t>(first.column - 1, at.size()), "layout(location = 0) ");
            }
        }
    }
    std::string out;
    // #version has to come before any other code, so the lines up to it are copied first. Without
    // one, versionLine is 0 and the helpers open the text.
    for (unsigned i = 0; i < versionLine && i < lines.size(); ++i) {
        out += lines[i];
    }
    out += WriteFunctions();
    out += StageDeclarations(stage, fragmentLocation);
    // Renames the shader's own main, so that the main added at the end can call it. It stands
    // after the helpers and is undone before the new main.
    out += "#define main kelmiraProbeMain\n";
    out += "#line " + std::to_string(versionLine + 1) + "\n";
    for (std::size_t i = versionLine; i < lines.size(); ++i) {
        out += lines[i];
    }
    out += "#undef main\nvoid main()\n{\n";
    // A global is written before the shader's main runs, so what is shown is its value on entry.
    if (site.global) {
        out += "    kelmiraProbeWrite(" + site.variable + ");\n";
    }
    out += "    kelmiraProbeMain();\n    kelmiraProbeFinish();\n}\n";
    return out;
}

// Fragment shader to go with the geometry stage, whose outputs its inputs match by name.
// versionLine comes without a line feed, which is added here.
std::string ProbeFragmentShader(std::string_view versionLine, const ProbeType& type) {
    std::string s(versionLine);
    s += "\nflat in highp uvec4 kelmiraProbeBits;\n"
         "flat in highp uint kelmiraProbeRan;\n"
         "smooth in highp vec4 kelmiraProbeSmooth;\n"
         "uniform int kelmiraProbeColumn;\n"
         "layout(location = 0) out highp uvec4 kelmiraProbeOut;\n"
         "void main()\n{\n"
         "    kelmiraProbeOut = kelmiraProbeColumn < 0 ? uvec4(kelmiraProbeRan, 0u, 0u, 0u) : ";
    // Float values come through the smooth input and are turned into bits only after
    // interpolation, since interpolating the bits themselves would mean nothing. Other kinds use
    // the flat bits as they are.
    s += type.scalar == ProbeScalar::floating ? "floatBitsToUint(kelmiraProbeSmooth);\n" : "kelmiraProbeBits;\n";
    s += "}\n";
    return s;
}
