// Turns the bytes a terminal sends for key presses into the codes the
// programs read (foundation/keys.hpp).  It is fed bytes and the time that
// passes, and knows nothing of terminals, so it can be tested on its own.
#pragma once

#include <cstdint>

#include "foundation/key_queue.hpp"
#include "foundation/keys.hpp"
#include "foundation/utf8.hpp"

// A lone Esc is told from the start of a sequence by this much quiet.
constexpr int escape_timeout_ms = 25;

struct KeyDecoder {
  enum class State : std::uint8_t { ground, escape, csi, csi_bracket, ss3, utf8 };
  State state = State::ground;
  bool utf8 = true;  // bytes of 0x80 and above are UTF-8 (else Latin-1)
  // A line feed is Enter in a script of key presses (its line ends); typed
  // on a terminal it is Ctrl-J, code 10.
  bool line_feed_is_enter = true;
  bool after_cr = false;
  int waited_ms = 0;

  char parameters[16];
  int parameter_length = 0;
  bool parameters_overflowed = false;

  Utf8Decoder character;
  KeyQueue keys;
};

void decoder_feed(KeyDecoder& decoder, std::uint8_t byte);
// Time passed with no new byte.
void decoder_wait(KeyDecoder& decoder, int ms);
// The input has ended: a waiting Esc is an Esc, a partial sequence is dropped.
void decoder_end(KeyDecoder& decoder);
// Milliseconds until a partial sequence is resolved, or -1 when none waits.
int decoder_ms_left(const KeyDecoder& decoder);

inline bool decoder_has_key(const KeyDecoder& decoder) { return queue_has_code(decoder.keys); }
inline Key decoder_take_key(KeyDecoder& decoder) { return queue_take_key(decoder.keys); }
// Drops the decoded keys and a sequence in progress.
void decoder_discard_keys(KeyDecoder& decoder);
