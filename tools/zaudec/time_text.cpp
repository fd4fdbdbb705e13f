#include "time_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zaudec {

namespace {

// A plain decimal number (digits, an optional fraction and exponent, no sign, no "inf" or hex
// as strtod would also take), or nothing.
std::optional<double> decimal(const std::string& text, bool exponent_allowed) {
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - from;
    };
    size_t count = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        count += digits();
    }
    if (count == 0) return std::nullopt;
    if (exponent_allowed && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

std::vector<std::string> split_fields(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ':')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// A field of minutes or seconds after a colon: two digits below 60 (the seconds may have a
// fraction).
bool sexagesimal(const std::string& field, double value) {
    const size_t whole = field.find('.');
    return (whole == std::string::npos ? field.size() : whole) == 2 && value < 60;
}

}  // namespace

std::optional<double> parse_time(const std::string& text) {
    const std::vector<std::string> fields = split_fields(text);
    if (fields.size() > 3) return std::nullopt;
    double seconds = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const bool last = i + 1 == fields.size();
        const bool plain_seconds = fields.size() == 1;
        // Only the seconds have a fraction, only plain seconds an exponent.
        if (!last && fields[i].find('.') != std::string::npos) return std::nullopt;
        const std::optional<double> value = decimal(fields[i], plain_seconds);
        if (!value) return std::nullopt;
        if (i > 0 && !sexagesimal(fields[i], *value)) return std::nullopt;
        seconds = seconds * 60 + *value;
    }
    return seconds;
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

}  // namespace zaudec
