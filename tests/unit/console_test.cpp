// The console's operations over a fake terminal: what reaches the terminal,
// the keys read from its bytes, the break key, the speaker and the timing.
#include "foundation/console.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "foundation/keys.hpp"
#include "foundation/speaker.hpp"
#include "foundation/terminal.hpp"

namespace {

// Input arrives in chunks, one per read; when they are used up a wait lasts
// its whole timeout on the fake clock, and the input ends (or, with
// `endless`, a wait without end fails the test instead of hanging).
class FakeTerminal final : public Terminal {
 public:
  TerminalSetup setup;
  std::vector<std::string> chunks;
  bool endless = false;
  std::string output;
  std::string restore;
  // The clock stands still unless a wait, a sleep or the test itself moves it, so timing checks
  // are exact and take no real time.
  std::int64_t clock_ms = 1000;
  TerminalEvents events;
  std::vector<unsigned> sleeps;
  int columns = 80, rows = 25;
  int discards = 0;
  bool closed = false;
  bool dump_on_close = false;  // in a child process: the output goes to its standard output

  TerminalSetup open() override { return setup; }
  void close() override {
    closed = true;
    if (dump_on_close) std::fwrite(output.data(), 1, output.size(), stdout);
  }
  void write(std::string_view bytes) override { output += bytes; }
  bool size(int& c, int& r) override {
    c = columns;
    r = rows;
    return true;
  }
  // Three outcomes: the bytes of the next chunk, input_ended, or 0 for a wait that passed without
  // input. Chunks are used up first, so their order is the order of typing.
  int read_input(std::uint8_t* buffer, int capacity, int timeout_ms) override {
    if (!chunks.empty()) {
      const std::string chunk = chunks.front();
      chunks.erase(chunks.begin());
      const int n = std::min(static_cast<int>(chunk.size()), capacity);
      for (int i = 0; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(chunk[static_cast<std::size_t>(i)]);
      return n;
    }
    if (!endless) return input_ended;
    // A negative timeout means a wait without end, which no later chunk could finish. Reporting
    // the end of the input as well lets the console stop waiting.
    if (timeout_ms < 0) {
      ADD_FAILURE() << "the console waits for input that never comes";
      return input_ended;
    }
    // The whole timeout passes at once, which is how a lone Esc gets its quiet time.
    clock_ms += timeout_ms;
    return 0;
  }
  void discard_input() override {
    ++discards;
    chunks.clear();
  }
  TerminalEvents take_events() override {
    // Events are handed over once and then cleared, so a test that wants a second resize must set
    // the flag again.
    const TerminalEvents taken = events;
    events = TerminalEvents{};
    return taken;
  }
  void set_restore_text(std::string_view bytes) override { restore = bytes; }
  std::int64_t now_ms() override { return clock_ms; }
  void sleep_ms(unsigned ms) override {
    sleeps.push_back(ms);
    clock_ms += ms;
  }
};

class FakeSpeaker final : public Speaker {
 public:
  bool present = true;
  std::vector<double> tones;  // 0 for off
  bool closed = false;
  // A false result tells the console that there is no device. Such a tone is not recorded, so
  // `tones` holds what was really played.
  bool tone_on(double hz) override {
    if (present) tones.push_back(hz);
    return present;
  }
  void tone_off() override { tones.push_back(0); }
  void close() override { closed = true; }
};

TerminalSetup on_a_terminal() {
  TerminalSetup setup;
  setup.output_is_terminal = setup.input_is_terminal = true;
  return setup;
}

TerminalSetup on_pipes() { return TerminalSetup{}; }

// The console opened on a fake terminal for one test, and closed after it.
struct ConsoleOn {
  // A member, so it is destroyed only after the destructor's body has closed the console that uses
  // it. A speaker comes from outside and must be declared before this object to outlive it.
  FakeTerminal terminal;
  ConsoleOn(const TerminalSetup& setup, std::vector<std::string> chunks, Speaker* speaker = nullptr) {
    terminal.setup = setup;
    terminal.chunks = std::move(chunks);
    // A script on a pipe ends, while a person at a terminal may always type more. So only terminal
    // input is endless.
    terminal.endless = setup.input_is_terminal;
    open_console(terminal, speaker);
  }
  // Tests that look at the final output call close_console themselves, so this may be a second
  // call and must add nothing.
  ~ConsoleOn() { close_console(); }
};

// The codes read_key returns for the given input chunks.
std::vector<int> keys_read(const TerminalSetup& setup, std::vector<std::string> chunks, int count) {
  ConsoleOn console(setup, std::move(chunks));
  std::vector<int> codes;
  // `count` must not exceed the codes the input holds: on pipes, one read past the end would end
  // the whole test process.
  for (int i = 0; i < count; ++i) codes.push_back(read_key());
  return codes;
}

TEST(Console, PlainOutputIsTheTextWrittenEndingWithAWholeLine) {
  ConsoleOn console(on_pipes(), {});
  FakeTerminal& terminal = console.terminal;
  clear_screen();
  write_line("abc");
  write_text("x\xE3\a");
  // Closing ends the unfinished row, which is where the last \r\n of the expected output comes
  // from. clear_screen leaves no trace on a stream.
  close_console();
  EXPECT_EQ(terminal.output, "abc\r\nx\xCF\x80\r\n");  // UTF-8 pi, no bell on a stream
  EXPECT_TRUE(terminal.closed);
}

TEST(Console, OutputReachesTheTerminalAtTheLatestAfterItsInterval) {
  ConsoleOn console(on_a_terminal(), {});
  FakeTerminal& terminal = console.terminal;
  write_text("first");
  EXPECT_EQ(terminal.output.find("first"), std::string::npos) << "sent before its time";
  // The fake clock moves 30 ms on, past the interval. Nothing is sent by that alone: the next
  // write notices the time and sends both texts together.
  terminal.clock_ms += 30;
  write_text("second");
  EXPECT_NE(terminal.output.find("firstsecond"), std::string::npos);
  EXPECT_FALSE(terminal.restore.empty()) << "an abrupt end would leave the terminal in the program's modes";
  write_text("third");
  EXPECT_FALSE(key_pressed());  // waiting for a key shows everything
  EXPECT_NE(terminal.output.find("third"), std::string::npos);
}

TEST(Console, KeysFromTheTerminalsBytes) {
  struct Case {
    const char* what;
    TerminalSetup setup;
    std::vector<std::string> chunks;
    std::vector<int> codes;
  };
  // The same byte means different keys by source: \n is 10 on a terminal but Enter, 13, in a
  // script. There \r\n counts as one Enter, so "a\nb\r\n" gives a, 13, b, 13.
  const Case cases[] = {
      {"a cursor key: 0, then its scan code", on_a_terminal(), {"\x1b[A", "z"}, {0, scan_code::up, 'z'}},
      {"a sequence split across reads", on_a_terminal(), {"\x1b[1", "5~"}, {0, scan_code::f5}},
      {"a lone Esc after its quiet", on_a_terminal(), {"\x1b"}, {27}},
      {"Ctrl-J typed on a terminal", on_a_terminal(), {"\n\r"}, {10, 13}},
      {"the line ends of a script", on_pipes(), {"a\nb\r\n"}, {'a', 13, 'b', 13}},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_read(c.setup, c.chunks, static_cast<int>(c.codes.size())), c.codes) << c.what;
}

TEST(Console, APendingScanCodeIsAKeyPressed) {
  ConsoleOn console(on_a_terminal(), {"\x1bOP"});
  // The three bytes make one key, F1, which read_key delivers as two codes. After the 0 the second
  // code waits inside the console, where flush_type_ahead must not touch it, or the program would
  // lose half a key.
  EXPECT_TRUE(key_pressed());
  EXPECT_EQ(read_key(), 0);
  EXPECT_TRUE(key_pressed());
  flush_type_ahead();  // the scan code is no longer in the keyboard buffer
  EXPECT_TRUE(key_pressed());
  EXPECT_EQ(read_key(), scan_code::f1);
  EXPECT_FALSE(key_pressed());
}

TEST(Console, FlushTypeAheadDropsWhatWasTyped) {
  ConsoleOn console(on_a_terminal(), {"abc", "d"});
  FakeTerminal& terminal = console.terminal;
  // To answer true the console has to take in at least "abc", so the flush must drop keys it
  // already holds as well as those still in the terminal.
  EXPECT_TRUE(key_pressed());
  flush_type_ahead();
  EXPECT_EQ(terminal.discards, 1);
  EXPECT_FALSE(key_pressed());
}

TEST(Console, AScriptHasNoTypeAhead) {
  ConsoleOn console(on_pipes(), {"ab"});
  // False although "ab" is waiting, so a program that polls or flushes before a prompt does not
  // eat its script. The next read still gets the 'a'.
  EXPECT_FALSE(key_pressed());
  EXPECT_EQ(read_key(), 'a');
}

TerminalSetup on_a_dumb_terminal() {
  TerminalSetup setup;
  setup.dumb_terminal = setup.input_is_terminal = true;
  return setup;
}

// A stream gets the line as it ends up; a dumb terminal sees each key.
TEST(Console, ReadLineEchoesAndEndsTheRow) {
  struct Case {
    const char* what;
    TerminalSetup setup;
    const char* typed;
    const char* line;
    const char* output;
  };
  // "ab\bc\r" shows the difference: a stream gets only "ac", while a dumb terminal gets "ab", then
  // \b, space, \b to wipe out the b, then "c". The literal with \x01 is split because the d after
  // it would be read as another hex digit.
  const Case cases[] = {
      {"a stream", on_pipes(), "ab\bc\r", "ac", "ac\r\n"},
      {"a stream, the whole line rubbed out", on_pipes(), "ab\x01\x01" "d\r", "d", "d\r\n"},
      {"a stream, a recalled character taken back", on_pipes(), "\x04\b\r", "", "\r\n"},
      {"a dumb terminal", on_a_dumb_terminal(), "ab\bc\r", "ac", "ab\b \bc\r\n"},
  };
  for (const Case& c : cases) {
    ConsoleOn console(c.setup, {c.typed});
    FakeTerminal& terminal = console.terminal;
    EXPECT_EQ(read_line(), c.line) << c.what;
    close_console();
    EXPECT_EQ(terminal.output, c.output) << c.what;
  }
}

TEST(Console, TheLastLineOfAScriptNeedsNoEnter) {
  // It runs in a child because the loop has no exit of its own: the read_line that finds no input
  // ends the process. "yz" comes back as a line first, though no Enter follows it.
  const ChildResult result = run_in_child([] {
    // Static, so that it stays alive while the process ends from inside a console call and close()
    // writes the output for the parent to compare.
    static FakeTerminal terminal;
    terminal.setup = on_pipes();
    terminal.chunks = {"x\ryz"};
    terminal.dump_on_close = true;
    open_console(terminal, nullptr);
    for (;;) {
      std::string shown(1, '[');
      shown += read_line();
      shown += ']';
      write_line(shown);
    }
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "x\r\n[x]\r\nyz\r\n[yz]\r\n");
}

TEST(Console, PlainOutputHasTheRowsTheWindowMovesPast) {
  ConsoleOn console(on_pipes(), {});
  FakeTerminal& terminal = console.terminal;
  write_text("ab");
  // Going from row 1 to row 4 gives three line ends: one finishes "ab" and two are empty rows.
  set_window(1, 4, 80, 25);  // from the middle of row 1 to row 4
  write_line("c");
  set_window(1, 2, 80, 25);  // upwards: nothing to show
  write_line("d");
  close_console();
  EXPECT_EQ(terminal.output, "ab\r\n\r\n\r\nc\r\nd\r\n");
}

TEST(Console, ADumbTerminalRingsItsBell) {
  FakeSpeaker speaker;
  speaker.present = false;
  ConsoleOn console(on_a_dumb_terminal(), {}, &speaker);
  FakeTerminal& terminal = console.terminal;
  write_text("x\a");
  // With no device the sound becomes a second \a after the one in the text. The final \r\n comes
  // from closing in the middle of a row.
  sound(782);
  close_console();
  EXPECT_EQ(terminal.output, "x\a\a\r\n");
}

TEST(Console, TheEndOfAScriptEndsTheProgramNormally) {
  const ChildResult result = run_in_child([] {
    static FakeTerminal terminal;
    terminal.setup = on_pipes();
    terminal.chunks = {"x"};
    terminal.dump_on_close = true;
    open_console(terminal, nullptr);
    write_text("q");
    read_key();
    // The first read takes the "x", which is not echoed; this one meets the end of the input and
    // exits with code 0. The 3 below would show that it returned.
    read_key();
    std::exit(3);  // not reached
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "q\r\n");
}

TEST(Console, TheBreakKeyEndsTheProgramAtTheNextOperation) {
  const ChildResult result = run_in_child([] {
    static FakeTerminal terminal;
    terminal.setup = on_pipes();
    terminal.dump_on_close = true;
    open_console(terminal, nullptr);
    write_text("ab");
    // Set between two writes: "ab" is kept, and the next write sees the break before it shows its
    // "c". The output then ends with ^C and the exit code is 255.
    terminal.events.break_key = true;
    write_text("c");
    std::exit(3);  // not reached
  });
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.output, "ab^C\r\n");
}

TEST(Console, SoundPlaysTheTimersFrequencyOrRingsTheBell) {
  FakeSpeaker speaker;
  ConsoleOn console(on_a_terminal(), {}, &speaker);
  FakeTerminal& terminal = console.terminal;
  // 1193181 / 782 is 1525.8, cut to 1525, so the tone played is about 782.41 Hz and not 782. For
  // 18 the divisor would be 66287, more than 16 bits hold.
  sound(782);  // divisor 1525
  sound(18);   // too low for the timer: nothing changes
  no_sound();
  ASSERT_EQ(speaker.tones.size(), 2u);
  EXPECT_DOUBLE_EQ(speaker.tones[0], 1193181.0 / 1525);
  EXPECT_EQ(speaker.tones[1], 0);
  EXPECT_EQ(terminal.output.find('\a'), std::string::npos);
  // The device disappears after the console was opened, so the fallback must be decided at each
  // sound. The bell must also arrive without a further write or wait.
  speaker.present = false;
  sound(586);
  EXPECT_NE(terminal.output.find('\a'), std::string::npos) << "no device: the terminal's bell";
  delay(70);
  EXPECT_EQ(terminal.sleeps, std::vector<unsigned>{70});
  close_console();
  EXPECT_TRUE(speaker.closed);
}

TEST(Console, ASmallTerminalShowsItsMessageUntilItGrows) {
  ConsoleOn console(on_a_terminal(), {});
  FakeTerminal& terminal = console.terminal;
  // The new size alone goes unnoticed: the resized event is what makes the console ask for it.
  terminal.columns = 60;
  terminal.events.resized = true;
  write_text("hidden");
  EXPECT_FALSE(key_pressed());
  EXPECT_NE(terminal.output.find("60 x 25"), std::string::npos);
  EXPECT_EQ(terminal.output.find("hidden"), std::string::npos);
  terminal.columns = 80;
  terminal.events.resized = true;
  // The text written while the terminal was too small was kept, not dropped, and appears once 80
  // columns are back.
  EXPECT_FALSE(key_pressed());
  EXPECT_NE(terminal.output.find("hidden"), std::string::npos);
}

}  // namespace
