// JSON text read back: the documents the Lab prints (picks, draw lists,
// part names) as another program handed them over. Untrusted: any text
// gives a value or a reason, never a crash; nesting is limited.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;                              // an array's
    std::vector<std::pair<std::string, JsonValue>> members;  // an object's, in their order

    // The member named `name` (the first of that name); null when there is
    // none or this is no object.
    const JsonValue* Find(const std::string& name) const;
    bool IsNumber() const { return kind == Kind::Number; }
    bool IsString() const { return kind == Kind::String; }
    bool IsArray() const { return kind == Kind::Array; }
    bool IsObject() const { return kind == Kind::Object; }
};

// The whole text as one value (white space around it allowed); false with
// why not.
bool ParseJson(const std::string& text, JsonValue& value, std::string& why);
