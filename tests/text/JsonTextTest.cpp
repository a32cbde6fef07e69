// The one JSON writer: every string is valid JSON whatever bytes it is given,
// every number reads back as the same value, and nothing is ever inf or nan.
#include "JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// One row of the string table; what labels the row in a failure message.
struct StringCase {
    const char* what;
    std::string text;
    std::string json;
};

TEST(JsonText, StringsEscapeWhatJsonCannotHoldAndKeepTheRest) {
    const StringCase cases[] = {
        {"plain", "floor", "\"floor\""},
        {"empty", "", "\"\""},
        {"quotes and backslashes", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"C0 controls", std::string("\n\t\r\x01\x1f", 5), "\"\\u000a\\u0009\\u000d\\u0001\\u001f\""},
        {"NUL inside", std::string("w\0n", 3), "\"w\\u0000n\""},
        {"DEL", "\x7f", "\"\\u007f\""},
        {"C1 controls", "\xc2\x80\xc2\x9f", "\"\\u0080\\u009f\""},
        {"two-byte letter after C1", "\xc2\xa0\xc3\xa9", "\"\xc2\xa0\xc3\xa9\""},
        {"three and four bytes", "\xe2\x82\xac\xf0\x9f\x99\x82", "\"\xe2\x82\xac\xf0\x9f\x99\x82\""},
        {"lone continuation byte", "a\x80z", "\"a\\ufffdz\""},
        {"cut sequence at the end", "a\xe2\x82", "\"a\\ufffd\\ufffd\""},
        {"overlong slash", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"overlong three bytes", "\xe0\x80\xaf", "\"\\ufffd\\ufffd\\ufffd\""},
        {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"invalid lead bytes", "\xf5\xff", "\"\\ufffd\\ufffd\""},
    };
    for (const StringCase& c : cases) {
        EXPECT_EQ(JsonString(c.text), c.json) << c.what;
    }
}

// The Append functions write only the value: brackets and commas are the caller's, and the text
// already in out stays.
TEST(JsonText, AppendingAddsToWhatIsThere) {
    std::string out = "[";
    AppendJsonString(out, "a");
    out += ',';
    AppendJsonNumber(out, 2);
    out += ',';
    AppendJsonFloat(out, 0.5f);
    EXPECT_EQ(out, "[\"a\",2,0.5");
}

// Holds a double for the float test too, which narrows it at the call.
struct NumberCase {
    double value;
    const char* json;
};

// Seventeen significant digits tell any two doubles apart, so 0.1 comes out as
// 0.10000000000000001, while exact values such as 0.0078125 get no trailing zeros. Negative zero
// keeps its sign. JSON has no infinity or NaN, so these become null whatever their sign.
TEST(JsonText, DoublesKeepEveryDigitAndNonFiniteIsNull) {
    const double inf = std::numeric_limits<double>::infinity();
    const NumberCase cases[] = {
        {0.1, "0.10000000000000001"},
        {-1, "-1"},
        {0.0078125, "0.0078125"},
        {0.010000000000000002, "0.010000000000000002"},
        {-0.0, "-0"},
        {1e300, "1.0000000000000001e+300"},
        {std::numeric_limits<double>::denorm_min(), "4.9406564584124654e-324"},
        {inf, "null"},
        {-inf, "null"},
        {std::nan(""), "null"},
        {-std::nan(""), "null"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(JsonNumber(c.value), c.json) << c.value;
    }
}

// Nine digits are enough for a float to read back unchanged. The float nearest 0.4 prints as
// 0.400000006; at a double's seventeen digits it would be 0.40000000596046448.
TEST(JsonText, FloatsKeepTheirNineDigitsAndNonFiniteIsNull) {
    const NumberCase cases[] = {
        {0.4, "0.400000006"},
        {1, "1"},
        {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const NumberCase& c : cases) {
        // The cast rounds 0.4 to the nearest float, and infinity and NaN come through it as they
        // are.
        EXPECT_EQ(JsonFloat(static_cast<float>(c.value)), c.json) << c.value;
    }
}

}  // namespace
