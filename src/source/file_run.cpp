/*
 * Reads a regular file at arbitrary offsets through stdio. FileRun::open checks the path, opens
 * it, measures it and rewinds, so a new object has its size fixed and its stream at 0. After that
 * read_at moves the stream only when it has to, and leaves the reason of a failure in failure_.
 */
#include "source/file_run.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "source/file_name.h"

namespace zau {

namespace {

bool seek_to(std::FILE* file, int64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, offset, SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Leaves the stream at the end of the file, so the caller must seek before reading.
int64_t file_length(std::FILE* file) {
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
    return _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    return static_cast<int64_t>(ftello(file));
#endif
}

std::string system_message(int error) { return std::generic_category().message(error); }

}  // namespace

bool check_regular_file(const char* path, int32_t* code, std::string* message) {
    std::filesystem::path name;
    if (!path_from_utf8(path, &name)) {
        *code = ZAUSOURCE_ERR_OPEN;
        *message = "cannot open: the name is not valid UTF-8";
        return false;
    }
    std::error_code status_error;
    const std::filesystem::file_status status = std::filesystem::status(name, status_error);
    if (status_error) {
        *code = ZAUSOURCE_ERR_OPEN;
        *message = "cannot open: " + status_error.message();
        return false;
    }
    if (std::filesystem::is_directory(status)) {
        *code = ZAUSOURCE_ERR_NOT_A_FILE;
        *message = "is a directory";
        return false;
    }
    // Checked before opening, since opening a pipe can block and a pipe has no length to measure.
    if (!std::filesystem::is_regular_file(status)) {
        *code = ZAUSOURCE_ERR_NOT_A_FILE;
        *message = "not a regular file";
        return false;
    }
    return true;
}

std::unique_ptr<FileRun> FileRun::open(const char* path, int32_t* code, std::string* message) {
    if (!check_regular_file(path, code, message)) return nullptr;
    std::FILE* file = open_for_reading(path);
    if (!file) {
        *code = ZAUSOURCE_ERR_OPEN;
        *message = "cannot open: " + system_message(errno);
        return nullptr;
    }
    const int64_t size = file_length(file);
    if (size < 0 || !seek_to(file, 0)) {
        *code = ZAUSOURCE_ERR_READ;
        *message = "read error: " + system_message(errno);
        // Closed only after the message is built, because fclose may change errno.
        std::fclose(file);
        return nullptr;
    }
    // Until the FileRun exists nothing else owns the handle, so it must be closed here if the
    // allocation throws.
    try {
        return std::unique_ptr<FileRun>(new FileRun(file, size));
    } catch (...) {
        std::fclose(file);
        throw;
    }
}

FileRun::~FileRun() { std::fclose(file_); }

bool FileRun::read_at(int64_t offset, uint8_t* dest, int32_t count) {
    // After 100 bytes read at offset 0, position_ is 100, and a read at 100 goes ahead without a
    // seek.
    if (offset != position_ && !seek_to(file_, offset)) {
        failure_ = system_message(errno);
        position_ = -1;
        return false;
    }
    const size_t got = std::fread(dest, 1, static_cast<size_t>(count), file_);
    if (got != static_cast<size_t>(count)) {
        failure_ = std::ferror(file_) ? system_message(errno) : "the file ended early (it shrank while open)";
        // The error and end flags stick to the stream; clearing them, after ferror has been asked,
        // lets the next read be judged on its own.
        std::clearerr(file_);
        // Where the stream stands is now uncertain; -1 equals no valid offset, so the next read
        // has to seek.
        position_ = -1;
        return false;
    }
    position_ = offset + count;
    return true;
}

}  // namespace zau
