/*
 * Runs a state machine over incoming bytes and pushes finished keys into the decoder's queue.
 * decoder_feed picks the handler by state: ground treats a byte on its own, while Esc leads
 * through escape to the bracket and O sequences, whose final byte and stored parameters are mapped
 * to a scan code. The time reported through decoder_wait settles what the bytes leave open, so a
 * caller has to report quiet time as well as bytes. Unknown sequences give no key.
 */
#include "foundation/key_decoder.hpp"

#include "foundation/cp437.hpp"

namespace {

void emit_code(KeyDecoder& d, std::uint8_t code) { queue_push_code(d.keys, code); }
void emit_scan(KeyDecoder& d, std::uint8_t scan) { queue_push_scan(d.keys, scan); }

// The n-th (0-based) numeric parameter of the sequence, `absent` when it is
// missing, -1 when it is too long to be one.
int parameter(const KeyDecoder& d, int n, int absent) {
  // For "1;5" and n = 1 the loop stops just past the semicolon, and the digits from there give 5.
  // With too few semicolons n stays above 0.
  int i = 0;
  for (; n > 0 && i < d.parameter_length; ++i) {
    if (d.parameters[i] == ';') --n;
  }
  if (n > 0) return absent;
  int value = 0;
  bool any = false;
  for (; i < d.parameter_length && d.parameters[i] >= '0' && d.parameters[i] <= '9'; ++i) {
    value = value * 10 + (d.parameters[i] - '0');
    any = true;
    // Stopping here also keeps value far from int overflow. The -1 matches no key number and
    // counts as no modifier.
    if (value > 9999) return -1;
  }
  return any ? value : absent;
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, as Alt).
Modifier modifier_of(int parameter) {
  // Parameter 5 gives bits 4, Ctrl; parameter 6 gives bits 5, Ctrl with Shift, which the order of
  // the tests turns into Ctrl.
  const int bits = parameter > 1 ? parameter - 1 : 0;
  if (bits & (2 | 8)) return Modifier::alt;
  if (bits & 4) return Modifier::ctrl;
  if (bits & 1) return Modifier::shift;
  return Modifier::none;
}

int tilde_scan(int number, Modifier m) {
  switch (number) {
    case 1: case 7: return navigation_scan(Navigation::home, m);
    case 2: return navigation_scan(Navigation::insert, m);
    case 3: return navigation_scan(Navigation::del, m);
    case 4: case 8: return navigation_scan(Navigation::end, m);
    case 5: return navigation_scan(Navigation::page_up, m);
    case 6: return navigation_scan(Navigation::page_down, m);
    // The numbering skips 16 and 22, so the offset grows after each gap: 15 is F5, 17 is F6, 21 is
    // F10, 23 is F11.
    case 11: case 12: case 13: case 14: case 15: return function_key_scan(number - 10, m);
    case 17: case 18: case 19: case 20: case 21: return function_key_scan(number - 11, m);
    case 23: case 24: return function_key_scan(number - 12, m);
    default: return -1;
  }
}

int letter_scan(std::uint8_t final_byte, Modifier m) {
  switch (final_byte) {
    case 'A': return navigation_scan(Navigation::up, m);
    case 'B': return navigation_scan(Navigation::down, m);
    case 'C': return navigation_scan(Navigation::right, m);
    case 'D': return navigation_scan(Navigation::left, m);
    case 'H': return navigation_scan(Navigation::home, m);
    case 'F': return navigation_scan(Navigation::end, m);
    case 'P': case 'Q': case 'R': case 'S': return function_key_scan(final_byte - 'P' + 1, m);
    default: return -1;
  }
}

// Without parameters the key number and the modifier both default to 1, so ESC [ A is plain Up,
// and ESC [ 1 ; 5 A is Ctrl-Up.
void finish_csi(KeyDecoder& d, std::uint8_t final_byte) {
  d.state = KeyDecoder::State::ground;
  if (d.parameters_overflowed) return;
  if (d.parameter_length > 0 && (d.parameters[0] < '0' || d.parameters[0] > ';')) return;  // private: mouse, ...
  const Modifier m = modifier_of(parameter(d, 1, 1));
  int scan = -1;
  if (final_byte == '~') {
    scan = tilde_scan(parameter(d, 0, 1), m);
  } else if (final_byte == 'Z') {
    scan = scan_code::back_tab;
  } else {
    scan = letter_scan(final_byte, m);
  }
  if (scan >= 0) emit_scan(d, static_cast<std::uint8_t>(scan));
}

void finish_ss3(KeyDecoder& d, std::uint8_t final_byte) {
  d.state = KeyDecoder::State::ground;
  if (final_byte == 'M') return emit_code(d, key_code::enter);
  // The two strings run in parallel: the byte found at an index in the first gives the character
  // at that index in the second.
  static constexpr char keypad[] = "pqrstuvwxyjkmno l";
  static constexpr char keypad_text[] = "0123456789*+-./ ,";
  for (int i = 0; keypad[i] != 0; ++i) {
    if (keypad[i] == final_byte && final_byte != ' ') return emit_code(d, static_cast<std::uint8_t>(keypad_text[i]));
  }
  // ESC O 5 A and the like: the digits before the letter are the modifier.
  const Modifier m = modifier_of(parameter(d, 0, 1));
  int scan = letter_scan(final_byte, m);
  if (scan >= 0) emit_scan(d, static_cast<std::uint8_t>(scan));
}

// A negative typed_code gives no key.
void emit_character(KeyDecoder& d, char32_t character) {
  int code = typed_code(character);
  if (code >= 0) emit_code(d, static_cast<std::uint8_t>(code));
}

void ground(KeyDecoder& d, std::uint8_t byte) {
  // The flag lasts for one byte only, so that CR LF gives one Enter while LF LF gives two.
  const bool was_cr = d.after_cr;
  d.after_cr = false;
  if (byte == 0x1B) {
    d.state = KeyDecoder::State::escape;
    d.waited_ms = 0;
  } else if (byte == 0x7F || byte == 0x08) {
    emit_code(d, key_code::backspace);
  } else if (byte == '\r') {
    emit_code(d, key_code::enter);
    d.after_cr = true;
  } else if (byte == '\n' && d.line_feed_is_enter) {
    if (!was_cr) emit_code(d, key_code::enter);
  } else if (byte == 0) {
    // A code of 0 in the queue announces a scan code, so this byte has to go in as a scan key.
    emit_scan(d, scan_code::ctrl_at);
  } else if (byte < 0x80) {
    emit_code(d, byte);
  } else if (!d.utf8) {
    emit_character(d, byte);
  } else if (utf8_feed(d.character, byte) == utf8_incomplete) {
    d.state = KeyDecoder::State::utf8;
    d.waited_ms = 0;
  }
}

}  // namespace

