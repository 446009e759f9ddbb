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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/monotonic_clock.hpp"
#include "foundation/output_file.hpp"
#include "foundation/runtime_error.hpp"
#include "platform/posix/file_errors.hpp"
#include "platform/posix/write_all.hpp"

namespace {

struct State {
  bool open = false;
  TerminalUse use = TerminalUse::screen;
  bool input_is_terminal = false;
  int mode_fd = -1;  // the terminal whose modes are changed, or -1
  volatile std::sig_atomic_t foreground = 1;  // the process group is the terminal's foreground job
  termios saved_modes{};
  termios program_modes{};
  int wake_pipe[2] = {-1, -1};
  // The output is a terminal device that turns LF into CR LF itself (OPOST
  // and ONLCR, its usual modes): a CR LF written as it is would arrive as
  // CR CR LF, so LF alone is sent for it.
  bool device_adds_cr = false;
  int output_error = 0;  // the error of a failed write to standard output
};

State state;

volatile std::sig_atomic_t break_requested = 0;
volatile std::sig_atomic_t size_changed = 0;
volatile std::sig_atomic_t resumed = 0;
// SIGTERM and SIGHUP, when deferred: the signal that asked for the end (0:
// none yet), and the seconds the program has for it.
volatile std::sig_atomic_t end_signal = 0;
unsigned end_grace_seconds = 0;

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

bool owns_terminal(int fd) { return tcgetpgrp(fd) == getpgrp(); }

// A window program touches the terminal only as its foreground job; a text
// program always does, and is stopped until it is brought to the foreground.
bool uses_terminal_now() { return state.use == TerminalUse::screen || state.foreground; }

void restore_modes_now() {
  if (!state.open) return;
  write_all(STDOUT_FILENO, restore_text, restore_length);
  if (state.mode_fd >= 0 && uses_terminal_now()) tcsetattr(state.mode_fd, TCSANOW, &state.saved_modes);
}

// A shell brings a running background job to the foreground without a
// signal: a window program looks whenever it looks for keys, and takes the
// terminal with its modes from then on.
void follow_foreground() {
  if (state.use == TerminalUse::screen || state.mode_fd < 0 || state.foreground) return;
  if (!owns_terminal(state.mode_fd)) return;
  state.foreground = 1;
  tcsetattr(state.mode_fd, TCSANOW, &state.program_modes);
}

// Going on after a stop, or after a stop that did not happen: the program's
// modes again, and the screen redrawn.
void set_program_modes_again() {
  if (!state.open) return;
  if (state.mode_fd >= 0) state.foreground = owns_terminal(state.mode_fd);
  if (state.mode_fd >= 0 && uses_terminal_now()) tcsetattr(state.mode_fd, TCSANOW, &state.program_modes);
  resumed = 1;
  wake();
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
  // Continued, or not stopped at all: the system drops the stop signals of
  // a process group that no shell in its session could continue.
  set_program_modes_again();
  struct sigaction action{};
  action.sa_handler = on_suspend;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  set_program_modes_again();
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

// A deferred ending signal: the program ends at its next look at the
// terminal, or at once when the grace runs out (SIGALRM) or a second one
// comes.
void on_end_signal(int sig) {
  if (end_signal != 0) {
    on_fatal_signal(sig);
    return;
  }
  end_signal = sig;
  alarm(end_grace_seconds);
  wake();
}

void on_grace_over(int) { on_fatal_signal(end_signal); }

bool ignored(int sig) {
  struct sigaction current{};
  return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void install(int sig, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, &previous_actions[sig]);
}

// Another handler for a signal already installed: what it did before the
// program came stays in previous_actions.
void replace(int sig, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

// A signal ignored when the program starts stays ignored (nohup, a
// background job of a shell without job control).
void install_signal_handlers() {
  if (!ignored(SIGINT)) install(SIGINT, on_break);
  if (!ignored(SIGTSTP)) install(SIGTSTP, on_suspend);
  install(SIGWINCH, on_size_change);
  install(SIGCONT, on_continue);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE}) {
    if (!ignored(sig)) install(sig, on_fatal_signal);
  }
  // A reader of standard output that leaves (a pipe into head) makes the
  // next write fail: run-time error 101 with the terminal's modes restored,
  // rather than an end by SIGPIPE that would leave them as the program set
  // them.
  std::signal(SIGPIPE, SIG_IGN);
  if (state.use == TerminalUse::keys_beside_a_window) {
    // Neither a write nor a read of the terminal ever stops it.
    std::signal(SIGTTOU, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
  }
}

// The parent of a process, from /proc; -1 when it cannot be read.
pid_t parent_of(pid_t pid) {
  if (pid == getpid()) return getppid();
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return -1;
  char text[512];
  const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[length] = '\0';
  const char* after_name = std::strrchr(text, ')');  // the name may hold blanks and parentheses
  int parent = -1;
  if (after_name == nullptr || std::sscanf(after_name + 1, " %*c %d", &parent) != 1) return -1;
  return parent;
}

// Whether a stop could ever be continued: the first ancestor outside the
// process group is in the same session, a shell with job control.  A
// program that is the terminal's own command (tmux new-session, xterm -e, a
// desktop launcher), or that a shell without job control runs there, has
// no such parent: the system drops its stop signals.
bool can_be_stopped() {
  if (ignored(SIGTSTP)) return false;
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  pid_t pid = getpid();
  for (int depth = 0; depth < 64; ++depth) {
    const pid_t parent = parent_of(pid);
    if (parent <= 0) return false;
    if (getpgid(parent) != group) return getsid(parent) == session;
    pid = parent;
  }
  return false;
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

// The bytes to standard output; see State::device_adds_cr.  Returns 0 or
// the system's error number.
int send_output(std::string_view bytes) {
  if (state.output_error != 0) return state.output_error;  // nothing more goes out
  std::string sent;
  if (state.device_adds_cr) {
    sent.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
      sent += bytes[i];
    }
    bytes = sent;
  }
  state.output_error = write_all(STDOUT_FILENO, bytes.data(), bytes.size());
  return state.output_error;
}

// The run-time error's report goes where it can.
void send_report(std::string_view bytes) { send_output(bytes); }

// A write to standard output that fails (a full disk, a closed pipe) ends
// the program with run-time error 101, unless it is already ending with one.
void write_output(std::string_view bytes) {
  const int error = send_output(bytes);
  if (error != 0 && !runtime_error_raised()) {
    raise_runtime_error(standard_output_error, standard_output_failure(write_failure_of(error)));
  }
}

class PosixTerminal final : public Terminal {
 public:
  TerminalSetup open() override {
    TerminalSetup setup;
    state.open = true;
    const char* term = std::getenv("TERM");
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    const bool output_terminal = isatty(STDOUT_FILENO) == 1 && !dumb;
    setup.output_is_terminal = output_terminal && state.use == TerminalUse::screen;
    setup.dumb_terminal = isatty(STDOUT_FILENO) == 1 && dumb && state.use == TerminalUse::screen;
    setup.input_is_terminal = state.input_is_terminal = isatty(STDIN_FILENO) == 1;
    termios output_modes;
    state.device_adds_cr = isatty(STDOUT_FILENO) == 1 && tcgetattr(STDOUT_FILENO, &output_modes) == 0 &&
                           (output_modes.c_oflag & OPOST) != 0 && (output_modes.c_oflag & ONLCR) != 0;
    // The report of a run-time error comes after the terminal is closed; its
    // line end is sent the same way.
    set_report_output(send_report);

    std::setlocale(LC_CTYPE, "");
    setup.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    const char* no_color = std::getenv("NO_COLOR");
    setup.color = no_color == nullptr || no_color[0] == '\0';

    if (pipe2(state.wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) state.wake_pipe[0] = state.wake_pipe[1] = -1;

    // Keys come one at a time, unechoed, with Ctrl-S and Ctrl-Q for the line
    // editor and Ctrl-\ as a key; Ctrl-C keeps its signal, and so does Ctrl-Z
    // where a stop can be continued (elsewhere it is a key too).
    state.mode_fd = setup.input_is_terminal ? STDIN_FILENO : output_terminal ? STDOUT_FILENO : -1;
    if (state.mode_fd >= 0 && tcgetattr(state.mode_fd, &state.saved_modes) == 0) {
      state.foreground = owns_terminal(state.mode_fd);
      state.program_modes = state.saved_modes;
      state.program_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
      state.program_modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
      state.program_modes.c_cc[VMIN] = 1;
      state.program_modes.c_cc[VTIME] = 0;
      state.program_modes.c_cc[VQUIT] = _POSIX_VDISABLE;
      if (!can_be_stopped()) state.program_modes.c_cc[VSUSP] = _POSIX_VDISABLE;
      if (uses_terminal_now()) tcsetattr(state.mode_fd, TCSANOW, &state.program_modes);
    } else {
      state.mode_fd = -1;
    }
    install_signal_handlers();
    return setup;
  }

  void close() override {
    if (!state.open) return;
    if (state.mode_fd >= 0 && uses_terminal_now()) tcsetattr(state.mode_fd, TCSADRAIN, &state.saved_modes);
    state.open = false;
  }

  void write(std::string_view bytes) override { write_output(bytes); }

  bool size(int& columns, int& rows) override {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
  }

  int read_input(std::uint8_t* buffer, int capacity, int timeout_ms) override {
    // A window program in the background does not read the terminal: only
    // an event ends the wait.
    follow_foreground();
    const bool from_stdin = !state.input_is_terminal || uses_terminal_now();
    pollfd fds[2] = {{from_stdin ? STDIN_FILENO : -1, POLLIN, 0}, {state.wake_pipe[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0) return errno == EINTR ? 0 : input_ended;
    if (ready > 0 && (fds[1].revents & POLLIN)) drain_wake_pipe();
    if (ready == 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return 0;
    const ssize_t n = ::read(STDIN_FILENO, buffer, static_cast<std::size_t>(capacity));
    if (n > 0) return static_cast<int>(n);
    return n == 0 || (errno != EINTR && errno != EAGAIN) ? input_ended : 0;
  }

  void discard_input() override {
    if (uses_terminal_now()) tcflush(STDIN_FILENO, TCIFLUSH);
  }

  TerminalEvents take_events() override {
    TerminalEvents events;
    events.break_key = take(break_requested);
    events.resized = take(size_changed);
    events.resumed = take(resumed);
    events.end_asked = end_signal != 0;
    return events;
  }

  void defer_end_signals(unsigned grace_seconds) override {
    end_grace_seconds = grace_seconds;
    // As at start: a signal ignored then stays ignored.
    for (int sig : {SIGTERM, SIGHUP}) {
      if (!ignored(sig)) replace(sig, on_end_signal);
    }
    install(SIGALRM, on_grace_over);
  }

  void end_as_asked() override {
    const int sig = end_signal;
    if (sig == 0) return;
    alarm(0);
    sigaction(sig, &previous_actions[sig], nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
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

Terminal& posix_terminal(TerminalUse use) {
  static PosixTerminal terminal;
  state.use = use;
  return terminal;
}
