// UTF-8, one byte at a time in and out: the one decoder for what terminals
// and windows send, and the encoder for what the screen shows.
#pragma once

#include <cstdint>

struct Utf8Decoder {
  char32_t value = 0;
  int missing = 0;  // continuation bytes still to come
};

// What utf8_feed returns while no whole character has come.
constexpr int utf8_incomplete = -1;  // a character has begun
constexpr int utf8_invalid = -2;     // a byte that starts no character

// Feeds one byte and returns the character it completes, or one of the two
// values above.  A byte that breaks off a character in progress drops it and
// starts afresh: an ASCII byte then comes back as itself.
int utf8_feed(Utf8Decoder& decoder, std::uint8_t byte);

// Drops a character in progress.
inline void utf8_reset(Utf8Decoder& decoder) { decoder.missing = 0; }

// Writes the UTF-8 encoding of `character` (below U+10000) to `out`; returns
// the byte count.
int encode_utf8(char32_t character, char* out);
