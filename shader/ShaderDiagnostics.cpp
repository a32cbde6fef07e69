#include "ShaderDiagnostics.h"

#include "ConsoleText.h"
#include "GlslCharacters.h"
#include "GlslExpressions.h"
#include "GlslScan.h"
#include "GlslSilentMistakes.h"
#include "ShaderLogLines.h"
#include "TextColumns.h"

#include <algorithm>

namespace {

// The numbers 0 to 2 are the stages the messages can name; another type still gets a usable word,
// so callers need not check the range first. The results are literals and need no owner.
const char* StageName(int type) {
    switch (type) {
    case 0:
        return "vertex shader";
    case 1:
        return "fragment shader";
    case 2:
        return "geometry shader";
    default:
        return "code block";
    }
}

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// substr clamps to the end of text, so a text shorter than start compares unequal instead of
// reading past its end.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// "a vec3", "an int", "an ivec2", "a uint".
std::string WithArticle(std::string_view type) {
    const char first = type.empty() ? 'x' : type[0];
    const bool vowel = first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'A' || first == 'E' ||
        first == 'I' || first == 'O' || first == 'U';
    return (vowel ? "an " : "a ") + std::string(type);
}

// A block's reading and where its lines are in the file.
struct Block {
    // Held by reference: the DiagnosticBlock must outlive this Block. CheckPrograms relies on this
    // for its whole vector of blocks.
    const DiagnosticBlock& b;
    GlslReading r;

    explicit Block(const DiagnosticBlock& block) : b(block), r(ReadGlsl(block.source)) {}

    unsigned long long FileLine(unsigned bodyLine) const { return b.beginLine + bodyLine; }
    unsigned BodyLine(unsigned long long fileLine) const {
        return fileLine > b.beginLine ? static_cast<unsigned>(fileLine - b.beginLine) : 0;
    }
    // Out-of-range lines give an empty view, so callers may pass 0 (no line) or one past the last
    // line without a check of their own.
    std::string_view Text(unsigned bodyLine) const {
        return bodyLine >= 1 && bodyLine <= r.lines.size() ? r.lines[bodyLine - 1] : std::string_view();
    }

    // column and length are bytes of the line, as the reading counts them;
    // the diagnostic counts characters.
    ShaderDiagnostic At(unsigned bodyLine, unsigned column, std::size_t length, std::string message,
                        std::string severity = "error") const {
        ShaderDiagnostic d;
        const std::string_view text = Text(bodyLine);
        d.severity = std::move(severity);
        d.line = bodyLine == 0 ? 0 : FileLine(bodyLine);
        d.column = CharacterColumn(text, column);
        d.endColumn = column != 0 && length != 0 ? CharacterColumn(text, column + length) : 0;
        d.message = std::move(message);
        d.block = b.name;
        d.sourceLine = std::string(text);
        return d;
    }

    // The tokens of a body line, by index into r.tokens.
    std::vector<std::size_t> TokensOn(unsigned bodyLine) const {
        std::vector<std::size_t> on;
        // The binary search needs r.tokens in ascending line order. The indices come back
        // ascending too, and since they index the whole token list, callers can look at k - 1 and
        // k + 1 even when those tokens are on another line.
        const auto first = std::lower_bound(r.tokens.begin(), r.tokens.end(), bodyLine,
                                            [](const GlslToken& t, unsigned line) { return t.line < line; });
        for (auto it = first; it != r.tokens.end() && it->line == bodyLine; ++it) {
            on.push_back(static_cast<std::size_t>(it - r.tokens.begin()));
        }
        return on;
    }

    // Entries with storage "block" are interface blocks, kept in the same list under the block's
    // name, and are passed over because that name is not a value. With a name declared twice the
    // first declaration is given. The pointer is into r.variables and lasts as long as this Block
    // stays put.
    const GlslVariable* Variable(std::string_view name) const {
        for (const GlslVariable& v : r.variables) {
            if (v.name == name && v.storage != "block") {
                return &v;
            }
        }
        return nullptr;
    }

    // Variables and functions, without interface block names. Struct and macro names are not in
    // here; UndeclaredUses adds them itself. The views point into r, so they must not outlive this
    // Block.
    std::vector<std::string_view> DeclaredNames() const {
        std::vector<std::string_view> names;
        for (const GlslVariable& v : r.variables) {
            if (v.storage != "block") {
                names.push_back(v.name);
            }
        }
        for (const std::string& f : r.functions) {
            names.push_back(f);
        }
        return names;
    }
};

bool IsPunct(const GlslToken& t, std::string_view p) { return t.kind == GlslTokenKind::punct && t.text == p; }

// Arguments of the call whose '(' is at token open: 0 for "()".
int ArgumentCount(const GlslReading& r, std::size_t open) {
    // Only commas at depth 1 separate this call's arguments. For "f(a, vec2(b, c))" the comma
    // after a counts and the one inside vec2 is at depth 2, so the result is 2.
    int depth = 0;
    int commas = 0;
    bool any = false;
    for (std::size_t k = open; k < r.tokens.size(); ++k) {
        const GlslToken& t = r.tokens[k];
        if (IsPunct(t, "(") || IsPunct(t, "[") || IsPunct(t, "{")) {
            ++depth;
        } else if (IsPunct(t, ")") || IsPunct(t, "]") || IsPunct(t, "}")) {
            if (--depth == 0) {
                return any ? commas + 1 : 0;
            }
        } else if (depth == 1 && IsPunct(t, ",")) {
            ++commas;
        }
        // k > open leaves out the opening bracket itself; without that test "()" would count as
        // one argument.
        if (k > open && depth >= 1) {
            any = true;
        }
    }
    // The tokens ran out before the bracket closed. WrongCall ignores a negative count, so a
    // half-written call is not reported as having the wrong number of arguments.
    return -1;
}

// Gives a tail to append to a message, such as "; did you mean 'color'?", or nothing when
// ClosestName finds no candidate, so callers can add it unconditionally.
std::string DidYouMean(std::string_view name, const std::vector<std::string_view>& candidates) {
    const std::string closest = ClosestName(name, candidates);
    return closest.empty() ? std::string() : "; did you mean " + Quoted(closest) + "?";
}

// ---- the module's words for what it finds in a block's text ----

bool IsOldFragmentOutput(std::string_view name) { return name == "gl_FragColor" || name == "gl_FragData"; }

// A fragment block whose version writes outputs of its own, not gl_FragColor.
bool WritesOwnOutputs(const Block& b) { return b.b.type == 1 && (b.r.es ? b.r.version >= 300 : b.r.version >= 130); }

std::string OldFragmentOutputWords(const Block& b, std::string_view name) {
    const GlslVariable* output = nullptr;
    for (const GlslVariable& v : b.r.variables) {
        if (output == nullptr && v.storage == "out" && v.interfaceBlock.empty()) {
            output = &v;
        }
    }
    return Quoted(name) + " is not for a #version " + std::to_string(b.r.version) + (b.r.es ? " es" : "") + " block: " +
        (output != nullptr ? "write the output this block declares, " + Quoted(output->name)
                           : "declare an output ('out vec4 fragColor;') and write that");
}

std::string WholeNumberWords(std::string_view literal, const std::string& asFloat) {
    return Quoted(literal) + " is a whole number where a float is needed: GLSL ES (the page, WebGL, phones) needs " +
        Quoted(asFloat) + " here";
}

std::string ConditionWords(const ConditionAssignment& a) {
    return "this '=' assigns" + (a.target.empty() ? std::string() : " to " + Quoted(a.target)) +
        " instead of comparing; did you mean '=='?";
}

// A character outside ASCII (its UTF-8 sequence, or a byte that begins none)
// by its code point, its name and what it is taken for.
std::string NotAsciiWords(std::string_view character) {
    std::size_t length = 1;
    const char32_t c = CharacterAt(character, 0, length);
    if (length == 1) {
        constexpr char digits[] = "0123456789ABCDEF";
        const unsigned char u = static_cast<unsigned char>(character[0]);
        return std::string("the byte 0x") + digits[u >> 4] + digits[u & 0xf] +
            " is neither ASCII nor UTF-8; GLSL takes only ASCII outside comments";
    }
    LookAlike a;
    if (!FindLookAlike(c, a)) {
        return CodePointText(c) + " is not ASCII; GLSL takes only ASCII outside comments";
    }
    const std::string named = CodePointText(c) + " " + a.name;
    if (a.looksLike.empty()) {
        return named + ", which cannot be seen, is not ASCII; delete it";
    }
    // An apostrophe quoted in double quotes.
    const auto quoted = [](const std::string& s) { return s == "'" ? "\"'\"" : Quoted(s); };
    const std::string looks = a.looksLike == " " ? "a space" : quoted(a.looksLike);
    const std::string notAscii = named + ", which looks like " + looks + ", is not ASCII; ";
    if (a.instead.empty()) {
        return notAscii + "delete it";
    }
    return notAscii + "GLSL needs " + (a.instead == " " ? "a plain space" : quoted(a.instead)) + " here";
}

// What the module finds in a block's expressions, each taken once by the
// compiler's message on it.
struct OwnFindings {
    std::vector<WholeNumberUse> wholeNumbers;
    std::vector<ConditionAssignment> conditions;
    std::vector<bool> wholeNumberTaken;
    std::vector<bool> conditionTaken;

