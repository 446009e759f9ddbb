/*
 * Draws the fixed picture and the four value texts, and keeps 64-bit masks for the two pixel
 * columns where texts and points overlap. The masks let a refresh be worked out without drawing:
 * edge_points gives the points landed, edge_cover the pixels of the old and new texts, and
 * refresh_edge folds both into an EdgePixels. draw_values_and_edge later turns the latest texts
 * and that state into pixels. Every mask shares the bit layout of edge_bit.
 */
#include "montecarlo/display.hpp"

#include <cstring>

#include "foundation/translation.hpp"
#include "montecarlo/font.hpp"

namespace {

// In every language a label fits the place of its Polish one: the font has
// only ASCII, and the values start below the labels.
const char* const labels[5] = {polish_text(" Ilosc p. w kole :"), polish_text(" Ilosc p. w kwadr.:"),
                               polish_text(" Wartosc Pi :"), polish_text(" Przyblizenie Pi :"),
                               polish_text(" Blad : ")};
constexpr int label_y[5] = {25, 55, 85, 115, 145};

}  // namespace

void draw_square_and_circle(Frame& frame, int max_y) {
  frame.draw_color = white;
  draw_rectangle(frame, 0, 0, max_y - 1, max_y - 1);
  draw_circle(frame, max_y / 2, max_y / 2, max_y / 4);
}

void draw_labels_and_pi(Frame& frame, int x, ValueTexts& texts) {
  frame.draw_color = white;
  for (int i = 0; i < 3; ++i) draw_text(frame, x, label_y[i], translated(labels[i]));
  // The pi text borrows inside_text, so the flag must be set with it: it keeps
  // draw_values_and_edge from drawing pi in the first value row.
  format_real(texts.inside_text, pi_extended, 20, 20);
  texts.inside_holds_pi = true;
  draw_text(frame, x, pi_y, texts.inside_text.view());
  for (int i = 3; i < 5; ++i) draw_text(frame, x, label_y[i], translated(labels[i]));
}

namespace {

// The glyph columns of a text's first character that fall on the edge, as
// the 16 bits of one value row.
std::uint64_t first_character_cover(std::string_view text) {
  if (text.empty()) return 0;
  std::uint64_t cover = 0;
  for (int line = 0; line < 8; ++line) {
    const std::uint8_t bits = glyph_row(static_cast<std::uint8_t>(text[0]), line);
    if (bits & 0x80) cover |= std::uint64_t{1} << (2 * line);
    if (bits & 0x40) cover |= std::uint64_t{1} << (2 * line + 1);
  }
  return cover;
}

constexpr std::uint64_t edge_bit(int row, int line, int column) {
  return std::uint64_t{1} << (16 * row + 2 * line + column);
}

}  // namespace

// Does not look at inside_holds_pi: while inside_text holds pi, its first character counts as
// cover of row 0.
std::uint64_t edge_cover(const ValueTexts& texts) {
  return first_character_cover(texts.inside_text.view()) | first_character_cover(texts.total_text.view()) << 16 |
         first_character_cover(texts.estimate_text.view()) << 32 | first_character_cover(texts.error_text.view()) << 48;
}

std::uint64_t edge_points(Frame& frame, int edge, bool reset) {
  // Asked at every refresh: the two pixels of each line, without branches.
  std::uint64_t points = 0;
  for (int row = 0; row < 4; ++row) {
    for (int line = 0; line < 8; ++line) {
      const std::uint8_t* pixel = &frame.pixels[value_rows[row] + line][edge];
      const unsigned first = pixel[0] == light_grey, second = pixel[1] == light_grey;
      points |= std::uint64_t{first | second << 1} << (16 * row + 2 * line);
    }
  }
  // Without the reset a point already counted would be reported again at the next look, even after
  // a text had covered it.
  if (reset) {
    for (int y : value_rows)
      for (int line = 0; line < 8; ++line) frame.pixels[y + line][edge] = frame.pixels[y + line][edge + 1] = black;
  }
  return points;
}

EdgePixels edge_pixels(const Frame& frame, int edge) {
  EdgePixels pixels;
  for (int row = 0; row < 4; ++row) {
    for (int line = 0; line < 8; ++line) {
      for (int column = 0; column < 2; ++column) {
        const std::uint8_t color = frame.pixels[value_rows[row] + line][edge + column];
        if (color == white) pixels.white |= edge_bit(row, line, column);
        if (color == light_grey) pixels.grey |= edge_bit(row, line, column);
      }
    }
  }
  return pixels;
}

// The later step wins: a point on a pixel of the old text ends black, or white if the new text
// covers it too; a point outside both ends grey. Masks that start disjoint stay disjoint.
void refresh_edge(EdgePixels& pixels, std::uint64_t points, std::uint64_t old_cover, std::uint64_t new_cover) {
  pixels.grey = (pixels.grey | points) & ~old_cover & ~new_cover;
  pixels.white = (pixels.white & ~points & ~old_cover) | new_cover;
}

void draw_values_and_edge(Frame& frame, int edge, const ValueTexts& texts, const EdgePixels& pixels) {
  const std::string_view values[4] = {texts.inside_text.view(), texts.total_text.view(), texts.estimate_text.view(),
                                      texts.error_text.view()};
  frame.draw_color = white;
  for (int row = 0; row < 4; ++row) {
    for (int line = 0; line < 8; ++line) {
      // Clears up to the right border, so points and longer earlier texts vanish from the value
      // rows.
      std::memset(&frame.pixels[value_rows[row] + line][edge], black, static_cast<std::size_t>(frame_width - edge));
    }
    if (row > 0 || !texts.inside_holds_pi) draw_text(frame, edge, value_rows[row], values[row]);
    // Must follow draw_text, which paints these two columns as well; here the masks decide, so a
    // grey point can show there.
    for (int line = 0; line < 8; ++line) {
      for (int column = 0; column < 2; ++column) {
        const std::uint64_t bit = edge_bit(row, line, column);
        std::uint8_t& pixel = frame.pixels[value_rows[row] + line][edge + column];
        pixel = (pixels.white & bit) ? white : (pixels.grey & bit) ? light_grey : black;
      }
    }
  }
}
