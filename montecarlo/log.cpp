#include "montecarlo/log.hpp"

#include <cstring>

#include "foundation/monotonic_clock.hpp"
#include "foundation/number_text.hpp"
#include "foundation/runtime_error.hpp"

namespace {

// The buffer holds whole lines; `length` grows only after a whole line is in.
int write_buffer(Log& log) {
  const int error = write_output(log.file, std::string_view(log.buffer, static_cast<std::size_t>(log.length)));
  log.length = 0;
  log.last_write_ms = monotonic_ms();
  return error;
}

}  // namespace

int open_log(Log& log, const char* path) {
  log.length = 0;
  log.last_write_ms = monotonic_ms();
  return open_output_file(log.file, path);
}

void format_log_line(char* line, Extended80 estimate, Extended80 error) {
  const std::int16_t p = scientific_digit_parameter(23);
  std::memcpy(line, real_to_text(estimate, p).chars, 23);
  std::memcpy(line + 23, "   ", 3);
  std::memcpy(line + 26, real_to_text(error, p).chars, 23);
  std::memcpy(line + 49, "\r\n", 2);
}

void log_line(Log& log, Extended80 estimate, Extended80 error) {
  if (log.length + log_line_length > Log::capacity) flush_log(log);
  format_log_line(log.buffer + log.length, estimate, error);
  log.length += log_line_length;
  if (log.length + log_line_length > Log::capacity || monotonic_ms() - log.last_write_ms >= 1000) flush_log(log);
}

void flush_log(Log& log) {
  if (log.length > 0 && write_buffer(log) != 0) raise_runtime_error(101);
}

void close_log(Log& log) {
  flush_log(log);
  close_output_file(log.file);
}

void save_log(Log& log) {
  if (log.length > 0 && log.file.fd >= 0) write_buffer(log);
}
