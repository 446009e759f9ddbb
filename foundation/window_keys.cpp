/*
 * Turns window key events into codes in the key queue. A key press either queues its code at once
 * or leaves the character to the text event that follows, and text_taken carries that choice from
 * window_key_down to window_text. So the key must be handled before its text.
 */
#include "foundation/window_keys.hpp"

#include "foundation/cp437.hpp"
#include "foundation/utf8.hpp"

namespace {

// One modifier counts when several are held: Alt before Ctrl before Shift.
Modifier modifier_of(const WindowKeyEvent& e) {
  if (e.alt) return Modifier::alt;
  if (e.ctrl) return Modifier::ctrl;
  if (e.shift) return Modifier::shift;
  return Modifier::none;
}

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

bool window_key_down(WindowKeys& k, const WindowKeyEvent& e) {
  using Kind = WindowKeyEvent::Kind;
  // Text is refused unless a case below clears this, so a function key outside 1 to 12 queues
  // nothing and still blocks its text.
  k.text_taken = true;
  switch (e.kind) {
    case Kind::character:
      if (e.alt && alt_scan(e.character) >= 0) {
        queue_push_scan(k.keys, static_cast<std::uint8_t>(alt_scan(e.character)));
      } else if (e.ctrl && is_letter(e.character)) {
        // Letters map to 1 to 26: 'a' gives 1, 'z' gives 26.
        const auto code = static_cast<std::uint8_t>(e.character - 'a' + 1);
        if (code == key_code::ctrl_c) return false;
        queue_push_code(k.keys, code);
      } else {
        k.text_taken = false;  // its character comes as text
      }
      return true;
    case Kind::escape: queue_push_code(k.keys, key_code::escape); return true;
    case Kind::enter: queue_push_code(k.keys, key_code::enter); return true;
    case Kind::backspace: queue_push_code(k.keys, key_code::backspace); return true;
    case Kind::tab:
      if (e.shift) {
        queue_push_scan(k.keys, scan_code::back_tab);
      } else {
        queue_push_code(k.keys, key_code::tab);
      }
      return true;
    case Kind::function:
      if (e.function >= 1 && e.function <= 12) queue_push_scan(k.keys, function_key_scan(e.function, modifier_of(e)));
      return true;
    case Kind::navigation: queue_push_scan(k.keys, navigation_scan(e.navigation, modifier_of(e))); return true;
    case Kind::other:
      k.text_taken = false;
      return true;
  }
  return true;
}

void window_text(WindowKeys& k, const char* text) {
  if (k.text_taken) return;
  Utf8Decoder decoder;
  for (const char* p = text; *p != 0; ++p) {
    const int character = utf8_feed(decoder, static_cast<std::uint8_t>(*p));
    // Negative results are unfinished or invalid bytes, which queue nothing.
    if (character < 0) continue;
    const int code = typed_code(static_cast<char32_t>(character));
    // A character for which typed_code gives a negative result is dropped.
    if (code >= 0) queue_push_code(k.keys, static_cast<std::uint8_t>(code));
  }
}
