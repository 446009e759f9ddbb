// The graphics screen as a frame of colour indices of the 16-colour palette,
// 640 x 480, and the drawing operations on it.  Drawing is clipped at the
// borders and pixels are replaced.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int frame_width = 640;
constexpr int frame_height = 480;

enum Color : std::uint8_t { black = 0, light_grey = 7, white = 15 };

struct Frame {
  std::uint8_t pixels[frame_height][frame_width];
  std::uint8_t draw_color = white;
};

void frame_clear(Frame& frame, std::uint8_t color);
void put_pixel(Frame& frame, int x, int y, std::uint8_t color);
// The outline, both corners included, in the draw colour.
void draw_rectangle(Frame& frame, int x1, int y1, int x2, int y2);
// The outline of a circle on square pixels, in the draw colour.
void draw_circle(Frame& frame, int x, int y, int radius);
// 8 x 8 characters left to right from the top-left corner (x, y); only the
// glyphs' pixels are drawn, so drawing a text again in the background colour
// erases it.
void draw_text(Frame& frame, int x, int y, std::string_view text);
void draw_character(Frame& frame, int x, int y, std::uint8_t code);

// The RGB colour of a palette index: the standard 16 colours.
std::uint32_t palette_rgb(std::uint8_t color);
