/*
 * Turns a student's answer file into values and judges them. The bytes are read, checked as UTF-8,
 * decoded to code points, split into numbered lines and encoded again. The matrix and field
 * readers then take the seed line out before parsing the rest, so the seed may stand on any line.
 * AnswerMatches compares one value at a time, after reducing it to a plain form or a whole number.
 * No state is kept between calls: a reader that fails returns false with a message in error.
 */
#include "Answers.h"

#include "GoalFiles.h"
#include "PythonFormat.h"
#include "Utf8.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Text = std::u32string;

// Characters that stand for others in text typed or pasted from elsewhere.
char32_t Same(char32_t c) {
    // ReadAnswerLines applies this before a line is parsed. Number knows just '-' as a minus and
    // BeforeComment just a plain space before '#', so a Unicode minus or a tab has to be replaced
    // here first.
    switch (c) {
    case U'\u2212':
    case U'\u2013':
    case U'\u2010':
    case U'\u2011':
        return U'-';
    case U'\u00a0':
    case U'\u2009':
    case U'\u202f':
    case U'\u3000':
    case U'\t':
        return U' ';
    default:
        return c;
    }
}

// Opening and closing marks form one set, so the ends of a value are not matched as pairs: it may
// open with one kind of quote and close with another.
const Text quotes = U"\"'`\u2018\u2019\u201c\u201d\u00ab\u00bb";
const Text invisible = U"\ufeff\u200b\u200c\u200d\u2060\u00ad";

bool In(const Text& set, char32_t c) {
    return set.find(c) != Text::npos;
}

// White space as Python's str.isspace() has it.
bool IsSpace(char32_t c) {
    return (c >= 9 && c <= 13) || (c >= 0x1c && c <= 0x20) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// Where Python's str.splitlines() ends a line.
bool IsLineBreak(char32_t c) {
    // The line numbers in messages follow these rules, so a form feed or U+2028 also starts a new
    // line. 0x1f is white space to IsSpace but ends no line.
    return c == U'\n' || c == U'\r' || c == 0x0b || c == 0x0c || c == 0x1c || c == 0x1d || c == 0x1e || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

// A decimal digit's value (ASCII, and the digits a keyboard elsewhere
// gives: Arabic-Indic, Devanagari, full width), else -1.
int DigitValue(char32_t c) {
    // The ten digits of each script are consecutive code points, so a value is the distance from
    // that script's zero: U+0969 lies 3 after 0x966 and gives 3.
    static const char32_t zeros[] = {U'0', 0x660, 0x6f0, 0x966, 0x9e6, 0xff10};
    for (const char32_t zero : zeros) {
        if (c >= zero && c <= zero + 9) {
            return static_cast<int>(c - zero);
        }
    }
    return -1;
}

// Maps one character to one character, so a text keeps its length and PlainText can lower it in
// place. Letters outside the ranges below come back unchanged.
char32_t Lower(char32_t c) {
    // In these blocks the small letter lies 32 after the capital. 0xd7 is the multiplication sign
    // and 0x3a2 is unassigned, so both are left alone.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xc0 && c <= 0xde && c != 0xd7) || (c >= 0x391 && c <= 0x3ab && c != 0x3a2) ||
        (c >= 0x410 && c <= 0x42f)) {
        return c + 32;
    }
    if (c >= 0x400 && c <= 0x40f) {
        return c + 80;
    }
    // Here capitals and small letters alternate. The capital is the even one, except in the two
    // stretches of oddUpper: 0x100 becomes 0x101, while 0x141 becomes 0x142. The characters
    // excluded have no partner next to them.
    if (c >= 0x100 && c <= 0x17f && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17f) {
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e);
        if (oddUpper) {
            return c % 2 == 1 ? c + 1 : c;
        }
        // Its small letter lies in Latin-1. The even rule below would turn it into 0x179, another
        // capital.
        if (c == 0x178) {
            return 0xff;
        }
        return c % 2 == 0 ? c + 1 : c;
    }
    if (c == 0x212a) {
        return U'k';  // the Kelvin sign
    }
    if (c == 0x212b) {
        return 0xe5;
    }
    return c;
}

