// The 8 x 8 character font of the graphics screen: printable ASCII.
#pragma once

#include <cstdint>

// Row r (0 at the top) of the glyph of `code`; bit 7 is the leftmost pixel.
// Codes outside 32..126 have an empty glyph.
std::uint8_t glyph_row(std::uint8_t code, int r);
