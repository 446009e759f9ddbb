// Files and devices the programs write to: a log file, a printer.  The
// system's side is in platform/posix/output_file.cpp.
#pragma once

#include <string>
#include <string_view>

// Why an open was refused although the system would have allowed it.  In
// a folder that everyone may write to and whose entries only their owners
// may remove (sticky, as /tmp), another user could plant a link or a file
// under the name a program writes to: a link whose owner is neither the
// user nor the folder's owner is not followed, and an existing file that
// such a user owns is not opened (access denied), whatever the system's
// own protected_symlinks and protected_regular settings.
enum class OpenRefusal { none, others_link, others_file };

struct OutputFile {
  int fd = -1;  // the system's handle; -1 while closed
  OpenRefusal refusal = OpenRefusal::none;  // why the last open was refused
  bool regular = false;      // a regular file, as opposed to a device or a FIFO
  long long size = 0;        // what a regular file holds
  long long whole_size = 0;  // and of that, up to the end of its last line
};

// Opens `path` for writing, created if missing, without waiting for a device
// or a FIFO that is not ready; a regular file is emptied and a terminal
// device is put into raw mode, so that bytes pass unchanged.  Returns 0, or
// the error code the run-time error reports: 3 path not found (a folder of
// the path is missing or is not a folder: the file itself is created when
// missing), 4 too many open files, 5 access denied (also another user's
// link or file in a shared folder: see OpenRefusal), 152 not ready (a FIFO
// without a reader, a device that is not there); any other failure as the
// system numbers it.
int open_output_file(OutputFile& file, const char* path);

// The reason of a failed open in words: the error's own reason
// (runtime_error_reason), and why the open was refused, if it was.
std::string open_failure_reason(int code, const OutputFile& file);

// Why a write could not be completed; 0 when it was.
enum WriteFailure : int {
  write_done = 0,
  write_not_ready,     // the device is busy, gone or closed
  write_no_room,       // no space left, or the file's size limit
  write_device_fault,  // an input/output error
  write_failed,        // anything else
};

// What a failed write means, in the programs' language: "brak miejsca
// (pelny dysk albo limit rozmiaru pliku)", ...
std::string write_failure_reason(WriteFailure failure);

// A write to standard output that fails ends the program with this
// run-time error, as a write to a disk file that cannot be completed does,
// and this reason ("nie mozna pisac na standardowe wyjscie: ...";
// write_done when the kind is not known).
constexpr int standard_output_error = 101;
std::string standard_output_failure(WriteFailure failure);

// Writes all of `bytes`.  When a regular file takes only part of them (disk
// full, size limit), it is cut back to its last line end (LF), so that it
// never ends in a torn line.
WriteFailure write_output(OutputFile& file, std::string_view bytes);

void close_output_file(OutputFile& file);
