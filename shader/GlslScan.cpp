/*
 * Cuts GLSL text into tokens and then works out, from the token list alone, the version, macro
 * names, bracket balance, longest operator chain and declarations. ReadGlsl fixes the order:
 * Scanner must fill the tokens first, because the later passes read them and add their findings to
 * the same GlslReading. No directive is evaluated, so text on both sides of an #if is read. Tokens
 * and lines are views into the source, which therefore has to outlive the reading. Beside this,
 * fixed name tables answer questions about keywords and built-ins, and ClosestName uses
 * EditDistance to find a near spelling.
 */
#include "GlslScan.h"

#include "Utf8.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
// '\n' is left out because Scanner::Run must see it to count lines. '\r' is in, so the '\r' of a
// CRLF ending is skipped between tokens and also ends a word inside a directive.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// Longest first, so "<<=" is read before "<<" and "<".
constexpr const char* punctuators[] = {"<<=", ">>=", "++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "^=", "|=",
                                       "==",  "!=",  "<=", ">=", "&&", "||", "^^", "<<", ">>"};

// The order matters: qualifiers and statement words come first and types last, because IsGlslType
// searches only the tail that begins at firstType. A new keyword goes before "void" and moves
// firstType up by one; a new type can go anywhere after it.
constexpr const char* keywordsAndTypes[] = {
    "attribute", "const", "uniform", "varying", "layout", "centroid", "flat", "smooth", "noperspective", "break",
    "continue", "do", "for", "while", "switch", "case", "default", "if", "else", "in", "out", "inout", "true",
    "false", "invariant", "discard", "return", "struct", "precision", "highp", "mediump", "lowp", "void", "bool",
    "int", "uint", "float", "vec2", "vec3", "vec4", "bvec2", "bvec3", "bvec4", "ivec2", "ivec3", "ivec4", "uvec2",
    "uvec3", "uvec4", "mat2", "mat3", "mat4", "mat2x2", "mat2x3", "mat2x4", "mat3x2", "mat3x3", "mat3x4", "mat4x2",
    "mat4x3", "mat4x4", "sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler1DShadow", "sampler2DShadow",
    "samplerCubeShadow", "sampler1DArray", "sampler2DArray", "sampler1DArrayShadow", "sampler2DArrayShadow",
    "isampler1D", "isampler2D", "isampler3D", "isamplerCube", "isampler2DArray", "usampler1D", "usampler2D",
    "usampler3D", "usamplerCube", "usampler2DArray", "sampler2DRect", "sampler2DRectShadow", "samplerBuffer",
    "sampler2DMS", "sampler2DMSArray", "isamplerBuffer", "usamplerBuffer"};
// A zero-based index: "attribute" is 0, "lowp" is 31 and "void" is 32. If it is off by one, either
// "lowp" counts as a type or "void" stops being one, and "void" is then no longer told apart from
// the qualifiers.
constexpr std::size_t firstType = 32;  // "void": the names from here on are types

// name, fewest and most arguments; "es" after a name available in both.
struct BuiltInFunction {
    const char* name;
    // Both bounds are inclusive and cover the overloads together: "atan" has 1 and 2 because it
    // takes either one angle ratio or y and x. Equal bounds mean a fixed count.
    int fewest;
    int most;
    // When true, the name is unknown to the lookups and the name list if es is asked for.
    // GlslBuiltInArity does not look at it and answers for these names too.
    bool desktopOnly;
};

