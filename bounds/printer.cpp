/*
 * Sends table lines raw to the printer file and turns a failed write into a run-time error.
 */
#include "bounds/printer.hpp"

#include <string>

#include "foundation/runtime_error.hpp"
#include "foundation/translation.hpp"

int printer_status_code(WriteFailure failure) {
  switch (failure) {
    case write_not_ready: return 2;
    case write_no_room: return 9;  // out of paper: the device or file takes no more
    case write_device_fault: return 10;
    default: return 12;  // general failure
  }
}

void print_line(OutputFile& printer, std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  const WriteFailure failure = write_output(printer, bytes);
  if (failure != write_done) {
    // A write without room gives 9, hence error 159; the same code selects the reason text, so
    // number and message agree.
    const int code = 150 + printer_status_code(failure);
    raise_runtime_error(code, translated("nie mozna pisac na drukarke: ") + runtime_error_reason(code));
  }
}
