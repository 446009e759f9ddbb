// The console on a Linux terminal, or on plain streams when standard input or
// output is not one.  Everything that touches termios, signals and the
// terminal's bytes is here.
#include "foundation/console.hpp"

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

#include "foundation/key_decoder.hpp"
#include "foundation/line_editor.hpp"
#include "foundation/monotonic_clock.hpp"
#include "foundation/real48.hpp"
#include "foundation/renderer.hpp"
#include "foundation/runtime_error.hpp"
#include "foundation/screen_model.hpp"
#include "foundation/tone.hpp"

namespace {

// Output is sent at the latest this long after it was written.
constexpr int flush_interval_ms = 30;

struct Console {
  bool open = false;
  bool output_is_terminal = false;
  bool input_is_terminal = false;
  int mode_fd = -1;  // the terminal whose modes are changed, or -1
  termios saved_modes{};
  termios program_modes{};
  RenderStyle style;

  ScreenModel screen;
  bool screen_used = false;  // a program that only reads keys leaves the terminal alone
  TerminalView view;
  int columns = screen_columns, rows = screen_rows;
  bool too_small = false;
  bool too_small_shown = false;

  KeyDecoder decoder;
  unsigned char input[4096];  // bytes read but not yet decoded
  int input_next = 0, input_end = 0;
  int pending_scan = -1;
  bool input_ended = false;
  LineHistory history;

  std::string out;  // bytes not yet sent
  std::int64_t last_flush_ms = 0;
  int wake_pipe[2] = {-1, -1};
};

Console console;

volatile std::sig_atomic_t break_requested = 0;
volatile std::sig_atomic_t size_changed = 0;
volatile std::sig_atomic_t resumed = 0;

// What a signal handler sends to give the terminal its modes back: cancel a
// sequence in progress, reset the attributes and the scroll region, put the
// cursor below the content, show it.
char emergency_text[48];
volatile std::size_t emergency_length = 0;

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void wake() {
  if (console.wake_pipe[1] >= 0) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(console.wake_pipe[1], &byte, 1);
  }
}

void restore_modes_now() {
  if (!console.open) return;
  if (console.output_is_terminal && console.screen_used) write_all(STDOUT_FILENO, emergency_text, emergency_length);
  if (console.mode_fd >= 0) tcsetattr(console.mode_fd, TCSANOW, &console.saved_modes);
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
  if (console.open && console.mode_fd >= 0) tcsetattr(console.mode_fd, TCSANOW, &console.program_modes);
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

// ---- output --------------------------------------------------------------

void read_terminal_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    console.columns = size.ws_col;
    console.rows = size.ws_row;
  }
  console.too_small = console.columns < screen_columns || console.rows < screen_rows;
}

void update_emergency_text() {
  std::string text = "\x18";
  render_end(row_below_content(console.screen), console.rows, text);
  if (text.size() > sizeof emergency_text) return;
  emergency_length = 0;
  std::memcpy(emergency_text, text.data(), text.size());
  emergency_length = text.size();
}

// Brings the terminal up to date with the screen model and sends the bytes.
void present() {
  if (console.output_is_terminal && console.screen_used) {
    if (size_changed) {
      size_changed = 0;
      read_terminal_size();
      console.view.valid = false;
      console.too_small_shown = false;
    }
    if (resumed) {
      resumed = 0;
      console.view.valid = false;
      console.too_small_shown = false;
    }
    if (console.too_small) {
      if (!console.too_small_shown) {
        render_too_small(console.columns, console.rows, console.out);
        console.too_small_shown = true;
        console.view.valid = false;
      }
    } else {
      render(console.screen, console.view, console.style, console.out);
      update_emergency_text();
    }
  }
  if (!console.out.empty()) {
    write_all(STDOUT_FILENO, console.out.data(), console.out.size());
    console.out.clear();
  }
  console.last_flush_ms = monotonic_ms();
}

