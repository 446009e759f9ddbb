#include "foundation/runtime_error.hpp"

#include <cstdio>
#include <cstdlib>

#if defined(__wasm__)
// A WebAssembly module's code addresses are already offsets in its code.
namespace {
constexpr std::uintptr_t image_start() { return 0; }
}  // namespace
#else
extern "C" char __executable_start;  // the first byte of the program's image
namespace {
std::uintptr_t image_start() { return reinterpret_cast<std::uintptr_t>(&__executable_start); }
}  // namespace
#endif

namespace {

constexpr int max_end_actions = 8;
EndAction end_actions[max_end_actions];
int end_action_count = 0;
EndAction emergency_actions[max_end_actions];
int emergency_action_count = 0;
ProgramExit program_exit = nullptr;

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
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", code % 1000,
                static_cast<unsigned>(place >> 16), static_cast<unsigned>(place & 0xFFFF));
  return text;
}

void add_end_action(EndAction action) {
  if (end_action_count == 0) std::atexit(run_end_actions);
  if (end_action_count < max_end_actions) end_actions[end_action_count++] = action;
}

void run_end_actions() {
  while (end_action_count > 0) {
    EndAction action = end_actions[--end_action_count];
    action();
  }
}

void add_emergency_action(EndAction action) {
  if (emergency_action_count < max_end_actions) emergency_actions[emergency_action_count++] = action;
}

void run_emergency_actions() {
  for (int i = emergency_action_count - 1; i >= 0; --i) emergency_actions[i]();
}

void end_program(int exit_code) {
  run_end_actions();
  leave_program(exit_code);
}

void set_program_exit(ProgramExit leave) { program_exit = leave; }

void raise_runtime_error_at(int code, const void* address) {
  run_end_actions();
  std::string text = runtime_error_text(code, image_offset(address));
  // After the end actions the console has sent all it had: the report follows it.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  leave_program(code);
}

void raise_runtime_error(int code) { raise_runtime_error_at(code, __builtin_return_address(0)); }
