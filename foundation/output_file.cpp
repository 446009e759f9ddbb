/*
 * Puts failed opens and writes into words for the user, starting from a general reason and
 * appending a more exact one where the kind of failure gives it.
 */
#include "foundation/output_file.hpp"

#include "foundation/runtime_error.hpp"

std::string write_failure_reason(WriteFailure failure) {
  switch (failure) {
    case write_done: break;
    case write_not_ready: return "odbiorca odszedl (zamkniety potok albo odlaczone urzadzenie)";
    case write_no_room: return "brak miejsca (pelny dysk albo limit rozmiaru pliku)";
    case write_device_fault: return "blad wejscia-wyjscia";
    case write_failed: return "blad zapisu";
  }
  return "";
}

std::string standard_output_failure(WriteFailure failure) {
  std::string reason = "nie mozna pisac na standardowe wyjscie";
  if (failure != write_done) reason += ": " + write_failure_reason(failure);
  return reason;
}

// `file` must be the one whose open returned `code`, because its refusal field describes its last
// open; the refusal is added after the reason of the code itself.
std::string open_failure_reason(int code, const OutputFile& file) {
  std::string reason = runtime_error_reason(code);
  switch (file.refusal) {
    case OpenRefusal::none: break;
    case OpenRefusal::others_link: reason += ": dowiazanie innego uzytkownika w katalogu wspolnym (sticky)"; break;
    case OpenRefusal::others_file: reason += ": plik innego uzytkownika w katalogu wspolnym (sticky)"; break;
  }
  return reason;
}