void decoder_feed(KeyDecoder& d, std::uint8_t byte) {
  using State = KeyDecoder::State;
  switch (d.state) {
    case State::ground:
      return ground(d, byte);
    case State::escape:
      if (byte == '[') {
        d.state = State::csi;
        d.parameter_length = 0;
        d.parameters_overflowed = false;
      } else if (byte == 'O') {
        d.state = State::ss3;
        d.parameter_length = 0;
      } else if (byte == 0x1B) {
        // The first Esc is now known to be a key; the second starts a fresh wait.
        emit_code(d, key_code::escape);
        d.waited_ms = 0;
      } else if (alt_scan(static_cast<char>(byte)) >= 0) {
        d.state = State::ground;
        emit_scan(d, static_cast<std::uint8_t>(alt_scan(static_cast<char>(byte))));
      } else {
        d.state = State::ground;
        // No sequence starts this way, so the Esc was a key and the byte is handled as a separate
        // one.
        emit_code(d, key_code::escape);
        ground(d, byte);
      }
      return;
    case State::csi:
      if (d.parameter_length == 0 && !d.parameters_overflowed && byte == '[') {
        d.state = State::csi_bracket;
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (d.parameter_length < static_cast<int>(sizeof d.parameters)) {
          // Parameters are only stored here; they are read once the final byte arrives.
          d.parameters[d.parameter_length++] = static_cast<char>(byte);
        } else {
          d.parameters_overflowed = true;
        }
      } else if (byte >= 0x40 && byte <= 0x7E) {
        finish_csi(d, byte);
      } else {
        // Not a sequence after all: drop what came so far.
        d.state = State::ground;
        // The state is set before this call because ground may change it again, as when the byte
        // is an Esc that starts a new sequence.
        ground(d, byte);
      }
      return;
    case State::csi_bracket:  // the Linux console's F1-F5: ESC [ [ A..E
      // One byte ends this form whatever it is; outside A to E it is swallowed.
      d.state = State::ground;
      if (byte >= 'A' && byte <= 'E') emit_scan(d, function_key_scan(byte - 'A' + 1, Modifier::none));
      return;
    case State::ss3:
      if ((byte >= '0' && byte <= '9') || byte == ';') {  // modifiers
        if (d.parameter_length < static_cast<int>(sizeof d.parameters)) {
          d.parameters[d.parameter_length++] = static_cast<char>(byte);
        }
        return;
      }
      if (byte >= 0x40 && byte <= 0x7E) return finish_ss3(d, byte);
      d.state = State::ground;
      return ground(d, byte);
    case State::utf8: {
      const int character = utf8_feed(d.character, byte);
      if (character == utf8_incomplete) return;
      d.state = State::ground;
      if (character >= 0x80) return emit_character(d, static_cast<char32_t>(character));
      if (character >= 0) return ground(d, byte);  // an ASCII byte broke the character off
      return;
    }
  }
}

void decoder_wait(KeyDecoder& d, int ms) {
  if (d.state == KeyDecoder::State::ground) return;
  d.waited_ms += ms;
  // With a limit of 25, waits of 10, 10 and 5 ms reach it. Bytes inside a bracket or O sequence do
  // not restart the count.
  if (d.waited_ms >= escape_timeout_ms) decoder_end(d);
}

void decoder_end(KeyDecoder& d) {
  if (d.state == KeyDecoder::State::escape) emit_code(d, key_code::escape);
  d.state = KeyDecoder::State::ground;
  utf8_reset(d.character);
}

int decoder_ms_left(const KeyDecoder& d) {
  if (d.state == KeyDecoder::State::ground) return -1;
  int left = escape_timeout_ms - d.waited_ms;
  // Clamped at 0, since -1 means that nothing waits.
  return left > 0 ? left : 0;
}

// Unlike decoder_end, this gives no Escape key for a waiting Esc.
void decoder_discard_keys(KeyDecoder& d) {
  queue_discard(d.keys);
  d.state = KeyDecoder::State::ground;
  utf8_reset(d.character);
}