    explicit OwnFindings(const GlslReading& r)
        : wholeNumbers(WholeNumbersForFloats(r)),
          conditions(AssignmentsInConditions(r)),
          wholeNumberTaken(wholeNumbers.size(), false),
          conditionTaken(conditions.size(), false) {}
};

// ---- compiler messages ----

// The name a message quotes: `X' (Mesa) or 'X' (ANGLE and others), the first.
std::string QuotedIn(std::string_view message) {
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '`' || message[i] == '\'') {
            // Both quoting styles close with an apostrophe, so one search serves either. An
            // opening quote without a close gives an empty name, and so does a message that quotes
            // nothing between its marks; ReadMessage tells that last case apart by looking for the
            // empty pair itself.
            const std::size_t close = message.find('\'', i + 1);
            if (close != std::string_view::npos) {
                return std::string(message.substr(i + 1, close - i - 1));
            }
            return {};
        }
    }
    return {};
}

// ANGLE's type words made GLSL's: "highp 3-component vector of float" is vec3.
std::string GlslTypeName(std::string_view words) {
    std::string text(words);
    // Qualifiers are peeled off the front only, in the order of this list, and a repeated one is
    // taken off again by the inner loop. The find must give 0, so a qualifier word further in is
    // left alone.
    for (const char* q : {"const ", "in ", "out ", "uniform ", "highp ", "mediump ", "lowp ", "smooth ", "flat "}) {
        for (std::size_t at; (at = text.find(q)) == 0;) {
            text.erase(0, std::string(q).size());
        }
    }
    // The one character before the phrase is the component count, and 21 is the length of the
    // phrase. "3-component vector of int" gives "ivec3"; an element type that is not int, uint or
    // bool gives plain "vec".
    const std::size_t vector = text.find("-component vector of ");
    if (vector != std::string::npos && vector > 0) {
        const std::string n = text.substr(vector - 1, 1);
        const std::string of = text.substr(vector + 21);
        const std::string prefix = of == "int" ? "ivec" : of == "uint" ? "uvec" : of == "bool" ? "bvec" : "vec";
        return prefix + n;
    }
    // Position 3 means the text starts with a size such as "4X4". Equal digits give the short
    // form, "mat4"; "2X3 matrix of float" gives "mat2x3".
    const std::size_t matrix = text.find(" matrix of float");
    if (matrix == 3 && (text[1] == 'X' || text[1] == 'x')) {
        return text[0] == text[2] ? "mat" + text.substr(0, 1) : "mat" + text.substr(0, 1) + "x" + text.substr(2, 1);
    }
    return text;
}

// What a message says, in the module's words; its place is found after.
enum class Said { undeclared, unknownFunction, call, syntax, swizzle, assign, knockOn, other };

// What ReadMessage learns from one message. Diagnose switches on said; from and to may stay empty
// even for an assignment, when the message does not show its types in a known form.
struct Reading {
    Said said = Said::other;
    std::string name;  // the token it names
    std::string from;  // assign: the types
    std::string to;
    bool endOfFile = false;
};

// Sorts a message by fixed phrases, the first match winning, so the order of the tests matters: a
// message with "undeclared" in it is taken as that whatever else it says. A message that matches
// nothing stays Said::other, and Diagnose then keeps its wording.
Reading ReadMessage(std::string_view m) {
    Reading r;
    r.name = QuotedIn(m);
    auto has = [m](std::string_view part) { return m.find(part) != std::string_view::npos; };
    if (has("undeclared")) {
        r.said = Said::undeclared;
    } else if (StartsWith(m, "no function with name") || has("no matching overloaded function")) {
        r.said = Said::unknownFunction;
    } else if (StartsWith(m, "no matching function for call to")) {
        r.said = Said::call;
        // Here the quotes hold a whole signature: "foo(vec3, float)" is cut to "foo" so that it
        // can match a name token. Without a bracket the name stays whole.
        r.name = r.name.substr(0, r.name.find('('));
    } else if (has("syntax error")) {
        r.said = Said::syntax;
        // An empty quoted token also stands for the end of the input, for compilers that do not
        // say so in words.
        r.endOfFile = has("unexpected end of file") || (r.name.empty() && has("''"));
        const std::string unexpected = "unexpected ";
        const std::size_t at = m.find(unexpected);
        // Without a quoted token, the word after "unexpected " up to the next comma is taken:
        // "unexpected FOO, expecting BAR" gives FOO. If that is a grammar word and not text from
        // the block, the later token search finds nothing and only the line is reported.
        if (r.name.empty() && at != std::string_view::npos) {
            const std::string_view rest = m.substr(at + unexpected.size());
            r.name = std::string(rest.substr(0, rest.find(',')));
        }
    } else if (has("swizzle") || has("field selection")) {
        r.said = Said::swizzle;
    } else if (StartsWith(m, "value of type ") && has(" cannot be assigned to variable of type ")) {
        r.said = Said::assign;
        // 14 is the length of "value of type ". The source type lies between it and " cannot be
        // assigned", and the target type is the last word of the message: "value of type vec3
        // cannot be assigned to variable of type vec4" gives vec3 and vec4.
        const std::size_t of = m.find(" cannot be assigned");
        r.from = std::string(m.substr(14, of - 14));
        r.to = std::string(m.substr(m.rfind(' ') + 1));
    } else if (has("cannot convert from ")) {
        r.said = Said::assign;
        const std::size_t from = m.find("cannot convert from '");
        const std::size_t fromEnd = m.find('\'', from + 21);
        const std::size_t to = m.find("to '", fromEnd);
        const std::size_t toEnd = to == std::string_view::npos ? to : m.find('\'', to + 4);
        // The types are filled in only when both closing quotes were found; otherwise from stays
        // empty and Diagnose falls back to wording without types.
        if (fromEnd != std::string_view::npos && toEnd != std::string_view::npos) {
            r.from = GlslTypeName(m.substr(from + 21, fromEnd - from - 21));
            r.to = GlslTypeName(m.substr(to + 4, toEnd - to - 4));
        }
    } else if (has("operands to arithmetic operators must be numeric") || m == "type mismatch" ||
               has("from a non-numeric data type") || has("used uninitialized") || has("dimension mismatch")) {
        // These errors tend to follow from an earlier one, so Diagnose marks them knockOn and
        // FoldByBlock lets a real cause take their place at the head. "type mismatch" must be the
        // whole message, since a longer one may say something of its own.
        r.said = Said::knockOn;
    }
    return r;
}

