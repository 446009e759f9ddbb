// The software Extended80 bit for bit against the x87 unit and MPFR, about a
// million operations each (fewer in the sanitizer build), and the order of
// the faults.
#include <gtest/gtest.h>

#include "child_process.hpp"
#include "extended80_differential.hpp"

namespace {

#ifdef NDEBUG
constexpr std::uint64_t operation_count = 1000000;
#else
constexpr std::uint64_t operation_count = 100000;
#endif

class Differential : public testing::TestWithParam<differential::Operation> {};

TEST_P(Differential, SoftwareGivesTheBitsAndFaultsOfTheReferences) {
  if (!differential::have_x87 && !differential::have_mpfr) {
    GTEST_SKIP() << "neither reference on this processor: tests/cross compares the outcomes with another build's";
  }
  const differential::Operation op = GetParam();
  const differential::Tally tally = differential::run(op, operation_count, 0x80 + static_cast<int>(op));
  EXPECT_EQ(tally.x87_mismatches, 0u) << tally.first_mismatch;
  EXPECT_EQ(tally.mpfr_mismatches, 0u) << tally.first_mismatch;
  if (differential::have_x87) {
    EXPECT_EQ(tally.x87_checked, operation_count);
  }
}

INSTANTIATE_TEST_SUITE_P(Extended80, Differential, testing::ValuesIn(differential::all_operations),
                         [](const testing::TestParamInfo<differential::Operation>& info) {
                           return std::string(differential::name(info.param));
                         });

// When an operation raises several faults, the first of invalid, division by
// zero and overflow names the error.
TEST(Extended80, TheFirstFaultInTheirOrderNamesTheError) {
  const struct {
    unsigned faults;
    int code;
  } cases[] = {
      {fault::invalid | fault::divide_by_zero | fault::overflow, 207},
      {fault::divide_by_zero | fault::overflow, 200},
      {fault::overflow, 205},
      {fault::invalid | fault::overflow, 207},
  };
  for (const auto& c : cases) {
    const ChildResult result = run_in_child([&] { arithmetic_fault(opaque(c.faults)); });
    EXPECT_EQ(result.exit_code, c.code) << c.faults;
    EXPECT_EQ(result.output.substr(0, 18), "Runtime error " + std::to_string(c.code) + " ") << c.faults;
  }
}

}  // namespace
