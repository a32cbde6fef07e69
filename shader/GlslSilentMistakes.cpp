/*
 * Pattern matching over a finished token list, without a syntax tree: the Tokens view gives
 * bounds-checked lookups and the helpers walk it by index. The vertex check finds the max_vertices
 * number and main's opening brace, then CountStatement descends through the statements, asking
 * LoopTimes and RunsAsCounted how often a loop runs. The normalize check matches a zero
 * constructor in place or looks a name up over the whole block. A shape the helpers do not
 * recognise comes back as false or none, and the finding is dropped rather than guessed. No state
 * is kept between calls.
 */
#include "GlslSilentMistakes.h"

#include <algorithm>
#include <string_view>

namespace {

// The largest std::size_t, so Is, IsName and Text treat it as past the end. Test for it before
// doing arithmetic: none + 1 wraps to 0, the first token.
constexpr std::size_t none = static_cast<std::size_t>(-1);
// A count past this is as good as endless; it keeps the products finite.
constexpr unsigned long long countCap = 1ull << 40;

// Holds a reference, so the reading must outlive it. Lookups past the end give false or an empty
// text, which lets the matchers look several tokens ahead without checking the size first.
struct Tokens {
    const GlslReading& r;

    std::size_t Size() const { return r.tokens.size(); }
    // A directive never matches here, so a #define line cannot pass for code; Text makes no such
    // distinction and gives the directive's whole line.
    bool Is(std::size_t k, std::string_view text) const {
        return k < r.tokens.size() && r.tokens[k].kind != GlslTokenKind::directive && r.tokens[k].text == text;
    }
    bool IsName(std::size_t k) const { return k < r.tokens.size() && r.tokens[k].kind == GlslTokenKind::name; }
    std::string_view Text(std::size_t k) const { return k < r.tokens.size() ? r.tokens[k].text : std::string_view(); }

    // The token after the bracket that opens at k closes, none when it does not.
    std::size_t AfterClose(std::size_t k) const {
        // One depth serves all three bracket kinds, without checking that they pair up. For ( a [
        // 0 ] ) from index 0 the depth runs 1, 2, 1, 0 and the answer is 6; the closing bracket
        // itself is at the answer minus 1.
        int depth = 0;
        for (std::size_t i = k; i < r.tokens.size(); ++i) {
            const std::string_view t = r.tokens[i].kind == GlslTokenKind::punct ? r.tokens[i].text : "";
            if (t == "(" || t == "[" || t == "{") {
                ++depth;
            } else if (t == ")" || t == "]" || t == "}") {
                if (--depth == 0) {
                    return i + 1;
                }
            }
        }
        return none;
    }
};

// A whole-number literal's value: decimal, octal or hex, a 'u' after it.
bool LiteralInt(std::string_view text, long long& value) {
    if (!text.empty() && (text.back() == 'u' || text.back() == 'U')) {
        text.remove_suffix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        // A leading 0 means octal, as in GLSL: 010 is 8, and 08 is refused because its 8 is not
        // below the base. A lone 0 stays decimal.
        base = 8;
    }
    // Twelve digits are at most 48 bits even in hex, so the sum below cannot overflow a long long.
    // Longer literals are refused.
    if (text.empty() || text.size() > 12) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'             ? c - 'a' + 10
            : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                               : 99;
        if (digit >= base) {
            return false;
        }
        value = value * base + digit;
    }
    return true;
}

