// Shows a ScreenModel on a VT/xterm-compatible terminal: it remembers what the
// terminal shows and sends only what changed.  Scrolls of a full-width
// window become scrolls of the terminal's scroll region.  The bytes go into a
// string; writing them out is the caller's business.
#pragma once

#include <string>
#include <string_view>

#include "foundation/screen_model.hpp"

struct RenderStyle {
  bool utf8 = true;    // the terminal takes UTF-8; else plain stand-ins
  bool color = true;  // false under NO_COLOR: no colours, only bold
  // The terminal's 16 colours are the PC's own (the browser page's
  // terminal): light grey and white are given as colours 7 and bold 7, not
  // as the terminal's default colour, whose bold would not be white there.
  bool pc_colors = false;
};

struct TerminalView {
  Cell shown[screen_rows][screen_columns];
  bool valid = false;     // false: the next render redraws everything
  int cursor_x = 0, cursor_y = 0;  // 0: not known
  int attribute = -1;              // the terminal's current attribute; -1: not known
  int region_top = 0, region_bottom = 0;  // the terminal's scroll region; 0: its whole height
};

// Appends the bytes that bring the terminal from `view` to `screen`, cursor
// included, and forgets the screen's recorded scrolls.
void render(ScreenModel& screen, TerminalView& view, const RenderStyle& style, std::string& out);

// The row below what the screen shows, where the cursor is left at the end
// (26 when the screen is full to its last row).
int row_below_content(const ScreenModel& screen);

// Appends the bytes that give the terminal back its own modes and leave the
// cursor at the start of `row` (1-based) of a terminal with `terminal_rows`.
void render_end(int row, int terminal_rows, std::string& out);

// Appends the text of one character code as the terminal shows it.
void append_character(std::uint8_t code, const RenderStyle& style, std::string& out);

// The cleared terminal with `message` (plain text, CR LF line ends) in its
// own modes: what a terminal smaller than 80 x 25 shows.
void render_message(std::string_view message, std::string& out);
