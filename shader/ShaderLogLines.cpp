// How Mesa numbers what it reports, measured with Mesa 22.3 (llvmpipe) on
// broken shaders, and undone below with the block's source:
// - Line ends are "\n", "\r\n", "\n\r" and a lone "\r". A backslash right
//   before a line end is removed with it before anything else, so the line
//   goes on after it; so does a line whose comment spans line ends. Either
//   way the text is reported on the line where it began, and the lines after
//   keep their numbers (but see LinesNumberedAsCounted).
// - The compiler reads its preprocessor's output: every comment becomes a
//   blank, and the tokens of a line are written with exactly one space where
//   the source had any run of blanks (space, tab, vertical tab, form feed)
//   and comments, one space before the first token when the line starts with
//   any, and none elsewhere. Macros are expanded in place. The compiler's
//   column is the 1-based position, in that text, of the first byte of the
//   token it names; "unexpected end of file" falls one past the last token.
// - #version is written anew as "#version N" and #extension as "#extension"
//   followed by the rest as written; other directives leave an empty line.
// - The preprocessor's own messages ("preprocessor error") count bytes of its
//   input as written, after the backslash line ends are removed, from the
//   last line end, one inside a comment included.
// A column is kept only where it falls on a byte that stands in the source
// unchanged; a blank that stood for several, a token after a macro, a
// directive written other than Mesa writes it, a position past the end of
// the line, or any line after a #line directive give the line alone.
#include "ShaderLogLines.h"

#include "TextBlanks.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// How many signatures a candidates note shows: enough to see which overloads
// exist, few enough to keep the note on one line.
constexpr std::size_t kCandidatesShown = 3;

// A column of Mesa's text that no byte of the source stands for.
constexpr std::size_t kNoOffset = std::string_view::npos;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads the text left to right; every step either consumes what it expects
// or fails, leaving the caller to try the next format on a fresh copy.
struct Cursor {
    std::string_view rest;

    void SkipBlanks() {
        while (!rest.empty() && IsBlank(rest.front())) {
            rest.remove_prefix(1);
        }
    }
    bool Take(char c) {
        SkipBlanks();
        if (rest.empty() || rest.front() != c) {
            return false;
        }
        rest.remove_prefix(1);
        return true;
    }
    bool Number(unsigned long long& value) {
        SkipBlanks();
        if (rest.empty() || !IsDigit(rest.front())) {
            return false;
        }
        constexpr unsigned long long limit = std::numeric_limits<unsigned long long>::max();
        value = 0;
        while (!rest.empty() && IsDigit(rest.front())) {
            const unsigned digit = static_cast<unsigned>(rest.front() - '0');
            if (value > (limit - digit) / 10) {
                return false;
            }
            value = value * 10 + digit;
            rest.remove_prefix(1);
        }
        return true;
    }
    bool SourceZero() {
        unsigned long long source = 1;
        return Number(source) && source == 0;
    }
    // Text up to the next colon, which is consumed.
    bool UpToColon(std::string_view& text) {
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) {
            return false;
        }
        text = TrimBlanks(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
        return true;
    }
};

