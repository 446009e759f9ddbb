#include "montecarlo/log.hpp"

#include <cstring>

#include "foundation/number_text.hpp"

int open_log(Log& log, const char* path) { return open_output_file(log.file, path); }

void format_log_line(char* line, Extended80 estimate, Extended80 error) {
  const std::int16_t p = scientific_digit_parameter(23);
  std::memcpy(line, real_to_text(estimate, p).chars, 23);
  std::memcpy(line + 23, "   ", 3);
  std::memcpy(line + 26, real_to_text(error, p).chars, 23);
  std::memcpy(line + 49, "\r\n", 2);
}

int write_log(Log& log, std::string_view lines) { return write_output(log.file, lines) == 0 ? 0 : 101; }

void close_log(Log& log) { close_output_file(log.file); }
