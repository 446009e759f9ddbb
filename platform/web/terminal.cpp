// The terminal of a program in a browser: the page's xterm.js, 80 x 25,
// UTF-8, with the PC's colours.  Typed bytes come from the page; Ctrl-C is
// the break key, as on Linux.  There is no suspending and no resizing.
#include "foundation/runtime_error.hpp"
#include "platform/host.hpp"
#include "platform/web/page.hpp"

namespace {

void write_report(std::string_view text) { web_page::write(text.data(), static_cast<int>(text.size())); }

class WebTerminal final : public Terminal {
 public:
  TerminalUse use = TerminalUse::screen;

  // Beside a window (pi_montecarlo) its few lines are plain text, as on Linux.
  TerminalSetup open() override {
    TerminalSetup setup;
    setup.output_is_terminal = use == TerminalUse::screen;
    setup.input_is_terminal = true;
    setup.utf8 = true;
    setup.color = true;
    setup.pc_colors = true;
    // The report of a run-time error comes after the terminal is closed, on
    // the page's terminal as the console's bytes.
    set_report_output(write_report);
    return setup;
  }

  void close() override {}

  void write(std::string_view bytes) override { web_page::write(bytes.data(), static_cast<int>(bytes.size())); }

  bool size(int& columns, int& rows) override {
    columns = 80;
    rows = 25;
    return true;
  }

  int read_input(std::uint8_t* buffer, int capacity, int timeout_ms) override {
    int count = take(buffer, capacity);
    if (count > 0 || timeout_ms == 0 || break_waiting()) return count;
    web_page::wait_for_input(timeout_ms);
    return take(buffer, capacity);
  }

  void discard_input() override {
    while (web_page::take_input() != web_page::no_input) {
    }
  }

  TerminalEvents take_events() override {
    TerminalEvents events;
    events.break_key = break_waiting();
    break_key_ = false;
    return events;
  }

  void set_restore_text(std::string_view) override {}

  std::int64_t now_ms() override { return static_cast<std::int64_t>(web_page::now_ms()); }

  // The page keeps running meanwhile; a break ends the wait early.
  void sleep_ms(unsigned ms) override {
    const std::int64_t end = now_ms() + ms;
    for (std::int64_t left = ms; left > 0 && !break_waiting(); left = end - now_ms()) {
      web_page::wait_for_input(static_cast<int>(left));
    }
  }

 private:
  static int take(std::uint8_t* buffer, int capacity) {
    int count = 0;
    for (int next; count < capacity && (next = web_page::take_input()) != web_page::no_input;) {
      buffer[count++] = static_cast<std::uint8_t>(next);
    }
    return count;
  }

  bool break_waiting() {
    if (web_page::take_break()) break_key_ = true;
    return break_key_;
  }

  bool break_key_ = false;
};

}  // namespace

Terminal& host_terminal(TerminalUse use) {
  static WebTerminal terminal;
  terminal.use = use;
  return terminal;
}