constexpr BuiltInFunction builtInFunctions[] = {
    {"radians", 1, 1, false}, {"degrees", 1, 1, false}, {"sin", 1, 1, false}, {"cos", 1, 1, false},
    {"tan", 1, 1, false}, {"asin", 1, 1, false}, {"acos", 1, 1, false}, {"atan", 1, 2, false},
    {"sinh", 1, 1, false}, {"cosh", 1, 1, false}, {"tanh", 1, 1, false}, {"asinh", 1, 1, false},
    {"acosh", 1, 1, false}, {"atanh", 1, 1, false}, {"pow", 2, 2, false}, {"exp", 1, 1, false},
    {"log", 1, 1, false}, {"exp2", 1, 1, false}, {"log2", 1, 1, false}, {"sqrt", 1, 1, false},
    {"inversesqrt", 1, 1, false}, {"abs", 1, 1, false}, {"sign", 1, 1, false}, {"floor", 1, 1, false},
    {"trunc", 1, 1, false}, {"round", 1, 1, false}, {"roundEven", 1, 1, false}, {"ceil", 1, 1, false},
    {"fract", 1, 1, false}, {"mod", 2, 2, false}, {"modf", 2, 2, false}, {"min", 2, 2, false},
    {"max", 2, 2, false}, {"clamp", 3, 3, false}, {"mix", 3, 3, false}, {"step", 2, 2, false},
    {"smoothstep", 3, 3, false}, {"isnan", 1, 1, false}, {"isinf", 1, 1, false}, {"floatBitsToInt", 1, 1, false},
    {"floatBitsToUint", 1, 1, false}, {"intBitsToFloat", 1, 1, false}, {"uintBitsToFloat", 1, 1, false},
    {"packSnorm2x16", 1, 1, false}, {"unpackSnorm2x16", 1, 1, false}, {"packUnorm2x16", 1, 1, false},
    {"unpackUnorm2x16", 1, 1, false}, {"packHalf2x16", 1, 1, false}, {"unpackHalf2x16", 1, 1, false},
    {"length", 1, 1, false}, {"distance", 2, 2, false}, {"dot", 2, 2, false}, {"cross", 2, 2, false},
    {"normalize", 1, 1, false}, {"faceforward", 3, 3, false}, {"reflect", 2, 2, false}, {"refract", 3, 3, false},
    {"matrixCompMult", 2, 2, false}, {"outerProduct", 2, 2, false}, {"transpose", 1, 1, false},
    {"determinant", 1, 1, false}, {"inverse", 1, 1, false}, {"lessThan", 2, 2, false},
    {"lessThanEqual", 2, 2, false}, {"greaterThan", 2, 2, false}, {"greaterThanEqual", 2, 2, false},
    {"equal", 2, 2, false}, {"notEqual", 2, 2, false}, {"any", 1, 1, false}, {"all", 1, 1, false},
    {"not", 1, 1, false}, {"textureSize", 1, 2, false}, {"texture", 2, 3, false}, {"textureProj", 2, 3, false},
    {"textureLod", 3, 3, false}, {"textureOffset", 3, 4, false}, {"texelFetch", 2, 3, false},
    {"texelFetchOffset", 4, 4, false}, {"textureProjOffset", 3, 4, false}, {"textureLodOffset", 4, 4, false},
    {"textureProjLod", 3, 3, false}, {"textureProjLodOffset", 4, 4, false}, {"textureGrad", 4, 4, false},
    {"textureGradOffset", 5, 5, false}, {"textureProjGrad", 4, 4, false}, {"textureProjGradOffset", 5, 5, false},
    {"dFdx", 1, 1, false}, {"dFdy", 1, 1, false}, {"fwidth", 1, 1, false}, {"EmitVertex", 0, 0, true},
    {"EndPrimitive", 0, 0, true}, {"noise1", 1, 1, true}, {"noise2", 1, 1, true}, {"noise3", 1, 1, true},
    {"noise4", 1, 1, true}};

// Variables and constants have no argument count, so they sit in a table of their own;
// IsGlslBuiltIn and GlslBuiltInNames go through the functions first and then through this one.
struct BuiltInVariable {
    const char* name;
    bool desktopOnly;
};

constexpr BuiltInVariable builtInVariables[] = {
    {"gl_Position", false},          {"gl_PointSize", false},        {"gl_VertexID", false},
    {"gl_InstanceID", false},        {"gl_FragCoord", false},        {"gl_FrontFacing", false},
    {"gl_PointCoord", false},        {"gl_FragDepth", false},        {"gl_DepthRange", false},
    {"gl_MaxVertexAttribs", false},  {"gl_MaxVertexUniformVectors", false},
    {"gl_MaxFragmentUniformVectors", false}, {"gl_MaxVaryingVectors", false},
    {"gl_MaxVertexTextureImageUnits", false}, {"gl_MaxCombinedTextureImageUnits", false},
    {"gl_MaxTextureImageUnits", false}, {"gl_MaxDrawBuffers", false}, {"gl_ClipDistance", true},
    {"gl_PrimitiveID", true},        {"gl_PrimitiveIDIn", true},     {"gl_Layer", true},
    {"gl_in", true},                 {"gl_PerVertex", true},         {"gl_MaxClipDistances", true},
    {"gl_MaxGeometryOutputVertices", true}, {"gl_MaxGeometryInputComponents", true}};

bool InTable(std::string_view name, const char* const* table, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (name == table[i]) {
            return true;
        }
    }
    return false;
}

