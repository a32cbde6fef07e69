/*
 * Reads GLSL tokens by recursive descent, giving each expression a rough type, to find integer
 * literals that stand where a float is wanted. One cursor moves forward through the token list:
 * the top level records each function before its body is read, bodies go statement by statement,
 * and expressions climb from assignment down to single tokens. A value remembers which literal it
 * is until an operator uses it, so the place where it meets a float can report it. What cannot be
 * typed stays unknown and causes no report. A separate search finds a plain '=' in if and while
 * conditions, using the same token helpers without the full reading.
 */
#include "GlslExpressions.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace {

// The largest index there is, so it cannot be a token's. A value whose literal equals it is not a
// bare literal.
constexpr std::size_t none = static_cast<std::size_t>(-1);
// Deeper than this the reading gives up: the compiler has its own limits.
constexpr int deepest = 200;

// `unknown` means the type could not be told, so no check fires on it. `other` is a named type
// that is not numeric, such as a struct.
enum class Base { unknown, boolean, integer, unsignedInt, floating, other };

// A default Type is the "cannot tell" answer that the parsing methods return on anything they do
// not follow.
struct Type {
    Base base = Base::unknown;
    int components = 0;  // 1 for a scalar, 2 to 4 for a vector, the rows of a matrix
    int columns = 0;     // a matrix's columns, 0 for anything else
    bool array = false;
    std::string structName;      // a struct's or an interface block's name
    // An index into r.tokens, not into Typer::t. It survives parentheses and a leading sign; the
    // operators that make a new value clear it.
    std::size_t literal = none;  // the token of an integer literal this value is

    // True for vectors, matrices and arrays of floats too; shape is not looked at.
    bool FloatBased() const { return base == Base::floating; }
    // A lone float, the one target that a plain `=`, a parameter or a return is checked against:
    // `float x = 1` counts, `vec3 v = 1` does not.
    bool FloatScalar() const { return base == Base::floating && components == 1 && columns == 0 && !array; }
};