// A constant int at token k: a literal, its negation (k moved past it), or a
// name declared "const int NAME = literal;" once.
bool ConstantInt(const Tokens& t, std::size_t& k, long long& value) {
    // k ends one past the operand even when the answer is false; value means nothing then, so look
    // at the result first.
    bool negative = false;
    if (t.Is(k, "-")) {
        negative = true;
        ++k;
    }
    bool known = false;
    if (k < t.Size() && t.r.tokens[k].kind == GlslTokenKind::number) {
        known = LiteralInt(t.Text(k), value);
    } else if (t.IsName(k)) {
        // Scope is not tracked, so two matching declarations of one name leave it unknown. The
        // initialiser must be a single literal: N = 4 matches, N = 2 * 2 does not.
        int declared = 0;
        for (std::size_t i = 2; i + 3 < t.Size(); ++i) {
            if (t.Text(i) == t.Text(k) && t.Is(i - 2, "const") && (t.Is(i - 1, "int") || t.Is(i - 1, "uint")) &&
                t.Is(i + 1, "=") && t.r.tokens[i + 2].kind == GlslTokenKind::number && t.Is(i + 3, ";")) {
                ++declared;
                known = LiteralInt(t.Text(i + 2), value);
            }
        }
        known = known && declared == 1;
    }
    ++k;
    if (negative) {
        value = -value;
    }
    return known;
}

unsigned long long Product(unsigned long long a, unsigned long long b) {
    // Dividing the cap first shows whether the product would pass it, so a * b cannot overflow.
    // Two nested loops of 2000000 make 4e12, past 2^40 (about 1.1e12), and give the cap.
    return a != 0 && b > countCap / a ? countCap : std::min(a * b, countCap);
}

// Counts the EmitVertex() calls of the statement at k, moving k past it;
// false when they cannot be counted.
bool CountStatement(const Tokens& t, std::size_t& k, unsigned long long& count);

// The tokens [from, to) hold no EmitVertex.
bool NoEmit(const Tokens& t, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to && i < t.Size(); ++i) {
        if (t.Is(i, "EmitVertex")) {
            return false;
        }
    }
    return true;
}

// The times a for loop whose '(' is at open runs, from its header alone.
bool LoopTimes(const Tokens& t, std::size_t open, std::size_t close, std::string_view& counter,
               unsigned long long& times) {
    // close is the header's ')', and an accepted step must end exactly there, so ++i, ++j is
    // refused. The same counter name must stand in all three parts of the header.
    std::size_t k = open + 1;
    if (t.Is(k, "int") || t.Is(k, "uint")) {
        ++k;
    }
    if (!t.IsName(k) || !t.Is(k + 1, "=")) {
        return false;
    }
    counter = t.Text(k);
    k += 2;
    long long from = 0;
    long long to = 0;
    if (!ConstantInt(t, k, from) || !t.Is(k, ";") || t.Text(k + 1) != counter) {
        return false;
    }
    k += 2;
    const std::string_view compare = t.Text(k++);
    if (!ConstantInt(t, k, to) || !t.Is(k, ";")) {
        return false;
    }
    ++k;
    int step = 0;
    if ((t.Text(k) == counter && t.Is(k + 1, "++") && k + 2 == close) ||
        (t.Is(k, "++") && t.Text(k + 1) == counter && k + 2 == close) ||
        (t.Text(k) == counter && t.Is(k + 1, "+=") && t.Is(k + 2, "1") && k + 3 == close)) {
        step = 1;
    } else if ((t.Text(k) == counter && t.Is(k + 1, "--") && k + 2 == close) ||
               (t.Is(k, "--") && t.Text(k + 1) == counter && k + 2 == close) ||
               (t.Text(k) == counter && t.Is(k + 1, "-=") && t.Is(k + 2, "1") && k + 3 == close)) {
        step = -1;
    } else {
        return false;
    }
    // i = 0; i < 4; ++i gives 4 - 0 = 4, and i = 3; i >= 0; --i gives 3 - 0 + 1 = 4. With != the
    // bound must lie in the step's direction, since the counter would otherwise walk away from it.
    long long n = 0;
    if (step == 1 && compare == "<") {
        n = to - from;
    } else if (step == 1 && compare == "<=") {
        n = to - from + 1;
    } else if (step == 1 && compare == "!=" && to >= from) {
        n = to - from;
    } else if (step == -1 && compare == ">") {
        n = from - to;
    } else if (step == -1 && compare == ">=") {
        n = from - to + 1;
    } else if (step == -1 && compare == "!=" && from >= to) {
        n = from - to;
    } else {
        return false;
    }
    // A condition false from the start, such as i = 5; i < 2, gives -3: that is 0 runs, not a huge
    // unsigned number.
    times = n > 0 ? static_cast<unsigned long long>(n) : 0;
    return true;
}

