// compute_estimates for the largest count, with and without Moller's summation.
#include <benchmark/benchmark.h>

#include "quadrature/quadrature.hpp"

namespace {

void BM_ComputeEstimates32767(benchmark::State& state) {
  const bool use_moeller = state.range(0) != 0;
  Quadrature q{};
  for (auto _ : state) {
    compute_estimates(q, 32767, true, use_moeller);
    benchmark::DoNotOptimize(q);
  }
  state.SetLabel(use_moeller ? "with Moller" : "plain");
}
BENCHMARK(BM_ComputeEstimates32767)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
