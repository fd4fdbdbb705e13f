// Random access to a run of bytes: the data behind an elementary source (memory, a file, or a
// part of another run).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zau {

class ByteRun {
public:
    virtual ~ByteRun() = default;
    virtual int64_t size() const = 0;
    // Copies count bytes from offset; the range lies inside the run. False when reading fails.
    virtual bool read_at(int64_t offset, uint8_t* dest, int32_t count) = 0;
    // Why the last read failed.
    virtual std::string failure() const { return "read error"; }
};

// The bytes [begin, end) of another run, numbered from 0.
class SubRun final : public ByteRun {
public:
    SubRun(std::unique_ptr<ByteRun> base, int64_t begin, int64_t end)
        : base_(std::move(base)), begin_(begin), size_(end - begin) {}

    int64_t size() const override { return size_; }
    bool read_at(int64_t offset, uint8_t* dest, int32_t count) override { return base_->read_at(begin_ + offset, dest, count); }
    std::string failure() const override { return base_->failure(); }

private:
    std::unique_ptr<ByteRun> base_;
    int64_t begin_;
    int64_t size_;
};

// Bytes in memory, which several runs may share.
class MemoryRun final : public ByteRun {
public:
    using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

    explicit MemoryRun(SharedBytes bytes) : bytes_(std::move(bytes)) {}

    int64_t size() const override { return static_cast<int64_t>(bytes_->size()); }
    bool read_at(int64_t offset, uint8_t* dest, int32_t count) override;

private:
    SharedBytes bytes_;
};

// Reads a run in blocks for the scans over it (tags, frame headers), so that looking at a few
// bytes at a time costs no read call each.
class BlockCursor {
public:
    explicit BlockCursor(ByteRun& run) : run_(run) {}

    int64_t size() const { return run_.size(); }
    // The count bytes at offset (count at most kMaxLook), or null when they do not all lie in
    // the run or reading fails.
    const uint8_t* at(int64_t offset, int32_t count);
    // No byte at offset.
    bool at_end(int64_t offset) const { return offset >= run_.size(); }
    bool failed() const { return failed_; }

    static constexpr int32_t kMaxLook = 4096;

private:
    static constexpr int32_t kBlockBytes = 65536;

    ByteRun& run_;
    std::unique_ptr<uint8_t[]> block_;
    int64_t block_begin_ = 0;
    int32_t block_size_ = 0;
    bool failed_ = false;
};

}  // namespace zau
