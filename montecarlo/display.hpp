// What pi_montecarlo shows and logs: the square and the circle, the labels,
// the value of pi, and the four values rewritten at every refresh.
#pragma once

#include "foundation/number_text.hpp"
#include "montecarlo/frame.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"

// The four value texts, each the text last drawn from it.  inside_text
// first holds the pi text drawn at start (at another place).
struct ValueTexts {
  TextBuffer<20> inside_text, total_text, estimate_text, error_text;
  bool inside_holds_pi = false;  // until the first refresh
};

constexpr int inside_y = 40, total_y = 70, pi_y = 100, estimate_y = 130, error_y = 160;

// The outline, the circle, the labels and the pi text; the model is set up
// from the screen's max_y on the way, as the picture needs it.
void draw_square_and_circle(Frame& frame, int max_y);
void draw_labels_and_pi(Frame& frame, int x, ValueTexts& texts);

// Erases the four old values, draws the new ones and writes the log line.
void publish_refresh(Frame& frame, MonteCarlo& m, ValueTexts& texts, Log& log);
