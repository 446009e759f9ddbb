/*
 * Runs edit_line on scripted key codes and checks both the line it returns and what is left on a
 * ScreenModel. Typing keeps the screen and the history from one call of type to the next, so a
 * later line can recall an earlier one, and ModelEcho carries the editor's output to that screen.
 */
#include "foundation/line_editor.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/screen_model.hpp"

namespace {

struct ModelEcho {
  ScreenModel& screen;
  void put(std::uint8_t code) { screen_put(screen, code); }
  void rub_out() { screen_rub_out(screen); }
};

struct Typing {
  ScreenModel screen;
  LineHistory history;

  std::string type(std::vector<int> keys) {
    std::size_t next = 0;
    ModelEcho echo{screen};
    // Once the script runs out each further key is Enter, so a script without a 13 still ends the
    // line.
    return edit_line(history, [&] { return static_cast<std::uint8_t>(next < keys.size() ? keys[next++] : 13); }, echo);
  }
  std::string row(int y, int length) {
    std::string text;
    // Columns count from 1.
    for (int x = 1; x <= length; ++x) text += static_cast<char>(screen_cell(screen, x, y).code);
    return text;
  }
};

std::vector<int> text(const std::string& s) { return std::vector<int>(s.begin(), s.end()); }
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LineEditor, TheEditingKeys) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    const char* line;
  };
  // In the last row the code after each 0 must be swallowed with it: up is 72 and f1 is 59, the
  // characters H and ;, which would otherwise be typed.
  const Case cases[] = {
      {"plain", text("abc") + std::vector<int>{13}, "abc"},
      {"Backspace", text("abc") + std::vector<int>{8, 13}, "ab"},
      {"Ctrl-S", text("abc") + std::vector<int>{19, 19, 13}, "a"},
      {"Backspace on an empty line", std::vector<int>{8, 8} + text("x") + std::vector<int>{13}, "x"},
      {"Esc", text("abc") + std::vector<int>{27} + text("d") + std::vector<int>{13}, "d"},
      {"Ctrl-A", text("abc") + std::vector<int>{1, 13}, ""},
      {"keys without a character and other controls",
       text("a") + std::vector<int>{0, scan_code::up, 9, 2, 0, scan_code::f1} + text("b"), "ab"},
  };
  for (const Case& c : cases) {
    Typing t;
    EXPECT_EQ(t.type(c.keys), c.line) << c.what;
    // Padding to four cells also checks that rubbed-out characters are gone: "ab" must leave "ab
    // ".
    EXPECT_EQ(t.row(1, 4), (std::string(c.line) + "    ").substr(0, 4)) << c.what;
    EXPECT_EQ(t.screen.cursor_y, 2) << c.what;
    EXPECT_EQ(t.screen.cursor_x, 1) << c.what;
  }
}

TEST(LineEditor, CtrlDAndCtrlFBringBackThePreviousLine) {
  Typing t;
  t.type(text("hello world"));
  // Each Ctrl-D brings back one character, at the position reached: h, then e.
  EXPECT_EQ(t.type(std::vector<int>{4, 4}), "he");
  // Ctrl-F brings back the rest from there: x stands in for h, and e follows.
  EXPECT_EQ(t.type(text("x") + std::vector<int>{6}), "xe");  // the previous line is now "he"
  // The previous line "xe" is shorter than the three characters typed, so neither key adds
  // anything.
  EXPECT_EQ(t.type(text("abc") + std::vector<int>{4, 6}), "abc");
  EXPECT_EQ(t.type(text("A") + std::vector<int>{4}), "Ab");
}

TEST(LineEditor, KeepsAtMost126Characters) {
  Typing t;
  std::string line = t.type(text(std::string(130, 'q')));
  EXPECT_EQ(line.size(), 126u);
  EXPECT_EQ(t.screen.cursor_y, 3);  // 126 characters on two rows, then Enter
}

TEST(LineEditor, ALineLongerThanTheRowWrapsAndRubsOutBackAcrossIt) {
  Typing t;
  screen_put(t.screen, '?');
  // The 71 characters leave the cursor in column 72, so 0 to 8 fill columns 72 to 80 and 9abc goes
  // to the next row. Five backspaces remove c, b, a, 9 and 8, and Z lands in column 80.
  for (int i = 0; i < 70; ++i) screen_put(t.screen, ' ');
  std::string line = t.type(text("0123456789abc") + std::vector<int>{8, 8, 8, 8, 8} + text("Z"));
  EXPECT_EQ(line, "01234567Z");
  EXPECT_EQ(static_cast<char>(screen_cell(t.screen, 80, 1).code), 'Z');
  EXPECT_EQ(t.row(2, 3), "   ");
}

}  // namespace
