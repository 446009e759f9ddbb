/*
 * Turns failure codes of writing and opening into messages in the programs' language. Every piece
 * of text goes through translated, and the longer messages are built from a general reason
 * followed by a colon and a detail.
 */
#include "foundation/output_file.hpp"

#include "foundation/runtime_error.hpp"
#include "foundation/translation.hpp"

std::string write_failure_reason(WriteFailure failure) {
  switch (failure) {
    case write_done: break;
    case write_not_ready: return translated("odbiorca odszedl (zamkniety potok albo odlaczone urzadzenie)");
    case write_no_room: return translated("brak miejsca (pelny dysk albo limit rozmiaru pliku)");
    case write_device_fault: return translated("blad wejscia-wyjscia");
    case write_failed: return translated("blad zapisu");
  }
  return "";
}

std::string standard_output_failure(WriteFailure failure) {
  std::string reason = translated("nie mozna pisac na standardowe wyjscie");
  // With write_done the kind is unknown, so the sentence ends without a colon.
  if (failure != write_done) reason += ": " + write_failure_reason(failure);
  return reason;
}

std::string open_failure_reason(int code, const OutputFile& file) {
  std::string reason = runtime_error_reason(code);
  // The detail follows the code's own reason: code 5 with others_file gives "brak dostepu: plik
  // innego uzytkownika ...".
  switch (file.refusal) {
    case OpenRefusal::none: break;
    case OpenRefusal::others_link: reason += translated(": dowiazanie innego uzytkownika w katalogu wspolnym (sticky)"); break;
    case OpenRefusal::others_file: reason += translated(": plik innego uzytkownika w katalogu wspolnym (sticky)"); break;
  }
  return reason;
}
