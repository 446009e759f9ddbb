/*
 * Decodes by shifting six bits of each continuation byte into the decoder's value, and encodes a
 * character into one to three bytes by its size.
 */
#include "foundation/utf8.hpp"

int utf8_feed(Utf8Decoder& d, std::uint8_t byte) {
  if (d.missing > 0 && (byte & 0xC0) == 0x80) {
    d.value = (d.value << 6) | (byte & 0x3F);
    return --d.missing == 0 ? static_cast<int>(d.value) : utf8_incomplete;
  }
  // Reached by a byte that continues nothing; a stray continuation byte matches no test below and
  // is invalid.
  d.missing = 0;
  if (byte < 0x80) return byte;
  if ((byte & 0xE0) == 0xC0) {
    d.missing = 1;
  } else if ((byte & 0xF0) == 0xE0) {
    d.missing = 2;
  } else if ((byte & 0xF8) == 0xF0) {
    d.missing = 3;
  } else {
    return utf8_invalid;
  }
  // Keeps the lead byte's own bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  d.value = byte & (0x3F >> d.missing);
  return utf8_incomplete;
}

int encode_utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}
