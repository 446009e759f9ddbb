// The long run of the differential comparison: `extended80_long_test [count]
// [operation...]` compares `count` operations (10^8 when not given) of each
// operation named (all when none is), one thread per operation, and prints
// one line per operation.  The exit code is 1 when anything differed.
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "extended80_differential.hpp"

int main(int argc, char** argv) {
  const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000;
  std::vector<differential::Operation> chosen;
  for (int i = 2; i < argc; ++i) {
    for (differential::Operation op : differential::all_operations) {
      if (std::strcmp(argv[i], differential::name(op)) == 0) chosen.push_back(op);
    }
  }
  if (chosen.empty()) chosen.assign(std::begin(differential::all_operations), std::end(differential::all_operations));
  std::vector<differential::Tally> tallies(chosen.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    threads.emplace_back([&, i] { tallies[i] = differential::run(chosen[i], count, 0x1000 + static_cast<int>(chosen[i])); });
  }
  bool differed = false;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    threads[i].join();
    const differential::Tally& t = tallies[i];
    std::printf("%-17s operations %llu  x87 checked %llu differ %llu  mpfr checked %llu differ %llu%s%s\n",
                differential::name(chosen[i]), static_cast<unsigned long long>(t.operations),
                static_cast<unsigned long long>(t.x87_checked), static_cast<unsigned long long>(t.x87_mismatches),
                static_cast<unsigned long long>(t.mpfr_checked), static_cast<unsigned long long>(t.mpfr_mismatches),
                t.first_mismatch.empty() ? "" : "\n  first: ", t.first_mismatch.c_str());
    std::fflush(stdout);
    differed = differed || t.x87_mismatches != 0 || t.mpfr_mismatches != 0;
  }
  return differed ? 1 : 0;
}
