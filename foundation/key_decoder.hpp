// Turns the bytes a terminal sends for key presses into the codes the
// programs read: a key with a character gives its code, a key without one
// gives 0 and then its scan code.  It is fed bytes and the time that passes,
// and knows nothing of terminals, so it can be tested on its own.
#pragma once

#include <cstdint>

struct Key {
  std::uint8_t code;  // 0: a key without a character
  std::uint8_t scan;  // its scan code (F1 = 59)
};

// A lone Esc is told from the start of a sequence by this much quiet.
constexpr int escape_timeout_ms = 25;

struct KeyDecoder {
  enum class State : std::uint8_t { ground, escape, csi, csi_bracket, ss3, utf8 };
  State state = State::ground;
  bool utf8 = true;  // bytes of 0x80 and above are UTF-8 (else Latin-1)
  bool after_cr = false;
  int waited_ms = 0;

  char parameters[16];
  int parameter_length = 0;
  bool parameters_overflowed = false;

  char32_t utf8_value = 0;
  int utf8_missing = 0;

  static constexpr int capacity = 64;
  Key keys[capacity];
  int first = 0, count = 0;
};

void decoder_feed(KeyDecoder& decoder, std::uint8_t byte);
// Time passed with no new byte.
void decoder_wait(KeyDecoder& decoder, int ms);
// The input has ended: a waiting Esc is an Esc, a partial sequence is dropped.
void decoder_end(KeyDecoder& decoder);
// Milliseconds until a partial sequence is resolved, or -1 when none waits.
int decoder_ms_left(const KeyDecoder& decoder);

bool decoder_has_key(const KeyDecoder& decoder);
Key decoder_take_key(KeyDecoder& decoder);
void decoder_discard_keys(KeyDecoder& decoder);
