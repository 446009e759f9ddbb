// The terminal on standard input and output.  Everything that touches
// termios, the signals and the terminal's descriptors is here.
#include "platform/posix/terminal.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/monotonic_clock.hpp"
#include "foundation/runtime_error.hpp"
#include "platform/posix/write_all.hpp"

namespace {

struct State {
  bool open = false;
  int mode_fd = -1;  // the terminal whose modes are changed, or -1
  termios saved_modes{};
  termios program_modes{};
  int wake_pipe[2] = {-1, -1};
};

State state;

volatile std::sig_atomic_t break_requested = 0;
volatile std::sig_atomic_t size_changed = 0;
volatile std::sig_atomic_t resumed = 0;

// What a signal handler sends to give the terminal its modes back: cancel a
// sequence in progress, reset the attributes and the scroll region, put the
// cursor below the content, show it.
char restore_text[48];
volatile std::size_t restore_length = 0;

void wake() {
  if (state.wake_pipe[1] >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(state.wake_pipe[1], &byte, 1);
  }
}

void restore_modes_now() {
  if (!state.open) return;
  write_all(STDOUT_FILENO, restore_text, restore_length);
  if (state.mode_fd >= 0) tcsetattr(state.mode_fd, TCSANOW, &state.saved_modes);
}

// ---- signals -------------------------------------------------------------

struct sigaction previous_actions[NSIG];

void on_break(int) {
  break_requested = 1;
  wake();
}

void on_size_change(int) {
  size_changed = 1;
  wake();
}

void on_suspend(int) {
  int saved_errno = errno;
  restore_modes_now();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued: on_continue has set the terminal up again.
  struct sigaction action{};
  action.sa_handler = on_suspend;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  if (state.open && state.mode_fd >= 0) tcsetattr(state.mode_fd, TCSANOW, &state.program_modes);
  resumed = 1;
  wake();
  errno = saved_errno;
}

// Termination and crash signals: the terminal first, then what the signal
// would have done.
void on_fatal_signal(int sig) {
  run_emergency_actions();
  restore_modes_now();
  sigaction(sig, &previous_actions[sig], nullptr);
  if (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE) return;  // faults again
  raise(sig);
}

void install(int sig, void (*handler)(int), bool keep_previous) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, keep_previous ? &previous_actions[sig] : nullptr);
}

void install_signal_handlers() {
  install(SIGINT, on_break, false);
  install(SIGWINCH, on_size_change, false);
  install(SIGTSTP, on_suspend, false);
  install(SIGCONT, on_continue, false);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE}) {
    install(sig, on_fatal_signal, true);
  }
}

bool take(volatile std::sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

void drain_wake_pipe() {
  char bytes[64];
  while (::read(state.wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

class PosixTerminal final : public Terminal {
 public:
  TerminalSetup open() override {
    TerminalSetup setup;
    state.open = true;
    setup.output_is_terminal = isatty(STDOUT_FILENO) == 1;
    setup.input_is_terminal = isatty(STDIN_FILENO) == 1;
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "dumb") == 0) setup.output_is_terminal = false;

    std::setlocale(LC_CTYPE, "");
    setup.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    const char* no_color = std::getenv("NO_COLOR");
    setup.color = no_color == nullptr || no_color[0] == '\0';

    if (pipe2(state.wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) state.wake_pipe[0] = state.wake_pipe[1] = -1;

    // Keys come one at a time, unechoed, with Ctrl-S and Ctrl-Q for the line
    // editor; Ctrl-C and Ctrl-Z keep their signals.
    state.mode_fd = setup.input_is_terminal ? STDIN_FILENO : setup.output_is_terminal ? STDOUT_FILENO : -1;
    if (state.mode_fd >= 0 && tcgetattr(state.mode_fd, &state.saved_modes) == 0) {
      state.program_modes = state.saved_modes;
      state.program_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
      state.program_modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
      state.program_modes.c_cc[VMIN] = 1;
      state.program_modes.c_cc[VTIME] = 0;
      tcsetattr(state.mode_fd, TCSANOW, &state.program_modes);
    } else {
      state.mode_fd = -1;
    }
    install_signal_handlers();
    return setup;
  }

  void close() override {
    if (!state.open) return;
    if (state.mode_fd >= 0) tcsetattr(state.mode_fd, TCSADRAIN, &state.saved_modes);
    state.open = false;
  }

  void write(std::string_view bytes) override { write_all(STDOUT_FILENO, bytes.data(), bytes.size()); }

  bool size(int& columns, int& rows) override {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
  }

  int read_input(std::uint8_t* buffer, int capacity, int timeout_ms) override {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {state.wake_pipe[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0) return errno == EINTR ? 0 : input_ended;
    if (ready > 0 && (fds[1].revents & POLLIN)) drain_wake_pipe();
    if (ready == 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return 0;
    const ssize_t n = ::read(STDIN_FILENO, buffer, static_cast<std::size_t>(capacity));
    if (n > 0) return static_cast<int>(n);
    return n == 0 || (errno != EINTR && errno != EAGAIN) ? input_ended : 0;
  }

  void discard_input() override { tcflush(STDIN_FILENO, TCIFLUSH); }

  TerminalEvents take_events() override {
    TerminalEvents events;
    events.break_key = take(break_requested);
    events.resized = take(size_changed);
    events.resumed = take(resumed);
    return events;
  }

  void set_restore_text(std::string_view bytes) override {
    if (bytes.size() > sizeof restore_text) return;
    restore_length = 0;
    std::memcpy(restore_text, bytes.data(), bytes.size());
    restore_length = bytes.size();
  }

  std::int64_t now_ms() override { return monotonic_ms(); }

  void sleep_ms(unsigned ms) override {
    timespec rest{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

Terminal& posix_terminal() {
  static PosixTerminal terminal;
  return terminal;
}
