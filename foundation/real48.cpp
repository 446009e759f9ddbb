#include "foundation/real48.hpp"

#include <cpuid.h>

namespace {

// x87 control word: every fault masked, 64-bit precision, round to nearest.
constexpr std::uint16_t quiet_control_word = 0x037F;

std::uint16_t load_control_word() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void store_control_word(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

}  // namespace

void arithmetic_fault(long double result) {
  // A NaN comes from an invalid operation; an infinity from finite operands
  // is an overflow.  Division by zero is caught before the division.
  raise_runtime_error_at(__builtin_isnan(result) ? 207 : 205, __builtin_return_address(0));
}

bool has_floating_point_unit() {
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return true;  // no leaf 1: a unit all the same on x86-64
  return (edx & 1u) != 0;
}

void set_floating_point_settings() { store_control_word(quiet_control_word); }

QuietFloatingPoint::QuietFloatingPoint() : saved_control_word_(load_control_word()) {
  store_control_word(quiet_control_word);
}

QuietFloatingPoint::~QuietFloatingPoint() {
  asm volatile("fnclex");
  store_control_word(saved_control_word_);
}
