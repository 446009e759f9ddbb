/*
 * Keeps the text screen as a grid of cells and applies character codes to it at the cursor, inside
 * the current window. Wrapping at the right edge and line feeds both go through line_feed, which
 * moves the cursor down or, on the bottom row, scrolls the window. Each scroll changes the cells
 * at once and is also noted for the renderer.
 */
#include "foundation/screen_model.hpp"

namespace {

void blank_row(ScreenModel& screen, int y) {
  for (int x = screen.window.left; x <= screen.window.right; ++x) {
    screen_cell(screen, x, y) = Cell{' ', screen.attribute};
  }
}

void scroll_window_up(ScreenModel& screen) {
  const TextWindow& w = screen.window;
  // Goes from top to bottom, so that each row is copied up before the next pass overwrites it.
  for (int y = w.top; y < w.bottom; ++y) {
    for (int x = w.left; x <= w.right; ++x) screen_cell(screen, x, y) = screen_cell(screen, x, y + 1);
  }
  blank_row(screen, w.bottom);
  if (screen.scroll_count < ScreenModel::max_scrolls) {
    screen.scrolls[screen.scroll_count++] = w;
  } else {
    // With all 32 records used the cells are still right; only the list of scrolls is incomplete.
    screen.scrolls_lost = true;
  }
}

void line_feed(ScreenModel& screen) {
  if (screen.cursor_y < screen.window.bottom) {
    ++screen.cursor_y;
  } else {
    scroll_window_up(screen);
  }
}

}  // namespace

Cell& screen_cell(ScreenModel& screen, int x, int y) { return screen.cells[y - 1][x - 1]; }
const Cell& screen_cell(const ScreenModel& screen, int x, int y) { return screen.cells[y - 1][x - 1]; }

void screen_clear(ScreenModel& screen) {
  for (int y = screen.window.top; y <= screen.window.bottom; ++y) blank_row(screen, y);
  screen.cursor_x = screen.window.left;
  screen.cursor_y = screen.window.top;
}

void screen_set_text_color(ScreenModel& screen, int color) {
  // Keeps bits 4 to 6 and clears bit 7: attribute 0x17 with colour 14 becomes 0x1E.
  screen.attribute = static_cast<std::uint8_t>((screen.attribute & 0x70) | (color & 0x0F));
}

void screen_set_window(ScreenModel& screen, int x1, int y1, int x2, int y2) {
  // Bounds that do not fit leave both the window and the cursor as they were.
  if (x1 < 1 || x1 > x2 || x2 > screen_columns || y1 < 1 || y1 > y2 || y2 > screen_rows) return;
  screen.window = TextWindow{x1, y1, x2, y2};
  screen.cursor_x = x1;
  screen.cursor_y = y1;
}

bool screen_put(ScreenModel& screen, std::uint8_t code) {
  switch (code) {
    case '\r':
      screen.cursor_x = screen.window.left;
      return false;
    case '\n':
      line_feed(screen);
      return false;
    case '\b':
      if (screen.cursor_x > screen.window.left) --screen.cursor_x;
      return false;
    case '\a':
      return true;
    default:
      break;
  }
  screen_cell(screen, screen.cursor_x, screen.cursor_y) = Cell{code, screen.attribute};
  // The wrap comes at once, not with the next character: a code put in the window's bottom-right
  // cell scrolls it up a row.
  if (++screen.cursor_x > screen.window.right) {
    screen.cursor_x = screen.window.left;
    line_feed(screen);
  }
  return false;
}

void screen_rub_out(ScreenModel& screen) {
  if (screen.cursor_x > screen.window.left) {
    --screen.cursor_x;
  } else if (screen.cursor_y > screen.window.top) {
    --screen.cursor_y;
    screen.cursor_x = screen.window.right;
  } else {
    return;
  }
  screen_cell(screen, screen.cursor_x, screen.cursor_y) = Cell{' ', screen.attribute};
}
