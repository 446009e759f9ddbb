// The cost of each Extended80 operation in software, against the x87
// instruction that gives the same bits (on x86-64 only), in one process; and
// the formatter's part of a pi_montecarlo refresh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/number_text.hpp"
#include "foundation/real48.hpp"

namespace {

// Length of each operand list and of the integer list. run and run_widening also multiply the
// iterations by it for the items count, so lists and constant must change together: a shorter
// operand list would be indexed past its end.
constexpr int operand_count = 1024;

// Normal operands of moderate size, as the programs' values are.
struct Operands {
  std::vector<Extended80> a, b;
};

// Built on the first call and kept. The fixed seed gives the same operands in every process, so
// that timings of different runs can be compared.
const Operands& operands() {
  static const Operands values = [] {
    Operands o;
    std::mt19937_64 random(80);
    for (int i = 0; i < operand_count; ++i) {
      for (auto* list : {&o.a, &o.b}) {
        // 16383 is the exponent bias of the format, so random() % 40 gives exponents 16363 to
        // 16402, that is, magnitudes from 2^-20 to just under 2^20. The sign bit above the
        // exponent stays clear: all operands are positive, and the square root never meets a
        // negative one.
        const auto exponent = static_cast<std::uint16_t>(16383 - 20 + random() % 40);
        // The format stores its leading significand bit explicitly; bit 63 must be set for the
        // number to be normal.
        list->push_back(extended_from_bits(random() | (std::uint64_t{1} << 63), exponent));
      }
    }
    return o;
  }();
  return values;
}

// One operation on every pair of operands, per iteration.
template <typename Value, typename Operation>
void run(benchmark::State& state, const std::vector<Value>& a, const std::vector<Value>& b, Operation operation) {
  for (auto _ : state) {
    for (int i = 0; i < operand_count; ++i) {
      // The result goes through DoNotOptimize, or the compiler could drop an operation whose value
      // nobody reads.
      Value r = operation(a[i], b[i]);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * operand_count);
}

template <typename Operation>
void run_software(benchmark::State& state, Operation operation) {
  // The lists are fetched before run enters its timed loop, so building them is not part of the
  // measurement.
  run(state, operands().a, operands().b, operation);
}

void BM_Software_Add(benchmark::State& s) { run_software(s, [](Extended80 a, Extended80 b) { return a + b; }); }
void BM_Software_Subtract(benchmark::State& s) { run_software(s, [](Extended80 a, Extended80 b) { return a - b; }); }
void BM_Software_Multiply(benchmark::State& s) { run_software(s, [](Extended80 a, Extended80 b) { return a * b; }); }
void BM_Software_Divide(benchmark::State& s) { run_software(s, [](Extended80 a, Extended80 b) { return a / b; }); }
void BM_Software_SquareRoot(benchmark::State& s) {
  // One-operand functions take the pair and ignore b, which keeps the loop the same as for the
  // other operations.
  run_software(s, [](Extended80 a, Extended80) { return square_root(a); });
}
void BM_Software_Compare(benchmark::State& s) {
  // Returning the chosen operand gives the comparison a result to keep; the time includes that
  // choice.
  run_software(s, [](Extended80 a, Extended80 b) { return a < b ? a : b; });
}
void BM_Software_RoundToInteger(benchmark::State& s) {
  run_software(s, [](Extended80 a, Extended80) {
    // The fault flags start from zero at each call and are dropped afterwards.
    unsigned faults = 0;
    return extended_round_to_integer(a, faults);
  });
}
BENCHMARK(BM_Software_Add);
BENCHMARK(BM_Software_Subtract);
BENCHMARK(BM_Software_Multiply);
BENCHMARK(BM_Software_Divide);
BENCHMARK(BM_Software_SquareRoot);
BENCHMARK(BM_Software_Compare);
BENCHMARK(BM_Software_RoundToInteger);

// Integers of every size, for the exact widening.
const std::vector<std::int64_t>& integers() {
  static const std::vector<std::int64_t> values = [] {
    std::vector<std::int64_t> v;
    std::mt19937_64 random(64);
    // The arithmetic shift by 0 to 63 bits spreads the magnitudes and keeps the sign: a shift of
    // 60 leaves -8 to 7, a shift of 63 leaves 0 or -1.
    for (int i = 0; i < operand_count; ++i) v.push_back(static_cast<std::int64_t>(random()) >> (random() % 64));
    return v;
  }();
  return values;
}

// Value cannot be deduced from the arguments, so callers name it; Widen is deduced from the
// lambda.
template <typename Value, typename Widen>
void run_widening(benchmark::State& state, Widen widen) {
  for (auto _ : state) {
    for (const std::int64_t n : integers()) {
      Value r = widen(n);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * operand_count);
}

void BM_Software_WidenInteger(benchmark::State& s) {
  run_widening<Extended80>(s, [](std::int64_t n) { return to_extended(n); });
}
BENCHMARK(BM_Software_WidenInteger);

#if defined(__x86_64__)
// The same operands in the x87 format (the default control word of a Linux
// process is 64-bit precision, round to nearest).
struct X87Operands {
  std::vector<long double> a, b;
};

// Copies the ten bytes of the format as they are, the significand into bytes 0 to 7 and sign with
// exponent into bytes 8 and 9, so no conversion can round the value. The remaining bytes of the
// long double are padding.
long double to_x87(Extended80 x) {
  long double v = 0;
  std::memcpy(&v, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &x.sign_exponent, 2);
  return v;
}

// Converted index by index from operands(), so pair i is the same pair of numbers in both sets of
// benchmarks.
const X87Operands& x87_operands() {
  static const X87Operands values = [] {
    X87Operands o;
    for (int i = 0; i < operand_count; ++i) {
      o.a.push_back(to_x87(operands().a[i]));
      o.b.push_back(to_x87(operands().b[i]));
    }
    return o;
  }();
  return values;
}

template <typename Operation>
void run_x87(benchmark::State& state, Operation operation) {
  run(state, x87_operands().a, x87_operands().b, operation);
}

void BM_X87_Add(benchmark::State& s) { run_x87(s, [](long double a, long double b) { return a + b; }); }
void BM_X87_Subtract(benchmark::State& s) { run_x87(s, [](long double a, long double b) { return a - b; }); }
void BM_X87_Multiply(benchmark::State& s) { run_x87(s, [](long double a, long double b) { return a * b; }); }
void BM_X87_Divide(benchmark::State& s) { run_x87(s, [](long double a, long double b) { return a / b; }); }
void BM_X87_SquareRoot(benchmark::State& s) {
  run_x87(s, [](long double a, long double) { return __builtin_sqrtl(a); });
}
void BM_X87_Compare(benchmark::State& s) {
  run_x87(s, [](long double a, long double b) { return a < b ? a : b; });
}
void BM_X87_RoundToInteger(benchmark::State& s) {
  // Rounds by the current rounding mode, which is to nearest unless the process changes it.
  run_x87(s, [](long double a, long double) { return __builtin_rintl(a); });
}
BENCHMARK(BM_X87_Add);
BENCHMARK(BM_X87_Subtract);
BENCHMARK(BM_X87_Multiply);
BENCHMARK(BM_X87_Divide);
BENCHMARK(BM_X87_SquareRoot);
BENCHMARK(BM_X87_Compare);
BENCHMARK(BM_X87_RoundToInteger);
void BM_X87_WidenInteger(benchmark::State& s) {
  run_widening<long double>(s, [](std::int64_t n) { return static_cast<long double>(n); });
}
BENCHMARK(BM_X87_WidenInteger);
#endif

// The formatter's work in one pi_montecarlo refresh: four reals into text
// buffers (the estimate and its error, on the screen and in the log line).
void BM_FormatterPartOfARefresh(benchmark::State& state) {
  const Extended80 estimate = real48_to_extended(Real48{{0x82, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}});
  // Both values are computed before the loop; only the formatting is timed.
  const Extended80 error = absolute(pi_extended - estimate);
  TextBuffer<20> texts[4];
  for (auto _ : state) {
    format_real(texts[0], estimate, 20, 20);
    format_real(texts[1], error, 20, -1);
    format_real(texts[2], estimate, 20, 18);
    format_real(texts[3], error, 23, -1);
    // Passing the whole array keeps all four calls alive.
    benchmark::DoNotOptimize(texts);
  }
}
BENCHMARK(BM_FormatterPartOfARefresh);

}  // namespace
