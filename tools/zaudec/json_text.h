// Writing JSON: strings escaped (and made valid UTF-8), numbers, and objects whose members are
// written in the order they are added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zaudec {

// The text as a JSON string: quotes, backslashes and control characters escaped, each byte that
// is not part of valid UTF-8 replaced by U+FFFD.
std::string json_string(const std::string& text);

// A JSON array of elements (JSON texts, each written at indent + 2 columns already); the
// brackets at indent columns, the first one not indented.
std::string json_array(const std::vector<std::string>& elements, int indent);

class JsonObject {
public:
    // indent: the columns before the object's braces.
    explicit JsonObject(int indent = 0) : indent_(indent) {}

    JsonObject& add(const char* key, const std::string& value);
    JsonObject& add(const char* key, const char* value) { return add(key, std::string(value)); }
    JsonObject& add(const char* key, int64_t value);
    JsonObject& add(const char* key, int32_t value) { return add(key, static_cast<int64_t>(value)); }
    JsonObject& add(const char* key, double value);
    JsonObject& add(const char* key, bool value);
    JsonObject& add_null(const char* key);
    // value: JSON text (another object).
    JsonObject& add_json(const char* key, const std::string& value);

    int indent() const { return indent_; }
    std::string text() const;

private:
    void member(const char* key, const std::string& json);

    int indent_;
    std::string members_;
};

}  // namespace zaudec
