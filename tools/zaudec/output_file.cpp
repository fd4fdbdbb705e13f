/*
 * Gives a writer a descriptor and decides at the end what becomes of the bytes. at_path and
 * standard_output pick one of three routes: a temporary file renamed to its final name, a stream
 * written directly, or a temporary file copied to a stream. An object ends once, by commit or by
 * abandon, and done_ makes later calls do nothing; the destructor abandons what was not committed.
 * remember_file_mode_mask has to run before outputs are made for them to get the user's
 * permissions.
 */
#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "descriptor_write.h"
#include "temporary_name.h"

namespace zaudec {

namespace {

// The permissions of new outputs; 0644 holds until remember_file_mode_mask has run.
mode_t g_file_mode = 0644;

std::string system_message(int error) { return std::generic_category().message(error); }

// A new file from a mkstemp pattern; throws DecodeError.
int make_temporary(std::string* pattern, const std::string& shown) {
    // mkstemp writes the name it chose into the pattern, so the caller's string then names the
    // real file for the later rename or unlink.
    const int fd = mkstemp(pattern->data());
    if (fd < 0) throw DecodeError("cannot write " + shown + ": " + system_message(errno));
    // mkstemp creates the file for its owner only (0600), and a rename would keep that. fchmod
    // does not apply the mask, so g_file_mode already has it taken out.
    fchmod(fd, g_file_mode);
    return fd;
}

// Copies the whole file behind from (from its start) to to.
bool copy_file(int from, int to) {
    if (lseek(from, 0, SEEK_SET) != 0) return false;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!write_fully(to, buffer, static_cast<size_t>(n))) return false;
    }
}

// Renames from to to; without replace, only when to does not exist (a file made there since
// the output was planned stays). errno tells why it failed.
bool move_into_place(const std::string& from, const std::string& to, bool replace) {
    if (replace) return std::rename(from.c_str(), to.c_str()) == 0;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean that the exclusive rename is not supported; others, such as
    // EEXIST for a taken name, are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the exclusive rename: a new link fails where the name is taken.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

void remember_file_mode_mask() {
    // The mask is 022 for a moment until the next line restores it, and it belongs to the whole
    // process. A mask of 027 gives files the mode 0640.
    const mode_t mask = umask(022);
    umask(mask);
    g_file_mode = 0666 & ~mask;
}

OutputFile OutputFile::at_path(const std::string& path, bool needs_seekable, bool replace) {
    struct stat info;
    const bool exists = stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        const int target = open(path.c_str(), O_WRONLY);
        if (target < 0) throw DecodeError("cannot write " + path + ": " + system_message(errno));
        return to_stream(target, true, path, needs_seekable);
    }
    // An early refusal, before any decoding; move_into_place tests again at commit, since the file
    // may appear in between.
    if (exists && !replace) throw DecodeError(path + " exists (-y replaces it)");
    OutputFile file;
    file.final_ = path;
    file.name_ = path;
    file.replace_ = replace;
    file.temporary_ = temporary_pattern(path);
    file.fd_ = make_temporary(&file.temporary_, path);
    return file;
}

OutputFile OutputFile::standard_output(bool needs_seekable) {
    return to_stream(STDOUT_FILENO, false, "standard output", needs_seekable);
}

OutputFile OutputFile::to_stream(int target, bool owns_target, const std::string& name, bool needs_seekable) {
    OutputFile file;
    file.name_ = name;
    file.target_ = target;
    file.owns_target_ = owns_target;
    if (isatty(target)) {
        file.close_target();
        throw DecodeError(name + " is a terminal: send the audio to a file or a pipe (-o FILE, or | aplay)");
    }
    // A seek that succeeds shows that the stream can take a rewritten header, as when standard
    // output is redirected to a file, so no temporary file is needed.
    if (!needs_seekable || lseek(target, 0, SEEK_CUR) >= 0) {
        file.fd_ = target;
        return file;
    }
    const char* dir = std::getenv("TMPDIR");
    file.temporary_ = std::string(dir && *dir ? dir : "/tmp") + "/zaudec-XXXXXX";
    try {
        file.fd_ = make_temporary(&file.temporary_, "a temporary file for " + name);
    } catch (...) {
        file.close_target();
        throw;
    }
    return file;
}

void OutputFile::close_target() {
    // Standard output is not owned and stays open. Setting -1 makes a second call harmless, which
    // the destructor relies on after to_stream has thrown.
    if (owns_target_ && target_ >= 0) close(target_);
    target_ = -1;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(other.fd_),
      target_(other.target_),
      owns_target_(other.owns_target_),
      temporary_(std::move(other.temporary_)),
      final_(std::move(other.final_)),
      name_(std::move(other.name_)),
      replace_(other.replace_),
      done_(other.done_) {
    // The source counts as done, so its destructor neither closes the descriptor nor removes the
    // temporary file that now belong to the new object.
    other.fd_ = -1;
    other.target_ = -1;
    other.done_ = true;
}

OutputFile::~OutputFile() { abandon(); }

void OutputFile::commit() {
    if (done_) return;
    // Set before the work, so that after a throw below the destructor does not close or unlink a
    // second time.
    done_ = true;
    bool ok = true;
    int error = 0;
    if (!temporary_.empty()) {
        if (final_.empty()) {
            ok = copy_file(fd_, target_);
            // Saved at once, because unlink and close may change errno before the message is made.
            error = errno;
            unlink(temporary_.c_str());
        } else if (!move_into_place(temporary_, final_, replace_)) {
            ok = false;
            error = errno;
            unlink(temporary_.c_str());
        }
        close(fd_);
    }
    fd_ = -1;
    close_target();
    if (!ok) throw DecodeError("cannot write " + name_ + ": " + system_message(error));
}

void OutputFile::abandon() {
    if (done_) return;
    done_ = true;
    // A stream written directly has no temporary file: what it has received stays there, and
    // close_target closes it if it is owned.
    if (!temporary_.empty()) {
        close(fd_);
        unlink(temporary_.c_str());
    }
    fd_ = -1;
    close_target();
}

}  // namespace zaudec