// A name token on the line: the one at the compiler's column when it names
// that, else the one occurrence; 0 when there is none or several.
std::size_t FindName(const Block& b, const std::vector<std::size_t>& on, std::string_view name, unsigned column,
                     bool afterDot) {
    std::size_t found = 0;
    int count = 0;
    for (std::size_t k : on) {
        const GlslToken& t = b.r.tokens[k];
        // A name after a dot is a member or swizzle, not a variable. Without this test a search
        // for the variable color could land on the color of "light.color".
        const bool dotted = k > 0 && IsPunct(b.r.tokens[k - 1], ".");
        if (t.text != name || dotted != afterDot) {
            continue;
        }
        // A token at the compiler's own column settles the search at once, even if the same name
        // stands earlier on the line.
        if (t.column == column) {
            return k + 1;
        }
        if (count++ == 0) {
            found = k + 1;
        }
    }
    return found;
}

// The place of a message that names a name: its first occurrence (the
// compiler stops at the first use; later ones are folded).
std::size_t FirstName(const Block& b, const std::vector<std::size_t>& on, std::string_view name, bool afterDot) {
    for (std::size_t k : on) {
        const bool dotted = k > 0 && IsPunct(b.r.tokens[k - 1], ".");
        if (b.r.tokens[k].text == name && dotted == afterDot) {
            return k + 1;
        }
    }
    return 0;
}

// With a token, line, column and length come from the token itself, which may be on another line
// than bodyLine: StatementStart can lead to an earlier one. Without a token only the line is
// given.
ShaderDiagnostic Placed(const Block& b, unsigned bodyLine, std::size_t token, std::string message) {
    if (token == 0) {
        return b.At(bodyLine, 0, 0, std::move(message));
    }
    const GlslToken& t = b.r.tokens[token - 1];
    return b.At(t.line, t.column, t.text.size(), std::move(message));
}

// The candidates for a suggestion on an undeclared name. Functions are among them, since the
// misspelt word may have been meant as either.
std::vector<std::string_view> NamesAndBuiltIns(const Block& b) {
    std::vector<std::string_view> names = b.DeclaredNames();
    for (std::string_view n : GlslBuiltInNames(b.r.es)) {
        names.push_back(n);
    }
    return names;
}

// The built-in list holds more than functions, so it is filtered here; a misspelt call is then not
// answered with the name of a built-in variable.
std::vector<std::string_view> FunctionNames(const Block& b) {
    std::vector<std::string_view> names(b.r.functions.begin(), b.r.functions.end());
    for (std::string_view n : GlslBuiltInNames(b.r.es)) {
        if (IsGlslBuiltInFunction(n, b.r.es)) {
            names.push_back(n);
        }
    }
    return names;
}

// Types and structs count as functions because GLSL constructors are written as calls, as in
// vec3(1.0). The answer decides whether Diagnose says that the function does not exist or that its
// arguments are wrong.
bool KnownFunction(const Block& b, std::string_view name) {
    return IsGlslBuiltInFunction(name, b.r.es) || IsGlslType(name) ||
        std::find(b.r.functions.begin(), b.r.functions.end(), name) != b.r.functions.end() ||
        std::find(b.r.structs.begin(), b.r.structs.end(), name) != b.r.structs.end();
}

// A call of a known function with the wrong number of arguments on the line:
// the one occurrence, its argument count, and how many it takes.
std::size_t WrongCall(const Block& b, const std::vector<std::size_t>& on, std::string_view name, int& given,
                      int& fewest, int& most) {
    // No argument range is on hand for this name, as can be for the block's own functions. Giving
    // 0 makes Diagnose speak of the arguments in general.
    if (!GlslBuiltInArity(name, fewest, most)) {
        return 0;
    }
    std::size_t found = 0;
    for (std::size_t k : on) {
        if (b.r.tokens[k].text != name || k + 1 >= b.r.tokens.size() || !IsPunct(b.r.tokens[k + 1], "(")) {
            continue;
        }
        const int n = ArgumentCount(b.r, k + 1);
        // The range is inclusive: with fewest 2 and most 3, a call with 1 or 4 arguments is wrong.
        // given is written for the match found, so callers may read it only when the result is not
        // 0.
        if (n >= 0 && (n < fewest || n > most)) {
            if (found != 0) {
                return 0;  // two: line only
            }
            found = k + 1;
            given = n;
        }
    }
    return found;
}

std::string Arguments(int n) { return n == 1 ? "1 argument" : std::to_string(n) + " arguments"; }

// The first token of the statement holding token k.
std::size_t StatementStart(const Block& b, std::size_t k) {
    // Walks back over line ends too. For "vec3 a" on one line and "= b;" on the next, starting
    // from the '=' gives the vec3 on the line above. The first token of the block also counts as a
    // start.
    while (k > 0) {
        const GlslToken& t = b.r.tokens[k - 1];
        if (IsPunct(t, ";") || IsPunct(t, "{") || IsPunct(t, "}") || t.kind == GlslTokenKind::directive) {
            break;
        }
        --k;
    }
    return k;
}

// One line of a compiler's log as the steps below read it: the block, the
// tokens of the line it names and what it says.
struct LogMessage {
    const Block& b;
    const LocatedLogLine& log;
    unsigned line;                // body line
    unsigned column;              // Mesa's column as a body column: the log's file column is that column of the line
    std::vector<std::size_t> on;  // the line's tokens
    Reading said;
    std::string own;  // the compiler's own text, " [...]", after the module's words
};

LogMessage ReadLogLine(const Block& b, const LocatedLogLine& log) {
    const std::string& m = log.parsed.message;
    const unsigned line = b.BodyLine(log.line);
    return LogMessage{b,
                      log,
                      line,
                      static_cast<unsigned>(log.column),
                      b.TokensOn(line),
                      ReadMessage(m),
                      " [" + std::string(log.candidates.empty() ? std::string_view(m) : WithoutCandidatesAre(m)) + "]"};
}

ShaderDiagnostic UndeclaredName(const LogMessage& m) {
    const std::size_t at = FirstName(m.b, m.on, m.said.name, false);
    if (IsOldFragmentOutput(m.said.name) && WritesOwnOutputs(m.b)) {
        return Placed(m.b, m.line, at, OldFragmentOutputWords(m.b, m.said.name) + m.own);
    }
    return Placed(m.b, m.line, at,
                  Quoted(m.said.name) + " is not declared" + DidYouMean(m.said.name, NamesAndBuiltIns(m.b)) + m.own);
}

