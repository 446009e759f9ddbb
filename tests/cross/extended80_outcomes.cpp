// The outcomes of the software Extended80 on the differential test's
// operands, as text, so that a build for another processor can be compared
// byte for byte with the machine's own (where it has neither the x87 unit
// nor MPFR to check them against).  `extended80_outcomes [count [list]]`
// runs `count` operations (10^6 when not given) of each operation and
// prints, per block of 10^4, a digest of the results' bits and faults and of
// the scientific text of every finite result with 18 digits; then per
// operation how many of its operations raised each fault.  With `list`, it
// prints every operation's operands and outcome instead of the digests, to
// find the first that differs.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "extended80_differential.hpp"
#include "foundation/number_text.hpp"

namespace {

constexpr std::uint64_t block = 10000;

struct Digest {
  std::uint64_t h = 1469598103934665603u;  // FNV-1a
  void add(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) h = (h ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211u;
  }
};

void print_outcomes(differential::Operation op, std::uint64_t count, bool list) {
  differential::Generator generator(0x80 + static_cast<int>(op));
  Digest digest;
  std::uint64_t faulted[3] = {};
  constexpr unsigned faults[3] = {fault::invalid, fault::divide_by_zero, fault::overflow};
  for (std::uint64_t i = 0; i < count; ++i) {
    const differential::Operands operands = generator.operands(op);
    const differential::Outcome outcome = differential::software(op, operands);
    digest.add(outcome.result.significand, 8);
    digest.add(outcome.result.sign_exponent, 2);
    digest.add(outcome.faults, 1);
    for (int f = 0; f < 3; ++f) faulted[f] += (outcome.faults & faults[f]) != 0;
    if (op != differential::Operation::compare && (outcome.result.sign_exponent & 0x7FFF) != 0x7FFF) {
      const NumberText text = real_to_text(outcome.result, -18);
      for (const char c : text.view()) digest.add(static_cast<unsigned char>(c), 1);
    }
    if (list) {
      std::printf("%s %s %s %lld: %s\n", differential::name(op), differential::text(operands.a).c_str(),
                  differential::text(operands.b).c_str(), static_cast<long long>(operands.integer),
                  differential::text(outcome).c_str());
    } else if ((i + 1) % block == 0 || i + 1 == count) {
      std::printf("%s %llu %016llX\n", differential::name(op), static_cast<unsigned long long>(i + 1),
                  static_cast<unsigned long long>(digest.h));
    }
  }
  std::printf("%s: invalid %llu, division by zero %llu, overflow %llu\n", differential::name(op),
              static_cast<unsigned long long>(faulted[0]), static_cast<unsigned long long>(faulted[1]),
              static_cast<unsigned long long>(faulted[2]));
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const bool list = argc > 2 && std::string_view(argv[2]) == "list";
  for (const differential::Operation op : differential::all_operations) print_outcomes(op, count, list);
  return 0;
}
