// The character set of the old PC screen, mapped to Unicode.
#pragma once

#include <cstdint>

// The Unicode character shown for a screen code (0 shows as a blank).
char32_t pc_character(std::uint8_t code);

// The screen code of a typed Unicode character, or -1 when it has none.
int pc_code_of(char32_t character);

// A plain ASCII stand-in for a screen code, for terminals that are not UTF-8.
char plain_character(std::uint8_t code);

// Appends the UTF-8 encoding of `character` to `out`; returns the byte count.
int encode_utf8(char32_t character, char* out);
