// Random sequences of console operations on a ScreenModel, rendered as the
// console renders them, for a check against a terminal emulator.
//
// Usage: render_sequences FIRST_SEED COUNT
//
// For each sequence (seed FIRST_SEED, FIRST_SEED + 1, ...) it writes
//   sequence SEED UTF8 COLOR         the style, 0 or 1 each
// and after every render
//   bytes HEX                          what the renderer sent
//   row Y TEXT_HEX ATTRIBUTES_HEX      each row that changed since the last render:
//                                      its characters as the terminal shows them
//                                      (UTF-8, a blank as a space) and the 80
//                                      attribute bytes
//   cursor X Y
//   end
// Rows and columns are 1-based.  The terminal starts blank in its default
// attributes, and every sequence starts a new terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "foundation/cp437.hpp"
#include "foundation/renderer.hpp"
#include "foundation/screen_model.hpp"

namespace {

using Random = std::mt19937;

int pick(Random& random, int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); }

void append_hex(const std::string& bytes, std::string& out) {
  static const char digits[] = "0123456789abcdef";
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
}

std::string shown_text(const Cell* row, const RenderStyle& style) {
  std::string text;
  for (int x = 0; x < screen_columns; ++x) {
    std::uint8_t code = row[x].code;
    if (code == 0 || code == 0xFF) code = ' ';
    append_character(code, style, text);
  }
  return text;
}

std::string random_text(Random& random) {
  std::string text;
  const int length = pick(random, 4) == 0 ? pick(random, 400) : pick(random, 40);
  for (int i = 0; i < length; ++i) {
    const int r = pick(random, 24);
    if (r == 0) {
      text += "\r\n";
    } else if (r == 1) {
      text += '\n';
    } else if (r == 2) {
      text += '\r';
    } else if (r == 3) {
      text += '\b';
    } else if (r == 4) {
      text += static_cast<char>(pick(random, 256));  // any code, BEL included
    } else if (r == 5) {
      text += '\xE3';
    } else {
      text += static_cast<char>(' ' + pick(random, 95));
    }
  }
  return text;
}

// A window of one of the shapes the renderer treats differently: the whole
// screen, full width (one row high among them), or any rectangle.
void random_window(ScreenModel& screen, Random& random) {
  int y1 = 1 + pick(random, screen_rows);
  int y2 = y1 + pick(random, screen_rows + 1 - y1);
  int x1 = 1 + pick(random, screen_columns);
  int x2 = x1 + pick(random, screen_columns + 1 - x1);
  switch (pick(random, 6)) {
    case 0:
      x1 = 1, x2 = screen_columns, y1 = 1, y2 = screen_rows;
      break;
    case 1:
      x1 = 1, x2 = screen_columns, y2 = y1;
      break;
    case 2:
    case 3:
      x1 = 1, x2 = screen_columns;
      break;
    case 4:
      y2 = y1;
      break;
    default:
      break;
  }
  if (pick(random, 20) == 0) x2 = x1 - 1;  // refused, the window stays
  screen_set_window(screen, x1, y1, x2, y2);
}

void random_operation(ScreenModel& screen, TerminalView& view, Random& random) {
  switch (pick(random, 16)) {
    case 0:
    case 1:
      random_window(screen, random);
      break;
    case 2:
      screen_clear(screen);
      break;
    case 3:
      screen_set_text_color(screen, pick(random, 16));
      break;
    case 4:
      screen.attribute = static_cast<std::uint8_t>(pick(random, 256));  // backgrounds and blink
      break;
    case 5:
      for (int i = pick(random, 6); i >= 0; --i) screen_rub_out(screen);
      break;
    case 6:
      view.valid = false;  // as after a resume or a resize
      break;
    case 7: {
      // Many new rows at once: more scrolls than the screen model records.
      const int rows = pick(random, 3) == 0 ? 40 : 1 + pick(random, 5);
      for (int i = 0; i < rows; ++i) {
        screen_put(screen, static_cast<std::uint8_t>('a' + i % 26));
        screen_put(screen, '\r');
        screen_put(screen, '\n');
      }
      break;
    }
    default:
      for (char c : random_text(random)) screen_put(screen, static_cast<std::uint8_t>(c));
      break;
  }
}

void write_checkpoint(const ScreenModel& screen, Cell (&last)[screen_rows][screen_columns], bool every_row,
                      const std::string& bytes, const RenderStyle& style, std::string& out) {
  out += "bytes ";
  append_hex(bytes, out);
  out += '\n';
  for (int y = 0; y < screen_rows; ++y) {
    if (!every_row && std::memcmp(last[y], screen.cells[y], sizeof last[y]) == 0) continue;
    std::memcpy(last[y], screen.cells[y], sizeof last[y]);
    out += "row " + std::to_string(y + 1) + ' ';
    append_hex(shown_text(screen.cells[y], style), out);
    out += ' ';
    std::string attributes;
    for (const Cell& cell : screen.cells[y]) attributes += static_cast<char>(cell.attribute);
    append_hex(attributes, out);
    out += '\n';
  }
  out += "cursor " + std::to_string(screen.cursor_x) + ' ' + std::to_string(screen.cursor_y) + "\nend\n";
}

void run_sequence(unsigned seed, std::string& out) {
  Random random(seed);
  RenderStyle style;
  style.utf8 = pick(random, 4) != 0;
  style.color = pick(random, 4) != 0;
  out += "sequence " + std::to_string(seed) + ' ' + std::to_string(style.utf8) + ' ' + std::to_string(style.color) +
         '\n';
  ScreenModel screen;
  TerminalView view;
  Cell last[screen_rows][screen_columns];  // the screen model at the last render
  bool first_render = true;
  const int operations = 1 + pick(random, 40);
  for (int i = 0; i < operations; ++i) {
    random_operation(screen, view, random);
    if (pick(random, 3) == 0 || i + 1 == operations) {
      std::string bytes;
      render(screen, view, style, bytes);
      write_checkpoint(screen, last, first_render, bytes, style, out);
      first_render = false;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_sequences FIRST_SEED COUNT\n");
    return 2;
  }
  const unsigned first = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  const unsigned count = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  std::string out;
  for (unsigned seed = first; seed < first + count; ++seed) {
    run_sequence(seed, out);
    if (out.size() > (1u << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
