// What the console needs from the terminal it runs on: bytes out, bytes in,
// the size, the break key and the other things that happen to a terminal
// meanwhile, and the time.  platform/posix has the terminal of a Unix
// system; the console's tests use a fake one.
#pragma once

#include <cstdint>
#include <string_view>

struct TerminalSetup {
  bool output_is_terminal = false;  // else the output is a stream of plain text
  bool dumb_terminal = false;       // plain text, but shown by a terminal (TERM=dumb): it rings and backs up
  bool input_is_terminal = false;   // else the input is a script of key presses
  bool utf8 = true;                 // the terminal's characters are UTF-8 (else Latin-1)
  bool color = true;               // colours wanted (not under NO_COLOR)
  bool pc_colors = false;           // the terminal's 16 colours are the PC's (see RenderStyle)
};

// What happened since it was last asked.
struct TerminalEvents {
  bool break_key = false;  // Ctrl-C
  bool resized = false;
  bool resumed = false;  // after a suspend (Ctrl-Z): the screen is to be redrawn
  bool end_asked = false;  // SIGTERM or SIGHUP, when they are deferred (Terminal::defer_end_signals)
};

// How a program uses its terminal.
enum class TerminalUse {
  screen,  // the text programs: their screen and their keys
  // A program with a window of its own: keys from the terminal while it is
  // the terminal's foreground job, and its few lines as plain text.  In the
  // background (started with &, or sent there) it leaves the terminal alone
  // and is never stopped for it.
  keys_beside_a_window,
};

// The result of read_input when the input has ended.
constexpr int input_ended = -1;

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Keys one at a time, unechoed; the break key and suspending watched.
  virtual TerminalSetup open() = 0;
  // The terminal's own modes back, after what was written has gone out.
  virtual void close() = 0;

  // A line end is CR LF; the terminal sends it as its device wants it.
  virtual void write(std::string_view bytes) = 0;
  // False when the size is not known.
  virtual bool size(int& columns, int& rows) = 0;

  // Waits at most `timeout_ms` (-1: without end) for input, and returns the
  // count of bytes put into `buffer`, 0 when none came in that time or the
  // wait was cut short by an event, or input_ended.
  virtual int read_input(std::uint8_t* buffer, int capacity, int timeout_ms) = 0;
  // Drops what was typed and not yet read.
  virtual void discard_input() = 0;
  virtual TerminalEvents take_events() = 0;

  // The bytes that give the terminal back its modes and leave the cursor
  // below the program's text, written by an abrupt end (a signal) or a
  // suspend; empty while the program has shown nothing.
  virtual void set_restore_text(std::string_view bytes) = 0;

  virtual std::int64_t now_ms() = 0;
  virtual void sleep_ms(unsigned ms) = 0;

  // From now on SIGTERM and SIGHUP do not end the program at once: they
  // come as TerminalEvents::end_asked, and the program ends at its next
  // look, through its end actions, with end_as_asked.  One that has not
  // ended `grace_seconds` later, or that gets a second such signal, ends
  // at once, as without this.  A terminal without such signals ignores it.
  virtual void defer_end_signals(unsigned grace_seconds) { (void)grace_seconds; }
  // Ends the program as the deferred signal would have ended it, once the
  // end actions have run; returns where there was none.
  virtual void end_as_asked() {}
};
