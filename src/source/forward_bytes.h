// Bytes read front to back, from a run (memory or a file, which can also start again
// elsewhere) or from a stream that cannot seek (standard input, a pipe), with a look-ahead
// buffer for the frame walk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "source/byte_run.h"

namespace zau {

class ForwardInput {
public:
    virtual ~ForwardInput() = default;
    // Up to count bytes: how many were read, 0 at the end, -1 when reading fails.
    virtual int32_t read(uint8_t* dest, int32_t count) = 0;
    // Moves to offset; false for inputs that cannot seek.
    virtual bool seek(int64_t offset) = 0;
    // Bytes in all, or -1 when unknown (a stream).
    virtual int64_t size() const = 0;
    virtual std::string failure() const = 0;
};

// A run read from an offset on; the run stays owned by the caller.
class RunInput final : public ForwardInput {
public:
    explicit RunInput(ByteRun& run) : run_(run) {}
    int32_t read(uint8_t* dest, int32_t count) override;
    bool seek(int64_t offset) override;
    int64_t size() const override { return run_.size(); }
    std::string failure() const override { return run_.failure(); }

private:
    ByteRun& run_;
    int64_t position_ = 0;
};

// A stdio stream that cannot seek; closed at the end unless it is standard input.
class StreamInput final : public ForwardInput {
public:
    StreamInput(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
    ~StreamInput() override;
    StreamInput(const StreamInput&) = delete;
    StreamInput& operator=(const StreamInput&) = delete;
    int32_t read(uint8_t* dest, int32_t count) override;
    bool seek(int64_t) override { return false; }
    int64_t size() const override { return -1; }
    std::string failure() const override { return failure_; }
    // Bytes read so far.
    int64_t consumed() const { return consumed_; }

private:
    std::FILE* file_;
    bool owned_;
    int64_t consumed_ = 0;
    std::string failure_;
};

// The input's bytes by absolute offset, kept from a release point on and read ahead on demand.
class Lookahead {
public:
    explicit Lookahead(ForwardInput& input) : input_(input) {}

    // The count bytes at offset, or null when they are not all in the input (or lie before the
    // release point), or reading fails. Valid until the next call.
    const uint8_t* at(int64_t offset, int32_t count);
    // No byte at offset: the input ends before it (and reading did not fail).
    bool at_end(int64_t offset) { return !at(offset, 1) && !failed_; }
    // The bytes before offset are no longer needed.
    void release_before(int64_t offset);
    // Starts again at offset (inputs that can seek); false when the input cannot.
    bool restart(int64_t offset);
    bool failed() const { return failed_; }
    std::string failure() const { return input_.failure(); }

private:
    ForwardInput& input_;
    std::vector<uint8_t> buffer_;
    int64_t base_ = 0;  // absolute offset of buffer_[0]
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace zau
