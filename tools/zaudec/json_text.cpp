/*
 * Builds JSON as plain strings. Text is walked one UTF-8 sequence at a time, so that escaping and
 * the replacement of invalid bytes happen in the same pass. An object collects its members,
 * already indented and separated, in one string, and text() only puts the braces around them;
 * nested objects and arrays come in as finished text.
 */
#include "json_text.h"

#include <cmath>
#include <cstdio>

namespace zaudec {

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0 when there is none.
size_t utf8_length(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so neither
    // range is accepted as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07;
    else
        return 0;
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives 0xE9.
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    const uint32_t lowest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length: E0 80 80 decodes to 0, below the 0x800 that three bytes
    // require, and is refused.
    if (code < lowest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        const size_t length = utf8_length(text, at);
        // Only one byte is skipped, so the next one is examined afresh: E2 82 41 gives two
        // replacements and then the letter A.
        if (length == 0) {
            out += "\\ufffd";
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out + "\"";
}

std::string json_array(const std::vector<std::string>& elements, int indent) {
    if (elements.empty()) return "[]";
    std::string text = "[\n";
    for (size_t i = 0; i < elements.size(); ++i) text += elements[i] + (i + 1 < elements.size() ? ",\n" : "\n");
    return text + std::string(static_cast<size_t>(indent), ' ') + "]";
}

void JsonObject::member(const char* key, const std::string& json) {
    // The separator goes before each member but the first, which leaves no trailing comma.
    if (!members_.empty()) members_ += ",\n";
    members_ += std::string(static_cast<size_t>(indent_ + 2), ' ') + json_string(key) + ": " + json;
}

JsonObject& JsonObject::add(const char* key, const std::string& value) {
    member(key, json_string(value));
    return *this;
}

JsonObject& JsonObject::add(const char* key, int64_t value) {
    member(key, std::to_string(value));
    return *this;
}

JsonObject& JsonObject::add(const char* key, double value) {
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(value)) return add_null(key);
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    member(key, text);
    return *this;
}

JsonObject& JsonObject::add(const char* key, bool value) {
    member(key, value ? "true" : "false");
    return *this;
}

JsonObject& JsonObject::add_null(const char* key) {
    member(key, "null");
    return *this;
}

JsonObject& JsonObject::add_json(const char* key, const std::string& value) {
    member(key, value);
    return *this;
}

std::string JsonObject::text() const {
    const std::string pad(static_cast<size_t>(indent_), ' ');
    // Without members this leaves an empty line between the braces, which is still valid JSON.
    return pad + "{\n" + members_ + "\n" + pad + "}";
}

}  // namespace zaudec