// A function the block does not have, or a known one given the wrong arguments.
ShaderDiagnostic BadCall(const LogMessage& m) {
    const Block& b = m.b;
    const std::string& name = m.said.name;
    if (!KnownFunction(b, name)) {
        return Placed(b, m.line, FirstName(b, m.on, name, false),
                      "there is no function " + Quoted(name) + DidYouMean(name, FunctionNames(b)) + m.own);
    }
    int given = 0;
    int fewest = 0;
    int most = 0;
    const std::size_t wrong = WrongCall(b, m.on, name, given, fewest, most);
    if (wrong != 0) {
        const std::string takes =
            fewest == most ? Arguments(fewest) : std::to_string(fewest) + " to " + Arguments(most);
        return Placed(b, m.line, wrong, Quoted(name) + " takes " + takes + ", not " + std::to_string(given) + m.own);
    }
    return Placed(b, m.line, FindName(b, m.on, name, m.column, false),
                  "no version of " + Quoted(name) + " takes these arguments" + m.own);
}

// The token a syntax error names: at Mesa's column, or the one of that text; 0 for none.
std::size_t UnexpectedToken(const LogMessage& m) {
    std::size_t token = 0;
    for (std::size_t k : m.on) {
        if (m.b.r.tokens[k].column == m.column && m.column != 0) {
            token = k + 1;
        }
    }
    if (token == 0 && !m.said.name.empty()) {
        token = FindName(m.b, m.on, m.said.name, 0, false);
    }
    return token;
}

// A syntax error at the start of a line whose line before ends without
// ending a statement: the ';' missing there, as the token before the
// unexpected one (0 when that is not the cause).
std::size_t LacksSemicolon(const LogMessage& m) {
    if (m.said.said != Said::syntax || m.said.endOfFile) {
        return 0;
    }
    const std::size_t token = UnexpectedToken(m);
    if (token <= 1) {
        return 0;
    }
    const GlslToken& previous = m.b.r.tokens[token - 2];
    const GlslToken& unexpected = m.b.r.tokens[token - 1];
    const bool ended = IsPunct(previous, ";") || IsPunct(previous, "{") || IsPunct(previous, "}") ||
        IsPunct(previous, ",") || previous.kind == GlslTokenKind::directive;
    return previous.line < unexpected.line && !ended ? token - 1 : 0;
}

ShaderDiagnostic MissingSemicolon(const LogMessage& m, std::size_t previous) {
    const GlslToken& t = m.b.r.tokens[previous - 1];
    return m.b.At(t.line, static_cast<unsigned>(t.column + t.text.size()), 0,
                  "expected ';' after " + Quoted(t.text) + m.own);
}

// Any other syntax error (LacksSemicolon comes first).
ShaderDiagnostic SyntaxError(const LogMessage& m) {
    if (m.said.endOfFile) {
        return m.b.At(m.line, 0, 0, "the block ends in the middle of a statement" + m.own);
    }
    const std::size_t token = UnexpectedToken(m);
    if (token > 1) {
        return Placed(m.b, m.line, token, "unexpected " + Quoted(m.b.r.tokens[token - 1].text) + m.own);
    }
    return m.b.At(m.line, 0, 0, "syntax error" + m.own);
}

// A component selection the value lacks, with the components a vector has.
ShaderDiagnostic BadSwizzle(const LogMessage& m) {
    const Block& b = m.b;
    std::size_t token = FindName(b, m.on, m.said.name, m.column, true);
    for (std::size_t k : m.on) {  // a compiler may name one letter of it
        if (token == 0 && k > 0 && IsPunct(b.r.tokens[k - 1], ".") && !m.said.name.empty() &&
            b.r.tokens[k].text.find(m.said.name) != std::string_view::npos) {
            token = k + 1;
        }
    }
    const std::string swizzle = token != 0 ? std::string(b.r.tokens[token - 1].text) : m.said.name;
    std::string message = Quoted(swizzle) + " is not a component selection of this value";
    if (token > 2 && b.r.tokens[token - 3].kind == GlslTokenKind::name) {
        const GlslVariable* v = b.Variable(b.r.tokens[token - 3].text);
        if (v != nullptr && v->type.size() == 4 && StartsWith(v->type, "vec")) {
            const std::string components[] = {"x", "x, y", "x, y, z", "x, y, z, w"};
            const int n = v->type[3] - '0';
            if (n >= 2 && n <= 4) {
                message = Quoted(swizzle) + " is not a component selection of " + Quoted(v->name) + ", a " + v->type +
                    " (components " + components[n - 1] + ")";
            }
        }
    }
    return Placed(b, m.line, token, message + m.own);
}

// At the assignment's start: the first statement on the line with an '='.
ShaderDiagnostic BadAssignment(const LogMessage& m) {
    std::size_t token = 0;
    for (std::size_t k : m.on) {
        if (IsPunct(m.b.r.tokens[k], "=")) {
            token = StatementStart(m.b, k) + 1;
            break;
        }
    }
    const std::string words = m.said.from.empty()
        ? "the value has another type than the variable"
        : WithArticle(m.said.from) + " cannot be assigned to " + WithArticle(m.said.to);
    return Placed(m.b, m.line, token, words + m.own);
}

// A message the module has no words of its own for: kept where the compiler
// puts it, or at the one token it names.
ShaderDiagnostic AsTheCompilerSaid(const LogMessage& m) {
    const std::string& text = m.log.parsed.message;
    std::size_t token = 0;
    for (std::size_t k : m.on) {
        if (m.column != 0 && m.b.r.tokens[k].column == m.column) {
            token = k + 1;
        }
    }
    if (token == 0 && m.column == 0 && !m.said.name.empty()) {
        token = FindName(m.b, m.on, m.said.name, 0, false);
    }
    ShaderDiagnostic d = token != 0 ? Placed(m.b, m.line, token, text) : m.b.At(m.line, m.column, 0, text);
    if (!m.log.candidates.empty()) {
        d.message = std::string(WithoutCandidatesAre(text));
    }
    return d;
}

ShaderDiagnostic Restated(const LogMessage& m) {
    switch (m.said.said) {
    case Said::undeclared:
        return UndeclaredName(m);
    case Said::unknownFunction:
    case Said::call:
        return BadCall(m);
    case Said::syntax:
        return SyntaxError(m);
    case Said::swizzle:
        return BadSwizzle(m);
    case Said::assign:
        return BadAssignment(m);
    default:
        return AsTheCompilerSaid(m);
    }
}

// A compiler's error on what the module finds itself (GLSL ES refusing a
// whole number, a condition that is an assignment): in the module's words
// and at its place, the first finding of the line the message names.
bool AsOwnFinding(const LogMessage& m, OwnFindings& own, ShaderDiagnostic& d) {
    const std::string& text = m.log.parsed.message;
    const GlslReading& r = m.b.r;
    if (text.find("boolean") != std::string::npos) {
        for (std::size_t i = 0; i < own.conditions.size(); ++i) {
            const GlslToken& t = r.tokens[own.conditions[i].assign];
            if (!own.conditionTaken[i] && t.line == m.line) {
                own.conditionTaken[i] = true;
                d = m.b.At(t.line, t.column, 1, ConditionWords(own.conditions[i]) + m.own);
                return true;
            }
        }
    }
    // The operator, '=' ("assign" in ANGLE's words) or function it names,
    // else any message on an int.
    const std::string named = m.said.name == "assign" ? "=" : m.said.name;
    const bool onAnInt = text.find("int'") != std::string::npos || text.find(" int ") != std::string::npos;
    std::size_t chosen = own.wholeNumbers.size();
    for (std::size_t i = 0; i < own.wholeNumbers.size(); ++i) {
        const WholeNumberUse& use = own.wholeNumbers[i];
        if (own.wholeNumberTaken[i] || r.tokens[use.literal].line != m.line) {
            continue;
        }
        if (r.tokens[use.meets].text == named) {
            chosen = i;
            break;
        }
        if (onAnInt && chosen == own.wholeNumbers.size()) {
            chosen = i;
        }
    }
    if (chosen == own.wholeNumbers.size()) {
        return false;
    }
    own.wholeNumberTaken[chosen] = true;
    const GlslToken& t = r.tokens[own.wholeNumbers[chosen].literal];
    d = m.b.At(t.line, t.column, t.text.size(), WholeNumberWords(t.text, own.wholeNumbers[chosen].asFloat) + m.own);
    return true;
}

