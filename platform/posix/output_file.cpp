#include "foundation/output_file.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/posix/file_errors.hpp"
#include "platform/posix/write_all.hpp"

int open_error_code(int system_error) {
  switch (system_error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    default: return system_error;
  }
}

WriteFailure write_failure_of(int system_error) {
  switch (system_error) {
    case 0: return write_done;
    case EAGAIN:
    case EBUSY:
    case ENXIO:
    case ENODEV:
    case EPIPE: return write_not_ready;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return write_no_room;
    case EIO: return write_device_fault;
    default: return write_failed;
  }
}

int open_output_file(OutputFile& file, const char* path) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return open_error_code(errno);
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (ftruncate(fd, 0) != 0) {
      int error = errno;
      ::close(fd);
      return open_error_code(error);
    }
  }
  if (isatty(fd)) {
    termios modes;
    if (tcgetattr(fd, &modes) == 0) {
      cfmakeraw(&modes);
      tcsetattr(fd, TCSANOW, &modes);
    }
  }
  file.fd = fd;
  return 0;
}

// A device that went away (SIGPIPE) or a file at its size limit (SIGXFSZ)
// is a failed write the caller reports, not a silent end of the program.
WriteFailure write_output(OutputFile& file, std::string_view bytes) {
  sigset_t quiet, saved;
  sigemptyset(&quiet);
  sigaddset(&quiet, SIGPIPE);
  sigaddset(&quiet, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &quiet, &saved);
  const int error = write_all(file.fd, bytes.data(), bytes.size());
  sigset_t pending;
  const timespec no_wait{0, 0};
  while (sigpending(&pending) == 0 && (sigismember(&pending, SIGPIPE) || sigismember(&pending, SIGXFSZ))) {
    if (sigtimedwait(&quiet, nullptr, &no_wait) < 0) break;
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return write_failure_of(error);
}

void close_output_file(OutputFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
}
