// What pi_montecarlo shows and logs: the square and the circle, the labels,
// the value of pi, and the four values rewritten at every refresh.
#pragma once

#include <cstdint>

#include "foundation/number_text.hpp"
#include "montecarlo/frame.hpp"
#include "montecarlo/model.hpp"

// The four value texts, each the text last drawn from it.  inside_text
// first holds the pi text drawn at start (at another place).
struct ValueTexts {
  TextBuffer<20> inside_text, total_text, estimate_text, error_text;
  bool inside_holds_pi = false;  // until the first refresh
};

constexpr int inside_y = 40, total_y = 70, pi_y = 100, estimate_y = 130, error_y = 160;
constexpr int value_rows[4] = {inside_y, total_y, estimate_y, error_y};

// The outline, the circle, the labels and the pi text.
void draw_square_and_circle(Frame& frame, int max_y);
void draw_labels_and_pi(Frame& frame, int x, ValueTexts& texts);

// ---- the text edge ------------------------------------------------------
//
// The value texts start at x = edge, and points land up to x = edge + 1: on
// those two columns of the four value rows (64 pixels) the picture depends on
// the order of points and refreshes.  Everywhere else in the value rows only
// the latest texts show, and everywhere else outside them only the points.
// So the texts need not be drawn at every refresh: the 64 pixels follow
// from which of them each refresh's texts cover and on which a point landed
// in between, and the rest from the latest texts.
//
// A set of edge pixels is a 64-bit mask: bit 16 * row + 2 * line + column,
// for the value row (0 .. 3), the line within it (0 .. 7) and the column
// (0 at x = edge, 1 at x = edge + 1).

// The edge pixels the first characters of the texts cover.
std::uint64_t edge_cover(const ValueTexts& texts);
// The edge pixels that are light grey, that is where a point landed since
// they were last reset; `reset` makes them black for the next look.
std::uint64_t edge_points(Frame& frame, int edge, bool reset);

// What the edge pixels show: white, light grey, otherwise black.
struct EdgePixels {
  std::uint64_t white = 0, grey = 0;
};
EdgePixels edge_pixels(const Frame& frame, int edge);
// One refresh: the points since the previous one, then the old texts' cover
// in black, then the new texts' cover in white.
void refresh_edge(EdgePixels& pixels, std::uint64_t points, std::uint64_t old_cover, std::uint64_t new_cover);

// The frame of a run: its points with the latest texts drawn in the value
// rows and the edge pixels as they stand.
void draw_values_and_edge(Frame& frame, int edge, const ValueTexts& texts, const EdgePixels& pixels);