ShaderDiagnostic Diagnose(const Block& b, const LocatedLogLine& log, OwnFindings& own) {
    const LogMessage m = ReadLogLine(b, log);
    if (const std::size_t previous = LacksSemicolon(m)) {
        return MissingSemicolon(m, previous);  // an error, whatever the log calls it
    }
    ShaderDiagnostic d;
    const bool found = AsOwnFinding(m, own, d);
    if (!found) {
        d = Restated(m);
    }
    if (StartsWith(log.parsed.severity, "warning")) {
        d.severity = "warning";
    }
    d.knockOn = !found && m.said.said == Said::knockOn;
    return d;
}

// The line where a block left open should have ended: after the last line
// before `swallowed` that ends a statement or a function.
unsigned EndOfCode(const Block& b, unsigned swallowed) {
    // The test compares before it decrements, so the body sees swallowed - 1 down to 1: for 8 it
    // visits 7 to 1. For 0 or 1 the loop does not run, and the unsigned counter is not used after
    // it wraps.
    for (unsigned line = swallowed; line-- > 1;) {
        std::string_view text = b.Text(line);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
            text.remove_suffix(1);
        }
        if (!text.empty() && (text.back() == '}' || text.back() == ';')) {
            return line + 1;
        }
    }
    return swallowed;
}

// Uses in function bodies of names that nothing declares.
std::size_t UndeclaredUses(const Block& b, std::size_t& first) {
    const GlslReading& r = b.r;
    std::vector<std::string_view> known = b.DeclaredNames();
    for (const std::string& s : r.structs) {
        known.push_back(s);
    }
    for (const std::string& s : r.macros) {
        known.push_back(s);
    }
    std::sort(known.begin(), known.end());
    std::size_t count = 0;
    int depth = 0;
    for (std::size_t k = 0; k < r.tokens.size(); ++k) {
        const GlslToken& t = r.tokens[k];
        if (IsPunct(t, "{")) {
            ++depth;
        } else if (IsPunct(t, "}")) {
            depth = std::max(0, depth - 1);
        }
        if (depth == 0 || t.kind != GlslTokenKind::name || IsGlslKeywordOrType(t.text) || IsGlslBuiltIn(t.text, r.es) ||
            StartsWith(t.text, "gl_") || (k > 0 && IsPunct(r.tokens[k - 1], ".")) ||
            std::binary_search(known.begin(), known.end(), t.text)) {
            continue;
        }
        if (count++ == 0) {
            first = k;
        }
    }
    return count;
}

// ---- the module's own checks of a block's text ----

// Characters outside ASCII reported one by one up to this many a block; the
// rest are counted (a paragraph pasted into the code).
constexpr std::size_t maxCharactersNamed = 20;

// The first "/*" never closed: the rest of the block is read as comment.
void UnclosedComment(const Block& b, std::vector<ShaderDiagnostic>& out) {
    if (b.r.openCommentLine != 0) {
        out.push_back(b.At(b.r.openCommentLine, b.r.openCommentColumn, 2,
                           "this '/*' is never closed with '*/': the rest of the block is read as a comment"));
    }
}

// Characters outside ASCII in the code (comments may hold any).
void CharactersOutsideAscii(const Block& b, std::vector<ShaderDiagnostic>& out) {
    std::size_t named = 0;
    const auto report = [&](const GlslToken& t, std::size_t offset, std::size_t length) {
        if (named++ < maxCharactersNamed) {
            const std::string_view character = t.text.substr(offset, length);
            out.push_back(b.At(t.line, static_cast<unsigned>(t.column + offset), length, NotAsciiWords(character)));
        } else {
            ++out.back().moreFolded;
        }
    };
    for (const GlslToken& t : b.r.tokens) {
        if (t.kind == GlslTokenKind::punct && static_cast<unsigned char>(t.text[0]) >= 0x80) {
            report(t, 0, t.text.size());
        } else if (t.kind == GlslTokenKind::directive) {
            // A directive's line holds its comment too.
            for (std::size_t i = 0; i < t.text.size();) {
                if (t.text.substr(i, 2) == "//" || t.text.substr(i, 2) == "/*") {
                    break;
                }
                std::size_t length = 1;
                CharacterAt(t.text, i, length);
                if (static_cast<unsigned char>(t.text[i]) >= 0x80) {
                    report(t, i, length);
                }
                i += length;
            }
        }
    }
}

// A shader block without #version is read as GLSL 1.10 (GLSL ES 1.00 in the
// page): its in and out are then errors.
void MissingVersion(const Block& b, std::vector<ShaderDiagnostic>& out) {
    if (b.b.type > 2 || b.r.tokens.empty()) {
        return;
    }
    for (const GlslToken& t : b.r.tokens) {
        if (t.kind == GlslTokenKind::directive && t.text.substr(1).find("version") != std::string_view::npos) {
            return;  // the compiler judges a version line it has
        }
    }
    const bool interface = std::any_of(b.r.variables.begin(), b.r.variables.end(), [](const GlslVariable& v) {
        return v.storage == "in" || v.storage == "out" || v.storage == "block";
    });
    out.push_back(b.At(1, 1, 0, "this block has no #version line: add '#version 330 core' as its first line",
                       interface ? "error" : "warning"));
}

// gl_FragColor where the block's version writes outputs of its own.
void OldFragmentOutput(const Block& b, std::vector<ShaderDiagnostic>& out) {
    if (!WritesOwnOutputs(b)) {
        return;
    }
    for (std::size_t k = 0; k < b.r.tokens.size(); ++k) {
        const GlslToken& t = b.r.tokens[k];
        if (t.kind == GlslTokenKind::name && IsOldFragmentOutput(t.text) &&
            !(k > 0 && IsPunct(b.r.tokens[k - 1], "."))) {
            out.push_back(b.At(t.line, t.column, t.text.size(), OldFragmentOutputWords(b, t.text)));
            return;
        }
    }
}

// '=' at the top of a condition; with a bool it is valid GLSL, and a warning.
void ConditionsThatAssign(const Block& b, std::vector<ShaderDiagnostic>& out) {
    for (const ConditionAssignment& a : AssignmentsInConditions(b.r)) {
        const GlslToken& t = b.r.tokens[a.assign];
        out.push_back(b.At(t.line, t.column, 1, ConditionWords(a), a.boolean ? "warning" : "error"));
    }
}

// Whole numbers where GLSL ES needs floats: the desktop builds them, so a
// warning here; the page's compiler refuses them, in the same words.
void WholeNumbers(const Block& b, std::vector<ShaderDiagnostic>& out) {
    for (const WholeNumberUse& use : WholeNumbersForFloats(b.r)) {
        const GlslToken& t = b.r.tokens[use.literal];
        out.push_back(b.At(t.line, t.column, t.text.size(), WholeNumberWords(t.text, use.asFloat), "warning"));
    }
}