Type Scalar(Base base) {
    Type t;
    t.base = base;
    t.components = 1;
    return t;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The type a GLSL type name names; `other` for a struct or a sampler.
Type TypeNamed(std::string_view name) {
    if (name == "float") {
        return Scalar(Base::floating);
    }
    if (name == "int") {
        return Scalar(Base::integer);
    }
    if (name == "uint") {
        return Scalar(Base::unsignedInt);
    }
    if (name == "bool") {
        return Scalar(Base::boolean);
    }
    // The sizes must agree as well as the prefix, so "vec" does not match "ivec3", and "vec34"
    // matches nothing. "vec3" gives 3 components.
    const auto vector = [&name](std::string_view prefix, Base base) {
        Type t;
        if (name.size() == prefix.size() + 1 && name.substr(0, prefix.size()) == prefix && name.back() >= '2' &&
            name.back() <= '4') {
            t.base = base;
            t.components = name.back() - '0';
        }
        return t;
    };
    for (const auto& [prefix, base] : {std::pair<std::string_view, Base>{"vec", Base::floating},
                                       {"ivec", Base::integer},
                                       {"uvec", Base::unsignedInt},
                                       {"bvec", Base::boolean}}) {
        const Type t = vector(prefix, base);
        if (t.base != Base::unknown) {
            return t;
        }
    }
    // Columns come first in the name: "mat3x2" has 3 columns of 2 rows, "mat4" is 4 by 4. A name
    // that begins like this and goes on differently comes back unknown, not as a struct.
    if (name.substr(0, 3) == "mat" && name.size() >= 4 && name[3] >= '2' && name[3] <= '4') {
        Type t;
        t.base = Base::floating;
        t.columns = name[3] - '0';
        t.components = t.columns;
        if (name.size() == 6 && name[4] == 'x' && name[5] >= '2' && name[5] <= '4') {
            t.components = name[5] - '0';
        } else if (name.size() != 4) {
            return {};
        }
        return t;
    }
    Type t;
    t.base = Base::other;
    t.structName = std::string(name);
    return t;
}

// Built-ins not listed here come back unknown, so nothing is reported against them.
Type BuiltInVariable(std::string_view name) {
    if (name == "gl_Position" || name == "gl_FragCoord" || name == "gl_FragColor") {
        return TypeNamed("vec4");
    }
    if (name == "gl_PointSize" || name == "gl_FragDepth") {
        return TypeNamed("float");
    }
    if (name == "gl_PointCoord") {
        return TypeNamed("vec2");
    }
    if (name == "gl_VertexID" || name == "gl_InstanceID" || name == "gl_PrimitiveID" || name == "gl_PrimitiveIDIn" ||
        name == "gl_Layer") {
        return TypeNamed("int");
    }
    if (name == "gl_FrontFacing") {
        return TypeNamed("bool");
    }
    // Indexing takes the array off and leaves the gl_PerVertex name, which MemberType sends back
    // here: gl_in[0].gl_Position becomes a vec4.
    if (name == "gl_in") {
        Type t = TypeNamed("gl_PerVertex");
        t.array = true;
        return t;
    }
    return {};
}

bool In(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Built-in functions of float arguments only, and those of ints too.
bool TakesFloatsOnly(std::string_view f) {
    return In(f, {"radians",   "degrees",     "sin",        "cos",       "tan",      "asin",  "acos",
                  "atan",      "sinh",        "cosh",       "tanh",      "asinh",    "acosh", "atanh",
                  "pow",       "exp",         "log",        "exp2",      "log2",     "sqrt",  "inversesqrt",
                  "floor",     "trunc",       "round",      "roundEven", "ceil",     "fract", "mod",
                  "mix",       "step",        "smoothstep", "length",    "distance", "dot",   "cross",
                  "normalize", "faceforward", "reflect",    "refract",   "dFdx",     "dFdy",  "fwidth"});
}
// For these a literal is wrong only beside a float: Call reports the 0 of max(x, 0) when x is a
// float, and nothing in max(1, 2).
bool TakesIntsToo(std::string_view f) { return In(f, {"abs", "sign", "min", "max", "clamp"}); }

// The literal as a float: its value in decimal and ".0"; "" when it is not
// a whole number's literal.
std::string AsFloat(std::string_view text) {
    std::string_view digits = text;
    // The suffix has to go first, or the digit loop below would refuse the whole literal because
    // of it.
    while (!digits.empty() && (digits.back() == 'u' || digits.back() == 'U')) {
        digits.remove_suffix(1);
    }
    const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    // A leading 0 means octal, as in C: "010" is 1 * 8 + 0 and becomes "8.0". A lone "0" is read
    // as decimal, with the same value.
    unsigned base = hex ? 16 : (digits.size() > 1 && digits[0] == '0') ? 8 : 10;
    if (hex) {
        digits.remove_prefix(2);
    }
    // Fifteen digits fit at any of the bases: in hex they take 60 bits, so the 64-bit value below
    // cannot overflow.
    if (digits.empty() || digits.size() > 15) {
        return {};
    }
    unsigned long long value = 0;
    for (char c : digits) {
        unsigned d = IsDigit(c)      ? unsigned(c - '0')
            : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10)
            : (c >= 'A' && c <= 'F') ? unsigned(c - 'A' + 10)
                                     : 99;
        // Refuses a digit the base does not have, such as the 9 in "09", and any other character,
        // which was given 99.
        if (d >= base) {
            return {};
        }
        value = value * base + d;
    }
    return std::to_string(value) + ".0";
}

// What is kept of a function declared in the shader, so that calls can be checked against its
// parameters. A void function has an unknown `returns`.
struct Function {
    std::string name;
    Type returns;
    std::vector<Type> parameters;
    bool overloaded = false;
};

// The parser and its state. It keeps a reference to the reading, which must outlive it. Positions
// passed to its methods count in `t`; those that go out in `found` are translated to r.tokens.
struct Typer {
    const GlslReading& r;
    std::vector<std::size_t> t;  // the tokens but directives, as indices into r.tokens
    std::size_t k = 0;
    // Body lowers this to the function's closing brace while it reads, then puts it back.
    std::size_t end = 0;  // nothing at or after this is read
    int depth = 0;
    // Once set it stays set. The loops stop on it, and the caller throws the findings away.
    bool gaveUp = false;
    std::vector<Function> functions;
    std::vector<WholeNumberUse> found;

    // With directives left out, looking at k + 1 or k + 2 sees the neighbouring GLSL token even
    // when a directive line stands between.
    explicit Typer(const GlslReading& reading) : r(reading) {
        for (std::size_t i = 0; i < r.tokens.size(); ++i) {
            if (r.tokens[i].kind != GlslTokenKind::directive) {
                t.push_back(i);
            }
        }
        end = t.size();
    }

    // Null from `end` on, which lets P, N and Text look ahead without a bounds check of their own.
    const GlslToken* At(std::size_t at) const { return at < end ? &r.tokens[t[at]] : nullptr; }
    // The kind is compared too, so only punctuation can match.
    bool P(std::size_t at, std::string_view p) const {
        const GlslToken* x = At(at);
        return x != nullptr && x->kind == GlslTokenKind::punct && x->text == p;
    }
    bool N(std::size_t at) const {
        const GlslToken* x = At(at);
        return x != nullptr && x->kind == GlslTokenKind::name;
    }
    std::string_view Text(std::size_t at) const {
        const GlslToken* x = At(at);
        return x == nullptr ? std::string_view() : x->text;
    }
    bool IsTypeName(std::string_view name) const {
        return IsGlslType(name) || std::find(r.structs.begin(), r.structs.end(), name) != r.structs.end();
    }
    static bool IsQualifier(std::string_view w) {
        return In(w,
                  {"const", "in", "out", "inout", "uniform", "varying", "attribute", "flat", "smooth", "noperspective",
                   "centroid", "highp", "mediump", "lowp", "invariant", "precise"});
    }

    // `literal` must really be a literal: its index is used unchecked. It already counts in
    // r.tokens, while `meets` is a position in `t` and is translated here. A literal that AsFloat
    // cannot rewrite is dropped.
    void Found(const Type& literal, std::size_t meets) {
        const std::string asFloat = AsFloat(r.tokens[literal.literal].text);
        if (!asFloat.empty()) {
            found.push_back({literal.literal, t[meets], asFloat});
        }
    }

    // Past the bracket that closes the one at `at`, or the end.
    std::size_t PastGroup(std::size_t at) const {
        // One count serves all three kinds of bracket. In `( a [ 1 ] ) ;` it goes 1, 2, 1, 0 and
        // the result is the position of the ';'. Callers subtract 1 to get the closing bracket
        // itself.
        int open = 0;
        for (; at < end; ++at) {
            if (P(at, "(") || P(at, "[") || P(at, "{")) {
                ++open;
            } else if ((P(at, ")") || P(at, "]") || P(at, "}")) && --open == 0) {
                return at + 1;
            }
        }
        return end;
    }

    std::size_t PastSemicolon(std::size_t at) const {
        // Groups are jumped whole, so the semicolons between a struct's braces do not end the
        // search.
        while (at < end && !P(at, ";")) {
            at = P(at, "(") || P(at, "[") || P(at, "{") ? PastGroup(at) : at + 1;
        }
        // Without a ';' the loop stops at `end`, and the minimum keeps the result from going one
        // past it.
        return std::min(end, at + 1);
    }

    // ---- types of names ----

    Type VariableType(const GlslToken& use) const {
        const GlslVariable* best = nullptr;
        for (const GlslVariable& v : r.variables) {
            // A block's own name is not a value, and members are looked up through their owner in
            // MemberType.
            if (v.name != use.text || v.storage == "block" || v.storage == "member") {
                continue;
            }
            const bool before = v.line < use.line || (v.line == use.line && v.column <= use.column);
            if (before || best == nullptr) {
                best = &v;
            }
        }
        // Built-ins come second, so a shader's own declaration of such a name decides its type.
        if (best == nullptr) {
            return BuiltInVariable(use.text);
        }
        Type type = TypeNamed(best->type);
        type.array = best->array;
        return type;
    }

    Type MemberType(const Type& of, std::string_view name) const {
        // An array has no swizzle or members until it is indexed.
        if (of.array) {
            return {};
        }
        if (of.structName == "gl_PerVertex") {
            return BuiltInVariable(name);
        }
        // Members are found among the reading's variables by the name of the block they belong to.
        // A named type without such an entry gives unknown.
        if (!of.structName.empty()) {
            for (const GlslVariable& v : r.variables) {
                if (v.interfaceBlock == of.structName && v.name == name && v.storage != "block") {
                    Type type = TypeNamed(v.type);
                    type.array = v.array;
                    return type;
                }
            }
            return {};
        }
        // A swizzle of a vector.
        if (of.columns != 0 || of.components < 2 || name.size() > 4 || of.base == Base::unknown) {
            return {};
        }
        // All letters must come from one set: "xyz" gives 3 components, "xg" gives unknown. A
        // single letter gives a scalar, so `v.x = 1` is checked like any float.
        for (std::string_view set : {"xyzw", "rgba", "stpq"}) {
            if (name.find_first_not_of(set) == std::string_view::npos) {
                Type type;
                type.base = of.base;
                type.components = static_cast<int>(name.size());
                return type;
            }
        }
        return {};
    }

    // Takes off one layer per index, outermost first: an array gives its element, a matrix a
    // column, a vector a component. A mat3x2 becomes a vec2, then a float. Indexing anything else
    // gives unknown.
    static Type Element(const Type& of) {
        Type e = of;
        e.literal = none;
        if (of.array) {
            e.array = false;
        } else if (of.columns != 0) {
            e.columns = 0;
        } else if (of.components >= 2 && of.base != Base::other) {
            e.components = 1;
        } else {
            return {};
        }
        return e;
    }

    // Null for an overloaded name too: the name alone does not say which parameters apply, so such
    // a call is left unchecked.
    const Function* FindFunction(std::string_view name) const {
        for (const Function& f : functions) {
            if (f.name == name) {
                return f.overloaded ? nullptr : &f;
            }
        }
        return nullptr;
    }

    // ---- expressions ----

    bool Enter() {
        // A caller that gets true must lower `depth` again when it is done. After false it need
        // not, since gaveUp ends the reading anyway.
        if (gaveUp || ++depth > deepest) {
            gaveUp = true;
        }
        return !gaveUp;
    }

    // As the comma operator has it, the value is that of the last part; the earlier ones are read
    // for what they contain.
    Type Expression() {
        Type last = Assignment();
        while (!gaveUp && P(k, ",")) {
            ++k;
            last = Assignment();
        }
        return last;
    }

    Type Assignment() {
        if (!Enter()) {
            return {};
        }
        Type target = Conditional();
        const std::string_view op = Text(k);
        const bool assigns = P(k, "=") || P(k, "+=") || P(k, "-=") || P(k, "*=") || P(k, "/=") || P(k, "%=") ||
            P(k, "<<=") || P(k, ">>=") || P(k, "&=") || P(k, "^=") || P(k, "|=");
        if (assigns) {
            const std::size_t at = k++;
            // Recursion makes assignment group to the right. In `a = b = 1` the inner call reports
            // the 1 against b and returns b's type, so the outer one has no literal left to
            // report.
            const Type value = Assignment();
            const bool arithmetic = op == "+=" || op == "-=" || op == "*=" || op == "/=";
            // A plain `=` needs a lone float on the left, but arithmetic works between a vector or
            // matrix and a scalar, so `v *= 2` is reported for a vec3 as well.
            if (value.literal != none && ((op == "=" && target.FloatScalar()) || (arithmetic && target.FloatBased()))) {
                Found(value, at);
            }
            target.literal = none;
        }
        --depth;
        return target;
    }

    Type Conditional() {
        Type condition = Binary(0);
        if (!P(k, "?")) {
            return condition;
        }
        ++k;
        // Both branches are read as assignments, which lets a chained `a ? b : c ? d : e` nest to
        // the right.
        Type a = Assignment();
        if (P(k, ":")) {
            ++k;
        }
        Type b = Assignment();
        // One known branch is enough to type the whole. The literal is dropped, so `c ? 1 : 2` is
        // not reported as a literal where it meets a float.
        Type result = a.base != Base::unknown ? a : b;
        result.literal = none;
        return result;
    }

    // A higher number binds tighter. -1 stops Binary, which leaves '=' and '?' to Assignment and
    // Conditional.
    static int Precedence(std::string_view op) {
        if (op == "*" || op == "/" || op == "%") {
            return 10;
        }
        if (op == "+" || op == "-") {
            return 9;
        }
        if (op == "<<" || op == ">>") {
            return 8;
        }
        if (op == "<" || op == ">" || op == "<=" || op == ">=") {
            return 7;
        }
        if (op == "==" || op == "!=") {
            return 6;
        }
        if (op == "&") {
            return 5;
        }
        if (op == "^") {
            return 4;
        }
        if (op == "|") {
            return 3;
        }
        if (op == "&&") {
            return 2;
        }
        if (op == "^^" || op == "||") {
            return 1;
        }
        return -1;
    }

    // Precedence climbing: reads operators that bind at least as tightly as `lowest`, leaving
    // looser ones to the caller.
    Type Binary(int lowest) {
        if (!Enter()) {
            return {};
        }
        Type left = Unary();
        while (!gaveUp) {
            const GlslToken* op = At(k);
            const int precedence = op != nullptr && op->kind == GlslTokenKind::punct ? Precedence(op->text) : -1;
            if (precedence < lowest || precedence < 0) {
                break;
            }
            const std::size_t at = k++;
            // The + 1 makes equal operators group to the left: in `a - b - c` the right side stops
            // at the second '-', giving (a - b) - c. In `a + b * c` it reads on, since 10 is not
            // below 9 + 1.
            const Type right = Binary(precedence + 1);
            left = Combine(left, right, op->text, at);
        }
        --depth;
        return left;
    }

    // Reports a literal that meets a float across `op`, then works out the result's type. In `1 +
    // 2 * x` with a float x, the 2 is reported first; the product is a float, so the 1 is reported
    // in turn.
    Type Combine(const Type& left, const Type& right, std::string_view op, std::size_t at) {
        const bool arithmetic = op == "+" || op == "-" || op == "*" || op == "/";
        const bool comparison = op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
        if (arithmetic || comparison) {
            if (left.literal != none && right.FloatBased()) {
                Found(left, at);
            } else if (right.literal != none && left.FloatBased()) {
                Found(right, at);
            }
        }
        if (comparison || op == "&&" || op == "||" || op == "^^") {
            return Scalar(Base::boolean);
        }
        Type result;
        if (arithmetic && (left.FloatBased() || right.FloatBased())) {
            // The wider of the two: a vector or matrix over a scalar.
            const Type& a = left.FloatBased() ? left : right;
            const Type& b = left.FloatBased() ? right : left;
            // For a float times a vec3, `a` has 1 component and `b` has 3, so the result is the
            // vec3. An operand that is not float-based leaves `a` as it is.
            result = b.FloatBased() && (b.components > a.components || b.columns > a.columns) ? b : a;
            // Asking for more than one component leaves a matrix times a scalar a matrix.
            if (left.columns != 0 && right.columns == 0 && right.components > 1 && op == "*") {
                result = right;  // a matrix times a vector is a vector
            }
        } else if (left.base == Base::integer && right.base == Base::integer) {
            // Two ints stay int, with the wider shape. Other pairs without a float fall through as
            // unknown.
            result = left.components >= right.components ? left : right;
        }
        // A computed value is no literal any more: the sum in `float x = 1 + 2` is not reported.
        result.literal = none;
        return result;
    }

    Type Unary() {
        if (P(k, "-") || P(k, "+")) {
            ++k;
            if (!Enter()) {
                return {};
            }
            // The sign leaves the literal in place, so `float x = -1` is reported. The token named
            // is the 1 alone, and its replacement goes in behind the sign.
            Type v = Unary();
            --depth;
            return v;
        }
        if (P(k, "!") || P(k, "~") || P(k, "++") || P(k, "--")) {
            const bool negation = P(k, "!");
            ++k;
            if (!Enter()) {
                return {};
            }
            Type v = Unary();
            --depth;
            // These change or compute a value, so the operand's type remains but it no longer
            // counts as a literal.
            v.literal = none;
            return negation ? Scalar(Base::boolean) : v;
        }
        return Postfix();
    }

    Type Postfix() {
        Type v = Primary();
        while (!gaveUp) {
            if (P(k, "[")) {
                ++k;
                // Read for the findings inside the index; its type is not needed.
                Expression();
                if (P(k, "]")) {
                    ++k;
                }
                v = Element(v);
            } else if (P(k, ".") && N(k + 1)) {
                const std::string_view member = Text(k + 1);
                k += 2;
                if (P(k, "(")) {  // .length()
                    // The brackets are skipped unread, and the result counts as an int.
                    k = PastGroup(k);
                    v = Scalar(Base::integer);
                } else {
                    v = MemberType(v, member);
                }
            } else if (P(k, "++") || P(k, "--")) {
                ++k;
                v.literal = none;
            } else {
                break;
            }
        }
        return v;
    }

    std::vector<Type> Arguments() {
        std::vector<Type> arguments;
        ++k;  // '('
        if (P(k, ")")) {
            ++k;
            return arguments;
        }
        while (!gaveUp && k < end) {
            // An argument is an Assignment and not an Expression, which would swallow the commas
            // between arguments.
            arguments.push_back(Assignment());
            if (P(k, ",")) {
                ++k;
                continue;
            }
            break;
        }
        if (P(k, ")")) {
            ++k;
        }
        return arguments;
    }

    // `name` is the position of the function's name, and k must be on its '('. Findings in the
    // arguments point at the name, as there is no operator to point at.
    Type Call(std::size_t name) {
        const std::string_view f = Text(name);
        if (!Enter()) {
            return {};
        }
        // Read before the function is looked at, so that expressions inside the arguments of an
        // unknown function are still checked.
        std::vector<Type> arguments = Arguments();
        --depth;
        if (IsTypeName(f)) {
            return TypeNamed(f);  // a constructor converts its arguments
        }
        const Type* floating = nullptr;
        // The first float-based argument is kept as the model for the result: max(v, 0) with a
        // vec3 v reports the 0 and is a vec3.
        for (const Type& a : arguments) {
            if (a.FloatBased() && floating == nullptr) {
                floating = &a;
            }
        }
        const bool floatsOnly = TakesFloatsOnly(f);
        if (floatsOnly || (TakesIntsToo(f) && floating != nullptr)) {
            for (const Type& a : arguments) {
                if (a.literal != none) {
                    Found(a, name);
                }
            }
            // These reduce vectors to one number, so the arguments' shape must not carry over.
            if (f == "length" || f == "distance" || f == "dot") {
                return Scalar(Base::floating);
            }
            if (f == "cross") {
                return TypeNamed("vec3");
            }
            // With nothing but literals, as in sin(1), the literal is reported and the call still
            // counts as a float.
            Type result = floating != nullptr ? *floating : Scalar(Base::floating);
            result.literal = none;
            return result;
        }
        if (TakesIntsToo(f) && !arguments.empty() && arguments[0].base == Base::integer) {
            Type result = arguments[0];
            result.literal = none;
            return result;
        }
        if (const Function* own = FindFunction(f)) {
            // Stops at the shorter list, so a call with too many or too few arguments reads past
            // neither. Only lone float parameters are checked.
            for (std::size_t i = 0; i < arguments.size() && i < own->parameters.size(); ++i) {
                if (arguments[i].literal != none && own->parameters[i].FloatScalar()) {
                    Found(arguments[i], name);
                }
            }
            return own->returns;
        }
        return {};
    }

    // A token it does not know is left where it is and gives unknown; the loops in Body and File
    // then step over it.
    Type Primary() {
        const GlslToken* x = At(k);
        if (x == nullptr) {
            return {};
        }
        if (x->kind == GlslTokenKind::number) {
            const std::string_view n = x->text;
            // In hex, e and f are digits: 0xFE is an integer, while 1e3 and 2f are floats.
            const bool hex = n.size() > 1 && n[0] == '0' && (n[1] == 'x' || n[1] == 'X');
            const bool isFloat =
                n.find('.') != std::string_view::npos || (!hex && (n.find_first_of("eEfF") != std::string_view::npos));
            Type v = Scalar(isFloat                                    ? Base::floating
                                : (n.back() == 'u' || n.back() == 'U') ? Base::unsignedInt
                                                                       : Base::integer);
            if (!isFloat) {
                // Translated to r.tokens here, the way Found expects it.
                v.literal = t[k];
            }
            ++k;
            return v;
        }
        if (x->kind == GlslTokenKind::name) {
            const std::size_t name = k++;
            if (x->text == "true" || x->text == "false") {
                return Scalar(Base::boolean);
            }
            if (P(k, "(")) {
                return Call(name);
            }
            if (IsTypeName(x->text) && P(k, "[")) {  // an array constructor: float[3](...)
                // Both groups are skipped, so the values inside an array constructor are not
                // checked.
                k = PastGroup(k);
                if (P(k, "(")) {
                    k = PastGroup(k);
                }
                return {};
            }
            return VariableType(*x);
        }
        if (P(k, "(")) {
            ++k;
            if (!Enter()) {
                return {};
            }
            Type v = Expression();
            --depth;
            if (P(k, ")")) {
                ++k;
            }
            return v;  // (1) is still the literal
        }
        return {};
    }

    // ---- declarations and statements ----

    // A declaration at k: qualifiers, a type, then names, each with its
    // array size and initialiser. Stops before the ';'.
    void Declaration() {
        while (N(k) && (IsQualifier(Text(k)) || Text(k) == "layout")) {
            k = Text(k) == "layout" && P(k + 1, "(") ? PastGroup(k + 1) : k + 1;
        }
        // Relies on the caller having seen a type name here; the token is taken without a test.
        Type type = TypeNamed(Text(k));
        ++k;
        if (P(k, "[")) {
            k = PastGroup(k);
            type.array = true;
        }
        while (!gaveUp && N(k)) {
            ++k;
            // A fresh copy for each name, because brackets after a name belong to it alone: in
            // `float a[2], b = 1` only a is an array, and the 1 is reported for b.
            Type declared = type;
            if (P(k, "[")) {
                k = PastGroup(k);
                declared.array = true;
            }
            if (P(k, "=")) {
                const std::size_t at = k++;
                const Type value = Assignment();
                if (value.literal != none && declared.FloatScalar()) {
                    Found(value, at);
                }
            }
            if (!P(k, ",")) {
                return;
            }
            ++k;
        }
    }

    // Tells `float x` from the constructor call `float(x)`: a type name must be followed by
    // another name that is not a keyword or type. It looks ahead without moving k.
    bool DeclarationStarts(std::size_t at) const {
        while (N(at) && IsQualifier(Text(at))) {
            ++at;
        }
        return N(at) && IsTypeName(Text(at)) && N(at + 1) && !IsGlslKeywordOrType(Text(at + 1));
    }

    // The statements of a function body, from k to the '}' at `close`.
    void Body(std::size_t close, const Type& returns) {
        const std::size_t outer = end;
        // Keeps every look-ahead inside the body, so broken text in one function cannot pull in
        // tokens of the next.
        end = close;
        while (!gaveUp && k < end) {
            const std::size_t from = k;
            const std::string_view word = N(k) ? Text(k) : std::string_view();
            // Nested blocks need no recursion: VariableType goes by position in the text, so
            // braces are simply stepped over.
            if (P(k, "{") || P(k, "}") || P(k, ";")) {
                ++k;
            } else if ((word == "if" || word == "while" || word == "switch") && P(k + 1, "(")) {
                k += 2;
                Expression();
                if (P(k, ")")) {
                    ++k;
                }
            } else if (word == "for" && P(k + 1, "(")) {
                k += 2;
                // The three parts of the header. An empty one, as in `for (;;)`, reads nothing,
                // and a ';' is stepped over after the first two alone. The loop's body is then
                // read as ordinary statements.
                for (int part = 0; part < 3 && !gaveUp; ++part) {
                    if (part == 0 && DeclarationStarts(k)) {
                        Declaration();
                    } else if (!P(k, ";") && !P(k, ")")) {
                        Expression();
                    }
                    if (P(k, ";") && part < 2) {
                        ++k;
                    }
                }
                if (P(k, ")")) {
                    ++k;
                }
            } else if (word == "return") {
                // The `return` word is kept as the place the literal meets: `return 1;` in a
                // function returning float is reported there.
                const std::size_t at = k++;
                if (!P(k, ";")) {
                    const Type value = Expression();
                    if (value.literal != none && returns.FloatScalar()) {
                        Found(value, at);
                    }
                }
            } else if (word == "case" || word == "default") {
                // Labels are skipped up to the colon, not read as expressions.
                while (k < end && !P(k, ":")) {
                    ++k;
                }
                ++k;
            } else if (word == "else" || word == "do" || word == "break" || word == "continue" || word == "discard") {
                ++k;
            } else if (DeclarationStarts(k)) {
                Declaration();
            } else {
                Expression();
            }
            // Without this a token no branch takes, such as a stray ')', would hold the loop
            // forever.
            if (k == from) {
                ++k;  // nothing read: on to the next token
            }
        }
        k = std::max(k, close);
        end = outer;
    }

    // A function's parameters between the brackets that open at k.
    std::vector<Type> Parameters() {
        std::vector<Type> types;
        // The position of the closing bracket, since PastGroup returns the one after it.
        const std::size_t close = PastGroup(k) - 1;
        ++k;
        while (k < close) {
            while (k < close && N(k) && IsQualifier(Text(k))) {
                ++k;
            }
            // `void` as the whole list means no parameters.
            if (k < close && N(k) && Text(k) != "void") {
                Type type = TypeNamed(Text(k));
                std::size_t at = k + 1;
                // A prototype may leave the name out, so `float f(float);` still yields one
                // parameter.
                if (N(at)) {
                    ++at;
                }
                type.array = P(at, "[");
                types.push_back(type);
            }
            // Goes on to the comma before the next parameter, jumping groups so that commas inside
            // them do not count.
            while (k < close && !P(k, ",")) {
                k = P(k, "(") || P(k, "[") ? PastGroup(k) : k + 1;
            }
            ++k;
        }
        k = close + 1;
        return types;
    }

    // A prototype and its definition share one entry, the first. Parameters that differ in number
    // or shape, as in f(float) and f(vec2), mark that entry overloaded, and it stays so.
    void AddFunction(Function f) {
        for (Function& known : functions) {
            if (known.name == f.name) {
                bool same = known.parameters.size() == f.parameters.size();
                for (std::size_t i = 0; same && i < f.parameters.size(); ++i) {
                    same = known.parameters[i].base == f.parameters[i].base &&
                        known.parameters[i].components == f.parameters[i].components &&
                        known.parameters[i].columns == f.parameters[i].columns;
                }
                known.overloaded = known.overloaded || !same;
                return;
            }
        }
        functions.push_back(std::move(f));
    }

    void File() {
        k = 0;
        while (!gaveUp && k < end) {
            const std::size_t from = k;
            const std::string_view word = N(k) ? Text(k) : std::string_view();
            // Looks past the qualifiers to tell what follows while k stays put, because
            // Declaration reads them again itself.
            std::size_t q = k;
            while (N(q) && (IsQualifier(Text(q)) || Text(q) == "layout")) {
                q = Text(q) == "layout" && P(q + 1, "(") ? PastGroup(q + 1) : q + 1;
            }
            if (P(k, ";")) {
                ++k;
            } else if (word == "precision" || word == "struct") {
                // Struct members are skipped whole; nothing in them is an expression to check.
                k = PastSemicolon(k);
            } else if (N(q) && P(q + 1, "{")) {  // an interface block
                k = PastSemicolon(q);
            } else if (N(q) && N(q + 1) && P(q + 2, "(")) {  // a function
                // Void becomes an unknown type, so neither a return nor the call's value is held
                // against a float.
                Function f{std::string(Text(q + 1)), Text(q) == "void" ? Type{} : TypeNamed(Text(q)), {}, false};
                k = q + 2;
                f.parameters = Parameters();
                // Must come before the body and in file order: a call is checked against the
                // functions declared above it.
                AddFunction(f);
                if (P(k, "{")) {
                    const std::size_t close = PastGroup(k) - 1;
                    ++k;
                    Body(close, f.returns);
                    k = close + 1;
                }
            } else if (N(q) && IsTypeName(Text(q)) && N(q + 1)) {
                Declaration();
                // Declaration stops before the ';' or wherever it lost the thread; this goes on to
                // the next statement either way.
                k = PastSemicolon(k);
            } else {
                // Qualifiers with no declaration after them, as in `layout(...) in;`, are passed
                // in one go, anything else one token at a time.
                k = q > k ? q : k + 1;
            }
            if (k == from) {
                ++k;
            }
        }
    }
};

}  // namespace

