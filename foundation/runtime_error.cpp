/*
 * Carries a program from an error or a normal end to its exit. An error is marked as raised, the
 * end actions run, the report and then the line with the reason are written, and leave_program
 * flushes and exits; end_program takes the same way without a report. The lists of actions and the
 * hooks for output and exit are shared state of the whole program.
 */
#include "foundation/runtime_error.hpp"

#include <cstdio>
#include <cstdlib>

#include "foundation/translation.hpp"

#if defined(__wasm__)
// A WebAssembly module's code addresses are already offsets in its code.
namespace {
constexpr std::uintptr_t image_start() { return 0; }
}  // namespace
#else
extern "C" char __executable_start;  // the first byte of the program's image
namespace {
// Subtracting this start makes a reported place independent of the address the image was loaded
// at.
std::uintptr_t image_start() { return reinterpret_cast<std::uintptr_t>(&__executable_start); }
}  // namespace
#endif

namespace {

constexpr int max_end_actions = 8;
// One of the two function pointers is null; context is passed only to action_on.
struct EndActionEntry {
  EndAction action;
  EndActionOn action_on;
  void* context;
};
EndActionEntry end_actions[max_end_actions];
int end_action_count = 0;
EndAction emergency_actions[max_end_actions];
int emergency_action_count = 0;
const char* program_name = nullptr;
ReportOutput report_output = nullptr;
ProgramExit program_exit = nullptr;
bool raised = false;

// The flush comes first because a program_exit hook need not flush the C streams itself. Without a
// hook, std::exit also calls the registered run_end_actions, which finds nothing left if the list
// was already emptied.
[[noreturn]] void leave_program(int exit_code) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (program_exit != nullptr) program_exit(exit_code);
  std::exit(exit_code);
}

}  // namespace

std::uint32_t image_offset(const void* address) {
  auto offset = reinterpret_cast<std::uintptr_t>(address) - image_start();
  return static_cast<std::uint32_t>(offset);
}

std::string runtime_error_text(int code, std::uint32_t place) {
  char text[48];
  // The place is split into two 16-bit halves: 0x00012A3B prints as 0001:2A3B. The remainder keeps
  // a large code to three digits.
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", code % 1000,
                static_cast<unsigned>(place >> 16), static_cast<unsigned>(place & 0xFFFF));
  return text;
}

namespace {

void add_entry(const EndActionEntry& entry) {
  // Registering with atexit covers a return from main and a direct exit. A list that was emptied
  // and filled again registers once more, which is harmless because a run over an empty list does
  // nothing.
  if (end_action_count == 0) std::atexit(run_end_actions);
  if (end_action_count < max_end_actions) end_actions[end_action_count++] = entry;
}

}  // namespace

void add_end_action(EndAction action) { add_entry({action, nullptr, nullptr}); }

void add_end_action(EndActionOn action, void* context) { add_entry({nullptr, action, context}); }

void run_end_actions() {
  while (end_action_count > 0) {
    // The entry is taken off before its call, so an action that itself raises an error is not run
    // again: the nested run goes on with the entries that remain.
    const EndActionEntry entry = end_actions[--end_action_count];
    if (entry.action != nullptr) {
      entry.action();
    } else {
      entry.action_on(entry.context);
    }
  }
}

void add_emergency_action(EndAction action) {
  if (emergency_action_count < max_end_actions) emergency_actions[emergency_action_count++] = action;
}

void run_emergency_actions() {
  // The count stays as it is, so a second call would run the same actions again.
  for (int i = emergency_action_count - 1; i >= 0; --i) emergency_actions[i]();
}

void end_program(int exit_code) {
  run_end_actions();
  leave_program(exit_code);
}

std::string runtime_error_reason(int code) {
  switch (code) {
    case 2: return translated("nie ma takiego pliku");
    case 3: return translated("nie ma takiego katalogu");
    case 4: return translated("za duzo otwartych plikow");
    case 5: return translated("brak dostepu");
    case 101: return translated("nie mozna zapisac na dysk: brak miejsca");
    case 106: return translated("to nie jest liczba");
    case 152: return translated("drukarka nie jest gotowa (zajeta, odlaczona albo zamknieta)");
    case 159: return translated("brak papieru (drukarka albo plik nie przyjmuje wiecej)");
    case 160: return translated("blad zapisu na drukarke");
    case 162: return translated("ogolny blad drukarki");
    case 200: return translated("dzielenie przez zero");
    case 201: return translated("wartosc poza zakresem");
    case 205: return translated("nadmiar zmiennoprzecinkowy: wynik nie miesci sie w liczbie");
    case 207: return translated("niedozwolona operacja zmiennoprzecinkowa (0 / 0 albo pierwiastek z liczby ujemnej)");
    case 215: return translated("nadmiar liczby calkowitej 32-bitowej");
    default: break;
  }
  // The codes named above never get here; 157 gives "blad drukarki nr 7".
  if (code > 150 && code <= 162) return translated("blad drukarki nr ") + std::to_string(code - 150);
  if (code < 100) return translated("blad systemu nr ") + std::to_string(code);
  return translated("blad wykonania nr ") + std::to_string(code);
}

// Only the pointer is kept: the text must stay valid until the program ends.
void set_program_name(const char* name) { program_name = name; }

void set_report_output(ReportOutput output) { report_output = output; }

bool runtime_error_raised() { return raised; }

void raise_runtime_error_at(int code, const void* address, std::string_view reason) {
  // Set before the end actions, so that they can already ask runtime_error_raised.
  raised = true;
  run_end_actions();
  std::string text = runtime_error_text(code, image_offset(address));
  // After the end actions the console has sent all it had: the report follows it.
  if (report_output != nullptr) {
    report_output(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  std::string line = program_name != nullptr ? std::string(program_name) + ": " : std::string();
  line += reason.empty() ? runtime_error_reason(code) : std::string(reason);
  line += '\n';
  std::fputs(line.c_str(), stderr);
  leave_program(code);
}

void set_program_exit(ProgramExit leave) { program_exit = leave; }

// The return address has to be read here, in a function that is not inlined, to point into the
// code that raised the error.
void raise_runtime_error(int code) { raise_runtime_error_at(code, __builtin_return_address(0)); }

void raise_runtime_error(int code, std::string_view reason) {
  raise_runtime_error_at(code, __builtin_return_address(0), reason);
}
