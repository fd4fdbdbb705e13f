// Writing a whole buffer to a descriptor. A signal that zaudec watches ends it at once, even
// while a pipe's reader takes nothing.
#pragma once

#include <cstddef>

namespace zaudec {

// True when all size bytes were written; else errno tells why (EINTR for a signal, EPIPE for
// SIGPIPE).
bool write_fully(int fd, const void* data, size_t size);

}  // namespace zaudec
