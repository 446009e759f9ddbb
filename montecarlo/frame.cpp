/*
 * Draws shapes and text into the frame's colour indices. The shapes and glyphs all go through
 * put_pixel, whose bounds test does the clipping, so callers may pass coordinates outside the
 * frame.
 */
#include "montecarlo/frame.hpp"

#include <cstring>

#include "montecarlo/font.hpp"

void frame_clear(Frame& frame, std::uint8_t color) { std::memset(frame.pixels, color, sizeof frame.pixels); }

void put_pixel(Frame& frame, int x, int y, std::uint8_t color) {
  if (x < 0 || y < 0 || x >= frame_width || y >= frame_height) return;
  frame.pixels[y][x] = color;
}

void draw_rectangle(Frame& frame, int x1, int y1, int x2, int y2) {
  // The corners may come in any order; the loops below need them ascending.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int x = x1; x <= x2; ++x) {
    put_pixel(frame, x, y1, frame.draw_color);
    put_pixel(frame, x, y2, frame.draw_color);
  }
  for (int y = y1; y <= y2; ++y) {
    put_pixel(frame, x1, y, frame.draw_color);
    put_pixel(frame, x2, y, frame.draw_color);
  }
}

// The midpoint circle: the pixels nearest to the circle, eight octants at once.
void draw_circle(Frame& frame, int cx, int cy, int radius) {
  int x = radius, y = 0;
  // The sign tells whether the midpoint between the next two candidate pixels is inside the
  // circle; if so, x stays. Radius 4 starts at -3 and visits (4,0), (4,1), (3,2), (3,3) before y
  // passes x.
  int error = 1 - radius;
  while (x >= y) {
    const int points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : points) put_pixel(frame, cx + p[0], cy + p[1], frame.draw_color);
    ++y;
    if (error < 0) {
      error += 2 * y + 1;
    } else {
      --x;
      error += 2 * (y - x) + 1;
    }
  }
}

void draw_character(Frame& frame, int x, int y, std::uint8_t code) {
  for (int r = 0; r < 8; ++r) {
    const std::uint8_t bits = glyph_row(code, r);
    for (int c = 0; c < 8; ++c) {
      if (bits & (0x80 >> c)) put_pixel(frame, x + c, y + r, frame.draw_color);
    }
  }
}

void draw_text(Frame& frame, int x, int y, std::string_view text) {
  for (char c : text) {
    draw_character(frame, x, y, static_cast<std::uint8_t>(c));
    // There is no line wrap: characters past the right border are clipped.
    x += 8;
  }
}

std::uint32_t palette_rgb(std::uint8_t color) {
  static constexpr std::uint32_t palette[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  // The mask keeps the index inside the table: 23 gives entry 7.
  return palette[color & 15];
}
