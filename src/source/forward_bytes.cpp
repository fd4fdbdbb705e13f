/*
 * Hands out bytes front to back from a run or a stdio stream, through a sliding window.
 * Lookahead::at extends the window from the input until it covers the request, release_before
 * trims its front, and restart moves it elsewhere. The window's first byte is at absolute offset
 * base_, which changes together with the buffer.
 */
#include "source/forward_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace zau {

namespace {
constexpr int32_t kReadBytes = 65536;
}

int32_t RunInput::read(uint8_t* dest, int32_t count) {
    // The request is cut to what is left, since read_at gets all of it or fails: at 90 of 100
    // bytes, asking for 64 reads 10.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, run_.size() - position_));
    if (n <= 0) return 0;
    if (!run_.read_at(position_, dest, n)) return -1;
    position_ += n;
    return n;
}

bool RunInput::seek(int64_t offset) {
    if (offset < 0 || offset > run_.size()) return false;
    position_ = offset;
    return true;
}

StreamInput::~StreamInput() {
    if (owned_) std::fclose(file_);
}

int32_t StreamInput::read(uint8_t* dest, int32_t count) {
    const size_t got = std::fread(dest, 1, static_cast<size_t>(count), file_);
    // Bytes that arrived before an error are still delivered; only a call that gets none reports
    // it.
    if (got == 0 && std::ferror(file_)) {
        failure_ = std::generic_category().message(errno);
        return -1;
    }
    consumed_ += static_cast<int64_t>(got);
    return static_cast<int32_t>(got);
}

const uint8_t* Lookahead::at(int64_t offset, int32_t count) {
    if (offset < base_ || count < 0) return nullptr;
    const int64_t end = offset + count;
    // An input may return less than asked, as a pipe does near its end, so this loops until the
    // request is covered.
    while (!failed_ && !ended_ && base_ + static_cast<int64_t>(buffer_.size()) < end) {
        const size_t kept = buffer_.size();
        buffer_.resize(kept + kReadBytes);
        const int32_t got = input_.read(buffer_.data() + kept, kReadBytes);
        buffer_.resize(kept + static_cast<size_t>(std::max(got, 0)));
        if (got < 0) failed_ = true;
        if (got == 0) ended_ = true;
    }
    if (base_ + static_cast<int64_t>(buffer_.size()) < end) return nullptr;
    return buffer_.data() + (offset - base_);
}

void Lookahead::release_before(int64_t offset) {
    // With base_ 0 and 80000 bytes buffered, releasing before 60000 does nothing, while 70000
    // drops that many and moves base_ there.
    const int64_t drop = std::min<int64_t>(offset - base_, static_cast<int64_t>(buffer_.size()));
    // Dropping in large steps keeps the moves of the kept bytes rare.
    if (drop < kReadBytes) return;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(drop));
    base_ += drop;
}

bool Lookahead::restart(int64_t offset) {
    // An offset within the window, or just at its end, needs no seek, so even a stream can go back
    // that far.
    if (offset >= base_ && offset <= base_ + static_cast<int64_t>(buffer_.size())) {
        release_before(offset);
        return true;
    }
    if (!input_.seek(offset)) return false;
    buffer_.clear();
    base_ = offset;
    ended_ = false;
    return true;
}

}  // namespace zau
