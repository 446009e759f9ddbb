// A refresh formatted, in one place: from the counts, the four texts the
// screen shows, the log line, and the pixels of the text edge the texts
// cover.  The formatting threads make every refresh so; the screen and the
// log each take from it what they need.
#pragma once

#include <cstdint>

#include "montecarlo/display.hpp"

struct FormattedRefresh {
  ValueTexts texts;
  std::uint64_t cover;  // edge_cover(texts)
};

// The refresh of `inside` and `total`; its log line (log_line_length bytes)
// goes to `line`.
FormattedRefresh format_refresh(std::int64_t inside, std::int64_t total, char* line);
