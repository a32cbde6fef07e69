/*
 * Rewrites a shader compiler's log so that its messages point into the shader file. MapCompilerLog
 * splits the log into lines and maps each one: ParseCompilerLogLine tries three driver formats in
 * turn, and a match is put together again with the file name, the shifted line number and the
 * block name. A line that fits no format passes through as text. The split lines are views into
 * the log, which must outlive them; the mapped lines are strings of their own.
 */
#include "ShaderLogLines.h"

#include <limits>

namespace {

// Plain ASCII comparisons, so the locale has no say and a negative char is harmless, unlike with
// the <cctype> functions.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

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
            // Tests value * 10 + digit against the limit without overflowing. With the 64-bit
            // limit 18446744073709551615, the value 1844674407370955161 still takes a 5, but not a
            // 6, for which the right side is 1844674407370955160.
            if (value > (limit - digit) / 10) {
                return false;
            }
            value = value * 10 + digit;
            rest.remove_prefix(1);
        }
        return true;
    }
    // All three formats name source string 0 ahead of the line number; any other number fails the
    // format.
    bool SourceZero() {
        unsigned long long source = 1;
        return Number(source) && source == 0;
    }
    // Text up to the next colon, which is consumed.
    bool UpToColon(std::string_view& text) {
        // An empty text before the colon still succeeds here; Severity then turns it down for
        // having no word.
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) {
            return false;
        }
        text = Trim(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
        return true;
    }
};

// Only the first argument is lowered, so the second must already be in lower case.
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
        // Trimming starts the next round on a word, so a run of blanks counts once: "ERROR
        // C0000" comes out as "error C0000".
        text = Trim(text.substr(end));
    }
    return found;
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
    out.message = std::string(Trim(c.rest));
    return true;
}

// NVIDIA: 0(12) : error C0000: MESSAGE
bool ParseNvidia(std::string_view text, CompilerLogLine& out) {
    Cursor c{text};
    std::string_view severity;
    // UpToColon takes "error C0000" whole, so the code stays part of the severity.
    if (!(c.SourceZero() && c.Take('(') && c.Number(out.line) && c.Take(')') && c.Take(':') && c.UpToColon(severity) &&
          Severity(severity, out.severity))) {
        return false;
    }
    // Set outright, because the caller's object may still hold a column from an earlier line.
    out.hasColumn = false;
    out.column = 0;
    out.message = std::string(Trim(c.rest));
    return true;
}

// AMD and Intel on Windows: ERROR: 0:12: MESSAGE
bool ParseAmd(std::string_view text, CompilerLogLine& out) {
    Cursor c{text};
    std::string_view severity;
    // "ERROR: 2 compilation errors" passes the severity but fails at SourceZero, so such a summary
    // is kept as plain text.
    if (!(c.UpToColon(severity) && Severity(severity, out.severity) && c.SourceZero() && c.Take(':') &&
          c.Number(out.line) && c.Take(':'))) {
        return false;
    }
    out.hasColumn = false;
    out.column = 0;
    out.message = std::string(Trim(c.rest));
    return true;
}

}  // namespace

// At most one format fits a line: after the 0 Mesa needs a colon and NVIDIA a parenthesis, while
// AMD needs a severity first. On false, out may hold pieces of a failed attempt.
bool ParseCompilerLogLine(std::string_view text, CompilerLogLine& out) {
    return ParseMesa(text, out) || ParseNvidia(text, out) || ParseAmd(text, out);
}

std::string MapCompilerLogLine(std::string_view text, std::string_view fileName, unsigned long long beginLine,
                               std::string_view blockName) {
    CompilerLogLine parsed;
    if (!ParseCompilerLogLine(text, parsed)) {
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        return std::string(text);
    }
    std::string mapped(fileName);
    mapped += ':';
    mapped += std::to_string(beginLine + parsed.line);
    if (parsed.hasColumn) {
        mapped += ':';
        mapped += std::to_string(parsed.column);
    }
    mapped += ": ";
    mapped += parsed.severity;
    mapped += ": ";
    mapped += parsed.message;
    mapped += " (block ";
    mapped += blockName;
    mapped += ')';
    return mapped;
}

std::vector<std::string_view> SplitLogLines(std::string_view log) {
    // Cuts at the first NUL, so a whole log buffer can be passed; with none, find gives npos and
    // the log stays entire.
    log = log.substr(0, log.find('\0'));
    std::vector<std::string_view> lines;
    while (!log.empty()) {
        const std::size_t end = log.find('\n');
        std::string_view line = log.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!Trim(line).empty()) {
            lines.push_back(line);
        }
        // The last line may lack a newline. Then end is npos, and end + 1 would wrap to 0 and
        // repeat the same text forever.
        log = (end == std::string_view::npos) ? std::string_view() : log.substr(end + 1);
    }
    return lines;
}

std::vector<std::string> MapCompilerLog(std::string_view log, std::string_view fileName, unsigned long long beginLine,
                                        std::string_view blockName) {
    std::vector<std::string> mapped;
    for (std::string_view line : SplitLogLines(log)) {
        mapped.push_back(MapCompilerLogLine(line, fileName, beginLine, blockName));
    }
    return mapped;
}