void present_if_due() {
  if (console.out.size() > 8192 || monotonic_ms() - console.last_flush_ms >= flush_interval_ms) present();
}

void bell() {
  if (console.output_is_terminal) console.out += '\a';
}

// One character code onto the screen, and onto the stream when the output is
// not a terminal.
void put_code(std::uint8_t code) {
  console.screen_used = true;
  if (screen_put(console.screen, code)) bell();
  if (!console.output_is_terminal) {
    if (code == '\r' || code == '\n' || code == '\b') {
      console.out += static_cast<char>(code);
    } else if (code != '\a') {
      append_character(code, console.style, console.out);
    }
  }
}

void close_console() {
  if (!console.open) return;
  // Plain output ends with a whole line, like the terminal's cursor below.
  if (!console.output_is_terminal && console.screen.cursor_x != console.screen.window.left) console.out += "\r\n";
  present();
  if (console.output_is_terminal && console.screen_used) {
    std::string end;
    render_end(row_below_content(console.screen), console.rows, end);
    write_all(STDOUT_FILENO, end.data(), end.size());
  }
  if (console.mode_fd >= 0) tcsetattr(console.mode_fd, TCSADRAIN, &console.saved_modes);
  tone_close();
  console.open = false;
}

// ---- break ---------------------------------------------------------------

void discard_waiting_keys() {
  decoder_discard_keys(console.decoder);
  console.input_next = console.input_end = 0;
  if (console.input_is_terminal) tcflush(STDIN_FILENO, TCIFLUSH);
}

// Ctrl-Break takes effect at the next console operation.
void check_break() {
  if (!break_requested) return;
  break_requested = 0;
  discard_waiting_keys();
  put_code('^');
  put_code('C');
  put_code('\r');
  put_code('\n');
  end_program(255);
}

// ---- input ---------------------------------------------------------------

void drain_wake_pipe() {
  char bytes[64];
  while (::read(console.wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

// Decodes the bytes read so far until a key comes out.
void decode_buffered_input() {
  while (console.input_next < console.input_end && !decoder_has_key(console.decoder)) {
    decoder_feed(console.decoder, console.input[console.input_next++]);
  }
}

// Reads what the input has and decodes it.  Waits at most `timeout_ms`
// (-1: until a key comes).  True when a decoded key waits.
bool gather_keys(int timeout_ms) {
  const std::int64_t start = monotonic_ms();
  for (;;) {
    check_break();
    if (size_changed || resumed) present();
    if (console.too_small) discard_waiting_keys();  // typed blind: dropped
    decode_buffered_input();
    if (decoder_has_key(console.decoder)) return true;
    if (console.input_ended) {
      decoder_end(console.decoder);
      return decoder_has_key(console.decoder);
    }
    int wait = timeout_ms;
    if (wait >= 0) {
      wait -= static_cast<int>(monotonic_ms() - start);
      if (wait < 0) wait = 0;
    }
    const int sequence_left = decoder_ms_left(console.decoder);
    if (sequence_left >= 0 && (wait < 0 || sequence_left < wait)) wait = sequence_left;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {console.wake_pipe[0], POLLIN, 0}};
    const std::int64_t before = monotonic_ms();
    int ready = ::poll(fds, 2, wait);
    const int waited = static_cast<int>(monotonic_ms() - before);
    if (ready < 0 && errno != EINTR) {
      console.input_ended = true;
      continue;
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) drain_wake_pipe();
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = ::read(STDIN_FILENO, console.input, sizeof console.input);
      if (n > 0) {
        console.input_next = 0;
        console.input_end = static_cast<int>(n);
        decode_buffered_input();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        console.input_ended = true;
      }
    } else {
      decoder_wait(console.decoder, waited);
    }
    if (decoder_has_key(console.decoder) && !console.too_small) return true;
    if (timeout_ms >= 0 && monotonic_ms() - start >= timeout_ms) return decoder_has_key(console.decoder);
  }
}

struct ConsoleEcho {
  void put(std::uint8_t code) {
    put_code(code);
    present_if_due();
  }
  void rub_out() {
    screen_rub_out(console.screen);
    if (!console.output_is_terminal) console.out += "\b \b";
  }
};

void open_console() {
  if (console.open) return;
  console.open = true;
  console.output_is_terminal = isatty(STDOUT_FILENO) == 1;
  console.input_is_terminal = isatty(STDIN_FILENO) == 1;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::strcmp(term, "dumb") == 0) console.output_is_terminal = false;

  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char* no_colour = std::getenv("NO_COLOR");
  console.style.utf8 = utf8;
  console.style.colour = no_colour == nullptr || no_colour[0] == '\0';
  console.decoder.utf8 = utf8;

  if (pipe2(console.wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) console.wake_pipe[0] = console.wake_pipe[1] = -1;

  // Keys come one at a time, unechoed, with Ctrl-S and Ctrl-Q for the line
  // editor; Ctrl-C and Ctrl-Z keep their signals.
  console.mode_fd = console.input_is_terminal ? STDIN_FILENO : console.output_is_terminal ? STDOUT_FILENO : -1;
  if (console.mode_fd >= 0 && tcgetattr(console.mode_fd, &console.saved_modes) == 0) {
    console.program_modes = console.saved_modes;
    console.program_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    console.program_modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    console.program_modes.c_cc[VMIN] = 1;
    console.program_modes.c_cc[VTIME] = 0;
    tcsetattr(console.mode_fd, TCSANOW, &console.program_modes);
  } else {
    console.mode_fd = -1;
  }
  if (console.output_is_terminal) {
    read_terminal_size();
    update_emergency_text();
  }
  install_signal_handlers();
  console.last_flush_ms = monotonic_ms();
  add_end_action(close_console);
}

}  // namespace

