// The in-memory 80 x 25 text screen the programs write to.  A renderer shows
// it on a terminal; nothing here knows about terminals.
#pragma once

#include <cstdint>

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;

// The attribute at start: light grey on black, which a terminal shows in its
// own default colours.
constexpr std::uint8_t start_attribute = 0x07;

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = start_attribute;
};

// 1-based, inclusive, in screen coordinates.
struct TextWindow {
  int left = 1, top = 1, right = screen_columns, bottom = screen_rows;
};

struct ScreenModel {
  Cell cells[screen_rows][screen_columns];
  TextWindow window;
  int cursor_x = 1, cursor_y = 1;  // screen coordinates, inside the window
  std::uint8_t attribute = start_attribute;

  // Scrolls since the renderer last looked, so that it can scroll the
  // terminal too instead of redrawing.
  static constexpr int max_scrolls = 32;
  TextWindow scrolls[max_scrolls];
  int scroll_count = 0;
  bool scrolls_lost = false;
};

void screen_clear(ScreenModel& screen);
void screen_set_text_color(ScreenModel& screen, int color);
void screen_set_window(ScreenModel& screen, int x1, int y1, int x2, int y2);

// Writes one character code: 32 or more is put at the cursor; CR, LF, BS
// move the cursor.  Returns true for BEL, which the caller sounds.
bool screen_put(ScreenModel& screen, std::uint8_t code);

// Moves the cursor back one cell, to the end of the row above at the left
// edge, and blanks that cell (the line editor's rub-out).
void screen_rub_out(ScreenModel& screen);

Cell& screen_cell(ScreenModel& screen, int x, int y);
const Cell& screen_cell(const ScreenModel& screen, int x, int y);
