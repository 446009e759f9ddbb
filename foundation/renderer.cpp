#include "foundation/renderer.hpp"

#include <cstdio>
#include <cstring>

#include "foundation/cp437.hpp"

namespace {

// The escape sequences the renderer sends (ECMA-48 and the VT100's).
// Parameters come between the introducer and the final character.
constexpr std::string_view introducer = "\x1b[";                  // CSI: a control sequence begins
constexpr std::string_view default_attributes = "\x1b[0m";        // SGR 0: default colours, no bold, no blink
constexpr std::string_view whole_screen_region = "\x1b[1;25r";    // DECSTBM: rows 1 to 25 scroll (homes the cursor)
constexpr std::string_view terminal_region = "\x1b[r";            // DECSTBM: the whole terminal scrolls again
constexpr std::string_view cursor_home = "\x1b[H";                // CUP: the cursor to row 1, column 1
constexpr std::string_view erase_screen = "\x1b[2J";              // ED 2: the whole screen blank
constexpr std::string_view show_cursor = "\x1b[?25h";             // DECTCEM: the cursor visible
constexpr std::string_view index = "\x1b" "D";                    // IND: down a row; at the region's last, it scrolls
constexpr char cursor_position_end = 'H';                          // CUP: introducer, row ; column, H
constexpr char region_end = 'r';                                   // DECSTBM: introducer, top ; bottom, r
constexpr char attributes_end = 'm';                               // SGR: introducer, attributes ; ..., m

bool is_blank(std::uint8_t code) { return code == ' ' || code == 0 || code == 0xFF; }

// Two cells look the same when they show the same thing: a blank shows only
// its background.
bool looks_same(const Cell& a, const Cell& b, const RenderStyle& style) {
  if (is_blank(a.code) && is_blank(b.code)) return !style.color || (a.attribute & 0x70) == (b.attribute & 0x70);
  return a.code == b.code && a.attribute == b.attribute;
}

void append_number(int n, std::string& out) {
  char text[12];
  int length = std::snprintf(text, sizeof text, "%d", n);
  out.append(text, static_cast<std::size_t>(length));
}

void move_cursor(TerminalView& view, int x, int y, std::string& out) {
  if (view.cursor_x == x && view.cursor_y == y) return;
  if (x == 1 && view.cursor_y != 0) {
    if (view.cursor_y == y) {
      out += '\r';
      view.cursor_x = 1;
      return;
    }
    // A line feed moves down within the scroll region only: at its last row
    // it scrolls, and outside it some terminals pull the cursor into it.
    const bool in_region = view.region_top <= view.cursor_y && view.cursor_y < view.region_bottom;
    if (view.cursor_y + 1 == y && in_region) {
      out += "\r\n";
      view.cursor_x = 1;
      view.cursor_y = y;
      return;
    }
  }
  out += introducer;
  append_number(y, out);
  out += ';';
  append_number(x, out);
  out += cursor_position_end;
  view.cursor_x = x;
  view.cursor_y = y;
}

// The PC colours in the order of the terminal's colour numbers.
constexpr int ansi_color[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The terminal's own default colours stand for light grey on black, the
// attribute found at start; white is its default colour in bold, which
// stays readable on light and dark themes alike.  A terminal with the PC's
// colours gets light grey and white as colours.
void set_attribute(TerminalView& view, int attribute, const RenderStyle& style, std::string& out) {
  if (view.attribute == attribute) return;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  out += introducer;
  out += '0';
  if (foreground >= 8) out += ";1";
  if (style.color) {
    if (attribute & 0x80) out += ";5";
    if ((foreground & 7) != 7 || style.pc_colors) {
      out += ";3";
      out += static_cast<char>('0' + ansi_color[foreground & 7]);
    }
    if (background != 0) {
      out += ";4";
      out += static_cast<char>('0' + ansi_color[background]);
    }
  }
  out += attributes_end;
  view.attribute = attribute;
}

// The region is always given in numbers: the terminal may have more rows
// than the screen.
void set_region(TerminalView& view, int top, int bottom, std::string& out) {
  if (view.region_top == top && view.region_bottom == bottom) return;
  out += introducer;
  append_number(top, out);
  out += ';';
  append_number(bottom, out);
  out += region_end;  // this homes the cursor
  view.region_top = top;
  view.region_bottom = bottom;
  view.cursor_x = view.cursor_y = 0;
}

// The terminal's scroll region is left where the last scroll set it: the
// program's cursor moves are absolute and never scroll it.
void apply_scrolls(ScreenModel& screen, TerminalView& view, std::string& out) {
  if (screen.scrolls_lost) return;  // the diff below redraws what moved
  for (int i = 0; i < screen.scroll_count; ++i) {
    const TextWindow& w = screen.scrolls[i];
    // A terminal ignores a region of one row, and its next index would
    // scroll the previous region: such a window is rewritten by the diff.
    if (w.left != 1 || w.right != screen_columns || w.top == w.bottom) continue;
    set_region(view, w.top, w.bottom, out);
    if (view.attribute < 0 || (view.attribute & 0x70) != 0) {
      out += default_attributes;  // the new row takes the current background
      view.attribute = start_attribute;
    }
    // Index at the region's last row scrolls the region up by one.
    if (view.cursor_y != w.bottom) {
      view.cursor_x = view.cursor_y = 0;
      move_cursor(view, 1, w.bottom, out);
    }
    out += index;
    std::memmove(&view.shown[w.top - 1], &view.shown[w.top], sizeof(view.shown[0]) * (w.bottom - w.top));
    for (Cell& cell : view.shown[w.bottom - 1]) cell = Cell{};
  }
}

}  // namespace

void append_character(std::uint8_t code, const RenderStyle& style, std::string& out) {
  if (!style.utf8) {
    out += plain_character(code);
    return;
  }
  char bytes[4];
  int length = encode_utf8(pc_character(code), bytes);
  out.append(bytes, static_cast<std::size_t>(length));
}

void render(ScreenModel& screen, TerminalView& view, const RenderStyle& style, std::string& out) {
  if (!view.valid) {
    // The region in numbers here too: some terminals read a bare ESC [ r
    // as a new top with the old bottom.
    out += default_attributes;
    out += whole_screen_region;
    out += cursor_home;
    out += erase_screen;
    out += show_cursor;
    view.region_top = 1;
    view.region_bottom = screen_rows;
    for (auto& row : view.shown)
      for (Cell& cell : row) cell = Cell{};
    view.valid = true;
    view.cursor_x = view.cursor_y = 1;
    view.attribute = start_attribute;
  } else {
    apply_scrolls(screen, view, out);
  }
  screen.scroll_count = 0;
  screen.scrolls_lost = false;

  for (int y = 1; y <= screen_rows; ++y) {
    const Cell* wanted = screen.cells[y - 1];
    Cell* shown = view.shown[y - 1];
    int x = 0;
    while (x < screen_columns) {
      if (looks_same(wanted[x], shown[x], style)) {
        ++x;
        continue;
      }
      // A run of changes; gaps of a few unchanged cells are rewritten
      // rather than jumped over.
      int end = x + 1;
      int last_changed = x;
      while (end < screen_columns && end - last_changed <= 4) {
        if (!looks_same(wanted[end], shown[end], style)) last_changed = end;
        ++end;
      }
      move_cursor(view, x + 1, y, out);
      for (int i = x; i <= last_changed; ++i) {
        set_attribute(view, wanted[i].attribute, style, out);
        append_character(wanted[i].code, style, out);
        shown[i] = wanted[i];
      }
      // After the last column the terminal's cursor waits to wrap: place it
      // again before the next write.
      view.cursor_x = last_changed + 2 <= screen_columns ? last_changed + 2 : 0;
      if (view.cursor_x == 0) view.cursor_y = 0;
      x = last_changed + 1;
    }
  }
  move_cursor(view, screen.cursor_x, screen.cursor_y, out);
}

int row_below_content(const ScreenModel& screen) {
  int row = screen.cursor_x == screen.window.left ? screen.cursor_y : screen.cursor_y + 1;
  for (int y = screen_rows; y > row - 1 && y >= 1; --y) {
    for (const Cell& cell : screen.cells[y - 1]) {
      if (!is_blank(cell.code)) return y + 1 > row ? y + 1 : row;
    }
  }
  return row;
}

void render_end(int row, int terminal_rows, std::string& out) {
  // What render's set-up changed, back: the attributes, the region, the
  // cursor shown, below the content.
  out += default_attributes;
  out += terminal_region;
  out += introducer;
  append_number(row <= terminal_rows ? row : terminal_rows, out);
  out += ";1";
  out += cursor_position_end;
  if (row > terminal_rows) out += "\r\n";
  out += show_cursor;
}

void render_message(std::string_view message, std::string& out) {
  out += default_attributes;
  out += terminal_region;
  out += cursor_home;
  out += erase_screen;
  out += message;
}
