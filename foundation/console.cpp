// The console's operations over a terminal (foundation/terminal.hpp): the
// screen model and what the terminal shows, the keys, the break key, the
// speaker.  When standard input or output is not a terminal, output is the
// plain text written and input a script of key presses.
#include "foundation/console.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/key_decoder.hpp"
#include "foundation/line_editor.hpp"
#include "foundation/real48.hpp"
#include "foundation/renderer.hpp"
#include "foundation/runtime_error.hpp"
#include "foundation/screen_model.hpp"
#include "foundation/speaker.hpp"
#include "foundation/terminal.hpp"
#include "foundation/translation.hpp"

namespace {

// Output is sent at the latest this long after it was written.
constexpr int flush_interval_ms = 30;

// The PC's timer runs at this rate; a tone's frequency is the rate divided by
// a whole divisor.
constexpr unsigned timer_clock_hz = 1193181;
// Below this the timer's divisor does not fit its 16 bits: the speaker is left as it is.
constexpr unsigned lowest_tone_hz = 19;

struct Console {
  Terminal* terminal = nullptr;
  Speaker* speaker = nullptr;
  bool output_is_terminal = false;
  bool dumb_terminal = false;  // plain output that a terminal shows: it rings and backs up
  bool input_is_terminal = false;
  RenderStyle style;

  ScreenModel screen;
  bool screen_used = false;  // a program that only reads keys leaves the terminal alone
  TerminalView view;
  int columns = screen_columns, rows = screen_rows;
  bool too_small = false;
  bool too_small_shown = false;
  TerminalEvents events;  // taken from the terminal, not yet acted on

  KeyDecoder decoder;
  std::uint8_t input[4096];  // bytes read but not yet decoded
  int input_next = 0, input_end = 0;
  bool input_ended = false;
  LineHistory history;

