/*
 * Plays the renderer's output into a small simulated terminal and compares the result with the
 * screen model. A test changes a ScreenModel, render() writes what a TerminalView still needs,
 * Terminal::feed() interprets those bytes, and expect_shows() compares cells and cursor. A view
 * and its terminal belong together: output has to be fed in order and without gaps, because later
 * output builds on what was sent before. Some tests examine the bytes themselves, for their
 * amount, the colours and the closing sequence.
 */
#include "foundation/renderer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/cp437.hpp"

namespace {

// A small VT terminal of 80 x 25 that understands what the renderer sends:
// cursor position, scroll region, index, erase display, attributes, cursor
// visibility, UTF-8 text with deferred wrap at the last column.
struct Terminal {
  static constexpr int max_rows = 30;
  int rows;  // by default taller than the screen, as terminals often are
  char32_t cells[max_rows][80];
  // Positions and the scroll region count from 1 as in the escape sequences, while cells is
  // indexed from 0, hence the - 1 at each access.
  int x = 1, y = 1, top = 1, bottom;
  bool wrap_pending = false;
  bool cursor_visible = true;
  std::string sgr = "0";
  // Counts sequences that feed() does not interpret; expect_shows() requires it to stay 0, so a
  // new kind of sequence in the renderer has to be added to feed() too.
  int unknown = 0;

  explicit Terminal(int rows = max_rows) : rows(rows), bottom(rows) { erase(); }
  void erase() {
    for (auto& row : cells)
      for (char32_t& c : row) c = U' ';
  }
  // Scrolling happens only with the cursor on the region's bottom row. With a region of 5 to 25,
  // row 5 takes row 6 and so on, and row 25 becomes blank; on another row the cursor just moves
  // down, stopping at the terminal's last row.
  void index() {
    if (y == bottom) {
      for (int r = top; r < bottom; ++r)
        for (int c = 0; c < 80; ++c) cells[r - 1][c] = cells[r][c];
      for (char32_t& c : cells[bottom - 1]) c = U' ';
    } else if (y < rows) {
      ++y;
    }
  }
  // A character in column 80 leaves the cursor there and the wrap waits for the next character.
  // Filling the bottom row therefore does not scroll by itself.
  void put(char32_t c) {
    if (wrap_pending) {
      x = 1;
      index();
      wrap_pending = false;
    }
    cells[y - 1][x - 1] = c;
    if (x == 80) {
      wrap_pending = true;
    } else {
      ++x;
    }
  }
  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        if (bytes[i + 1] == 'D') {
          index();
          wrap_pending = false;
          i += 2;
          continue;
        }
        // A failed assertion leaves feed() at once, and the rest of the bytes is not interpreted.
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) params += bytes[j++];
        // In a sequence cut off at the end of the input this reads the string's terminating null,
        // which is then counted as unknown.
        char final = bytes[j];
        int a = 0, b2 = 0;
        // Missing numbers stay 0, which the cursor position below turns into 1. For "?25" nothing
        // converts, so that case is told apart by the text of params.
        std::sscanf(params.c_str(), "%d;%d", &a, &b2);
        wrap_pending = false;
        if (final == 'H') {
          y = a ? a : 1;
          x = b2 ? b2 : 1;
        } else if (final == 'r') {
          const int new_top = params.empty() ? 1 : a;
          const int new_bottom = params.empty() ? rows : b2;
          // An ignored region also leaves the cursor where it was, whereas an accepted one sends
          // it to the upper left corner.
          if (new_top < new_bottom) {  // a region of one row is ignored
            top = new_top;
            bottom = new_bottom;
            x = y = 1;
          }
        } else if (final == 'J' && params == "2") {
          erase();
        } else if (final == 'm') {
          sgr = params;
        } else if (params == "?25" && final == 'l') {
          cursor_visible = false;
        } else if (params == "?25" && final == 'h') {
          cursor_visible = true;
        } else {
          ++unknown;
        }
        i = j + 1;
      } else if (b == '\r') {
        x = 1;
        wrap_pending = false;
        ++i;
      } else if (b == '\n') {
        index();
        wrap_pending = false;
        ++i;
      } else {
        // The lead byte gives the length and the top bits, and each following byte adds six. CF 80
        // gives 0x0F, then 0x0F << 6 = 0x3C0, the letter pi.
        char32_t c = b;
        int length = 1;
        if (b >= 0xE0) {
          c = b & 0x0F;
          length = 3;
        } else if (b >= 0xC0) {
          c = b & 0x1F;
          length = 2;
        }
        for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        put(c);
        i += static_cast<std::size_t>(length);
      }
    }
  }
};