// One statement's operators and commas, and the nesting, for the limits.
bool IsChainPunct(std::string_view p) {
    return p != "(" && p != ")" && p != "[" && p != "]" && p != "{" && p != "}" && p != ";" && p != ".";
}

// A single forward pass over the source. The Read and Skip methods start with i on the first
// character of what they take and leave it just past the last, and each moves i by at least one,
// which is what ends the loop in Run.
struct Scanner {
    std::string_view source;
    GlslReading& out;
    std::size_t i = 0;
    unsigned line = 1;
    // Offset of the current line's first character. Columns are measured from it, so it has to
    // move together with line, which is why line ends go through NewLine.
    std::size_t lineStart = 0;
    bool lineHasToken = false;

    // Counted from 1 and in bytes: a tab is one column, and a character of several bytes moves the
    // next column by as many.
    unsigned Column() const { return static_cast<unsigned>(i - lineStart + 1); }

    // Expects i to be on the '\n' itself, since it steps over one character before taking the new
    // lineStart.
    void NewLine() {
        ++i;
        ++line;
        lineStart = i;
        lineHasToken = false;
    }

    // Takes the text from begin up to the current i, so it is called after i has moved past the
    // token, while the column must be taken before. Using the current line is right because no
    // token runs across a line end.
    void Push(GlslTokenKind kind, std::size_t begin, unsigned column) {
        out.tokens.push_back({kind, source.substr(begin, i - begin), line, column});
        lineHasToken = true;
    }

    // To the line's end, not past it: a "//" comment, a directive.
    void ToLineEnd() {
        while (i < source.size() && source[i] != '\n') {
            ++i;
        }
    }

    // "/*" to just past "*/", or to the end of the source (noted: the first
    // comment never closed).
    void SkipBlockComment() {
        const unsigned startLine = line;
        const unsigned startColumn = Column();
        i += 2;
        while (i < source.size() && !(source[i] == '*' && i + 1 < source.size() && source[i + 1] == '/')) {
            // Line ends inside the comment go through NewLine, otherwise the tokens after a
            // comment of several lines would carry line numbers that are too small.
            if (source[i] == '\n') {
                NewLine();
            } else {
                ++i;
            }
        }
        // Lines count from 1, so 0 serves as "none noted". The start position is reported, not the
        // end of the source where the search gave up.
        if (i >= source.size() && out.openCommentLine == 0) {
            out.openCommentLine = startLine;
            out.openCommentColumn = startColumn;
        }
        i = std::min(source.size(), i + 2);
    }

    // A '#' first on its line: the whole line.
    void ReadDirective() {
        const std::size_t begin = i;
        const unsigned column = Column();
        ToLineEnd();
        Push(GlslTokenKind::directive, begin, column);
    }

    void ReadName() {
        const std::size_t begin = i;
        const unsigned column = Column();
        while (i < source.size() && IsNameChar(source[i])) {
            ++i;
        }
        Push(GlslTokenKind::name, begin, column);
    }

    // Digits, letters and points, and a sign after an exponent's 'e' (not in hex).
    void ReadNumber() {
        const std::size_t begin = i;
        const unsigned column = Column();
        while (i < source.size()) {
            const char d = source[i];
            // The sign belongs to the number only straight after 'e' or 'E': "1e-3" is one token,
            // while "2.0-x" stops before the '-'. In hex 'E' is a digit, so "0x1E-3" gives "0x1E",
            // "-" and "3". Looking at i - 1 is within the number, because its first character is a
            // digit or a point and never a sign.
            const bool exponentSign = (d == '+' || d == '-') && (source[i - 1] == 'e' || source[i - 1] == 'E') &&
                source.substr(begin, 2) != "0x" && source.substr(begin, 2) != "0X";
            // Letters are taken without checking, so suffixes and hex digits stay in the token,
            // and so does a malformed "12abc", as one number and not a number and a name.
            if (!(IsNameChar(d) || d == '.' || exponentSign)) {
                break;
            }
            ++i;
        }
        Push(GlslTokenKind::number, begin, column);
    }

    // The longest punctuator there, else the one character: a character
    // outside ASCII whole, so that it can be named.
    void ReadPunct() {
        const std::size_t begin = i;
        const unsigned column = Column();
        const bool ascii = static_cast<unsigned char>(source[i]) < 0x80;
        // At least 1 even if Utf8Length gives 0, so that an odd byte still becomes a token and the
        // scan moves on.
        std::size_t length = ascii ? 1 : std::max<std::size_t>(1, Utf8Length(source, i));
        for (const char* p : punctuators) {
            const std::size_t n = std::strlen(p);
            // Near the end of the source substr returns fewer than n characters, which cannot
            // equal p, so no bounds check is needed here.
            if (source.substr(i, n) == p) {
                length = n;
                break;
            }
        }
        i += length;
        Push(GlslTokenKind::punct, begin, column);
    }

