// The common report of a run-time error and its reasons in words.
#include "foundation/runtime_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Three digits of the number, the place as two groups of four upper-case
// hexadecimal digits, and CR LF.
TEST(RuntimeError, TheReportLine) {
  const struct {
    int code;
    std::uint32_t place;
    const char* line;
  } cases[] = {
      {205, 0x00001A2B, "Runtime error 205 at 0000:1A2B.\r\n"},
      {5, 0xFFFF0000, "Runtime error 005 at FFFF:0000.\r\n"},
      {101, 0xABCDEF01, "Runtime error 101 at ABCD:EF01.\r\n"},
      {0, 0, "Runtime error 000 at 0000:0000.\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(runtime_error_text(c.code, c.place), c.line) << c.code;
}

// Each error of the programs in their language; the others by their kind
// and number.
TEST(RuntimeError, TheReasons) {
  const struct {
    int code;
    const char* reason;
  } cases[] = {
      {2, "nie ma takiego pliku"},
      {3, "nie ma takiego katalogu"},
      {4, "za duzo otwartych plikow"},
      {5, "brak dostepu"},
      {101, "nie mozna zapisac na dysk: brak miejsca"},
      {106, "to nie jest liczba"},
      {152, "drukarka nie jest gotowa (zajeta, odlaczona albo zamknieta)"},
      {159, "brak papieru (drukarka albo plik nie przyjmuje wiecej)"},
      {160, "blad zapisu na drukarke"},
      {162, "ogolny blad drukarki"},
      {200, "dzielenie przez zero"},
      {201, "wartosc poza zakresem"},
      {205, "nadmiar zmiennoprzecinkowy: wynik nie miesci sie w liczbie"},
      {207, "niedozwolona operacja zmiennoprzecinkowa (0 / 0 albo pierwiastek z liczby ujemnej)"},
      {215, "nadmiar liczby calkowitej 32-bitowej"},
      {151, "blad drukarki nr 1"},
      {161, "blad drukarki nr 11"},
      {17, "blad systemu nr 17"},
      {99, "blad systemu nr 99"},
      {150, "blad wykonania nr 150"},
      {163, "blad wykonania nr 163"},
      {300, "blad wykonania nr 300"},
  };
  for (const auto& c : cases) EXPECT_EQ(runtime_error_reason(c.code), c.reason) << c.code;
}

}  // namespace