// Python's str.isprintable(), for the characters an answer file holds.
bool IsPrintable(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0xa0) || c == 0xad) {
        return false;
    }
    // Spaces other than U+0020, direction marks and other format characters: printed as they are,
    // they would be invisible or reorder the message around them.
    if ((c >= 0x600 && c <= 0x605) || c == 0x61c || c == 0x6dd || c == 0x70f || c == 0x180e || c == 0x1680 ||
        (c >= 0x2000 && c <= 0x200f) || (c >= 0x2028 && c <= 0x202f) || (c >= 0x205f && c <= 0x2064) ||
        (c >= 0x2066 && c <= 0x206f) || c == 0x3000 || c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb) ||
        c == 0xfffe || c == 0xffff) {
        return false;
    }
    // Surrogates, private use characters and tag characters.
    if ((c >= 0xd800 && c <= 0xf8ff) || c >= 0xf0000 || c == 0xe0001 || (c >= 0xe0020 && c <= 0xe007f)) {
        return false;
    }
    return true;
}

// Valid UTF-8 as text; a byte that starts no whole sequence as U+FFFD.
Text Decode(const std::string& bytes) {
    Text out;
    for (std::size_t at = 0; at < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            out += lead;
            ++at;
            continue;
        }
        // A length of 0 means no whole sequence starts here. Advancing by just one byte lets a
        // valid sequence right after the bad byte still be decoded.
        const std::size_t length = Utf8Length(bytes, at);
        if (length == 0) {
            out += U'\ufffd';
            ++at;
            continue;
        }
        // The mask keeps the payload bits of the lead byte, and each following byte adds six more.
        // For c3 a9: 0xc3 & 0x1f is 3, then 3 << 6 | 0x29 is 0xe9.
        char32_t code = lead & (length == 2 ? 0x1f : length == 3 ? 0x0f : 0x07);
        for (std::size_t i = 1; i < length; ++i) {
            code = (code << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3f);
        }
        out += code;
        at += length;
    }
    return out;
}