// The assertions return from this function only, so a caller that loops has to ask
// HasFatalFailure() itself to stop.
void expect_shows(const Terminal& t, const ScreenModel& s) {
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      std::uint8_t code = screen_cell(s, x, y).code;
      // Codes 0 and 0xFF look blank on the screen, so a space is expected for both.
      char32_t expected = code == 0 || code == 0xFF ? U' ' : pc_character(code);
      ASSERT_EQ(t.cells[y - 1][x - 1], expected) << "at " << x << "," << y;
    }
  }
  EXPECT_EQ(t.x, s.cursor_x);
  EXPECT_EQ(t.y, s.cursor_y);
  EXPECT_TRUE(t.cursor_visible);
  // Rows below the 25 of the model must stay blank, which catches scrolling that runs past the
  // screen. On a terminal of 25 rows the loop does nothing.
  for (int y = 26; y <= t.rows; ++y)
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(t.cells[y - 1][x - 1], U' ') << "below the screen at " << x << "," << y;
  EXPECT_EQ(t.unknown, 0);
}

void write(ScreenModel& s, const std::string& text) {
  for (char c : text) screen_put(s, static_cast<std::uint8_t>(c));
}

TEST(Renderer, TheTerminalShowsTheModelAfterRandomWritesScrollsAndWindows) {
  std::mt19937 random(5);
  ScreenModel s;
  TerminalView view;
  Terminal t;
  RenderStyle style;
  for (int round = 0; round < 400; ++round) {
    int what = static_cast<int>(random() % 10);
    if (what == 0) {
      int x1 = 1 + static_cast<int>(random() % 80), y1 = 1 + static_cast<int>(random() % 25);
      // The remainders keep the window valid: from x1 = 80 the only offset is 0, and x2 never
      // passes 80, nor y2 25.
      int x2 = x1 + static_cast<int>(random() % (81 - x1)), y2 = y1 + static_cast<int>(random() % (26 - y1));
      if (random() % 2) x1 = 1, x2 = 80;  // full-width windows scroll the terminal
      screen_set_window(s, x1, y1, x2, y2);
    } else if (what == 1) {
      screen_clear(s);
    } else if (what == 2) {
      screen_set_text_color(s, static_cast<int>(random() % 16));
    } else {
      std::string text;
      int length = static_cast<int>(random() % 120);
      for (int i = 0; i < length; ++i) {
        int r = static_cast<int>(random() % 20);
        text += r == 0 ? '\n' : r == 1 ? '\r' : r == 2 ? '\b' : r == 3 ? '\xE3' : static_cast<char>(' ' + random() % 95);
      }
      write(s, text);
    }
    // Rendering in about one round of three lets several writes, scrolls and window changes pile
    // up before the renderer has to catch up.
    if (random() % 3 == 0) {
      std::string out;
      render(s, view, style, out);
      t.feed(out);
      expect_shows(t, s);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(Renderer, ANewRowInAFullWindowScrollsTheTerminalAndSendsOnlyThatRow) {
  ScreenModel s;
  TerminalView view;
  Terminal t;
  RenderStyle style;
  write(s, "header\r\n");
  screen_set_window(s, 1, 5, 80, 25);
  // The window has 21 rows, so the last line feed already scrolls once and leaves row 25 empty.
  // The first render brings the view up to date, so that the second has one new row and one scroll
  // to send.
  for (int i = 1; i <= 21; ++i) write(s, "row " + std::to_string(i) + "\r\n");
  std::string out;
  render(s, view, style, out);
  t.feed(out);
  out.clear();
  const std::string row(59, '7');
  write(s, row + "\r\n");
  render(s, view, style, out);
  t.feed(out);
  expect_shows(t, s);
  EXPECT_NE(out.find("\x1b[5;25r"), std::string::npos);
  // The literal is split because D is a hexadecimal digit and would otherwise become part of the
  // \x escape.
  EXPECT_NE(out.find("\x1b" "D"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
  // The 59 characters of the row leave less than 40 bytes for control sequences; sending a second
  // row of text would exceed that.
  EXPECT_LT(out.size(), row.size() + 40) << ::testing::PrintToString(out);
}

TEST(Renderer, AFullWidthWindowOfOneRowScrollsOnlyThatRow) {
  ScreenModel s;
  TerminalView view;
  // With exactly 25 rows, an index on row 25 scrolls the terminal. As a region of one row is
  // ignored, scrolling this window that way would move the whole screen and lose "kept" in row 1.
  Terminal t(screen_rows);
  write(s, "kept");
  screen_set_window(s, 1, 25, 80, 25);
  for (const char* text : {"first", "\r\nsecond"}) {
    write(s, text);
    std::string out;
    render(s, view, RenderStyle{}, out);
    t.feed(out);
  }
  expect_shows(t, s);
  EXPECT_EQ(t.cells[0][0], U'k');
  EXPECT_EQ(t.cells[24][0], U's');
}

TEST(Renderer, TheWholeScreenScrollsWithinItsRowsOnATallerTerminal) {
  ScreenModel s;
  TerminalView view;
  Terminal t;
  for (int i = 1; i <= 40; ++i) {
    write(s, "line " + std::to_string(i) + "\r\n");
    std::string out;
    render(s, view, RenderStyle{}, out);
    t.feed(out);
    expect_shows(t, s);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(Renderer, NothingChangedSendsNothing) {
  ScreenModel s;
  TerminalView view;
  std::string out;
  write(s, "abc");
  render(s, view, RenderStyle{}, out);
  out.clear();
  render(s, view, RenderStyle{}, out);
  EXPECT_EQ(out, "");
}

TEST(Renderer, ColorsAndCharacters) {
  struct Case {
    std::uint8_t attribute;
    bool color;
    const char* sgr;
    bool pc_colors = false;
  };
  const Case cases[] = {
      {0x07, true, "\x1b[0m"},          // the terminal's own colours
      {0x0F, true, "\x1b[0;1m"},        // white: bold in the default colour
      {0x1E, true, "\x1b[0;1;33;44m"},  // yellow on blue
      {0x84, true, "\x1b[0;5;31m"},     // blinking red
      {0x1E, false, "\x1b[0;1m"},       // NO_COLOR: only the brightness
      // A terminal with the PC's colours: light grey and white as colours.
      {0x07, true, "\x1b[0;37m", true},
      {0x0F, true, "\x1b[0;1;37m", true},
      {0x1E, true, "\x1b[0;1;33;44m", true},
      {0x0F, false, "\x1b[0;1m", true},
  };
  for (const Case& c : cases) {
    ScreenModel s;
    TerminalView view;
    std::string out;
    // The first render leaves the view in a different attribute, so the one under test has to be
    // sent anew before the "A".
    s.attribute = c.attribute == 0x70 ? 0x07 : 0x70;
    write(s, "B");
    const RenderStyle style{true, c.color, c.pc_colors};
    render(s, view, style, out);
    out.clear();
    s.attribute = c.attribute;
    write(s, "A");
    render(s, view, style, out);
    EXPECT_NE(out.find(std::string(c.sgr) + "A"), std::string::npos) << ::testing::PrintToString(out);
  }
  ScreenModel s;
  write(s, "\xE3");
  std::string utf8, plain;
  // Two views, since rendering again to the same one would find the character already shown.
  TerminalView v1, v2;
  render(s, v1, RenderStyle{true, true}, utf8);
  render(s, v2, RenderStyle{false, true}, plain);
  EXPECT_NE(utf8.find("\xcf\x80"), std::string::npos);
  EXPECT_NE(plain.find("p"), std::string::npos);
}

TEST(Renderer, TheEndLeavesTheCursorBelowTheContent) {
  ScreenModel s;
  write(s, "one\r\ntwo\r\n");
  EXPECT_EQ(row_below_content(s), 3);
  write(s, "thr");
  EXPECT_EQ(row_below_content(s), 4);
  // Thirty lines in the 21 rows of the window leave row 25 blank under the last x, so the first
  // free row is 25; the "y" then fills it and the answer becomes 26, one past the screen.
  screen_set_window(s, 1, 5, 80, 25);
  for (int i = 0; i < 30; ++i) write(s, "x\r\n");
  EXPECT_EQ(row_below_content(s), 25);
  write(s, "y");
  EXPECT_EQ(row_below_content(s), 26);
  std::string out;
  // Row 26 does not exist on 25 rows, so the cursor goes to row 25 and a line feed makes the room.
  // The region is reset before that, so that the whole terminal scrolls.
  render_end(26, 25, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[r\x1b[25;1H\r\n\x1b[?25h");
}

}  // namespace