void start_program() {
  set_floating_point_settings();
  open_console();
}

void clear_screen() {
  check_break();
  console.screen_used = true;
  screen_clear(console.screen);
  present_if_due();
}

void set_text_color(int color) {
  check_break();
  screen_set_text_color(console.screen, color);
}

void set_window(int x1, int y1, int x2, int y2) {
  check_break();
  screen_set_window(console.screen, x1, y1, x2, y2);
}

void write_text(std::string_view text) {
  check_break();
  for (char c : text) put_code(static_cast<std::uint8_t>(c));
  present_if_due();
}

void write_line() { write_text("\r\n"); }

void write_line(std::string_view text) {
  write_text(text);
  write_line();
}

std::uint8_t read_key() {
  check_break();
  present();
  if (console.pending_scan >= 0) {
    auto scan = static_cast<std::uint8_t>(console.pending_scan);
    console.pending_scan = -1;
    return scan;
  }
  while (!gather_keys(-1)) {
    if (console.input_ended) end_program(0);  // the input has ended
  }
  Key key = decoder_take_key(console.decoder);
  if (key.code == 0) console.pending_scan = key.scan;
  return key.code;
}

bool key_pressed() {
  check_break();
  present();
  if (console.pending_scan >= 0) return true;
  // A script of key presses has no type-ahead.
  if (!console.input_is_terminal) return false;
  return gather_keys(0) || decoder_ms_left(console.decoder) >= 0;
}

std::string read_line() {
  check_break();
  ConsoleEcho echo;
  return edit_line(console.history, [] { return read_key(); }, echo);
}

void sound(unsigned hz) {
  check_break();
  if (hz <= 18) return;
  const unsigned divisor = 1193181 / hz;
  if (!tone_on(1193181.0 / divisor)) bell();
  present();
}

void no_sound() {
  check_break();
  tone_off();
}

void delay(unsigned ms) {
  check_break();
  present();
  timespec rest{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

void flush_type_ahead() {
  check_break();
  if (console.input_is_terminal) discard_waiting_keys();
}