std::string Encode(const Text& text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            // U+2212 gives e2 88 92: the top 4 bits, the middle 6 and the low 6.
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

Text Strip(const Text& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

Text Without(const Text& text, const Text& set) {
    Text out;
    for (const char32_t c : text) {
        if (!In(set, c)) {
            out += c;
        }
    }
    return out;
}

// text up to a " #" comment.
Text BeforeComment(const Text& text) {
    // The space is required, so "#17" at the start of a value is kept as an answer, while "17 #
    // guess" becomes "17".
    const std::size_t at = text.find(U" #");
    return at == Text::npos ? text : text.substr(0, at);
}

// Runs of white space separate words without producing empty ones, so a blank text gives an empty
// list.
std::vector<Text> Words(const Text& text) {
    std::vector<Text> words;
    Text word;
    for (const char32_t c : text) {
        if (IsSpace(c)) {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// Python's str.partition.
bool Partition(const Text& text, char32_t separator, Text& before, Text& after) {
    // Splits at the first separator. When there is none, before gets the whole text, which
    // ReadAnswerFields relies on when it tries a second separator. before must not be the same
    // object as text, since it is assigned before text is read for after.
    const std::size_t at = text.find(separator);
    if (at == Text::npos) {
        before = text;
        after.clear();
        return false;
    }
    before = text.substr(0, at);
    after = text.substr(at + 1);
    return true;
}

Text PlainText(Text value, bool minus) {
    // Invisible characters go first, because one of them next to a quote, a full stop or the '#'
    // would hide it from the steps that follow.
    value = Strip(BeforeComment(Without(value, invisible)));
    // Punctuation at the end goes before the quotes, so that a value written as "Cone", with its
    // comma outside still ends in a quote when the next loop looks at it.
    while (!value.empty() && (value.back() == U'.' || value.back() == U';' || value.back() == U',')) {
        value.pop_back();
    }
    value = Strip(value);
    // At least two characters are needed, or a lone quote would count as both ends. The loop also
    // removes nested quotes.
    while (value.size() >= 2 && In(quotes, value.front()) && In(quotes, value.back())) {
        value = Strip(value.substr(1, value.size() - 2));
    }
    for (char32_t& c : value) {
        c = Lower(c);
        // Hyphens and underscores become spaces, and joining the words again reduces runs to one:
        // "First_-_Cylinder" becomes "first cylinder". With minus the hyphen survives, so that
        // "-5" is not read as 5.
        if ((c == U'-' && !minus) || c == U'_') {
            c = U' ';
        }
    }
    Text out;
    for (const Text& word : Words(value)) {
        out += (out.empty() ? U"" : U" ") + word;
    }
    return out;
}

bool StartsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

// word must be lower-case ASCII, as only text is lowered. This tests a prefix at position at; a
// caller that wants the whole rest to match compares the lengths itself.
bool EqualsLower(const Text& text, std::size_t at, const char* word) {
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        if (at + i >= text.size() || Lower(text[at + i]) != static_cast<char32_t>(word[i])) {
            return false;
        }
    }
    return true;
}

// A number as a person writes it: 0.8776, -0.48, +1, .5, 1e-3, 17.0; inf,
// nan and a number too large for a double (1e400) too, for callers to refuse.
bool Number(const Text& written, double& value) {
    // The word is copied into ascii piece by piece as it is checked, so strtod sees just a form
    // accepted here. value is left untouched when the result is false.
    Text word = Without(written, invisible);
    std::size_t begin = 0, end = word.size();
    while (begin < end && In(quotes, word[begin])) {
        ++begin;
    }
    while (end > begin && In(quotes, word[end - 1])) {
        --end;
    }
    word = word.substr(begin, end - begin);
    std::string ascii;
    std::size_t at = 0;
    if (at < word.size() && (word[at] == U'+' || word[at] == U'-')) {
        ascii += static_cast<char>(word[at++]);
    }
    for (const char* name : {"infinity", "inf", "nan"}) {
        // The length must match exactly, so "info" is not taken for "inf". At this point ascii
        // holds nothing but the sign, if there was one.
        if (word.size() - at == std::char_traits<char>::length(name) && EqualsLower(word, at, name)) {
            value = name[0] == 'n' ? std::nan("") : HUGE_VAL;
            value = ascii == "-" ? -value : value;
            return true;
        }
    }
    // Appends the digits from at onwards to ascii as '0' to '9', whatever their script, moves at
    // past them and returns how many there were.
    const auto digits = [&]() {
        std::size_t count = 0;
        while (at < word.size() && DigitValue(word[at]) >= 0) {
            ascii += static_cast<char>('0' + DigitValue(word[at++]));
            ++count;
        }
        return count;
    };
    std::size_t whole = digits();
    std::size_t fraction = 0;
    if (at < word.size() && word[at] == U'.') {
        ascii += '.';
        ++at;
        fraction = digits();
    }
    // One side of the point may be empty, as in ".5" or "5.", but not both: "-" and "." are
    // refused.
    if (whole == 0 && fraction == 0) {
        return false;
    }
    if (at < word.size() && (word[at] == U'e' || word[at] == U'E')) {
        ascii += 'e';
        ++at;
        if (at < word.size() && (word[at] == U'+' || word[at] == U'-')) {
            ascii += static_cast<char>(word[at++]);
        }
        if (digits() == 0) {
            return false;
        }
    }
    // Anything left over refuses the word. "0x10" stops at the x, though strtod by itself would
    // read it as hexadecimal.
    if (at != word.size()) {
        return false;
    }
    // Written with a point, whatever the locale says.
    const char* point = std::localeconv()->decimal_point;
    const std::size_t dot = ascii.find('.');
    if (std::strcmp(point, ".") != 0 && dot != std::string::npos) {
        ascii.replace(dot, 1, point);
    }
    // Too large a number comes back as infinity and still returns true; Whole and ReadAnswerMatrix
    // turn it away with isfinite.
    value = std::strtod(ascii.c_str(), nullptr);
    return true;
}

// number as a whole number when it is a finite one; beyond 9e18 held as
// +-9e18, which no seed or triangle reaches.
bool Whole(bool isNumber, double number, long long& whole) {
    // 17.0 passes and 17.5 does not. The isfinite test is needed because an infinity equals its
    // own trunc.
    if (!isNumber || !std::isfinite(number) || number != std::trunc(number)) {
        return false;
    }
    // Clamped before the cast, since converting a double outside the range of long long is
    // undefined. 9e18 lies just inside that range, which ends near 9.22e18.
    whole = static_cast<long long>(std::fmax(-9e18, std::fmin(9e18, number)));
    return true;
}

// limit counts characters of text, not of the result: an escape takes four to ten characters, and
// the dots that mark a cut come on top.
std::string Shown(const Text& text, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const char32_t c = text[i];
        // The plain space is named separately because IsSpace would otherwise send it to an
        // escape.
        if (c == U' ' || (IsPrintable(c) && !IsSpace(c) && !In(invisible, c))) {
            out += Encode(Text(1, c));
        } else if (c == U'\t') {
            out += "\\t";
        } else if (c < 0x100) {
            out += Say("\\x%02x", static_cast<unsigned>(c));
        } else if (c < 0x10000) {
            out += Say("\\u%04x", static_cast<unsigned>(c));
        } else {
            out += Say("\\U%08x", static_cast<unsigned>(c));
        }
    }
    return out + (text.size() > limit ? "..." : "");
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        out += (out.empty() ? "" : ", ") + name;
    }
    return out;
}

}  // namespace

std::string Excerpt(const std::string& text, std::size_t limit) {
    return Shown(Decode(text), limit);
}

std::string PlainAnswer(const std::string& value, bool minus) {
    return Encode(PlainText(Decode(value), minus));
}

bool ReadAnswerLines(const std::string& folder, const std::string& rel, std::vector<AnswerLine>& lines,
                     std::string& error, bool* missing) {
    if (missing != nullptr) {
        *missing = false;
    }
    std::string data, why;
    // Each outcome but Read ends the call with its own message and leaves lines as it was. A
    // missing file is also flagged through missing, so a caller can tell "not started" from
    // "unreadable".
    switch (ReadFolderFile(folder, rel, maxAnswerFile, data, why)) {
    case FileRead::Read:
        break;
    case FileRead::Missing:
        if (missing != nullptr) {
            *missing = true;
        }
        error = rel + " does not exist yet: write your answer there";
        return false;
    case FileRead::OutsideFolder:
        error = rel + " is a link that leads out of the project: write your answer in the file itself";
        return false;
    case FileRead::CannotOpen:
        error = rel + " cannot be read: " + why;
        return false;
    case FileRead::NotRegular:
        error = rel + " is not a regular file";
        return false;
    case FileRead::TooLarge:
        error = Say("%s is larger than %d bytes: it is not an answer file", rel.c_str(),
                        static_cast<int>(maxAnswerFile));
        return false;
    }
    const std::size_t skip = data.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    // The whole file is checked before decoding, because Decode would quietly replace a bad byte
    // with U+FFFD and the student would get a puzzling message later.
    for (std::size_t at = skip; at < data.size();) {
        const std::size_t length = static_cast<unsigned char>(data[at]) < 0x80 ? 1 : Utf8Length(data, at);
        if (length == 0) {
            // The decoder's position counts from after the byte-order mark;
            // the lines are counted in the file's first bytes up to it.
            int line = 1;
            for (std::size_t i = 0; i < at - skip; ++i) {
                line += data[i] == '\n';
            }
            error = Say("%s:%d: not text (UTF-8): save it as UTF-8", rel.c_str(), line);
            return false;
        }
        at += length;
    }
    const Text text = Decode(data.substr(skip));
    lines.clear();
    int number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        while (end < text.size() && !IsLineBreak(text[end])) {
            ++end;
        }
        Text line = text.substr(at, end - at);
        // A carriage return and line feed together end one line, not two. After the last line at
        // may be one past the end, which the loop condition allows for.
        at = end < text.size() && text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n' ? end + 2
                                                                                                       : end + 1;
        // Comment and blank lines are counted too, so the number agrees with the line's place in
        // the file.
        ++number;
        for (char32_t& c : line) {
            c = Same(c);
        }
        line = Strip(line);
        if (!line.empty() && line[0] != U'#') {
            lines.push_back({number, Encode(line)});
        }
    }
    return true;
}

