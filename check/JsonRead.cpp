/*
 * Parses a JSON text into a tree of JsonValue by recursive descent. ParseJson sets up one Reader;
 * its Value method picks the kind from the first character and hands over to String, Word or
 * Number, or calls itself for members and items. All of them share one position, which only moves
 * forward, and one sentence for the first failure. A false result runs straight back up through
 * the callers, leaving the tree filled as far as reading got.
 */
#include "JsonRead.h"

#include <cstdlib>
#include <cstring>

namespace {

// Deeper than any document the Lab prints (a matrix's columns in a pick's probe).
constexpr int maxDepth = 64;

// Refers to the caller's text without copying it, so the text must outlive the reader. at is the
// next unread byte. ParseJson fills the fields by position, so their order matters.
struct Reader {
    const std::string& text;
    std::size_t at = 0;
    std::string why;

    // Keeps the first reason and returns false, so that a caller can fail and return in one
    // statement.
    bool Fail(const char* what) {
        if (why.empty()) {
            why = std::string(what) + " at byte " + std::to_string(at);
        }
        return false;
    }

    void Space() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
            ++at;
        }
    }

    // Does not look at what follows the word: "truex" passes here, and the x is refused by whoever
    // expects a comma, a bracket or the end.
    bool Word(const char* word) {
        const std::size_t n = std::strlen(word);
        if (text.compare(at, n, word) != 0) {
            return Fail("an unknown word");
        }
        at += n;
        return true;
    }

    // Moves over the digits as it reads them, so String can go on directly behind the escape.
    bool Hex4(unsigned& code) {
        if (at + 4 > text.size()) {
            return Fail("a short \\u escape");
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[at++];
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return Fail("a bad \\u escape");
            }
        }
        return true;
    }

    // Expects a code that is no half of a pair, which String makes sure of. 0x20AC takes the
    // three-byte form and gives E2 82 AC.
    static void Utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Must be called with at on the opening quote, which it skips unseen. It appends to out
    // without clearing it, so callers pass a fresh string.
    bool String(std::string& out) {
        ++at;  // the opening quote
        while (at < text.size()) {
            const char c = text[at++];
            if (c == '"') {
                return true;
            }
            // Without the cast, bytes of UTF-8 text from 0x80 up would be negative where char is
            // signed, and would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                return Fail("a control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= text.size()) {
                break;
            }
            const char e = text[at++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = 0;
                if (!Hex4(code)) {
                    return false;
                }
                if (code >= 0xD800 && code < 0xDC00 && text.compare(at, 2, "\\u") == 0) {
                    at += 2;
                    unsigned low = 0;
                    if (!Hex4(low)) {
                        return false;
                    }
                    // Ten bits from each half: the highest pair, DBFF and DFFF, gives 0x10000 +
                    // 0xFFC00 + 0x3FF = 0x10FFFF.
                    code = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
                } else if (code >= 0xD800 && code < 0xE000) {
                    code = 0xFFFD;  // half a pair
                }
                Utf8(out, code);
                break;
            }
            default:
                return Fail("a bad escape");
            }
        }
        return Fail("an unfinished string");
    }

    // Fails silently when there is no digit; Number words the error.
    bool Digits() {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return at > from;
    }

    // Checks the JSON grammar itself because strtod accepts more, such as hexadecimal numbers and
    // "inf". Value has made sure that at is inside the text.
    bool Number(double& out) {
        const std::size_t from = at;
        if (text[at] == '-') {
            ++at;
        }
        // A leading zero stands alone: of "012" only the 0 is taken, and the caller then refuses
        // the 1.
        if (at < text.size() && text[at] == '0') {
            ++at;
        } else if (!Digits()) {
            return Fail("a bad number");
        }
        if (at < text.size() && text[at] == '.') {
            ++at;
            if (!Digits()) {
                return Fail("a bad number");
            }
        }
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            ++at;
            if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
                ++at;
            }
            if (!Digits()) {
                return Fail("a bad number");
            }
        }
        out = std::strtod(text.substr(from, at - from).c_str(), nullptr);
        return true;
    }

    // Needs an empty v, since members and items are appended. On success at stands just behind the
    // value, with the space after it unread.
    bool Value(JsonValue& v, int depth) {
        // Limits the recursion, and so the stack a hostile or broken text can use. The outermost
        // value has depth 0, so 65 nested arrays pass and a 66th fails.
        if (depth > maxDepth) {
            return Fail("nesting too deep");
        }
        Space();
        if (at >= text.size()) {
            return Fail("a missing value");
        }
        const char c = text[at];
        if (c == '{') {
            v.kind = JsonValue::Kind::Object;
            ++at;
            Space();
            if (at < text.size() && text[at] == '}') {
                ++at;
                return true;
            }
            while (true) {
                Space();
                if (at >= text.size() || text[at] != '"') {
                    return Fail("a missing member name");
                }
                std::string name;
                if (!String(name)) {
                    return false;
                }
                Space();
                if (at >= text.size() || text[at] != ':') {
                    return Fail("a missing ':'");
                }
                ++at;
                // The member is added first and its value is then read in place, without copying a
                // subtree. The reference stays valid because the nested call grows only the
                // child's own lists. Repeated names are all kept, in order.
                v.members.emplace_back(std::move(name), JsonValue());
                if (!Value(v.members.back().second, depth + 1)) {
                    return false;
                }
                Space();
                if (at < text.size() && text[at] == ',') {
                    ++at;
                    // After a comma the loop demands another name, so {"a":1,} fails.
                    continue;
                }
                if (at < text.size() && text[at] == '}') {
                    ++at;
                    return true;
                }
                return Fail("a missing ',' or '}'");
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Kind::Array;
            ++at;
            Space();
            if (at < text.size() && text[at] == ']') {
                ++at;
                return true;
            }
            while (true) {
                v.items.emplace_back();
                if (!Value(v.items.back(), depth + 1)) {
                    return false;
                }
                Space();
                if (at < text.size() && text[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < text.size() && text[at] == ']') {
                    ++at;
                    return true;
                }
                return Fail("a missing ',' or ']'");
            }
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return String(v.text);
        }
        if (c == 't' || c == 'f') {
            v.kind = JsonValue::Kind::Bool;
            // The first letter alone decides the kind; Word then checks the whole spelling.
            v.flag = c == 't';
            return Word(v.flag ? "true" : "false");
        }
        if (c == 'n') {
            v.kind = JsonValue::Kind::Null;
            return Word("null");
        }
        // Whatever matched nothing above is tried as a number, so a stray letter is reported as "a
        // bad number".
        v.kind = JsonValue::Kind::Number;
        return Number(v.number);
    }
};

}  // namespace

// Searches in order, so the first of repeated names wins. A value that is no object has no members
// and gives null. The pointer refers into this value and lasts only while its members stay
// unchanged.
const JsonValue* JsonValue::Find(const std::string& name) const {
    for (const auto& member : members) {
        if (member.first == name) {
            return &member.second;
        }
    }
    return nullptr;
}

// Accepts exactly one value with optional space around it: "1 2" fails at byte 2. An earlier
// content of value is discarded first, and why is written only on failure.
bool ParseJson(const std::string& text, JsonValue& value, std::string& why) {
    Reader reader{text, 0, std::string()};
    value = JsonValue();
    if (!reader.Value(value, 0)) {
        why = reader.why;
        return false;
    }
    reader.Space();
    if (reader.at != text.size()) {
        why = "text after the value at byte " + std::to_string(reader.at);
        return false;
    }
    return true;
}