std::vector<WholeNumberUse> WholeNumbersForFloats(const GlslReading& r) {
    // Turns away deep nesting before any reading. Enter still has to count, because a single
    // bracket costs several levels: Assignment, Binary and Primary add one each.
    if (r.deepestNesting > static_cast<std::size_t>(deepest) / 2) {
        return {};
    }
    Typer typer(r);
    typer.File();
    // Findings from a reading that stopped halfway are dropped, not returned in part.
    if (typer.gaveUp) {
        return {};
    }
    // A member of a local is not moved on return by itself; without std::move the vector would be
    // copied.
    return std::move(typer.found);
}

std::vector<ConditionAssignment> AssignmentsInConditions(const GlslReading& r) {
    std::vector<ConditionAssignment> out;
    // Built for its token list and helpers. File is not run, so it holds no functions or findings.
    const Typer types(r);
    const std::vector<std::size_t>& t = types.t;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        const std::string_view word = r.tokens[t[i]].text;
        if (r.tokens[t[i]].kind != GlslTokenKind::name || (word != "if" && word != "while") || !types.P(i + 1, "(")) {
            continue;
        }
        const std::size_t close = types.PastGroup(i + 1) - 1;
        int open = 0;
        for (std::size_t j = i + 2; j < close; ++j) {
            if (types.P(j, "(") || types.P(j, "[")) {
                ++open;
            } else if (types.P(j, ")") || types.P(j, "]")) {
                // Counting brackets limits the search to the condition's own level: `if ((a =
                // b))`, with its extra brackets, is not listed.
                --open;
            } else if (open == 0 && types.P(j, "=")) {
                ConditionAssignment a{t[j], {}, false};
                // The target is named when the condition starts with a lone name and '=': in `if
                // (a = b)` the name is at i + 2 and the '=' at i + 3. For `a.x = b` the target
                // stays empty and `boolean` false.
                if (j == i + 3 && types.N(i + 2)) {
                    a.target = std::string(types.Text(i + 2));
                    a.boolean = types.VariableType(r.tokens[t[i + 2]]).base == Base::boolean;
                }
                out.push_back(a);
                // One entry for each condition, for its first '='.
                break;
            }
        }
    }
    return out;
}