bool ReadAnswerSeed(std::vector<AnswerLine>& lines, const std::string& rel, WrittenSeed& seed, std::string& error) {
    // Reset first, so that given stays false when no line names a seed; that case is a success as
    // well.
    seed = WrittenSeed();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        Text name, value;
        if (!Partition(Decode(lines[k].text), U':', name, value) || PlainText(name, false) != U"seed") {
            continue;
        }
        double number = 0;
        // The minus is kept here so that "-5" is refused below as negative and not accepted as 5.
        const bool isNumber = Number(PlainText(value, true), number);
        long long whole = 0;
        if (!Whole(isNumber, number, whole) || whole < 0) {
            error = Say("%s:%d: the seed is a whole number, not '%s'", rel.c_str(), lines[k].number,
                        Shown(Strip(value), 40).c_str());
            return false;
        }
        if (whole > maxSeed) {
            error = Say("%s:%d: the seed is a whole number of at most %d digits, not '%s'", rel.c_str(),
                        lines[k].number, 9, Shown(Strip(value), 40).c_str());
            return false;
        }
        // Just the first seed line is taken out, and the function returns at once, so the erase
        // cannot upset the loop. A second one stays in lines for the caller's parser to judge.
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
        seed.given = true;
        seed.seed = whole;
        return true;
    }
    return true;
}

