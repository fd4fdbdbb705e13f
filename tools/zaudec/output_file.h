// The file an output is written to: a temporary file beside the final name, renamed to it
// once the output is complete, and removed otherwise; or a stream (standard output, or a path
// that names a device or a pipe, which a rename would replace), written directly when it can
// take the output as it comes, else through a temporary file copied to it at the end.
#pragma once

#include <string>

#include "input_stream.h"

namespace zaudec {

class OutputFile {
public:
    // A file at path; needs_seekable as for standard output when path names no regular file.
    // A regular file that exists is replaced only with replace. Throws DecodeError when the file
    // exists (without replace), cannot be opened, or the temporary file cannot be made.
    static OutputFile at_path(const std::string& path, bool needs_seekable, bool replace);
    // Standard output; never a terminal. needs_seekable: the writer rewrites its header at the end (WAV, AIFF).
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
    static OutputFile to_stream(int target, bool owns_target, const std::string& name, bool needs_seekable);
    void close_target();

    int fd_ = -1;
    int target_ = -1;           // the stream that receives the output; -1 for a regular file
    bool owns_target_ = false;  // the stream was opened here and is closed here
    std::string temporary_;     // empty when writing directly to the stream
    std::string final_;         // the regular file's name; empty for a stream
    std::string name_;
    bool replace_ = false;  // the final name may replace a file
    bool done_ = false;
};

// Reads the process's file creation mask once, before any thread starts (umask cannot be read
// without setting it).
void remember_file_mode_mask();

}  // namespace zaudec
