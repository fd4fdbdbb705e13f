// A file opened for positioned reads, with the reasons of failure in words.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "source/byte_run.h"
#include "zausource.h"

namespace zau {

// True when path names a regular file; else false with a ZAUSOURCE_* code and the reason.
bool check_regular_file(const char* path, int32_t* code, std::string* message);

class FileRun final : public ByteRun {
public:
    // The file at path, or null with the reason in *error (a ZAUSOURCE_* code and a message).
    static std::unique_ptr<FileRun> open(const char* path, int32_t* code, std::string* message);
    ~FileRun() override;

    int64_t size() const override { return size_; }
    bool read_at(int64_t offset, uint8_t* dest, int32_t count) override;
    std::string failure() const override { return failure_; }

private:
    FileRun(std::FILE* file, int64_t size) : file_(file), size_(size) {}

    std::FILE* file_;
    int64_t size_;
    int64_t position_ = 0;  // where the stream stands, so that sequential reads need no seek
    std::string failure_;
};

}  // namespace zau