std::string DecimalCommaHint(const std::string& written) {
    // A comma between two digits with no comma or point next to them:
    // "1,0,0,0" and "0.5,0.5,0.5,0.5" are four numbers.
    const Text line = Decode(written);
    const auto near = [](char32_t c) { return DigitValue(c) >= 0 || c == U',' || c == U'.'; };
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Starting inside a longer number or list is not allowed: in "1,0,0,0" the 0 at index 2
        // follows a comma and is passed over.
        if (i > 0 && near(line[i - 1])) {
            continue;
        }
        std::size_t j = i;
        if (line[j] == U'-') {
            ++j;
        }
        const std::size_t digits = j;
        while (j < n && DigitValue(line[j]) >= 0) {
            ++j;
        }
        if (j == digits || j >= n || line[j] != U',') {
            continue;
        }
        const std::size_t after = j + 1;
        std::size_t k = after;
        while (k < n && DigitValue(line[k]) >= 0) {
            ++k;
        }
        // The digits after the comma must exist and end the number. "1, 0" has none directly after
        // the comma, and in "1,0,0,0" another comma follows, so neither gives a hint.
        if (k == after || (k < n && near(line[k]))) {
            continue;
        }
        // For "-0,25" first is "-0" and second "25", so the hint offers -0.25 in place of -0,25.
        const std::string first = Encode(line.substr(i, j - i));
        const std::string second = Encode(line.substr(after, k - after));
        return ": write " + first + "." + second + ", with a decimal point, for " + Encode(line.substr(i, k - i));
    }
    return "";
}