bool SameWord(std::string_view word, std::string_view lower) {
    if (word.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(word[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

// A severity has "error" or "warning" as one of its words; that word comes
// out lower-cased, the other words and the single blanks between them as
// they were.
bool Severity(std::string_view text, std::string& out) {
    out.clear();
    bool found = false;
    while (!text.empty()) {
        std::size_t end = 0;
        while (end < text.size() && !IsBlank(text[end])) {
            ++end;
        }
        const std::string_view word = text.substr(0, end);
        if (!out.empty()) {
            out += ' ';
        }
        if (SameWord(word, "error") || SameWord(word, "warning")) {
            for (char c : word) {
                out += Lower(c);
            }
            found = true;
        } else {
            out += word;
        }
        text = TrimBlanks(text.substr(end));
    }
    return found;
}

void TakeMessage(std::string_view rest, CompilerLogLine& out) {
    out.indented = rest.size() >= 2 && IsBlank(rest[0]) && IsBlank(rest[1]);
    out.message = std::string(TrimBlanks(rest));
}

// Mesa: 0:12(5): error: MESSAGE
bool ParseMesa(std::string_view text, CompilerLogLine& out) {
    Cursor c{text};
    std::string_view severity;
    if (!(c.SourceZero() && c.Take(':') && c.Number(out.line) && c.Take('(') && c.Number(out.column) && c.Take(')') &&
          c.Take(':') && c.UpToColon(severity) && Severity(severity, out.severity))) {
        return false;
    }
    out.hasColumn = true;
    TakeMessage(c.rest, out);
    return true;
}

// NVIDIA: 0(12) : error C0000: MESSAGE
bool ParseNvidia(std::string_view text, CompilerLogLine& out) {
    Cursor c{text};
    std::string_view severity;
    if (!(c.SourceZero() && c.Take('(') && c.Number(out.line) && c.Take(')') && c.Take(':') && c.UpToColon(severity) &&
          Severity(severity, out.severity))) {
        return false;
    }
    out.hasColumn = false;
    out.column = 0;
    TakeMessage(c.rest, out);
    return true;
}

// AMD and Intel on Windows: ERROR: 0:12: MESSAGE
bool ParseAmd(std::string_view text, CompilerLogLine& out) {
    Cursor c{text};
    std::string_view severity;
    if (!(c.UpToColon(severity) && Severity(severity, out.severity) && c.SourceZero() && c.Take(':') &&
          c.Number(out.line) && c.Take(':'))) {
        return false;
    }
    out.hasColumn = false;
    out.column = 0;
    TakeMessage(c.rest, out);
    return true;
}

// ---- the block's source as Mesa reads it ----

bool IsSourceBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// The source less its backslash line ends, each byte with its offset.
struct Spliced {
    std::string_view source;
    std::vector<std::size_t> offsets;

    std::size_t size() const { return offsets.size(); }
    char operator[](std::size_t k) const { return k < offsets.size() ? source[offsets[k]] : '\0'; }
};

// Length of the line end at i, 0 when there is none.
template <typename Text>
std::size_t LineEndAt(const Text& text, std::size_t i) {
    if (i >= text.size() || (text[i] != '\n' && text[i] != '\r')) {
        return 0;
    }
    const bool pair = i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != text[i];
    return pair ? 2 : 1;
}

Spliced Splice(std::string_view source) {
    Spliced spliced{source, {}};
    spliced.offsets.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const std::size_t end = source[i] == '\\' ? LineEndAt(source, i + 1) : 0;
        if (end != 0) {
            i += end;
        } else {
            spliced.offsets.push_back(i);
        }
    }
    return spliced;
}

// Offsets where each line begins: Mesa's lines, or the body's ("\n" only).
std::vector<std::size_t> LineStarts(std::string_view source, bool mesaLineEnds) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < source.size();) {
        const std::size_t end = mesaLineEnds ? LineEndAt(source, i) : (source[i] == '\n' ? 1 : 0);
        i += std::max<std::size_t>(end, 1);
        if (end != 0) {
            starts.push_back(i);
        }
    }
    return starts;
}

// 1-based number of the line holding offset.
std::size_t LineOf(const std::vector<std::size_t>& starts, std::size_t offset) {
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
}

struct MesaSource {
    std::string_view source;
    std::vector<std::size_t> lineStarts;      // [Mesa line - 1]: its first offset
    std::vector<std::size_t> bodyLineStarts;  // [body line - 1]: its first offset
    Spliced spliced;
    // [Mesa line - 1][column - 1]: the offset the compiler's column stands
    // for, or kNoOffset.
    std::vector<std::vector<std::size_t>> compiler;
    // [Mesa line - 1]: the spliced range the preprocessor counts columns in.
    std::vector<std::pair<std::size_t, std::size_t>> preprocessor;
    std::size_t numberedLines;  // lines after it are numbered otherwise (#line, see LinesNumberedAsCounted)
};

// One line of the preprocessor's output: its text and each byte's offset.
struct OutputLine {
    std::size_t number;
    std::string text;
    std::vector<std::size_t> offsets;
};

// The index just past the "*/" that closes a comment whose body starts at
// k, or kNoOffset when it is never closed.
std::size_t CommentEnd(const Spliced& s, std::size_t k) {
    for (; k + 1 < s.size(); ++k) {
        if (s[k] == '*' && s[k + 1] == '/') {
            return k + 2;
        }
    }
    return kNoOffset;
}

std::vector<OutputLine> PreprocessorOutput(const MesaSource& m) {
    const Spliced& s = m.spliced;
    std::vector<OutputLine> lines;
    OutputLine line{1, {}, {}};
    bool blank = false;
    for (std::size_t k = 0; k < s.size();) {
        if (const std::size_t end = LineEndAt(s, k)) {
            const std::size_t next = LineOf(m.lineStarts, s.offsets[k]) + 1;
            lines.push_back(std::move(line));
            line = OutputLine{next, {}, {}};
            blank = false;
            k += end;
        } else if (s[k] == '/' && s[k + 1] == '*') {
            k = CommentEnd(s, k + 2);
            if (k == kNoOffset) {
                break;
            }
            blank = true;
        } else if (s[k] == '/' && s[k + 1] == '/') {
            while (k < s.size() && LineEndAt(s, k) == 0) {
                ++k;
            }
        } else if (IsSourceBlank(s[k])) {
            blank = true;
            ++k;
        } else {
            if (blank) {
                line.text += ' ';
                line.offsets.push_back(kNoOffset);
                blank = false;
            }
            line.text += s[k];
            line.offsets.push_back(s.offsets[k]);
            ++k;
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

// The preprocessor's own lines: split at every line end, those inside
// comments included.
void FindPreprocessorLines(MesaSource& m) {
    const Spliced& s = m.spliced;
    m.preprocessor.assign(m.lineStarts.size(), {0, 0});
    std::size_t number = 1;
    std::size_t begin = 0;
    for (std::size_t k = 0; k < s.size();) {
        const std::size_t end = LineEndAt(s, k);
        if (end == 0) {
            ++k;
            continue;
        }
        m.preprocessor[number - 1] = {begin, k};
        number = LineOf(m.lineStarts, s.offsets[k]) + 1;
        k += end;
        begin = k;
    }
    m.preprocessor[number - 1] = {begin, s.size()};
}

std::size_t NameEnd(std::string_view text, std::size_t i) {
    while (i < text.size() && IsNameChar(text[i])) {
        ++i;
    }
    return i;
}

std::size_t SkipSpaces(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    return i;
}

// The word after a '#' that starts the line, "" when it is no directive.
std::string_view DirectiveName(std::string_view text) {
    const std::size_t hash = SkipSpaces(text, 0);
    if (hash == text.size() || text[hash] != '#') {
        return {};
    }
    const std::size_t name = SkipSpaces(text, hash + 1);
    return text.substr(name, NameEnd(text, name) - name);
}

// Every name after "#define" anywhere in the block, wherever the '#' stands:
// more names than the preprocessor defines only costs columns.
std::vector<std::string> DefinedNames(const std::vector<OutputLine>& lines) {
    std::vector<std::string> names;
    for (const OutputLine& line : lines) {
        const std::string_view text = line.text;
        for (std::size_t hash = text.find('#'); hash != std::string_view::npos; hash = text.find('#', hash + 1)) {
            const std::size_t word = SkipSpaces(text, hash + 1);
            if (text.substr(word, 6) == "define") {
                const std::size_t name = SkipSpaces(text, word + 6);
                names.emplace_back(text.substr(name, NameEnd(text, name) - name));
            }
        }
    }
    return names;
}

// Defined in the block, or by the preprocessor itself: __LINE__,
// __VERSION__, GL_core_profile, the extensions' GL_ARB_...
bool IsMacro(std::string_view name, const std::vector<std::string>& defined) {
    return name.substr(0, 2) == "__" || name.substr(0, 3) == "GL_" ||
        std::find(defined.begin(), defined.end(), name) != defined.end();
}

void KeepColumns(OutputLine& line, std::size_t count) {
    if (count < line.offsets.size()) {
        line.offsets.resize(count);
    }
}

// A macro's expansion moves everything after it. A name may start after a
// digit too ("1e5"), in case the preprocessor splits such a number.
void KeepBeforeFirstMacro(OutputLine& line, const std::vector<std::string>& defined) {
    const std::string_view text = line.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsNameStart(text[i]) && (i == 0 || !IsNameStart(text[i - 1])) &&
            IsMacro(text.substr(i, NameEnd(text, i) - i), defined)) {
            KeepColumns(line, i);
            return;
        }
    }
}

// #version and #extension reach the compiler rewritten: a column of theirs
// is certain only as far as the line reads as Mesa writes it, '#' first on
// the line, the name right after it, then single spaces. Other directives
// reach it as empty lines.
void KeepDirectiveAsWritten(OutputLine& line, std::string_view name, const MesaSource& m) {
    const std::vector<std::size_t>& at = line.offsets;
    const std::size_t first = at[0];
    const bool startsLine = first != kNoOffset && m.lineStarts[LineOf(m.lineStarts, first) - 1] == first;
    if (!(name == "version" || name == "extension") || !startsLine || at[1] != first + 1) {
        KeepColumns(line, 0);
        return;
    }
    // A blank of the output stands for the one space written there.
    auto asWritten = [&](std::size_t j) {
        return at[j] == first + j || (at[j] == kNoOffset && m.source[first + j] == ' ' && at[j + 1] == first + j + 1);
    };
    std::size_t j = 1;
    while (j < at.size() && asWritten(j)) {
        ++j;
    }
    KeepColumns(line, j);
}

// The preprocessor gives back the line ends a backslash took at the next
// line end; a "\n" given back after a "\r" makes one line end of two. So with
// both in a block, the lines after the first backslash line end are not
// numbered as counted here.
std::size_t LinesNumberedAsCounted(const MesaSource& m) {
    const std::vector<std::size_t>& kept = m.spliced.offsets;
    if (kept.size() == m.source.size() || m.source.find('\r') == std::string_view::npos) {
        return m.lineStarts.size();
    }
    std::size_t k = 0;
    while (k < kept.size() && kept[k] == k) {
        ++k;
    }
    return LineOf(m.lineStarts, k);
}

MesaSource ReadAsMesa(std::string_view source) {
    MesaSource m{source, LineStarts(source, true), LineStarts(source, false), Splice(source), {}, {}, 0};
    m.numberedLines = LinesNumberedAsCounted(m);
    FindPreprocessorLines(m);
    std::vector<OutputLine> lines = PreprocessorOutput(m);
    const std::vector<std::string> defined = DefinedNames(lines);
    m.compiler.resize(m.lineStarts.size());
    for (OutputLine& line : lines) {
        const std::string_view directive = DirectiveName(line.text);
        if (directive == "line") {
            m.numberedLines = std::min(m.numberedLines, line.number);
        }
        if (directive.empty()) {
            KeepBeforeFirstMacro(line, defined);
        } else {
            KeepDirectiveAsWritten(line, directive, m);  // #extension's names stay unexpanded
        }
        m.compiler[line.number - 1] = std::move(line.offsets);
    }
    return m;
}

// The source offset a Mesa line and column stand for, or kNoOffset.
std::size_t SourceOffset(const MesaSource& m, const CompilerLogLine& log) {
    if (log.line == 0 || log.line > m.numberedLines || log.column == 0) {
        return kNoOffset;
    }
    const std::size_t index = static_cast<std::size_t>(log.column - 1);
    if (log.severity.find("preprocessor") == std::string::npos) {
        const std::vector<std::size_t>& columns = m.compiler[log.line - 1];
        return log.column <= columns.size() ? columns[index] : kNoOffset;
    }
    const std::pair<std::size_t, std::size_t> range = m.preprocessor[log.line - 1];
    if (log.column > range.second - range.first) {
        return kNoOffset;
    }
    const std::size_t offset = m.spliced.offsets[range.first + index];
    return IsSourceBlank(m.source[offset]) ? kNoOffset : offset;
}

struct FilePosition {
    unsigned long long line;
    unsigned long long column;  // 0 for none
};

FilePosition Locate(const MesaSource& m, const CompilerLogLine& log, unsigned long long beginLine) {
    if (!log.hasColumn || log.line == 0 || log.line > m.numberedLines) {
        return {beginLine + log.line, 0};
    }
    const std::size_t offset = SourceOffset(m, log);
    if (offset == kNoOffset) {
        return {beginLine + LineOf(m.bodyLineStarts, m.lineStarts[log.line - 1]), 0};
    }
    const std::size_t line = LineOf(m.bodyLineStarts, offset);
    return {beginLine + line, offset - m.bodyLineStarts[line - 1] + 1};
}

std::string Restate(std::string_view fileName, FilePosition at, std::string_view severity, std::string_view message,
                    std::string_view blockName) {
    std::string text(fileName);
    text += ':';
    text += std::to_string(at.line);
    if (at.column != 0) {
        text += ':';
        text += std::to_string(at.column);
    }
    text += ": ";
    text += severity;
    text += ": ";
    text += message;
    text += " (block ";
    text += blockName;
    text += ')';
    return text;
}

// ---- candidate lists ----

constexpr std::string_view kCandidatesAre = "candidates are:";

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The indented lines after an error ending "candidates are:", at its place.
std::vector<std::string> Candidates(const std::vector<std::string_view>& lines, std::size_t i,
                                    const CompilerLogLine& error) {
    std::vector<std::string> candidates;
    if (!error.hasColumn || !EndsWith(error.message, kCandidatesAre)) {
        return candidates;
    }
    CompilerLogLine next;
    while (++i < lines.size() && ParseCompilerLogLine(lines[i], next) && next.indented && next.hasColumn &&
           next.line == error.line && next.column == error.column && next.severity == error.severity) {
        candidates.push_back(next.message);
    }
    return candidates;
}

}  // namespace

std::string_view WithoutCandidatesAre(std::string_view message) {
    if (!EndsWith(message, kCandidatesAre)) {
        return message;
    }
    message = TrimBlanks(message.substr(0, message.size() - kCandidatesAre.size()));
    if (!message.empty() && message.back() == ';') {
        message.remove_suffix(1);
    }
    return TrimBlanks(message);
}

namespace {

std::string CandidatesNote(const std::vector<std::string>& candidates) {
    std::string note = std::to_string(candidates.size()) + (candidates.size() == 1 ? " candidate: " : " candidates: ");
    for (std::size_t k = 0; k < candidates.size() && k < kCandidatesShown; ++k) {
        note += (k == 0 ? "" : ", ") + candidates[k];
    }
    if (candidates.size() > kCandidatesShown) {
        note += ", ...";
    }
    return note;
}

}  // namespace

bool ParseCompilerLogLine(std::string_view text, CompilerLogLine& out) {
    return ParseMesa(text, out) || ParseNvidia(text, out) || ParseAmd(text, out);
}

std::vector<std::string_view> SplitLogLines(std::string_view log) {
    log = log.substr(0, log.find('\0'));
    std::vector<std::string_view> lines;
    while (!log.empty()) {
        const std::size_t end = log.find('\n');
        std::string_view line = log.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!TrimBlanks(line).empty()) {
            lines.push_back(line);
        }
        log = (end == std::string_view::npos) ? std::string_view() : log.substr(end + 1);
    }
    return lines;
}

