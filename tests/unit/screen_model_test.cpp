/*
 * Checks the screen model directly: characters and controls go in through screen_put(), and the
 * tests read back cells, cursor, attribute and recorded scrolls. Positions count from 1 on the
 * whole screen, even inside a window. A window stays in force for later writes and clears, so the
 * order of the calls in a test matters.
 */
#include "foundation/screen_model.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

void write(ScreenModel& s, const std::string& text) {
  for (char c : text) screen_put(s, static_cast<std::uint8_t>(c));
}

std::string row_text(const ScreenModel& s, int y, int from = 1, int to = screen_columns) {
  std::string text;
  for (int x = from; x <= to; ++x) text += static_cast<char>(screen_cell(s, x, y).code);
  return text;
}

TEST(ScreenModel, WritesWrapAtTheWindowsRightColumnAndControlsMoveTheCursor) {
  ScreenModel s;
  screen_set_window(s, 11, 3, 15, 6);
  // Five columns take "abcde" and "fg" wraps to row 4, leaving the cursor in column 11 + 2 = 13.
  write(s, "abcdefg");
  EXPECT_EQ(row_text(s, 3, 11, 15), "abcde");
  EXPECT_EQ(row_text(s, 4, 11, 15), "fg   ");
  EXPECT_EQ(s.cursor_x, 13);
  write(s, "\b\b\b\b");  // not past the left column
  EXPECT_EQ(s.cursor_x, 11);
  // The line feed moves down and the carriage return goes to column 11, the window's left edge,
  // where Y replaces X.
  write(s, "\nXZ\rY");
  EXPECT_EQ(row_text(s, 5, 11, 15), "YZ   ");
  EXPECT_EQ(row_text(s, 3, 1, 10), std::string(10, ' '));  // outside the window: untouched
  EXPECT_TRUE(screen_put(s, '\a'));
  EXPECT_EQ(s.cursor_x, 12);
}

TEST(ScreenModel, ALineFeedOnTheLastRowScrollsOnlyTheWindow) {
  ScreenModel s;
  write(s, "header\r\n");
  screen_set_window(s, 1, 5, 80, 25);
  screen_set_text_color(s, 15);
  // Rows 5 to 25 hold 21 lines, so only the line feed after "row 21" scrolls, once.
  for (int i = 1; i <= 21; ++i) write(s, "row " + std::to_string(i) + "\r\n");
  EXPECT_EQ(row_text(s, 1, 1, 6), "header");
  EXPECT_EQ(row_text(s, 5, 1, 5), "row 2");
  EXPECT_EQ(row_text(s, 24, 1, 6), "row 21");
  EXPECT_EQ(row_text(s, 25), std::string(80, ' '));
  EXPECT_EQ(screen_cell(s, 1, 25).attribute, 0x0F);  // the new row is in the current attribute
  EXPECT_EQ(s.cursor_x, 1);
  EXPECT_EQ(s.cursor_y, 25);
  ASSERT_EQ(s.scroll_count, 1);
  EXPECT_EQ(s.scrolls[0].top, 5);
}

TEST(ScreenModel, WritingTheLastColumnOfTheLastRowScrollsAtOnce) {
  ScreenModel s;
  screen_set_window(s, 1, 24, 80, 25);
  // 160 characters fill both rows, and the last one scrolls without waiting for another.
  write(s, std::string(160, 'x'));
  EXPECT_EQ(row_text(s, 24), std::string(80, 'x'));
  EXPECT_EQ(row_text(s, 25), std::string(80, ' '));
  EXPECT_EQ(s.cursor_y, 25);
}

TEST(ScreenModel, WindowClearAndColor) {
  ScreenModel s;
  write(s, "keep");
  screen_set_window(s, 0, 1, 80, 25);  // ignored
  screen_set_window(s, 5, 1, 4, 25);   // ignored
  screen_set_window(s, 1, 3, 80, 26);  // ignored
  EXPECT_EQ(s.window.top, 1);
  screen_set_window(s, 2, 2, 10, 3);
  EXPECT_EQ(s.cursor_x, 2);
  EXPECT_EQ(s.cursor_y, 2);
  s.attribute = 0x9A;  // blinking light green on blue
  screen_set_text_color(s, 15);
  // 0x9A is blink (0x80), background 1 and colour 10; only the background bits 0x10 remain, joined
  // with 15.
  EXPECT_EQ(s.attribute, 0x1F);  // background kept, blink off
  write(s, "abc");
  screen_clear(s);
  EXPECT_EQ(row_text(s, 2, 2, 10), std::string(9, ' '));
  EXPECT_EQ(screen_cell(s, 2, 2).attribute, 0x1F);
  EXPECT_EQ(row_text(s, 1, 1, 4), "keep");
}

TEST(ScreenModel, RubOutStepsBackOverTheRowStart) {
  ScreenModel s;
  screen_set_window(s, 1, 1, 5, 3);
  write(s, "abcdef");
  // The first call removes "f" and stops at column 1 of row 2; the second goes back to column 5 of
  // row 1 and removes "e".
  screen_rub_out(s);
  screen_rub_out(s);
  EXPECT_EQ(s.cursor_x, 5);
  EXPECT_EQ(s.cursor_y, 1);
  EXPECT_EQ(row_text(s, 1, 1, 5), "abcd ");
  EXPECT_EQ(row_text(s, 2, 1, 5), "     ");
}

}  // namespace