bool ReadAnswerMatrix(const std::string& folder, const std::string& rel, WrittenSeed& seed, double rows[4][4],
                      std::string& error) {
    std::vector<AnswerLine> lines;
    if (!ReadAnswerLines(folder, rel, lines, error) || !ReadAnswerSeed(lines, rel, seed, error)) {
        return false;
    }
    int count = 0;
    for (const AnswerLine& line : lines) {
        Text row = BeforeComment(Decode(line.text));
        // Kept with its commas for DecimalCommaHint, since the loop below blanks them out of row.
        const Text before = row;
        for (char32_t& c : row) {
            if (c == U',' || c == U';' || c == U'[' || c == U']' || c == U'(' || c == U')' || c == U'|') {
                c = U' ';
            }
        }
        const std::vector<Text> words = Words(row);
        // A line holding nothing but brackets is not a row and is not counted.
        if (words.empty()) {
            continue;
        }
        std::vector<double> values;
        for (const Text& word : words) {
            double value = 0;
            if (!Number(word, value)) {
                error = Say("%s:%d: '%s' is not a number", rel.c_str(), line.number, Shown(word, 40).c_str());
                return false;
            }
            values.push_back(value);
        }
        const std::string comma = DecimalCommaHint(Encode(before));
        // "0,5 0 -0,25 1" splits into six numbers, so the count is wrong and the hint explains
        // why.
        if (values.size() != 4) {
            error = Say("%s:%d: a row has 4 numbers, this one %d%s", rel.c_str(), line.number,
                        static_cast<int>(values.size()),
                        comma.c_str());
            return false;
        }
        // The count alone is not enough: "0,5 0,5" splits into exactly four numbers, 0 5 0 5, and
        // would pass as a row.
        if (!comma.empty()) {
            error = Say("%s:%d: a row of numbers with a decimal comma%s", rel.c_str(), line.number, comma.c_str());
            return false;
        }
        for (const double value : values) {
            if (!std::isfinite(value)) {
                error = Say("%s:%d: the numbers must be finite", rel.c_str(), line.number);
                return false;
            }
        }
        // Rows past the fourth are counted but not stored: rows has room for four, and the message
        // below gives the full count. When the call fails, rows may already be partly filled.
        if (count < 4) {
            for (int j = 0; j < 4; ++j) {
                rows[count][j] = values[static_cast<std::size_t>(j)];
            }
        }
        ++count;
    }
    if (count != 4) {
        error = Say("%s: the matrix has 4 rows of 4 numbers; the file has %d rows", rel.c_str(), count);
        return false;
    }
    return true;
}

bool ReadAnswerFields(const std::string& folder, const std::string& rel, const std::vector<std::string>& names,
                      WrittenSeed& seed, std::map<std::string, std::string>& fields, std::string& error) {
    std::vector<AnswerLine> lines;
    if (!ReadAnswerLines(folder, rel, lines, error) || !ReadAnswerSeed(lines, rel, seed, error)) {
        return false;
    }
    fields.clear();
    for (const AnswerLine& line : lines) {
        const Text text = Decode(line.text);
        Text name, value;
        bool colon = Partition(text, U':', name, value);
        // '=' is tried only when the line has no colon, so a value after a colon may contain '='.
        if (!colon) {
            colon = Partition(text, U'=', name, value);
        }
        const std::string plain = Encode(PlainText(name, false));
        if (!colon) {
            error = Say("%s:%d: an answer is written as NAME: VALUE (%s), not '%s'", rel.c_str(), line.number,
                        JoinNames(names).c_str(), Shown(text, 40).c_str());
            return false;
        }
        bool asked = false;
        for (const std::string& known : names) {
            // The name is compared in its plain form, so names must be passed in lower case with
            // single spaces and no hyphens. A name that no line answers is no error here; it is
            // just absent from fields.
            asked = asked || known == plain;
        }
        if (!asked) {
            error = Say("%s:%d: '%s' is none of the answers asked for (%s)", rel.c_str(), line.number,
                        Excerpt(plain).c_str(), JoinNames(names).c_str());
            return false;
        }
        if (fields.count(plain) != 0) {
            error = Say("%s:%d: '%s' is answered twice", rel.c_str(), line.number, plain.c_str());
            return false;
        }
        // The strip matters for "triangle: #17": with its leading space left on, " #17" would
        // later be cut away as a comment.
        fields[plain] = Encode(Strip(value));
    }
    return true;
}