    bool NextIs(char c) const { return i + 1 < source.size() && source[i + 1] == c; }

    // The order of the tests carries meaning: comments are tried before punctuation, or "//" would
    // become two '/' tokens, and names before numbers, so the digit in "vec3" stays in the name. A
    // '.' starts a number only with a digit after it: ".5" is a number, while in "v.x" the '.' is
    // punctuation.
    void Run() {
        while (i < source.size()) {
            const char c = source[i];
            if (c == '\n') {
                NewLine();
            } else if (IsBlank(c)) {
                ++i;
            } else if (c == '/' && NextIs('/')) {
                ToLineEnd();
            } else if (c == '/' && NextIs('*')) {
                SkipBlockComment();
            } else if (c == '#' && !lineHasToken) {
                ReadDirective();
            } else if (IsNameStart(c)) {
                ReadName();
            } else if (IsDigit(c) || (c == '.' && i + 1 < source.size() && IsDigit(source[i + 1]))) {
                ReadNumber();
            } else {
                ReadPunct();
            }
        }
    }
};

// Gives lines without their endings, so that a token on line n is found in lines[n - 1].
// "a\r\n\nb" gives "a", "" and "b"; a final '\n' adds no empty line after it, and an empty source
// gives no lines.
void SplitLines(std::string_view source, std::vector<std::string_view>& lines) {
    while (!source.empty()) {
        const std::size_t lf = source.find('\n');
        std::string_view line = source.substr(0, lf);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        source = lf == std::string_view::npos ? std::string_view() : source.substr(lf + 1);
    }
}

void ReadDirectives(GlslReading& r) {
    for (const GlslToken& t : r.tokens) {
        if (t.kind != GlslTokenKind::directive) {
            continue;
        }
        std::string_view text = t.text.substr(1);
        // Takes the next blank-separated word off the front of text, so successive calls walk
        // along the directive. Returns an empty view once nothing is left. Blanks between '#' and
        // the directive's name are skipped in the same way.
        auto word = [&text]() {
            while (!text.empty() && IsBlank(text.front())) {
                text.remove_prefix(1);
            }
            std::size_t n = 0;
            while (n < text.size() && !IsBlank(text[n])) {
                ++n;
            }
            const std::string_view w = text.substr(0, n);
            text.remove_prefix(n);
            return w;
        };
        const std::string_view directive = word();
        if (directive == "version") {
            const std::string_view number = word();
            // Starts again from zero, so a later #version replaces an earlier one instead of
            // adding digits to it.
            r.version = 0;
            for (char d : number) {
                // The limit is tested before the multiplication, so the value cannot pass 1000009
                // and an endless row of digits does not overflow. Reading also stops at the first
                // character that is no digit.
                if (!IsDigit(d) || r.version > 100000) {
                    break;
                }
                r.version = r.version * 10 + (d - '0');
            }
            // Only the word right after the number counts: "300 es" sets it, "330 core" clears it.
            r.es = word() == "es";
        } else if (directive == "define") {
            std::string_view name = word();
            std::size_t n = 0;
            while (n < name.size() && IsNameChar(name[n])) {
                ++n;
            }
            // A function-like macro has its parameters attached to the word, so "SQ(x)" is cut at
            // the '(' and kept as "SQ".
            r.macros.emplace_back(name.substr(0, n));
        }
    }
}