// A body that leaves its loop early or changes the loop's counter runs an
// unknown number of times.
bool RunsAsCounted(const Tokens& t, std::size_t from, std::size_t to, std::string_view counter) {
    // Nested loops are scanned too, so a break that leaves just an inner loop also makes the count
    // unknown.
    for (std::size_t i = from; i < to; ++i) {
        if (t.Is(i, "break") || t.Is(i, "continue")) {
            return false;
        }
        if (t.Text(i) == counter && t.IsName(i)) {
            const std::string_view next = t.Text(i + 1);
            const std::string_view before = i > 0 ? t.Text(i - 1) : "";
            if (next == "=" || next == "+=" || next == "-=" || next == "*=" || next == "/=" || next == "++" ||
                next == "--" || before == "++" || before == "--") {
                return false;
            }
        }
    }
    return true;
}

// Recursive descent with one case per statement form, each leaving k on the token after the
// statement. After false neither k nor count means anything (k may be none), so callers give up at
// once.
bool CountStatement(const Tokens& t, std::size_t& k, unsigned long long& count) {
    count = 0;
    if (k >= t.Size()) {
        return false;
    }
    if (t.Is(k, "{")) {
        const std::size_t end = t.AfterClose(k);
        if (end == none) {
            return false;
        }
        ++k;
        // end - 1 is the block's '}', so an empty block counts 0. Statements in sequence add up,
        // clamped after each addition to keep the sum far from overflow.
        while (k < end - 1) {
            unsigned long long inner = 0;
            if (!CountStatement(t, k, inner)) {
                return false;
            }
            count = std::min(count + inner, countCap);
        }
        k = end;
        return true;
    }
    if (t.Is(k, "if") && t.Is(k + 1, "(")) {
        k = t.AfterClose(k + 1);
        unsigned long long then = 0;
        unsigned long long otherwise = 0;
        if (k == none || !CountStatement(t, k, then)) {
            return false;
        }
        // The recursive call has already consumed an inner if together with its own else, so an
        // else found here belongs to this if.
        if (t.Is(k, "else")) {
            ++k;
            if (!CountStatement(t, k, otherwise)) {
                return false;
            }
        }
        // One branch runs, so the larger is the most it can emit: 4 against 6 gives 6, not 10.
        count = std::max(then, otherwise);
        return true;
    }
    if (t.Is(k, "for") && t.Is(k + 1, "(")) {
        const std::size_t open = k + 1;
        const std::size_t body = t.AfterClose(open);
        if (body == none) {
            return false;
        }
        // The body is counted before the header is read, because a loop that emits nothing needs
        // no constant bounds. Afterwards k is past the body, which makes [body, k) the range for
        // RunsAsCounted.
        k = body;
        unsigned long long once = 0;
        if (!CountStatement(t, k, once)) {
            return false;
        }
        if (once == 0) {
            return true;
        }
        std::string_view counter;
        unsigned long long times = 0;
        if (!LoopTimes(t, open, body - 1, counter, times) || !RunsAsCounted(t, body, k, counter)) {
            return false;
        }
        // Two emits in a body run 3 times give 6; an enclosing for multiplies that again.
        count = Product(once, times);
        return true;
    }
    if (t.Is(k, "while") || t.Is(k, "do") || t.Is(k, "switch")) {
        // Counted only when it emits nothing: find its end by its brackets.
        std::size_t end = k + 1;
        if (t.Is(k, "do")) {
            unsigned long long inner = 0;
            if (!CountStatement(t, end, inner) || inner != 0 || !t.Is(end, "while")) {
                return false;
            }
            end = t.AfterClose(end + 1);
            end = end == none || !t.Is(end, ";") ? none : end + 1;
        } else {
            end = t.AfterClose(k + 1);
            unsigned long long inner = 0;
            if (end != none && !CountStatement(t, end, inner)) {
                return false;
            }
        }
        // This covers the condition too, which the walk over the body does not see.
        if (end == none || !NoEmit(t, k, end)) {
            return false;
        }
        k = end;
        return true;
    }
    // A plain statement, to its ';' outside brackets.
    while (k < t.Size() && !t.Is(k, ";")) {
        if (t.Is(k, "}")) {
            return false;
        }
        // Brackets are jumped whole so that a ';' or '}' inside them does not end the statement;
        // emits between them are still counted.
        if (t.Is(k, "(") || t.Is(k, "[") || t.Is(k, "{")) {
            const std::size_t end = t.AfterClose(k);
            if (end == none) {
                return false;
            }
            for (std::size_t i = k; i < end; ++i) {
                count += t.Is(i, "EmitVertex") ? 1 : 0;
            }
            k = end;
            continue;
        }
        count += t.Is(k, "EmitVertex") ? 1 : 0;
        ++k;
    }
    if (k >= t.Size()) {
        return false;
    }
    ++k;
    return true;
}

