#include "montecarlo/refresh.hpp"

#include "foundation/number_text.hpp"
#include "montecarlo/log.hpp"
#include "montecarlo/model.hpp"

FormattedRefresh format_refresh(std::int64_t inside, std::int64_t total, char* line) {
  // The screen and the log each compute the error afresh from the stored
  // estimate: both get the same value.
  const Real48 estimate = estimate_of(inside, total);
  const Extended80 widened = real48_to_extended(estimate);
  const Extended80 error = error_of(estimate);
  FormattedRefresh refresh;
  format_integer(refresh.texts.inside_text, inside, 20);
  format_integer(refresh.texts.total_text, total, 20);
  format_real(refresh.texts.estimate_text, widened, 20, 20);
  format_real(refresh.texts.error_text, error, 20, -1);
  format_log_line(line, widened, error);
  refresh.cover = edge_cover(refresh.texts);
  return refresh;
}
