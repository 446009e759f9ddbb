#include "platform/posix/write_all.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// In the browser a file lives in the module's memory (emscripten's MEMFS),
// which past a megabyte grows a file by an eighth at a time, copying all it
// holds each time: a log that grows by megabytes a second spends much of
// its time there.  Before a write that does not fit, the file gets twice
// the room it then needs.
// clang-format off
EM_JS(void, pi_make_room_for_write, (int fd, double size), {
  const stream = FS.getStream(fd);
  if (!stream || stream.node.node_ops !== MEMFS.ops_table.file.node || !stream.node.contents) return;
  const end = stream.position + size;
  if (stream.node.contents.length < end) MEMFS.expandFileStorage(stream.node, 2 * end);
});
// clang-format on
#endif

int write_all(int fd, const char* data, std::size_t size) {
#if defined(__EMSCRIPTEN__)
  pi_make_room_for_write(fd, static_cast<double>(size));
#endif
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}
