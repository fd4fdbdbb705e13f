/*
 * Copies bytes out of memory runs and serves small looks at a run from one buffered block,
 * refilled from the requested offset when the bytes are not all in it.
 */
#include "source/byte_run.h"

#include <algorithm>
#include <cstring>

namespace zau {

bool MemoryRun::read_at(int64_t offset, uint8_t* dest, int32_t count) {
    std::memcpy(dest, bytes_->data() + offset, static_cast<size_t>(count));
    return true;
}

// The pointer returned is good only until a later call refills the block.
const uint8_t* BlockCursor::at(int64_t offset, int32_t count) {
    if (offset < 0 || count < 0 || count > kMaxLook || offset + count > run_.size()) return nullptr;
    if (offset >= block_begin_ && offset + count <= block_begin_ + block_size_) return block_.get() + (offset - block_begin_);
    if (!block_) block_.reset(new uint8_t[kBlockBytes]);
    const int32_t size = static_cast<int32_t>(std::min<int64_t>(kBlockBytes, run_.size() - offset));
    if (!run_.read_at(offset, block_.get(), size)) {
        failed_ = true;
        // An emptied block keeps partly overwritten bytes from being served later.
        block_size_ = 0;
        return nullptr;
    }
    block_begin_ = offset;
    block_size_ = size;
    return block_.get();
}

}  // namespace zau