  std::string out;  // bytes not yet sent
  // In plain output to a stream, the codes of the line read_line is
  // editing: written when it ends, as it ends up, for a transcript shows no
  // rubbed-out characters.
  std::string held_echo;
  std::int64_t last_flush_ms = 0;
};

Console console;

void take_events() {
  const TerminalEvents e = console.terminal->take_events();
  console.events.break_key |= e.break_key;
  console.events.resized |= e.resized;
  console.events.resumed |= e.resumed;
  console.events.end_asked |= e.end_asked;
}

// ---- output --------------------------------------------------------------

std::string too_small_message(int columns, int rows) {
  return translated("Okno terminala jest za male (") + std::to_string(columns) + " x " + std::to_string(rows) +
         ").\r\n" + translated("Program potrzebuje co najmniej 80 x 25 znakow.") + "\r\n" +
         translated("Powieksz okno, aby kontynuowac.");
}

void read_terminal_size() {
  int columns = 0, rows = 0;
  if (console.terminal->size(columns, rows) && columns > 0 && rows > 0) {
    console.columns = columns;
    console.rows = rows;
  }
  console.too_small = console.columns < screen_columns || console.rows < screen_rows;
}

void update_restore_text() {
  std::string text = "\x18";  // cancels a sequence in progress
  render_end(row_below_content(console.screen), console.rows, text);
  console.terminal->set_restore_text(text);
}

// From the first output on, an abrupt end leaves the cursor below it.
void use_screen() {
  if (console.screen_used) return;
  console.screen_used = true;
  if (console.output_is_terminal) update_restore_text();
}

// Brings the terminal up to date with the screen model and sends the bytes.
void present() {
  take_events();
  if (console.output_is_terminal && console.screen_used) {
    if (console.events.resized) read_terminal_size();
    if (console.events.resized || console.events.resumed) {
      console.events.resized = console.events.resumed = false;
      console.view.valid = false;
      console.too_small_shown = false;
    }
    if (console.too_small) {
      if (!console.too_small_shown) {
        render_message(too_small_message(console.columns, console.rows), console.out);
        console.too_small_shown = true;
        console.view.valid = false;
      }
    } else {
      render(console.screen, console.view, console.style, console.out);
      update_restore_text();
    }
  }
  if (!console.out.empty()) {
    console.terminal->write(console.out);
    console.out.clear();
  }
  console.last_flush_ms = console.terminal->now_ms();
}

void present_if_due() {
  if (console.out.size() > 8192 || console.terminal->now_ms() - console.last_flush_ms >= flush_interval_ms) present();
}

void bell() {
  if (console.output_is_terminal || console.dumb_terminal) console.out += '\a';
}

// The edited line of a plain stream, onto the stream.
void release_echo() {
  for (char c : console.held_echo) append_character(static_cast<std::uint8_t>(c), console.style, console.out);
  console.held_echo.clear();
}

// One character code onto the screen, and onto the stream when the output is
// not a terminal.
void put_code(std::uint8_t code) {
  use_screen();
  release_echo();
  if (screen_put(console.screen, code)) bell();
  if (!console.output_is_terminal) {
    if (code == '\r' || code == '\n' || code == '\b') {
      console.out += static_cast<char>(code);
    } else if (code != key_code::bell) {
      append_character(code, console.style, console.out);
    }
  }
}

// ---- break ---------------------------------------------------------------

void discard_waiting_keys() {
  decoder_discard_keys(console.decoder);
  console.input_next = console.input_end = 0;
  if (console.input_is_terminal) console.terminal->discard_input();
}

// The end a deferred signal asked for: the end actions (the console's own
// among them), then the signal.
[[noreturn]] void end_as_asked() {
  console.events.end_asked = false;
  Terminal& terminal = *console.terminal;
  run_end_actions();
  std::fflush(stdout);
  std::fflush(stderr);
  terminal.end_as_asked();
  end_program(255);
}

// Ctrl-Break takes effect at the next console operation, and so does a
// deferred signal.
void check_break() {
  take_events();
  if (console.events.end_asked) end_as_asked();
  if (!console.events.break_key) return;
  console.events.break_key = false;
  discard_waiting_keys();
  put_code('^');
  put_code('C');
  put_code('\r');
  put_code('\n');
  end_program(255);
}

// ---- input ---------------------------------------------------------------

// Decodes the bytes read so far until a key comes out.
void decode_buffered_input() {
  while (console.input_next < console.input_end && !decoder_has_key(console.decoder)) {
    decoder_feed(console.decoder, console.input[console.input_next++]);
  }
}

// Reads what the input has and decodes it.  Waits at most `timeout_ms`
// (-1: until a key comes).  True when a decoded key waits.
bool gather_keys(int timeout_ms) {
  Terminal& terminal = *console.terminal;
  const std::int64_t start = terminal.now_ms();
  for (;;) {
    check_break();
    if (console.events.resized || console.events.resumed) present();
    if (console.too_small) discard_waiting_keys();  // typed blind: dropped
    decode_buffered_input();
    if (decoder_has_key(console.decoder)) return true;
    if (console.input_ended) {
      decoder_end(console.decoder);
      return decoder_has_key(console.decoder);
    }
    int wait = timeout_ms;
    if (wait >= 0) {
      wait -= static_cast<int>(terminal.now_ms() - start);
      if (wait < 0) wait = 0;
    }
    const int sequence_left = decoder_ms_left(console.decoder);
    if (sequence_left >= 0 && (wait < 0 || sequence_left < wait)) wait = sequence_left;
    const std::int64_t before = terminal.now_ms();
    const int n = terminal.read_input(console.input, static_cast<int>(sizeof console.input), wait);
    const int waited = static_cast<int>(terminal.now_ms() - before);
    if (n > 0) {
      console.input_next = 0;
      console.input_end = n;
      decode_buffered_input();
    } else if (n == input_ended) {
      console.input_ended = true;
    } else {
      decoder_wait(console.decoder, waited);
    }
    if (decoder_has_key(console.decoder) && !console.too_small) return true;
    if (timeout_ms >= 0 && terminal.now_ms() - start >= timeout_ms) return decoder_has_key(console.decoder);
  }
}

// read_line's echo.  A terminal, a dumb one too, shows every key at once; a
// stream gets the line as it ends up.
struct ConsoleEcho {
  int shown = 0;  // characters of the line on the screen

  static bool holding() { return !console.output_is_terminal && !console.dumb_terminal; }

