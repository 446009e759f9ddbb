/*
 * Keeps the log's path and latest write result in Log, from which the two reason functions build
 * their messages.
 */
#include "montecarlo/log.hpp"

#include <cstring>

#include "foundation/number_text.hpp"
#include "foundation/translation.hpp"

int open_log(Log& log, const char* path) {
  // Set before the open, so log_open_reason can name the file after a failure; only the pointer is
  // kept, so the text must outlive the log.
  log.path = path;
  return open_output_file(log.file, path);
}

// Fills 23 + 3 + 23 + 2 = 51 bytes, without a terminating zero.
void format_log_line(char* line, Extended80 estimate, Extended80 error) {
  const std::int16_t p = scientific_digit_parameter(23);
  std::memcpy(line, real_to_text(estimate, p).chars, 23);
  std::memcpy(line + 23, "   ", 3);
  std::memcpy(line + 26, real_to_text(error, p).chars, 23);
  std::memcpy(line + 49, "\r\n", 2);
}

std::string log_open_reason(const Log& log, int code) {
  // Not the printer's "not ready": a FIFO without a reader, a device that is not there.
  const std::string reason = code == 152 ? translated("plik nie jest gotowy (potok bez czytelnika albo nieobecne urzadzenie)")
                                         : open_failure_reason(code, log.file);
  return std::string(translated("nie mozna utworzyc ")) + log.path + ": " + reason;
}

int write_log(Log& log, std::string_view lines) {
  // Every call replaces the previous result, so log_write_reason describes only the latest write.
  log.failure = write_output(log.file, lines);
  return log.failure == write_done ? 0 : 101;
}

std::string log_write_reason(const Log& log) {
  return std::string(translated("nie mozna pisac do ")) + log.path + ": " + write_failure_reason(log.failure);
}

void close_log(Log& log) { close_output_file(log.file); }