// What compiles and then fails without a word: vertices past max_vertices
// dropped, a NaN from a zero vector; warnings, since the build runs.
void SilentMistakes(const Block& b, std::vector<ShaderDiagnostic>& out) {
    EmitOverflow overflow;
    if (b.b.type == 2 && EmitsBeyondMaxVertices(b.r, overflow)) {
        const GlslToken& t = b.r.tokens[overflow.maxVertices];
        const std::string declared = std::to_string(overflow.declared);
        out.push_back(b.At(t.line, t.column, t.text.size(),
                           "this geometry shader can emit " + std::to_string(overflow.emitted) +
                               " vertices, but max_vertices is " + declared + ": the vertices after the " + declared +
                               (overflow.declared % 10 == 1 && overflow.declared % 100 != 11   ? "st"
                                    : overflow.declared % 10 == 2 && overflow.declared % 100 != 12 ? "nd"
                                    : overflow.declared % 10 == 3 && overflow.declared % 100 != 13 ? "rd"
                                                                                                   : "th") +
                               " are dropped",
                           "warning"));
    }
    for (const std::size_t call : ZeroVectorNormalizations(b.r)) {
        const GlslToken& t = b.r.tokens[call];
        out.push_back(b.At(t.line, t.column, t.text.size(),
                           "normalize of a zero vector is not a number (NaN): every value computed from it is NaN",
                           "warning"));
    }
}

}  // namespace

std::vector<ShaderDiagnostic> CheckBlockText(const DiagnosticBlock& block, bool strict, bool& refused) {
    refused = false;
    const Block b(block);
    std::vector<ShaderDiagnostic> out;
    if (b.r.longestChain > maxExpressionChain) {
        refused = true;
        out.push_back(b.At(b.r.longestLine, 0, 0,
                           "this statement has " + std::to_string(b.r.longestChain) + " operators, more than the " +
                               std::to_string(maxExpressionChain) +
                               " a shader is compiled with; split it into shorter statements (not compiled)"));
    }
    if (strict && b.r.deepestNesting > maxExpressionNesting) {
        refused = true;
        out.push_back(b.At(b.r.deepestLine, 0, 0,
                           "brackets nest " + std::to_string(b.r.deepestNesting) + " deep here, more than the " +
                               std::to_string(maxExpressionNesting) + " a shader is compiled with (not compiled)"));
    }
    std::size_t first = 0;
    const std::size_t undeclared = refused || !strict ? 0 : UndeclaredUses(b, first);
    if (undeclared > maxUndeclaredUses) {
        refused = true;
        const GlslToken& t = b.r.tokens[first];
        out.push_back(b.At(t.line, t.column, t.text.size(),
                           std::to_string(undeclared) + " uses of names that are not declared, the first " +
                               Quoted(t.text) + "; more than " + std::to_string(maxUndeclaredUses) +
                               ", so the block is not compiled"));
    }
    UnclosedComment(b, out);
    CharactersOutsideAscii(b, out);
    MissingVersion(b, out);
    OldFragmentOutput(b, out);
    if (!refused) {
        ConditionsThatAssign(b, out);
        WholeNumbers(b, out);
        SilentMistakes(b, out);
    }
    // A block left open runs on into the text after it: where its code
    // ends, text follows.
    if (block.endLine == 0) {
        const unsigned lines = static_cast<unsigned>(b.r.lines.size());
        const unsigned at = EndOfCode(b, lines + 1);
        bool textAfter = false;
        for (unsigned line = at; line <= lines; ++line) {
            textAfter = textAfter || b.Text(line).find_first_not_of(" \t\r") != std::string_view::npos;
        }
        if (textAfter) {
            out.push_back(b.At(at, 0, 0,
                               "block " + block.name + " (line " + std::to_string(block.beginLine) +
                                   ") has no #endglsl: it should end here; the text after this is read as GLSL"));
        }
    }
    if (b.r.strayCloseLine != 0) {
        out.push_back(b.At(b.r.strayCloseLine, b.r.strayCloseColumn, 1, "this '}' closes nothing"));
    } else if (b.r.unclosedLine != 0 && b.r.openCommentLine == 0) {  // a comment left open hides the '}'
        // The fix goes after the last line of code.
        unsigned last = static_cast<unsigned>(b.r.lines.size());
        while (last > 0 && b.Text(last).find_first_not_of(" \t\r") == std::string_view::npos) {
            --last;
        }
        const std::string_view text = b.Text(last);
        const std::size_t end = text.find_last_not_of(" \t\r");
        out.push_back(b.At(last, static_cast<unsigned>(end == std::string_view::npos ? 1 : end + 2), 0,
                           "expected '}' before the end of the block, to close the '{' of line " +
                               std::to_string(b.FileLine(b.r.unclosedLine))));
    }
    return out;
}

std::vector<ShaderDiagnostic> CheckFileText(std::string_view start) {
    const WideEncoding encoding = DetectWideEncoding(start);
    if (encoding == WideEncoding::none) {
        return {};
    }
    ShaderDiagnostic d;
    d.severity = "error";
    d.message =
        encoding == WideEncoding::utf16 ? "saved as UTF-16: save it as UTF-8" : "saved as UTF-32: save it as UTF-8";
    d.cause = true;
    return {d};
}

std::vector<ShaderDiagnostic> DiagnoseCompilerLog(std::string_view log, const DiagnosticBlock& block) {
    const Block b(block);
    OwnFindings own(b.r);
    std::vector<ShaderDiagnostic> out;
    std::size_t skipped = 0;
    std::size_t read = 0;
    for (const LocatedLogLine& one : LocateCompilerLog(log, block.beginLine, block.source)) {
        if (read >= maxLogLinesRead) {
            ++skipped;
            continue;
        }
        ++read;
        if (!one.known) {
            ShaderDiagnostic d;
            d.severity = "error";
            d.message = one.raw;
            d.block = block.name;
            out.push_back(std::move(d));
            continue;
        }
        out.push_back(Diagnose(b, one, own));
    }
    if (skipped != 0 && !out.empty()) {
        out.back().moreFolded += skipped;
    }
    return out;
}

namespace {

// The checks' findings, each place and message once.
struct Findings {
    std::vector<ShaderDiagnostic> out;

