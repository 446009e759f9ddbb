#include "montecarlo/display.hpp"

namespace {

const char* const labels[5] = {" Ilosc p. w kole :", " Ilosc p. w kwadr.:", " Wartosc Pi :", " Przyblizenie Pi :",
                               " Blad : "};
constexpr int label_y[5] = {25, 55, 85, 115, 145};

// Replaces the text drawn from `old_text` at (x, y) by `new_text`: the old
// one is drawn in black and the new one in white.  A character that stays
// the same is left as it is, which gives the same pixels, except in the
// first character: its first two columns are within the square, where
// points may have landed on it since.
template <int C>
void replace_text(Frame& frame, int x, int y, TextBuffer<C>& old_text, const TextBuffer<C>& new_text) {
  for (int i = 0; i < old_text.length || i < new_text.length; ++i) {
    const std::uint8_t before = i < old_text.length ? static_cast<std::uint8_t>(old_text.chars[i]) : ' ';
    const std::uint8_t after = i < new_text.length ? static_cast<std::uint8_t>(new_text.chars[i]) : ' ';
    if (before == after && i > 0) continue;
    frame.draw_color = black;
    draw_character(frame, x + 8 * i, y, before);
    frame.draw_color = white;
    draw_character(frame, x + 8 * i, y, after);
  }
  old_text = new_text;
}

}  // namespace

void draw_square_and_circle(Frame& frame, int max_y) {
  frame.draw_color = white;
  draw_rectangle(frame, 0, 0, max_y - 1, max_y - 1);
  draw_circle(frame, max_y / 2, max_y / 2, max_y / 4);
}

void draw_labels_and_pi(Frame& frame, int x, ValueTexts& texts) {
  frame.draw_color = white;
  for (int i = 0; i < 3; ++i) draw_text(frame, x, label_y[i], labels[i]);
  format_real(texts.inside_text, pi_extended, 20, 20);
  texts.inside_holds_pi = true;
  draw_text(frame, x, pi_y, texts.inside_text.view());
  for (int i = 3; i < 5; ++i) draw_text(frame, x, label_y[i], labels[i]);
}

void publish_refresh(Frame& frame, MonteCarlo& m, ValueTexts& texts, Log& log) {
  const int x = m.edge;
  // The pi text that inside_text holds at first was drawn at y = 100, not
  // here: the first refresh draws it in black at y = 40 in full.
  if (texts.inside_holds_pi) {
    frame.draw_color = black;
    draw_text(frame, x, inside_y, texts.inside_text.view());
    texts.inside_text.length = 0;
    texts.inside_holds_pi = false;
  }
  ValueTexts next;
  format_integer(next.inside_text, m.inside, 20);
  format_integer(next.total_text, m.total, 20);
  compute_estimate(m);
  const Extended80 estimate = real48_to_extended(m.estimate);
  format_real(next.estimate_text, estimate, 20, 20);
  format_real(next.error_text, abs_error(m), 20, -1);
  replace_text(frame, x, inside_y, texts.inside_text, next.inside_text);
  replace_text(frame, x, total_y, texts.total_text, next.total_text);
  replace_text(frame, x, estimate_y, texts.estimate_text, next.estimate_text);
  replace_text(frame, x, error_y, texts.error_text, next.error_text);
  log_line(log, estimate, abs_error(m));
}
