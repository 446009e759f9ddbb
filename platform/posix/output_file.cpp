#include "foundation/output_file.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/runtime_error.hpp"
#include "platform/posix/file_errors.hpp"
#include "platform/posix/write_all.hpp"

int open_error_code(int system_error) {
  switch (system_error) {
    // The file is created when missing, so a name that is not found is a
    // path that cannot be followed: a folder missing or not a folder.
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR: return 5;
    case ENXIO:  // a FIFO without a reader, a device that is not there
    case ENODEV:
    case EBUSY:
    case EAGAIN: return 152;  // not ready, as the printer's status says after a write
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

// A signal that ends the program (SIGTERM, SIGHUP) would make the system
// cut a write to a regular file that another thread has under way where it
// stands, mid-line. The end waits for such writes, and none starts after it.
namespace {

std::atomic<int> writes_under_way{0};
std::atomic<bool> program_ending{false};
thread_local bool writing_here = false;

// The emergency action, on the thread the signal interrupted: that thread's
// own write, if any, is not waited for.
void wait_for_writes() {
  program_ending.store(true);
  const int own = writing_here ? 1 : 0;
  const timespec a_moment{0, 1000000};
  for (int waited_ms = 0; writes_under_way.load() > own && waited_ms < 2000; ++waited_ms) {
    nanosleep(&a_moment, nullptr);
  }
}

void begin_file_write() {
  writing_here = true;
  writes_under_way.fetch_add(1);
  if (program_ending.load()) {
    writes_under_way.fetch_sub(1);
    for (;;) pause();  // the program is ending: its file stays as it is
  }
}

void end_file_write() {
  writes_under_way.fetch_sub(1);
  writing_here = false;
}

// Without O_NONBLOCK the open of a FIFO waits for a reader, and that of a
// device may wait for it to come on line.
constexpr int open_flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The folder that holds the last part of `path`, and that part's name.
struct Place {
  int folder = -1;  // opened for the lookups below, or -1
  struct stat folder_info{};
  std::string name;
};

Place place_of(const char* path) {
  Place place;
  const std::string_view text(path);
  const std::size_t slash = text.find_last_of('/');
  place.name = std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
  const std::string folder = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(text.substr(0, slash));
  if (place.name.empty()) return place;
  place.folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (place.folder >= 0 && fstat(place.folder, &place.folder_info) != 0) {
    ::close(place.folder);
    place.folder = -1;
  }
  return place;
}

// Everyone may write to the folder, and only an entry's owner may remove it.
bool shared_folder(const Place& place) {
  return place.folder >= 0 && (place.folder_info.st_mode & S_ISVTX) != 0 && (place.folder_info.st_mode & S_IWOTH) != 0;
}

bool trusted_owner(uid_t owner, const Place& place) { return owner == geteuid() || owner == place.folder_info.st_uid; }

// Opens the path as open(2) would, but in a shared folder follows only a
// link that the user or the folder's owner made, and opens no existing file
// of another user there: the link is looked at without following it
// (O_NOFOLLOW), the file once opened (fstat), so that nothing can be
// swapped in between.  Returns the handle, or -1 with errno set.
int open_carefully(const char* path, OutputFile& file) {
  Place place = place_of(path);
  if (!shared_folder(place)) {
    if (place.folder >= 0) ::close(place.folder);
    return ::open(path, open_flags, 0644);
  }
  int fd = ::openat(place.folder, place.name.c_str(), open_flags | O_NOFOLLOW, 0644);
  int error = errno;
  bool followed = false;
  struct stat link;
  // A link refuses O_NOFOLLOW with ELOOP (some systems say EACCES).
  if (fd < 0 && fstatat(place.folder, place.name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
    if (trusted_owner(link.st_uid, place)) {
      // Only its owner, the folder's owner or root can replace this link.
      fd = ::openat(place.folder, place.name.c_str(), open_flags, 0644);
      error = errno;
      followed = true;
    } else {
      file.refusal = OpenRefusal::others_link;
      error = EACCES;
    }
  }
  struct stat opened;
  if (fd >= 0 && !followed && fstat(fd, &opened) == 0 && !trusted_owner(opened.st_uid, place)) {
    ::close(fd);
    fd = -1;
    file.refusal = OpenRefusal::others_file;
    error = EACCES;
  }
  ::close(place.folder);
  errno = error;
  return fd;
}

}  // namespace

int open_output_file(OutputFile& file, const char* path) {
  file.refusal = OpenRefusal::none;
  int fd = open_carefully(path, file);
  if (fd < 0) return open_error_code(errno);
  struct stat info;
  file.regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  static const bool waits_at_the_end = (add_emergency_action(wait_for_writes), true);
  (void)waits_at_the_end;
  file.size = file.whole_size = 0;
  if (file.regular && ftruncate(fd, 0) != 0) {
    int error = errno;
    ::close(fd);
    return open_error_code(error);
  }
  // Written with waits, as a printer is.
  if (const int flags = fcntl(fd, F_GETFL); flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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

namespace {

// Counts what a regular file took; when it took only part, cuts it back to
// its last line end.
void keep_whole_lines(OutputFile& file, std::string_view bytes, bool failed) {
  auto written = static_cast<long long>(bytes.size());
  if (failed) {
    const off_t at = lseek(file.fd, 0, SEEK_CUR);
    written = at < file.size ? 0 : std::min(written, static_cast<long long>(at) - file.size);
  }
  const std::size_t line_end = bytes.substr(0, static_cast<std::size_t>(written)).rfind('\n');
  if (line_end != std::string_view::npos) file.whole_size = file.size + static_cast<long long>(line_end) + 1;
  file.size += written;
  if (failed && ftruncate(file.fd, file.whole_size) == 0) {
    file.size = file.whole_size;
    lseek(file.fd, file.size, SEEK_SET);
  }
}

}  // namespace

// A device that went away (SIGPIPE) or a file at its size limit (SIGXFSZ)
// is a failed write the caller reports, not a silent end of the program.
WriteFailure write_output(OutputFile& file, std::string_view bytes) {
  sigset_t quiet, saved;
  sigemptyset(&quiet);
  sigaddset(&quiet, SIGPIPE);
  sigaddset(&quiet, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &quiet, &saved);
  if (file.regular) begin_file_write();
  const int error = write_all(file.fd, bytes.data(), bytes.size());
  if (file.regular) {
    keep_whole_lines(file, bytes, error != 0);
    end_file_write();
  }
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
  file.regular = false;
}