// The deepest nesting of brackets and the braces left unmatched.
void ReadBrackets(GlslReading& r) {
    // Two stacks: open holds all three kinds of bracket and gives the depth, braces holds only '{'
    // and gives the positions to report. Both point into r.tokens, which must not grow while this
    // runs.
    std::vector<const GlslToken*> open;
    std::vector<const GlslToken*> braces;
    for (const GlslToken& t : r.tokens) {
        if (t.kind != GlslTokenKind::punct) {
            continue;
        }
        const std::string_view p = t.text;
        if (p == "(" || p == "[" || p == "{") {
            open.push_back(&t);
            // Strictly greater, so deepestLine is where the greatest depth was first reached, not
            // where it was reached again.
            if (open.size() > r.deepestNesting) {
                r.deepestNesting = open.size();
                r.deepestLine = t.line;
            }
            if (p == "{") {
                braces.push_back(&t);
            }
        } else if (p == ")" || p == "]") {
            // A ')' or ']' closes the nearest open round or square bracket without comparing the
            // kinds, but does not reach through a '{'. In "( { )" the ')' is ignored, so the brace
            // stays open for its own '}'.
            if (!open.empty() && open.back()->text != "{") {
                open.pop_back();
            }
        } else if (p == "}") {
            while (!open.empty() && open.back()->text != "{") {
                open.pop_back();  // a bracket left open inside: the compiler names it
            }
            if (!open.empty()) {
                open.pop_back();
            }
            if (braces.empty()) {
                // Only the first surplus '}' is kept, again with 0 meaning none.
                if (r.strayCloseLine == 0) {
                    r.strayCloseLine = t.line;
                    r.strayCloseColumn = t.column;
                }
            } else {
                braces.pop_back();
            }
        }
    }
    if (!braces.empty()) {
        // The back of the stack is the innermost '{' still open. With two left unclosed, the one
        // opened last is reported.
        r.unclosedLine = braces.back()->line;
        r.unclosedColumn = braces.back()->column;
    }
}

// The longest chain of operators and commas in one statement, and the line
// it starts on.
void ReadChains(GlslReading& r) {
    std::size_t chain = 0;
    unsigned chainLine = 0;
    for (const GlslToken& t : r.tokens) {
        if (t.kind != GlslTokenKind::punct) {
            // The first token after a reset marks where the statement starts, so in a long
            // expression over several lines the line reported is the start and not that of the
            // last operator. Both tests are needed: chain may still be 0 when the line is already
            // known.
            if (chain == 0 && chainLine == 0) {
                chainLine = t.line;
            }
            continue;
        }
        const std::string_view p = t.text;
        // Semicolons in the head of a for statement end a chain too, so its three parts are
        // counted apart.
        if (p == ";" || p == "{" || p == "}") {
            chain = 0;
            chainLine = 0;
        } else if (IsChainPunct(p)) {
            if (chain == 0 && chainLine == 0) {
                chainLine = t.line;
            }
            // Only a longer chain replaces the record, so of two equally long ones the first is
            // reported.
            if (++chain > r.longestChain) {
                r.longestChain = chain;
                r.longestLine = chainLine;
            }
        }
    }
}

bool IsStorage(std::string_view w) { return w == "in" || w == "out" || w == "uniform" || w == "varying" || w == "attribute"; }

bool IsOtherQualifier(std::string_view w) {
    return w == "const" || w == "flat" || w == "smooth" || w == "noperspective" || w == "centroid" ||
        w == "highp" || w == "mediump" || w == "lowp" || w == "invariant" || w == "inout";
}

// Declarations: globals (with their storage), interface blocks, functions
// and their parameters, structs, and locals (a type followed by a name).
struct DeclarationReader {
    GlslReading& r;
    // A copy, so that looking ahead to k + 1 or k + 2 finds the next real token even where an
    // #ifdef stands between a type and its name.
    std::vector<GlslToken> t;  // without directives
    std::size_t k = 0;

    bool IsType(std::string_view name) const {
        return IsGlslType(name) || std::find(r.structs.begin(), r.structs.end(), name) != r.structs.end();
    }
    // Indices past the end simply give false, here and in Name, so callers can look ahead without
    // checking the size.
    bool Punct(std::size_t at, std::string_view p) const {
        return at < t.size() && t[at].kind == GlslTokenKind::punct && t[at].text == p;
    }
    bool Name(std::size_t at) const { return at < t.size() && t[at].kind == GlslTokenKind::name; }

    void Add(std::string storage, std::string type, const GlslToken& name, bool array, std::string block = {}) {
        r.variables.push_back(
            {std::move(storage), std::move(type), std::string(name.text), name.line, name.column, array, std::move(block)});
    }

    // Expects at on the '('. Returns the index just past its matching ')', so "layout(location =
    // 0)" is passed over whole, or the token count if it is never closed.
    std::size_t SkipParens(std::size_t at) const {
        int depth = 0;
        for (; at < t.size(); ++at) {
            if (Punct(at, "(")) {
                ++depth;
            } else if (Punct(at, ")") && --depth == 0) {
                return at + 1;
            }
        }
        return at;
    }

