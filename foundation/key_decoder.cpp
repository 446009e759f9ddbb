#include "foundation/key_decoder.hpp"

#include "foundation/cp437.hpp"

namespace {

// Scan codes of the keys without a character.
constexpr std::uint8_t scan_f1 = 59, scan_f11 = 133, scan_f12 = 134, scan_home = 71, scan_up = 72,
                       scan_page_up = 73, scan_left = 75, scan_right = 77, scan_end = 79,
                       scan_down = 80, scan_page_down = 81, scan_insert = 82, scan_delete = 83,
                       scan_back_tab = 15;

void emit(KeyDecoder& d, Key key) {
  if (d.count == KeyDecoder::capacity) return;  // a full buffer drops the key
  d.keys[(d.first + d.count) % KeyDecoder::capacity] = key;
  ++d.count;
}

void emit_code(KeyDecoder& d, std::uint8_t code) { emit(d, Key{code, 0}); }
void emit_scan(KeyDecoder& d, std::uint8_t scan) { emit(d, Key{0, scan}); }

// Alt with a letter or digit, as the PC keyboard reports it.
int alt_scan(std::uint8_t byte) {
  static constexpr char rows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  if (byte >= 'A' && byte <= 'Z') byte = static_cast<std::uint8_t>(byte - 'A' + 'a');
  if (byte >= 'a' && byte <= 'z') {
    for (int i = 0; i < static_cast<int>(sizeof rows); ++i) {
      if (rows[i] == byte) return 16 + i;
    }
  }
  if (byte >= '1' && byte <= '9') return 120 + (byte - '1');
  if (byte == '0') return 129;
  return -1;
}

int first_parameter(const KeyDecoder& d) {
  int value = 0;
  bool any = false;
  for (int i = 0; i < d.parameter_length && d.parameters[i] >= '0' && d.parameters[i] <= '9'; ++i) {
    value = value * 10 + (d.parameters[i] - '0');
    any = true;
    if (value > 9999) return -1;
  }
  return any ? value : 1;
}

int tilde_scan(int number) {
  switch (number) {
    case 1: case 7: return scan_home;
    case 2: return scan_insert;
    case 3: return scan_delete;
    case 4: case 8: return scan_end;
    case 5: return scan_page_up;
    case 6: return scan_page_down;
    case 11: case 12: case 13: case 14: case 15: return scan_f1 + (number - 11);
    case 17: case 18: case 19: case 20: case 21: return scan_f1 + 5 + (number - 17);
    case 23: return scan_f11;
    case 24: return scan_f12;
    default: return -1;
  }
}

int letter_scan(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return scan_up;
    case 'B': return scan_down;
    case 'C': return scan_right;
    case 'D': return scan_left;
    case 'H': return scan_home;
    case 'F': return scan_end;
    case 'P': case 'Q': case 'R': case 'S': return scan_f1 + (final_byte - 'P');
    default: return -1;
  }
}

void finish_csi(KeyDecoder& d, std::uint8_t final_byte) {
  d.state = KeyDecoder::State::ground;
  if (d.parameters_overflowed) return;
  if (d.parameter_length > 0 && (d.parameters[0] < '0' || d.parameters[0] > ';')) return;  // private: mouse, ...
  int scan = -1;
  if (final_byte == '~') {
    scan = tilde_scan(first_parameter(d));
  } else if (final_byte == 'Z') {
    scan = scan_back_tab;
  } else {
    scan = letter_scan(final_byte);
  }
  if (scan >= 0) emit_scan(d, static_cast<std::uint8_t>(scan));
}

void finish_ss3(KeyDecoder& d, std::uint8_t final_byte) {
  d.state = KeyDecoder::State::ground;
  if (final_byte == 'M') return emit_code(d, '\r');
  static constexpr char keypad[] = "pqrstuvwxyjkmno l";
  static constexpr char keypad_text[] = "0123456789*+-./ ,";
  for (int i = 0; keypad[i] != 0; ++i) {
    if (keypad[i] == final_byte && final_byte != ' ') return emit_code(d, static_cast<std::uint8_t>(keypad_text[i]));
  }
  int scan = letter_scan(final_byte);
  if (scan >= 0) emit_scan(d, static_cast<std::uint8_t>(scan));
}

