/*
 * Calls write until the buffer is used up, since one call may take only part of it, and looks at
 * g_interrupted before each attempt.
 */
#include "descriptor_write.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "interrupt.h"

namespace zaudec {

bool write_fully(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (g_interrupted) {
            errno = g_interrupted == SIGPIPE ? EPIPE : EINTR;
            return false;
        }
        const ssize_t n = write(fd, bytes, size);
        // Back to the loop's top, where a watched signal ends the writing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace zaudec
