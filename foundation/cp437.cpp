/*
 * Translates between one-byte PC screen codes and Unicode through constant tables, with no state
 * between calls. Output goes from a code to its Unicode character, or to a rough ASCII one. Input
 * first looks for an exact code and only then falls back to an undecorated letter.
 */
#include "foundation/cp437.hpp"

namespace {

// Codes 0x00-0x1F and 0x7F-0xFF; 0x20-0x7E are ASCII.
constexpr char16_t low_codes[32] = {
    u' ',    u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};

// Indexed by code - 0x7F, so 0x80 is entry 1, U+00C7. The 130 entries are 129 characters and the
// literal's terminator.
constexpr char16_t high_codes[130] =
    u"\u2302"
    u"\u00C7\u00FC\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7\u00EA\u00EB\u00E8\u00EF\u00EE\u00EC\u00C4\u00C5"
    u"\u00C9\u00E6\u00C6\u00F4\u00F6\u00F2\u00FB\u00F9\u00FF\u00D6\u00DC\u00A2\u00A3\u00A5\u20A7\u0192"
    u"\u00E1\u00ED\u00F3\u00FA\u00F1\u00D1\u00AA\u00BA\u00BF\u2310\u00AC\u00BD\u00BC\u00A1\u00AB\u00BB"
    u"\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255D\u255C\u255B\u2510"
    u"\u2514\u2534\u252C\u251C\u2500\u253C\u255E\u255F\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u2567"
    u"\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256B\u256A\u2518\u250C\u2588\u2584\u258C\u2590\u2580"
    u"\u03B1\u00DF\u0393\u03C0\u03A3\u03C3\u00B5\u03C4\u03A6\u0398\u03A9\u03B4\u221E\u03C6\u03B5\u2229"
    u"\u2261\u00B1\u2265\u2264\u2320\u2321\u00F7\u2248\u00B0\u2219\u00B7\u221A\u207F\u00B2\u25A0\u00A0";

// The letters U+00C0-U+017F without their diacritics, blank where there is
// none: the suite writes Polish without diacritics, and a typed letter the
// PC character set lacks counts as its plain letter.
constexpr char plain_letters[] =
    "AAAAAA CEEEEIIIIDNOOOOO OUUUUY  aaaaaa ceeeeiiii nooooo ouuuuy y"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiI   JjKk LlLlLl  "
    "LlNnNnNn   OoOoOo  RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz ";
// 192 letters plus the terminator; a blank lost from the table would shift every letter after it.
static_assert(sizeof plain_letters == 0x180 - 0xC0 + 1);

}  // namespace

char32_t pc_character(std::uint8_t code) {
  if (code < 0x20) return low_codes[code];
  if (code < 0x7F) return code;
  return high_codes[code - 0x7F];
}

// Symbols shown for codes below 0x20 are not searched: U+2665 gives -1, although code 3 displays
// it.
int pc_code_of(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<int>(character);
  for (int code = 0x7F; code <= 0xFF; ++code) {
    if (high_codes[code - 0x7F] == character) return code;
  }
  return -1;
}

char plain_character(std::uint8_t code) {
  if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
  // 0xE3 is the Greek pi.
  if (code == 0xE3) return 'p';
  if (code == 0x00 || code == 0xFF) return ' ';
  return '?';
}

int typed_code(char32_t character) {
  const int code = pc_code_of(character);
  // An exact code wins: U+00E9 gives 0x82, not 'e'. The range test also keeps the index below
  // within 0 to 191.
  if (code >= 0 || character < 0xC0 || character >= 0x180) return code;
  const char letter = plain_letters[character - 0xC0];
  // U+0105 reads entry 69, 'a'; U+00D7 reads a blank, hence -1.
  return letter == ' ' ? -1 : letter;
}