void emit_character(KeyDecoder& d, char32_t character) {
  int code = pc_code_of(character);
  if (code >= 0) emit_code(d, static_cast<std::uint8_t>(code));
}

void ground(KeyDecoder& d, std::uint8_t byte) {
  const bool was_cr = d.after_cr;
  d.after_cr = false;
  if (byte == 0x1B) {
    d.state = KeyDecoder::State::escape;
    d.waited_ms = 0;
  } else if (byte == 0x7F || byte == 0x08) {
    emit_code(d, 8);
  } else if (byte == '\r') {
    emit_code(d, '\r');
    d.after_cr = true;
  } else if (byte == '\n') {
    if (!was_cr) emit_code(d, '\r');
  } else if (byte == 0) {
    emit_scan(d, 3);  // Ctrl-@
  } else if (byte < 0x80) {
    emit_code(d, byte);
  } else if (!d.utf8) {
    emit_character(d, byte);
  } else if ((byte & 0xE0) == 0xC0 || (byte & 0xF0) == 0xE0 || (byte & 0xF8) == 0xF0) {
    d.utf8_missing = (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : 3;
    d.utf8_value = byte & (0x3F >> d.utf8_missing);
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
      } else if (byte == 0x1B) {
        emit_code(d, 27);
        d.waited_ms = 0;
      } else if (alt_scan(byte) >= 0) {
        d.state = State::ground;
        emit_scan(d, static_cast<std::uint8_t>(alt_scan(byte)));
      } else {
        d.state = State::ground;
        emit_code(d, 27);
        ground(d, byte);
      }
      return;
    case State::csi:
      if (d.parameter_length == 0 && !d.parameters_overflowed && byte == '[') {
        d.state = State::csi_bracket;
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (d.parameter_length < static_cast<int>(sizeof d.parameters)) {
          d.parameters[d.parameter_length++] = static_cast<char>(byte);
        } else {
          d.parameters_overflowed = true;
        }
      } else if (byte >= 0x40 && byte <= 0x7E) {
        finish_csi(d, byte);
      } else {
        // Not a sequence after all: drop what came so far.
        d.state = State::ground;
        ground(d, byte);
      }
      return;
    case State::csi_bracket:  // the Linux console's F1-F5: ESC [ [ A..E
      d.state = State::ground;
      if (byte >= 'A' && byte <= 'E') emit_scan(d, static_cast<std::uint8_t>(scan_f1 + (byte - 'A')));
      return;
    case State::ss3:
      if ((byte >= '0' && byte <= '9') || byte == ';') return;  // modifiers
      if (byte >= 0x40 && byte <= 0x7E) return finish_ss3(d, byte);
      d.state = State::ground;
      return ground(d, byte);
    case State::utf8:
      if ((byte & 0xC0) != 0x80) {
        d.state = State::ground;
        return ground(d, byte);
      }
      d.utf8_value = (d.utf8_value << 6) | (byte & 0x3F);
      if (--d.utf8_missing == 0) {
        d.state = State::ground;
        emit_character(d, d.utf8_value);
      }
      return;
  }
}

void decoder_wait(KeyDecoder& d, int ms) {
  if (d.state == KeyDecoder::State::ground) return;
  d.waited_ms += ms;
  if (d.waited_ms >= escape_timeout_ms) decoder_end(d);
}

void decoder_end(KeyDecoder& d) {
  if (d.state == KeyDecoder::State::escape) emit_code(d, 27);
  d.state = KeyDecoder::State::ground;
}

int decoder_ms_left(const KeyDecoder& d) {
  if (d.state == KeyDecoder::State::ground) return -1;
  int left = escape_timeout_ms - d.waited_ms;
  return left > 0 ? left : 0;
}

bool decoder_has_key(const KeyDecoder& d) { return d.count > 0; }

Key decoder_take_key(KeyDecoder& d) {
  Key key = d.keys[d.first];
  d.first = (d.first + 1) % KeyDecoder::capacity;
  --d.count;
  return key;
}

void decoder_discard_keys(KeyDecoder& d) {
  d.first = 0;
  d.count = 0;
  d.state = KeyDecoder::State::ground;
}
