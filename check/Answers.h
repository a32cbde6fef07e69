// The answer files of the exercises about reading the Lab, read as
// untrusted text (a regular file in the student's folder, opened without
// blocking, at most maxAnswerFile bytes, UTF-8) and as a person writes
// them: a byte-order mark, CRLF, quotes around a value, "the first
// cylinder" for "first cylinder", 17.0 for 17, a Unicode minus, a comment
// after a value. Lines starting with # are comments; blank lines are
// ignored. Every problem is a message that names the file and line and
// shows at most a short, escaped excerpt of what is wrong.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

constexpr std::size_t maxAnswerFile = 64 * 1024;
// The largest seed: the command line's --seed takes fewer than 10 digits.
constexpr long long maxSeed = 999999999;

struct AnswerLine {
    int number = 0;    // from 1
    std::string text;  // UTF-8, its look-alike dashes and spaces made plain, stripped
};

// A seed an answer file names, or none.
struct WrittenSeed {
    bool given = false;
    long long seed = 0;
};

// The file's lines that are not comments or blank; rel ("answers/05-...txt")
// is its path in `folder`, as messages name it. False with the message;
// `missing` says the file is not there yet.
bool ReadAnswerLines(const std::string& folder, const std::string& rel, std::vector<AnswerLine>& lines,
                     std::string& error, bool* missing = nullptr);

// The seed a "seed: N" line gives, the line removed from lines.
bool ReadAnswerSeed(std::vector<AnswerLine>& lines, const std::string& rel, WrittenSeed& seed, std::string& error);

// A 4x4 matrix written row by row, four numbers a line, separated by
// spaces or commas (brackets allowed around rows and the whole), and
// perhaps a "seed: N" line.
bool ReadAnswerMatrix(const std::string& folder, const std::string& rel, WrittenSeed& seed, double rows[4][4],
                      std::string& error);

// "name: value" lines (or name = value), one for each of names, in any
// order: the values as written, by name.
bool ReadAnswerFields(const std::string& folder, const std::string& rel, const std::vector<std::string>& names,
                      WrittenSeed& seed, std::map<std::string, std::string>& fields, std::string& error);

// The hint for a row written with decimal commas ("0,5 0 -0,25 1"), else "".
std::string DecimalCommaHint(const std::string& line);

// A value as compared: without invisible characters, surrounding quotes or a
// comment after it, in lower case, hyphens and runs of spaces as one space.
// With minus a hyphen stays: the sign of a number.
std::string PlainAnswer(const std::string& value, bool minus = false);

// Whether `given`, as written, is the expected answer of exercise 05's
// question ("part", "triangle", "corners" or "behind").
bool AnswerMatches(const std::string& question, const std::string& given, const std::string& expected);

// Text for a message: at most limit characters, every character that is not
// plainly visible written as an escape (\x1b, \u200b).
std::string Excerpt(const std::string& text, std::size_t limit = 40);