    // Names declared after TYPE at `at` (a name), in a list: NAME [..] [= ...] , NAME ...
    // Returns the index after the statement's end or where it stopped.
    std::size_t DeclaratorList(std::size_t at, const std::string& storage, const std::string& type) {
        // In "float a = f(1, 2), b[3];" a is added, the comma inside f(...) is passed at depth 1,
        // the next comma leads to b, and the ';' ends the list. A keyword or type name is not
        // taken as a variable and ends the list too.
        while (Name(at) && !IsGlslKeywordOrType(t[at].text)) {
            const GlslToken& name = t[at];
            ++at;
            bool array = false;
            if (Punct(at, "[")) {
                array = true;
                while (at < t.size() && !Punct(at, "]")) {
                    ++at;
                }
                ++at;
            }
            Add(storage, type, name, array);
            // The initialiser, to the next comma at this depth.
            int depth = 0;
            // This walk also passes the second bracket pair of an array of arrays, since only the
            // first was taken above.
            while (at < t.size()) {
                if (Punct(at, "(") || Punct(at, "[") || Punct(at, "{")) {
                    ++depth;
                } else if (Punct(at, ")") || Punct(at, "]") || Punct(at, "}")) {
                    // A closing bracket that was not opened here belongs to what surrounds the
                    // declaration. The walk stops on it without consuming it, so a '}' after a
                    // missing ';' still reaches Run and the depth stays right.
                    if (--depth < 0) {
                        return at;
                    }
                } else if (depth == 0 && (Punct(at, ",") || Punct(at, ";"))) {
                    break;
                }
                ++at;
            }
            if (!Punct(at, ",")) {
                // The ';' is not consumed here; callers go on to Finish or let Run step over it.
                return at;
            }
            ++at;
        }
        return at;
    }

