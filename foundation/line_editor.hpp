// The console's line input: collects one line of typed characters, echoed, with the editing keys of the PC console.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/keys.hpp"

constexpr int max_line_length = 126;

// The line typed before, which Ctrl-D and Ctrl-F bring back.
struct LineHistory {
  std::string previous;
};

// Reads keys with `read_key` until Enter, echoing through `echo.put(code)`
// and `echo.rub_out()`.  Characters of code 32 or more are
// echoed and kept, at most 126; Backspace or Ctrl-S removes the last one,
// Esc or Ctrl-A all of them; Ctrl-D brings back one character of the
// previous line at the same place, Ctrl-F the rest of it.  Enter moves to the
// next row.  Other control codes and keys without a character are ignored.
template <typename ReadKey, typename Echo>
std::string edit_line(LineHistory& history, ReadKey read_key, Echo& echo) {
  std::string line;
  auto add = [&](std::uint8_t code) {
    if (static_cast<int>(line.size()) >= max_line_length) return;
    line += static_cast<char>(code);
    echo.put(code);
  };
  auto recall_one = [&] {
    if (line.size() >= history.previous.size()) return false;
    add(static_cast<std::uint8_t>(history.previous[line.size()]));
    return true;
  };
  auto remove_last = [&] {
    if (line.empty()) return;
    line.pop_back();
    echo.rub_out();
  };
  for (;;) {
    std::uint8_t key = read_key();
    switch (key) {
      case key_code::none:
        read_key();  // the scan code of a key without a character
        break;
      case key_code::enter:
        echo.put('\r');
        echo.put('\n');
        history.previous = line;
        return line;
      case key_code::backspace:
      case key_code::ctrl_s:
        remove_last();
        break;
      case key_code::escape:
      case key_code::ctrl_a:
        while (!line.empty()) remove_last();
        break;
      case key_code::ctrl_d:
        recall_one();
        break;
      case key_code::ctrl_f:
        while (static_cast<int>(line.size()) < max_line_length && recall_one()) {
        }
        break;
      default:
        if (key >= key_code::space) add(key);
        break;
    }
  }
}
