// The file an output is written to: a temporary file beside the final name, renamed to it
// once the output is complete, and removed otherwise; or standard output, directly when it can
// take the output as it comes, else through a temporary file copied to it at the end.
#pragma once

#include <string>

#include "input_stream.h"

namespace zaudec {

class OutputFile {
public:
    // A file at path. Throws DecodeError when the temporary file cannot be made.
    static OutputFile at_path(const std::string& path);
    // Standard output; needs_seekable: the writer rewrites its header at the end (WAV, AIFF).
    static OutputFile standard_output(bool needs_seekable);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    ~OutputFile();

    // The descriptor to write to; it stays owned by this object.
    int fd() const { return fd_; }
    // The output is complete (or, with --keep-partial, kept as it is): it gets its final place.
    // Throws DecodeError.
    void commit();
    // The output is dropped: a temporary file is removed.
    void abandon();
    // What the user knows the output by.
    const std::string& name() const { return name_; }

private:
    OutputFile() = default;

    int fd_ = -1;
    std::string temporary_;  // empty when writing directly to standard output
    std::string final_;      // empty for standard output
    std::string name_;
    bool done_ = false;
};

// Reads the process's file creation mask once, before any thread starts (umask cannot be read
// without setting it).
void remember_file_mode_mask();

}  // namespace zaudec
