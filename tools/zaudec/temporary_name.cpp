#include "temporary_name.h"

#include <climits>
#include <unistd.h>

namespace zaudec {

namespace {

constexpr const char* kSuffix = ".zaudec-XXXXXX";

// The longest file name in the folder.
size_t name_limit(const std::string& dir) {
    const long limit = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

// The first bytes of name, at most count, not cut inside a UTF-8 character.
std::string prefix(const std::string& name, size_t count) {
    if (count >= name.size()) return name;
    while (count > 0 && (static_cast<unsigned char>(name[count]) & 0xC0) == 0x80) --count;
    return name.substr(0, count);
}

}  // namespace

std::string temporary_pattern(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t fixed = 1 + std::char_traits<char>::length(kSuffix);
    const size_t limit = name_limit(dir);
    const size_t room = limit > fixed ? limit - fixed : 0;
    return dir + "." + prefix(base, room) + kSuffix;
}

}  // namespace zaudec
