#include "bounds/printer.hpp"

#include <cerrno>
#include <string>

#include "foundation/runtime_error.hpp"

int printer_status_code(int system_error) {
  switch (system_error) {
    case EAGAIN:
    case EBUSY:
    case ENXIO:
    case ENODEV:
    case EPIPE:
      return 2;  // not ready
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return 9;  // out of paper: the device or file takes no more
    case EIO:
      return 10;  // write fault
    default:
      return 12;  // general failure
  }
}

void print_line(OutputFile& printer, std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  const int error = write_output(printer, bytes);
  if (error != 0) raise_runtime_error(150 + printer_status_code(error));
}