    void Add(ShaderDiagnostic d) {
        for (const ShaderDiagnostic& e : out) {
            if (e.line == d.line && e.column == d.column && e.message == d.message) {
                return;
            }
        }
        out.push_back(std::move(d));
    }
};

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The first block of that name; null for none.
const Block* FindBlock(const std::vector<Block>& read, const std::string& name) {
    for (const Block& b : read) {
        if (b.b.name == name) {
            return &b;
        }
    }
    return nullptr;
}

// gl_FragColor written instead of the block's outputs: said at its use.
bool WritesOldOutput(const Block& b) {
    return std::any_of(b.r.tokens.begin(), b.r.tokens.end(),
                       [](const GlslToken& t) { return t.kind == GlslTokenKind::name && IsOldFragmentOutput(t.text); });
}

// Outputs of the shader stages never written, each block once.
void UnwrittenOutputs(const std::vector<Block>& read, const std::vector<std::string>& unchecked, Findings& found) {
    for (const Block& b : read) {
        for (const GlslVariable& v : b.r.variables) {
            if (v.storage != "out" || b.b.type > 2 || Contains(unchecked, b.b.name) || WritesOldOutput(b)) {
                continue;
            }
            std::size_t uses = 0;
            for (std::size_t k = 0; k < b.r.tokens.size(); ++k) {
                const GlslToken& t = b.r.tokens[k];
                if (t.kind == GlslTokenKind::name && t.text == v.name && !(t.line == v.line && t.column == v.column) &&
                    !(k > 0 && IsPunct(b.r.tokens[k - 1], "."))) {
                    ++uses;
                }
            }
            if (uses == 0) {
                found.Add(b.At(v.line, v.column, v.name.size(),
                               "the " + std::string(StageName(b.b.type)) + " declares the output " + Quoted(v.name) +
                                   " but never writes it"));
            }
        }
    }
}

// A block a program asks for that the file lacks, with the closest name it has.
ShaderDiagnostic MissingBlock(const std::vector<Block>& read, const std::vector<std::string_view>& blockNames,
                              const std::string& name) {
    const std::string closest = ClosestName(name, blockNames);
    const Block* near = closest.empty() ? nullptr : FindBlock(read, closest);
    ShaderDiagnostic d;
    d.severity = "error";
    d.line = near == nullptr ? 0 : near->b.beginLine;
    d.message = "a program asks for block " + Quoted(name) + ", which the file lacks";
    if (near != nullptr) {
        d.message += "; did you mean " + Quoted(closest) + " (line " + std::to_string(near->b.beginLine) + ")?";
    }
    // A block left open ends the file's reading: what it hides follows from it.
    for (const Block& open : read) {
        if (open.b.endLine == 0 && near == nullptr) {
            d.block = open.b.name;
            d.knockOn = true;
        }
    }
    return d;
}

// The program's blocks in order into stages; false, with each missing one
// found, when the file lacks any.
bool FindStages(const DiagnosticProgram& program, const std::vector<Block>& read,
                const std::vector<std::string_view>& blockNames, std::vector<const Block*>& stages, Findings& found) {
    bool complete = true;
    for (const std::string& name : program.blocks) {
        const Block* b = FindBlock(read, name);
        if (b == nullptr) {
            complete = false;
            found.Add(MissingBlock(read, blockNames, name));
            continue;
        }
        stages.push_back(b);
    }
    return complete;
}

// One input of the later stage against what the earlier one writes. With
// typesOnly (a stage did not compile) only an input both declare is judged,
// by its type: the compiler's errors on its uses follow from that.
void CheckStageInput(const Block& earlier, const Block& later, const GlslVariable& in, bool typesOnly,
                     Findings& found) {
    const bool block = in.storage == "block" && in.type == "in";
    const std::string what = block ? "block " + Quoted(in.name) : Quoted(in.name);
    const GlslVariable* out = nullptr;
    std::vector<std::string_view> outs;
    std::vector<const GlslVariable*> outVariables;
    for (const GlslVariable& o : earlier.r.variables) {
        const bool outBlock = o.storage == "block" && o.type == "out";
        if (block ? outBlock : (o.storage == "out" && o.interfaceBlock.empty())) {
            outs.push_back(o.name);
            outVariables.push_back(&o);
            if (o.name == in.name) {
                out = &o;
            }
        }
    }
    const std::string reads = "the " + std::string(StageName(later.b.type)) + " reads " + what;
    if (out == nullptr && typesOnly) {
        return;
    }
    if (out == nullptr) {
        std::string message = reads + ", which the " + StageName(earlier.b.type) + " does not write";
        const std::string closest = ClosestName(in.name, outs);
        for (const GlslVariable* o : outVariables) {
            if (o->name == closest) {
                message +=
                    " (it writes " + Quoted(closest) + ", line " + std::to_string(earlier.FileLine(o->line)) + ")";
            }
        }
        found.Add(later.At(in.line, in.column, in.name.size(), message));
    } else if (!block && out->type != in.type) {
        ShaderDiagnostic d = later.At(in.line, in.column, in.name.size(),
                                      reads + " as " + WithArticle(in.type) + ", but the " + StageName(earlier.b.type) +
                                          " writes it as " + WithArticle(out->type) + " (line " +
                                          std::to_string(earlier.FileLine(out->line)) + ")");
        d.cause = true;
        found.Add(std::move(d));
    }
}

// Each stage's inputs from the stage before it.
void CheckStageInputs(const std::vector<const Block*>& stages, bool typesOnly, Findings& found) {
    for (std::size_t s = 1; s < stages.size(); ++s) {
        for (const GlslVariable& in : stages[s]->r.variables) {
            const bool block = in.storage == "block" && in.type == "in";
            if (in.storage != "in" && !block) {
                continue;
            }
            if (in.storage == "in" && !in.interfaceBlock.empty()) {
                continue;  // an instance or member: its block is checked
            }
            CheckStageInput(*stages[s - 1], *stages[s], in, typesOnly, found);
        }
    }
}

// The uniforms the program sets, spelt otherwise in its blocks.
void CheckUniformNames(const DiagnosticProgram& program, const std::vector<const Block*>& stages, Findings& found) {
    for (const std::string& uniform : program.uniforms) {
        std::vector<std::string_view> declared;
        std::vector<std::pair<const Block*, const GlslVariable*>> where;
        bool declaredAsSet = false;
        for (const Block* b : stages) {
            for (const GlslVariable& v : b->r.variables) {
                if (v.storage == "uniform") {
                    declaredAsSet = declaredAsSet || v.name == uniform;
                    declared.push_back(v.name);
                    where.emplace_back(b, &v);
                }
            }
        }
        if (declaredAsSet) {
            continue;
        }
        const std::string closest = ClosestName(uniform, declared);
        for (const auto& [b, v] : where) {
            if (v->name == closest && !Contains(program.uniforms, closest)) {
                found.Add(b->At(v->line, v->column, v->name.size(),
                                "the program sets the uniform " + Quoted(uniform) + ", but this block declares " +
                                    Quoted(closest) + "; did you mean " + Quoted(uniform) + "?"));
                break;
            }
        }
    }
}

// A uniform two stages of the program declare with two types: the link
// fails, naming neither place; said at both declarations.
void CheckUniformTypes(const std::vector<const Block*>& stages, Findings& found) {
    for (std::size_t s = 0; s < stages.size(); ++s) {
        for (std::size_t o = s + 1; o < stages.size(); ++o) {
            for (const GlslVariable& u : stages[s]->r.variables) {
                for (const GlslVariable& v : stages[o]->r.variables) {
                    if (u.storage != "uniform" || v.storage != "uniform" || u.name != v.name ||
                        !u.interfaceBlock.empty() || !v.interfaceBlock.empty() ||
                        (u.type == v.type && u.array == v.array)) {
                        continue;
                    }
                    const auto one = [&](const Block& here, const GlslVariable& x, const Block& there,
                                         const GlslVariable& y) {
                        found.Add(here.At(x.line, x.column, x.name.size(),
                                          "the uniform " + Quoted(x.name) + " is " + WithArticle(x.type) +
                                              (x.array ? " array" : "") + " here, but the " + StageName(there.b.type) +
                                              " declares it " + WithArticle(y.type) + (y.array ? " array" : "") +
                                              " (line " + std::to_string(there.FileLine(y.line)) +
                                              "): give it one type in both"));
                    };
                    one(*stages[s], u, *stages[o], v);
                    one(*stages[o], v, *stages[s], u);
                }
            }
        }
    }
}

}  // namespace

std::vector<ShaderDiagnostic> CheckPrograms(const std::vector<DiagnosticBlock>& blocks,
                                            const std::vector<DiagnosticProgram>& programs,
                                            const std::vector<std::string>& unchecked) {
    std::vector<Block> read;
    read.reserve(blocks.size());
    std::vector<std::string_view> blockNames;
    for (const DiagnosticBlock& block : blocks) {
        read.emplace_back(block);
        blockNames.push_back(block.name);
    }
    Findings found;
    UnwrittenOutputs(read, unchecked, found);
    for (const DiagnosticProgram& program : programs) {
        std::vector<const Block*> stages;
        if (!FindStages(program, read, blockNames, stages, found)) {
            continue;
        }
        const bool checked = std::none_of(program.blocks.begin(), program.blocks.end(),
                                          [&unchecked](const std::string& name) { return Contains(unchecked, name); });
        CheckStageInputs(stages, !checked, found);
        if (checked) {
            CheckUniformNames(program, stages, found);
            CheckUniformTypes(stages, found);
        }
    }
    return found.out;
}

