// Writing every byte to a file descriptor, however the system splits it up.
#pragma once

#include <cstddef>

// Writes all `size` bytes, going on after a signal (EINTR) and waiting for a
// descriptor that is full for the moment (EAGAIN).  Returns 0, or the
// system's error number of the write that failed (EIO when a write wrote
// nothing).  Safe in a signal handler.
int write_all(int fd, const char* data, std::size_t size);