// The number of layout(..., max_vertices = N) out;, none when there is none.
std::size_t MaxVerticesNumber(const Tokens& t, long long& value) {
    for (std::size_t k = 0; k + 1 < t.Size(); ++k) {
        if (!t.Is(k, "layout") || !t.Is(k + 1, "(")) {
            continue;
        }
        const std::size_t end = t.AfterClose(k + 1);
        // The out must follow directly, so layout(points) in; is passed over.
        if (end == none || !t.Is(end, "out")) {
            continue;
        }
        for (std::size_t i = k + 2; i + 2 < end; ++i) {
            if (t.Is(i, "max_vertices") && t.Is(i + 1, "=")) {
                std::size_t at = i + 2;
                // ConstantInt moves its index, so the place of the value's first token is kept
                // apart for the caller to report.
                const std::size_t number = at;
                if (ConstantInt(t, at, value)) {
                    return number;
                }
            }
        }
    }
    return none;
}

// The '{' of main's body, none when there is none.
std::size_t MainBody(const Tokens& t) {
    for (std::size_t k = 1; k + 3 < t.Size(); ++k) {
        if (t.Is(k, "main") && t.Is(k - 1, "void") && t.Is(k + 1, "(")) {
            const std::size_t after = t.AfterClose(k + 1);
            // The '{' tells a definition from a prototype, void main();, which is passed over.
            if (after != none && t.Is(after, "{")) {
                return after;
            }
        }
    }
    return none;
}

bool IsVectorType(std::string_view name) {
    return name == "vec2" || name == "vec3" || name == "vec4" || name == "dvec2" || name == "dvec3" ||
        name == "dvec4";
}

// A number literal whose value is zero: 0, 0.0, .0, 0.f, 0e5, 0x0.
bool IsZeroLiteral(std::string_view text) {
    bool digit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == 'e' || c == 'E') {
            break;
        }
        if (c == 'x' || c == 'X') {
            continue;
        }
        if (c >= '1' && c <= '9') {
            return false;
        }
        if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
            // hex digits count only after 0x; a suffix (f, lf) is no digit
            if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X')) {
                return false;
            }
        }
        digit = digit || c == '0';
    }
    return digit;
}

// A constructor of zeros at k (vec3(0.0), vec3(0, -0.0, 0)): the token after
// its ')', none when it is something else.
std::size_t AfterZeroVector(const Tokens& t, std::size_t k) {
    if (!IsVectorType(t.Text(k)) || !t.Is(k + 1, "(")) {
        return none;
    }
    // Reads one number per turn, its sign skipped since -0.0 is zero too. The arguments are not
    // counted against the vector's size; an empty vec3() or a name among them gives none.
    std::size_t i = k + 2;
    while (true) {
        if (t.Is(i, "-") || t.Is(i, "+")) {
            ++i;
        }
        if (i >= t.Size() || t.r.tokens[i].kind != GlslTokenKind::number || !IsZeroLiteral(t.Text(i))) {
            return none;
        }
        ++i;
        if (t.Is(i, ")")) {
            return i + 1;
        }
        if (!t.Is(i, ",")) {
            return none;
        }
        ++i;
    }
}