    void Run() {
        for (const GlslToken& token : r.tokens) {
            if (token.kind != GlslTokenKind::directive) {
                t.push_back(token);
            }
        }
        // Struct names first, so locals of those types are seen.
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i].text == "struct" && Name(i + 1)) {
                r.structs.emplace_back(t[i + 1].text);
            }
        }
        int depth = 0;
        bool inFunction = false;
        while (k < t.size()) {
            if (Punct(k, "{")) {
                ++depth;
                ++k;
                continue;
            }
            if (Punct(k, "}")) {
                // Kept at zero or above, so after a stray '}' the declarations that follow are
                // still read as globals.
                depth = std::max(0, depth - 1);
                inFunction = inFunction && depth > 0;
                ++k;
                continue;
            }
            if (depth == 0) {
                Global(inFunction);
            } else {
                Local();
            }
        }
    }

    // The qualifiers from k on: where the declaration after them starts, and
    // the storage among them ("in" for varying and attribute; "" for none).
    std::size_t Qualifiers(std::string& storage) const {
        std::size_t at = k;
        while (at < t.size()) {
            if (Name(at) && t[at].text == "layout") {
                // Skips the whole parenthesis, or the names inside it would be taken for the
                // declaration.
                at = SkipParens(at + 1);
            } else if (Name(at) && IsStorage(t[at].text)) {
                storage = std::string(t[at].text);
                ++at;
            } else if (Name(at) && IsOtherQualifier(t[at].text)) {
                ++at;
            } else {
                break;
            }
        }
        if (storage == "varying") {
            storage = "in";
        } else if (storage == "attribute") {
            storage = "in";
        }
        return at;
    }

    // struct NAME { members } [declarators];
    void Struct(std::size_t at, const std::string& storage) {
        const std::string structName = Name(at + 1) ? std::string(t[at + 1].text) : std::string();
        // For a named struct this lands on the '{', and for one without a name on the first token
        // inside, so the search for '}' works for both. The members are not recorded as variables.
        at += 2;
        while (at < t.size() && !Punct(at, "}")) {
            ++at;
        }
        k = at + 1;
        if (Name(k)) {
            // Variables declared along with the struct: "struct L { vec3 p; } a, b;" adds a and b
            // with type "L".
            k = DeclaratorList(k, storage.empty() ? "global" : storage, structName);
        }
        Finish(k);
    }

    // The members of the interface block `block`, from `at` to its '}';
    // their variables' indices into `members`.
    std::size_t BlockMembers(std::size_t at, const std::string& storage, const std::string& block,
                             std::vector<std::size_t>& members) {
        while (at < t.size() && !Punct(at, "}")) {
            std::size_t m = at;
            while (Name(m) && (IsOtherQualifier(t[m].text) || t[m].text == "layout")) {
                m = t[m].text == "layout" ? SkipParens(m + 1) : m + 1;
            }
            // Two names in a row are enough, with no test of the type, so a member of a struct
            // type is recorded even if that struct is not known.
            if (Name(m) && Name(m + 1)) {
                const std::string type(t[m].text);
                const std::size_t before = r.variables.size();
                at = DeclaratorList(m + 1, storage, type);
                // One declaration can add several variables, as "vec4 a, b;" does, so all entries
                // added since before get the block's name. Indices are kept, not references,
                // because the vector may reallocate as it grows.
                for (std::size_t v = before; v < r.variables.size(); ++v) {
                    r.variables[v].interfaceBlock = block;
                    members.push_back(v);
                }
            }
            while (at < t.size() && !Punct(at, ";") && !Punct(at, "}")) {
                ++at;
            }
            if (Punct(at, ";")) {
                ++at;
            }
        }
        return at;
    }

    // An interface block: STORAGE NAME { members } [instance [..]] ;
    void InterfaceBlock(std::size_t at, const std::string& storage) {
        const GlslToken& block = t[at];
        const std::string name(block.text);
        // The block gets an entry of its own, with "block" as storage and the real storage in the
        // place of the type. For "uniform Scene { vec4 tint; } s;" the entries are Scene as
        // "block", tint as "member" and s as "uniform" of type "Scene"; without the s, tint stays
        // "uniform".
        Add("block", storage, block, false, name);
        std::vector<std::size_t> members;
        at = BlockMembers(at + 2, storage, name, members) + 1;
        if (Name(at)) {
            // Members are then reached through the instance only.
            const std::size_t before = r.variables.size();
            DeclaratorList(at, storage, name);
            for (std::size_t v = before; v < r.variables.size(); ++v) {
                r.variables[v].interfaceBlock = name;
            }
            for (std::size_t m : members) {
                r.variables[m].storage = "member";
            }
        }
        Finish(at);
    }

    // A function: its parameters are locals of its body.
    void Function(std::size_t at, bool& inFunction) {
        r.functions.emplace_back(t[at + 1].text);
        std::size_t p = at + 3;
        while (p < t.size() && !Punct(p, ")")) {
            std::size_t q = p;
            while (Name(q) && (IsOtherQualifier(t[q].text) || IsStorage(t[q].text))) {
                ++q;
            }
            // A parameter needs a type and a name, so "(void)" and unnamed parameters in a
            // prototype add nothing.
            if (Name(q) && Name(q + 1)) {
                Add("param", std::string(t[q].text), t[q + 1], Punct(q + 2, "["));
                q += 2;
            }
            // Moves at least one token on even if nothing was recognised, so malformed parameters
            // cannot hold up the loop.
            p = std::max(p + 1, q);
            while (p < t.size() && !Punct(p, ",") && !Punct(p, ")")) {
                ++p;
            }
            if (Punct(p, ",")) {
                ++p;
            }
        }
        k = p + 1;
        // k stays on the '{' so that Run counts it and hands the body to Local; a prototype is
        // finished up to its ';'.
        if (Punct(k, "{")) {
            inFunction = true;
        } else {
            Finish(k);
        }
    }

    // Tells the kinds of global apart by the first tokens after the qualifiers. A function is
    // tried before a variable, since "float f(" also starts with a type and a name, and would
    // otherwise be stored as a variable f. A block needs a storage word before its name.
    void Global(bool& inFunction) {
        std::string storage;
        const std::size_t at = Qualifiers(storage);
        if (Name(at) && t[at].text == "precision") {
            Finish(at);
        } else if (Name(at) && t[at].text == "struct") {
            Struct(at, storage);
        } else if (!storage.empty() && Name(at) && Punct(at + 1, "{")) {
            InterfaceBlock(at, storage);
        } else if (Name(at) && Name(at + 1) && Punct(at + 2, "(")) {
            Function(at, inFunction);
        } else if (Name(at) && (IsType(t[at].text)) && Name(at + 1)) {
            Finish(DeclaratorList(at + 1, storage.empty() ? "global" : storage, std::string(t[at].text)));
        } else {
            Finish(at);
        }
    }

    // To just past the next ';' (or up to a brace).
    void Finish(std::size_t at) {
        while (at < t.size() && !Punct(at, ";") && !Punct(at, "{") && !Punct(at, "}")) {
            ++at;
        }
        // A ';' is consumed but a brace is left for Run to count. The k + 1 guarantees progress
        // when at has not moved beyond k.
        k = Punct(at, ";") ? at + 1 : std::max(at, k + 1);
    }

    void Local() {
        // A type followed by a name, not after '.', starts a declaration.
        if (Name(k) && IsType(t[k].text) && Name(k + 1) && !IsGlslKeywordOrType(t[k + 1].text) &&
            !(k > 0 && Punct(k - 1, "."))) {
            k = DeclaratorList(k + 1, "local", std::string(t[k].text));
            return;
        }
        if (Name(k) && IsOtherQualifier(t[k].text)) {
            ++k;
            return;
        }
        ++k;
    }
};

}  // namespace