namespace {

int Rank(const std::string& severity) { return severity == "error" ? 2 : severity == "warning" ? 1 : 0; }

// One finding said twice, by the module's own check and by the compiler's
// message it restates: one place, one text the start of the other (the
// compiler's words after it). The same text twice is two uses of one
// mistake, counted.
bool SameFinding(const ShaderDiagnostic& a, const ShaderDiagnostic& b) {
    return a.line != 0 && a.line == b.line && a.column == b.column && a.message != b.message &&
        (StartsWith(a.message, b.message) || StartsWith(b.message, a.message));
}

// The two as one in `kept`: the more severe, and of equals the longer text
// (the compiler's own words with it).
void Merge(ShaderDiagnostic& kept, ShaderDiagnostic& other) {
    const int a = Rank(kept.severity);
    const int b = Rank(other.severity);
    if (b > a || (b == a && other.message.size() > kept.message.size())) {
        kept.severity = std::move(other.severity);
        kept.message = std::move(other.message);
        kept.endColumn = other.endColumn;
    }
    kept.cause = kept.cause || other.cause;
    kept.knockOn = kept.knockOn && other.knockOn;
    kept.moreFolded += other.moreFolded;
    for (ShaderDiagnostic& f : other.folded) {
        kept.folded.push_back(std::move(f));
    }
}

// d said already in the block whose report is head: merged there.
bool MergedInto(ShaderDiagnostic& head, ShaderDiagnostic& d) {
    if (SameFinding(head, d)) {
        Merge(head, d);
        return true;
    }
    for (ShaderDiagnostic& f : head.folded) {
        if (SameFinding(f, d)) {
            Merge(f, d);
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<ShaderDiagnostic> FoldByBlock(std::vector<ShaderDiagnostic> diagnostics) {
    std::vector<ShaderDiagnostic> out;
    for (ShaderDiagnostic& d : diagnostics) {
        ShaderDiagnostic* head = nullptr;
        if (!d.block.empty()) {
            for (ShaderDiagnostic& e : out) {
                if (e.block == d.block) {
                    head = &e;
                    break;
                }
            }
        }
        if (head == nullptr) {
            out.push_back(std::move(d));
            continue;
        }
        if (MergedInto(*head, d)) {
            continue;
        }
        // An error after a warning, a cause after its knock-on, or one the
        // others follow from heads the block instead.
        if ((Rank(head->severity) < 2 && d.severity == "error") || (head->knockOn && !d.knockOn) ||
            (d.cause && !head->cause && Rank(d.severity) >= Rank(head->severity))) {
            std::swap(*head, d);
            std::swap(head->folded, d.folded);
            std::swap(head->moreFolded, d.moreFolded);
        }
        head->moreFolded += d.moreFolded;
        for (ShaderDiagnostic& f : d.folded) {
            head->folded.push_back(std::move(f));
        }
        d.folded.clear();
        d.moreFolded = 0;
        head->folded.push_back(std::move(d));
    }
    return out;
}

std::string DiagnosticHeadline(const ShaderDiagnostic& d, std::string_view fileName) {
    std::string text(fileName);
    if (d.line != 0) {
        text += ':' + std::to_string(d.line);
        if (d.column != 0) {
            text += ':' + std::to_string(d.column);
        }
    }
    text += ": " + d.severity + ": " + d.message;
    if (!d.block.empty()) {
        text += " (block " + d.block + ")";
    }
    return EscapeControlBytes(text);  // names and the compiler's text come from the file
}

std::string FoldedSummary(const ShaderDiagnostic& d) {
    const std::size_t count = d.folded.size() + d.moreFolded;
    if (count == 0) {
        return {};
    }
    // 0 means that no line has been seen yet, so first takes the first real line before std::min
    // can compare with it.
    unsigned long long first = 0;
    unsigned long long last = 0;
    for (const ShaderDiagnostic& f : d.folded) {
        if (f.line != 0) {
            first = first == 0 ? f.line : std::min(first, f.line);
            last = std::max(last, f.line);
        }
    }
    std::string text = "and " + std::to_string(count) + " more";
    if (first != 0 && d.moreFolded == 0) {
        text += first == last ? " on line " + std::to_string(first)
                              : " on lines " + std::to_string(first) + "-" + std::to_string(last);
    }
    return text;
}

std::vector<std::string> FormatDiagnostic(const ShaderDiagnostic& d, std::string_view fileName) {
    std::vector<std::string> lines{DiagnosticHeadline(d, fileName)};
    if (d.line != 0 && !d.sourceLine.empty()) {
        // A long line is shown around its column, cut between characters.
        constexpr std::size_t shown = 100;
        std::string_view text = d.sourceLine;
        const std::size_t at = d.column != 0 ? ByteOfColumn(text, d.column) : 0;
        const std::size_t atEnd = ByteOfColumn(text, d.endColumn > d.column ? d.endColumn : d.column + 1);
        const auto characterStart = [&text](std::size_t byte) {
            while (byte > 0 && byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xc0) == 0x80) {
                --byte;
            }
            return byte;
        };
        std::size_t from = 0;
        if (at + 1 > shown / 2 && text.size() > shown) {
            from = characterStart(std::min(at + 1 - shown / 2, text.size() - shown));
        }
        std::size_t length = characterStart(std::min(text.size(), from + shown)) - from;
        if (from + shown >= text.size()) {
            length = text.size() - from;
        }
        const bool cut = from + length < text.size();
        text = text.substr(from, length);
        std::string number = std::to_string(d.line);
        const std::string gutter(number.size() + 1, ' ');
        // The line as printed has its control bytes escaped; the caret counts
        // the cells of what is printed, so it stays under its character.
        std::vector<std::size_t> starts;
        const std::string shownText = EscapeControlBytes(text, &starts);
        const auto printedAt = [&](std::size_t byte) {
            return byte < starts.size() ? starts[byte] : shownText.size() + (byte - text.size());
        };
        const auto cells = [&](std::size_t begin, std::size_t end) {
            const std::size_t inText = std::min(end, shownText.size());
            return (inText > begin ? TerminalWidth(std::string_view(shownText).substr(begin, inText - begin)) : 0) +
                (end > shownText.size() ? end - std::max(begin, shownText.size()) : 0);
        };
        lines.push_back(" " + number + " | " + (from != 0 ? "..." : "") + shownText + (cut ? "..." : ""));
        if (d.column != 0 && at >= from && at - from <= text.size()) {
            std::string caret = " " + gutter.substr(1) + " | " + (from != 0 ? "   " : "");
            const std::size_t before = printedAt(at - from);
            for (std::size_t i = 0; i < before && i < shownText.size();) {
                std::size_t n = 1;
                CharacterAt(shownText, i, n);
                caret += shownText[i] == '\t' ? std::string(1, '\t') : std::string(cells(i, i + n), ' ');
                i += n;
            }
            caret += std::string(before > shownText.size() ? before - shownText.size() : 0, ' ');
            const std::size_t width = std::max<std::size_t>(1, cells(before, printedAt(atEnd - from)));
            caret += '^';
            caret += std::string(std::min(width, shown) - 1, '~');
            lines.push_back(caret);
        }
    }
    const std::string folded = FoldedSummary(d);
    if (!folded.empty()) {
        lines.push_back(" " + std::string(std::to_string(d.line).size(), ' ') + " = " + folded);
    }
    return lines;
}