// A name declared once, "[const] vecN NAME = vecN(zeros);", a const or
// nothing assigning to it after.
bool IsZeroVectorName(const Tokens& t, std::string_view name) {
    // A parameter such as vec3 n counts as a declaration too, so a name used for both is refused.
    std::size_t declaration = none;
    for (std::size_t k = 1; k + 1 < t.Size(); ++k) {
        if (t.Text(k) == name && t.IsName(k) && IsVectorType(t.Text(k - 1))) {
            if (declaration != none) {
                return false;  // two declarations: which one is used is a question of scope
            }
            declaration = k;
        }
    }
    if (declaration == none || !t.Is(declaration + 1, "=")) {
        return false;
    }
    const std::size_t after = AfterZeroVector(t, declaration + 2);
    if (after == none || !(t.Is(after, ";") || t.Is(after, ","))) {
        return false;
    }
    // The compiler rejects writes to a const, so the search for them is not needed.
    if (declaration >= 2 && t.Is(declaration - 2, "const")) {
        return true;
    }
    for (std::size_t k = 0; k < t.Size(); ++k) {
        // Calls are not traced to their arguments, so one such parameter anywhere in the block
        // refuses the name. An out after ';' or ')' is a stage output and does not count.
        if (t.Is(k, "inout") || (t.Is(k, "out") && k > 0 && (t.Is(k - 1, "(") || t.Is(k - 1, ",")))) {
            return false;  // a function may write it
        }
        if (k == declaration || t.Text(k) != name || !t.IsName(k)) {
            continue;
        }
        const std::string_view next = t.Text(k + 1);
        const std::string_view before = k > 0 ? t.Text(k - 1) : "";
        // A '.' or '[' may start a write to one component (n.x = 1.0), so even a read of n.x
        // refuses the name.
        if (next == "=" || next == "+=" || next == "-=" || next == "*=" || next == "/=" || next == "++" ||
            next == "--" || next == "." || next == "[" || before == "++" || before == "--") {
            return false;
        }
    }
    return true;
}

}  // namespace

// found is written just before returning true and left alone otherwise. With max_vertices = 4 and
// a loop of 3 runs over 2 emits it holds 6 and 4; a count equal to the limit is no finding. The
// emitted number may be countCap instead of the exact count.
bool EmitsBeyondMaxVertices(const GlslReading& r, EmitOverflow& found) {
    const Tokens t{r};
    long long declared = 0;
    const std::size_t number = MaxVerticesNumber(t, declared);
    std::size_t k = MainBody(t);
    // A negative limit is turned away here, before the casts to unsigned would make it a huge
    // number.
    if (number == none || k == none || declared < 0) {
        return false;
    }
    const std::size_t end = t.AfterClose(k);
    // An EmitVertex() in a function of the block's own is not counted.
    if (end == none || !NoEmit(t, 0, k) || !NoEmit(t, end, t.Size())) {
        return false;
    }
    unsigned long long emitted = 0;
    if (!CountStatement(t, k, emitted) || emitted <= static_cast<unsigned long long>(declared)) {
        return false;
    }
    found = EmitOverflow{number, emitted, static_cast<unsigned long long>(declared)};
    return true;
}

std::vector<std::size_t> ZeroVectorNormalizations(const GlslReading& r) {
    const Tokens t{r};
    std::vector<std::size_t> found;
    for (std::size_t k = 0; k + 2 < t.Size(); ++k) {
        if (!t.Is(k, "normalize") || !t.Is(k + 1, "(")) {
            continue;
        }
        // The ')' must follow at once, so that the zero vector is the whole argument:
        // normalize(vec3(0.0) + v) is not matched.
        const std::size_t after = AfterZeroVector(t, k + 2);
        if ((after != none && t.Is(after, ")")) ||
            (t.IsName(k + 2) && t.Is(k + 3, ")") && IsZeroVectorName(t, t.Text(k + 2)))) {
            found.push_back(k);
        }
    }
    return found;
}