std::vector<LocatedLogLine> LocateCompilerLog(std::string_view log, unsigned long long beginLine,
                                              std::string_view blockSource) {
    const MesaSource mesa = ReadAsMesa(blockSource);
    const std::vector<std::string_view> lines = SplitLogLines(log);
    std::vector<LocatedLogLine> located;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LocatedLogLine one{false, std::string(lines[i]), {}, 0, 0, {}};
        if (ParseCompilerLogLine(lines[i], one.parsed)) {
            one.known = true;
            const FilePosition at = Locate(mesa, one.parsed, beginLine);
            one.line = at.line;
            one.column = at.column;
            one.candidates = Candidates(lines, i, one.parsed);
            i += one.candidates.size();
        }
        located.push_back(std::move(one));
    }
    return located;
}

std::vector<std::string> MapCompilerLog(std::string_view log, std::string_view fileName, unsigned long long beginLine,
                                        std::string_view blockName, std::string_view blockSource) {
    std::vector<std::string> mapped;
    for (const LocatedLogLine& one : LocateCompilerLog(log, beginLine, blockSource)) {
        if (!one.known) {
            mapped.push_back(one.raw);
            continue;
        }
        const FilePosition at{one.line, one.column};
        const std::string_view message =
            one.candidates.empty() ? std::string_view(one.parsed.message) : WithoutCandidatesAre(one.parsed.message);
        mapped.push_back(Restate(fileName, at, one.parsed.severity, message, blockName));
        if (!one.candidates.empty()) {
            mapped.push_back(Restate(fileName, at, "note", CandidatesNote(one.candidates), blockName));
        }
    }
    return mapped;
}