  void put(std::uint8_t code) {
    if (code >= ' ') ++shown;
    if (code >= ' ' && holding()) {
      use_screen();
      screen_put(console.screen, code);
      console.held_echo += static_cast<char>(code);
      return;
    }
    put_code(code);
    if (code != '\r') present_if_due();  // CR LF goes out in one piece
  }
  void rub_out() {
    --shown;
    screen_rub_out(console.screen);
    if (holding()) {
      if (!console.held_echo.empty()) console.held_echo.pop_back();
    } else if (!console.output_is_terminal) {
      console.out += "\b \b";
    }
  }
};

// The next key; at the end of a script, a line with text in it is ended as
// if with Enter, and otherwise the program ends.
std::uint8_t next_key(bool line_has_text) {
  check_break();
  present();
  while (!gather_keys(-1)) {
    if (!console.input_ended) continue;
    if (line_has_text) return key_code::enter;
    end_program(0);  // the input has ended
  }
  return queue_take_code(console.decoder.keys);
}

}  // namespace

void open_console(Terminal& terminal, Speaker* speaker) {
  if (console.terminal != nullptr) return;
  console.terminal = &terminal;
  console.speaker = speaker;
  const TerminalSetup setup = terminal.open();
  console.output_is_terminal = setup.output_is_terminal;
  console.dumb_terminal = setup.dumb_terminal;
  console.input_is_terminal = setup.input_is_terminal;
  console.style.utf8 = setup.utf8;
  console.style.color = setup.color;
  console.style.pc_colors = setup.pc_colors;
  console.decoder.utf8 = setup.utf8;
  console.decoder.line_feed_is_enter = !setup.input_is_terminal;
  if (console.output_is_terminal) read_terminal_size();
  console.last_flush_ms = terminal.now_ms();
  add_end_action(close_console);
}

void close_console() {
  if (console.terminal == nullptr) return;
  release_echo();
  // Plain output ends with a whole line, like the terminal's cursor below.
  if (!console.output_is_terminal && console.screen.cursor_x != console.screen.window.left) console.out += "\r\n";
  present();
  if (console.output_is_terminal && console.screen_used) {
    std::string end;
    render_end(row_below_content(console.screen), console.rows, end);
    console.terminal->write(end);
  }
  console.terminal->close();
  if (console.speaker != nullptr) console.speaker->close();
  console = Console{};
}

void start_program(Terminal& terminal, Speaker* speaker) {
  open_console(terminal, speaker);
}

bool keys_from_terminal() { return console.input_is_terminal; }

bool console_open() { return console.terminal != nullptr; }

void press_break() { console.events.break_key = true; }

void defer_end_signals(unsigned grace_seconds) { console.terminal->defer_end_signals(grace_seconds); }

void clear_screen() {
  check_break();
  use_screen();
  screen_clear(console.screen);
  present_if_due();
}

void set_text_color(int color) {
  check_break();
  screen_set_text_color(console.screen, color);
}

void set_window(int x1, int y1, int x2, int y2) {
  check_break();
  const int row_before = console.screen.cursor_y;
  screen_set_window(console.screen, x1, y1, x2, y2);
  // A plain transcript shows the rows the screen shows: the rows the cursor
  // moves down past are lines of their own.
  if (!console.output_is_terminal) {
    for (int row = row_before; row < console.screen.cursor_y; ++row) console.out += "\r\n";
  }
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

std::uint8_t read_key() { return next_key(false); }

bool key_pressed() {
  check_break();
  present();
  if (console.decoder.keys.scan_next) return true;
  // A script of key presses has no type-ahead.
  if (!console.input_is_terminal) return false;
  return gather_keys(0) || decoder_ms_left(console.decoder) >= 0;
}

std::string read_line() {
  check_break();
  ConsoleEcho echo;
  return edit_line(console.history, [&echo] { return next_key(echo.shown > 0); }, echo);
}

void sound(unsigned hz) {
  check_break();
  if (hz < lowest_tone_hz) return;
  const unsigned divisor = timer_clock_hz / hz;
  const double tone_hz = static_cast<double>(timer_clock_hz) / divisor;
  if (console.speaker == nullptr || !console.speaker->tone_on(tone_hz)) bell();
  present();
}

void no_sound() {
  check_break();
  if (console.speaker != nullptr) console.speaker->tone_off();
}

void delay(unsigned ms) {
  check_break();
  present();
  console.terminal->sleep_ms(ms);
}

void flush_type_ahead() {
  check_break();
  if (console.input_is_terminal) discard_waiting_keys();
}