bool IsGlslKeywordOrType(std::string_view name) {
    return InTable(name, keywordsAndTypes, sizeof keywordsAndTypes / sizeof *keywordsAndTypes);
}

// Knows the language's own types only, "void" among them; a shader's structs are added by
// DeclarationReader::IsType.
bool IsGlslType(std::string_view name) {
    constexpr std::size_t count = sizeof keywordsAndTypes / sizeof *keywordsAndTypes;
    return InTable(name, keywordsAndTypes + firstType, count - firstType);
}

bool IsGlslBuiltInFunction(std::string_view name, bool es) {
    for (const BuiltInFunction& f : builtInFunctions) {
        if (name == f.name) {
            return !(es && f.desktopOnly);
        }
    }
    return false;
}

bool IsGlslBuiltIn(std::string_view name, bool es) {
    if (IsGlslBuiltInFunction(name, es)) {
        return true;
    }
    for (const BuiltInVariable& v : builtInVariables) {
        if (name == v.name) {
            return !(es && v.desktopOnly);
        }
    }
    return false;
}

// Leaves fewest and most untouched when the name is unknown, so they may be read only after a true
// result.
bool GlslBuiltInArity(std::string_view name, int& fewest, int& most) {
    for (const BuiltInFunction& f : builtInFunctions) {
        if (name == f.name) {
            fewest = f.fewest;
            most = f.most;
            return true;
        }
    }
    return false;
}

// The views point at string literals in the tables and stay valid for the whole run. The list has
// the form ClosestName takes as its candidates.
std::vector<std::string_view> GlslBuiltInNames(bool es) {
    std::vector<std::string_view> names;
    for (const BuiltInFunction& f : builtInFunctions) {
        if (!(es && f.desktopOnly)) {
            names.emplace_back(f.name);
        }
    }
    for (const BuiltInVariable& v : builtInVariables) {
        if (!(es && v.desktopOnly)) {
            names.emplace_back(v.name);
        }
    }
    return names;
}

GlslReading ReadGlsl(std::string_view source) {
    GlslReading r;
    // A rough guess at one token per three characters. It only saves reallocations; the list grows
    // past it if needed.
    r.tokens.reserve(source.size() / 3);
    Scanner{source, r}.Run();
    SplitLines(source, r.lines);
    ReadDirectives(r);
    ReadBrackets(r);
    ReadChains(r);
    DeclarationReader{r, {}}.Run();
    return r;
}

// Counts insertions, deletions, replacements and swaps of two neighbours as one edit each. The
// rows run along b, for the prefix of a two shorter, one shorter and the current one. If a is
// empty the loop is skipped and the first row gives b.size().
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Optimal string alignment, three rows.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // A swap looks back two rows, which is why before is kept. For "ab" and "ba" the other
            // edits give 2, while before[0] + 1 gives 1. The tests on i and j keep the indices
            // from going below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        // Moves the rows up by one without copying: the finished row becomes previous and the
        // oldest is reused as current. The result is therefore in previous after the last pass.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

std::string ClosestName(std::string_view name, const std::vector<std::string_view>& candidates) {
    // Close: a third of the name's length in edits, at least one and at most
    // three, so long names that share a prefix are not taken for each other.
    const std::size_t most = std::clamp<std::size_t>(name.size() / 3, 1, 3);
    // Starting one above the limit means a candidate at exactly the limit is still accepted and
    // one beyond it is not. If none qualifies, found stays empty and so does the result.
    std::size_t best = most + 1;
    std::string_view found;
    for (std::string_view c : candidates) {
        if (c == name || c.empty()) {
            continue;
        }
        const std::size_t lengthGap = c.size() > name.size() ? c.size() - name.size() : name.size() - c.size();
        // Each edit changes the length by at most one, so a gap above the limit already rules the
        // candidate out without filling the rows.
        if (lengthGap > most) {
            continue;
        }
        const std::size_t d = EditDistance(name, c);
        // Strictly smaller, so among equally close candidates the earlier one wins and the order
        // of the list decides.
        if (d < best) {
            best = d;
            found = c;
        }
    }
    return std::string(found);
}