namespace {

// Both the given and the expected value go through this, so "the first cylinder" equals "first
// cylinder" and the several ways to say that nothing is there all become "background". An empty
// value stays empty and is not one of them.
std::string NameOfPart(const std::string& value) {
    static const char* const none[] = {"background", "nothing", "none", "the background", "no part", "empty"};
    const std::string whole = PlainAnswer(value);
    std::string text = whole;
    for (const char* article : {"the ", "a ", "an "}) {
        if (StartsWith(text, article)) {
            text = text.substr(std::char_traits<char>::length(article));
        }
    }
    for (const char* word : none) {
        if (text == word || whole == word) {
            return "background";
        }
    }
    return text;
}

// "triangle 17", "triangle-17", "#17": the words before the number dropped.
Text TriangleNumberText(Text text) {
    // Each pass drops one leading word, so "triangle number 17" takes two: "number 17", then "17".
    // The text gets shorter every time, so the loop ends.
    for (;;) {
        bool dropped = false;
        for (const char* word : {"triangle", "number", "no"}) {
            const std::size_t length = std::char_traits<char>::length(word);
            if (text.compare(0, length, Decode(word)) != 0 || text.size() <= length) {
                continue;
            }
            std::size_t at = length;
            // One hyphen directly after the word is a joiner, not a sign: "triangle-17" gives 17.
            // After a space it stays, so "triangle -17" gives -17.
            if (text[at] == U'-') {
                ++at;
            } else {
                while (at < text.size() && text[at] == U' ') {
                    ++at;
                }
            }
            // With no separator the word is kept, so "triangle17" is not read as a number, and
            // "no" is not cut from "nothing".
            if (at == length) {
                continue;
            }
            text = text.substr(at);
            dropped = true;
            break;
        }
        if (!dropped) {
            break;
        }
    }
    std::size_t at = 0;
    if (at < text.size() && text[at] == U'#') {
        ++at;
    }
    while (at < text.size() && text[at] == U' ') {
        ++at;
    }
    return text.substr(at);
}

}  // namespace

bool AnswerMatches(const std::string& question, const std::string& given, const std::string& expected) {
    if (question == "triangle") {
        double number = 0;
        const bool isNumber = Number(TriangleNumberText(PlainText(Decode(given), true)), number);
        long long whole = 0;
        // The number is written out again, so "17.0" and "+17" both match "17". expected has to be
        // in that bare decimal form.
        return Whole(isNumber, number, whole) && std::to_string(whole) == expected;
    }
    if (question == "corners") {
        std::string text = PlainAnswer(given);
        // PlainAnswer has already turned hyphens into spaces, so "anti-clockwise" arrives as "anti
        // clockwise". These synonyms are applied to given and not to expected, which must use the
        // full words.
        for (const char* word : {"counter clockwise", "counterclockwise", "anticlockwise", "anti clockwise", "ccw"}) {
            text = text == word ? "counter clockwise" : text;
        }
        for (const char* word : {"clockwise", "cw"}) {
            text = text == word ? "clockwise" : text;
        }
        return text == PlainAnswer(expected);
    }
    return NameOfPart(given) == NameOfPart(expected);
}
