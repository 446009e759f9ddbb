// The character set of the old PC screen, mapped to Unicode.
#pragma once

#include <cstdint>

#include "foundation/utf8.hpp"

// The Unicode character shown for a screen code (0 shows as a blank).
char32_t pc_character(std::uint8_t code);

// The screen code of a typed Unicode character, or -1 when it has none.
int pc_code_of(char32_t character);

// The code a typed character gives: its screen code, or, for a letter with a
// diacritic the set lacks (a, l with their Polish marks, ...), the code of the
// letter without it; -1 for any other character the set lacks.
int typed_code(char32_t character);

// A plain ASCII stand-in for a screen code, for terminals that are not UTF-8.
char plain_character(std::uint8_t code);
