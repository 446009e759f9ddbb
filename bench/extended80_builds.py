#!/usr/bin/env python3
"""Two builds of the suite side by side: the Extended80 benchmark and the
calculations that rest on it (compute_estimates, pi_montecarlo's sampling),
run in alternating turns, each benchmark's time as the median of its turns.

    bench/extended80_builds.py BEFORE_BUILD AFTER_BUILD [--rounds N] [--cpus 2,3]

A build is a folder with bench/extended80_bench, bench/quadrature_bench and
bench/montecarlo_bench (cmake --preset release -DPI_BUILD_BENCH=ON).  The
table gives each benchmark's CPU time per item in both builds, after / before,
and, for the software operations, each build's time against the x87
instruction measured in the same process, which takes the machine's own
speed out of the comparison.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

# Each program with the benchmarks of it that the table shows.
PROGRAMS = {
    "extended80_bench": "BM_(Software|X87)_",
    "quadrature_bench": "BM_ComputeEstimates32767",
    "montecarlo_bench": "BM_a_PlainLoop|BM_b_SamplingStep|BM_d_RefreshFormatting",
}


def run_once(build, program, pattern, cpus):
    command = [os.path.join(build, "bench", program), f"--benchmark_filter={pattern}", "--benchmark_format=json",
               "--benchmark_min_time=0.2"]
    if cpus:
        command = ["taskset", "-c", cpus] + command
    result = subprocess.run(command, check=True, capture_output=True, text=True)
    times = {}
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("error_occurred"):
            continue
        name = entry["name"] + (f" [{entry['label']}]" if entry.get("label") else "")
        per_item = entry["cpu_time"]
        unit = entry["time_unit"]
        if "items_per_second" in entry:  # the time of one item, in ns
            per_item, unit = 1e9 / entry["items_per_second"], "ns"
        times[name] = (per_item, unit)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cpus", default="", help="taskset's CPU list, e.g. 2,3")
    args = parser.parse_args()

    turns = {"before": {}, "after": {}}
    for round_number in range(args.rounds):
        for program, pattern in PROGRAMS.items():
            # Alternating which build goes first evens out a machine that
            # grows busier or quieter during a round.
            order = ["before", "after"] if round_number % 2 == 0 else ["after", "before"]
            for which in order:
                build = args.before if which == "before" else args.after
                for name, value in run_once(build, program, pattern, args.cpus).items():
                    turns[which].setdefault(name, []).append(value)
        print(f"round {round_number + 1} of {args.rounds}", file=sys.stderr)

    def median(which, name):
        values = turns[which].get(name)
        if not values:
            return None, ""
        return statistics.median(v for v, _ in values), values[0][1]

    print(f"{'benchmark':48} {'before':>10} {'after':>10} {'after/before':>13} {'before/x87':>11} {'after/x87':>10}")
    for name in turns["before"]:
        if name.startswith("BM_X87_"):
            continue
        before, unit = median("before", name)
        after, _ = median("after", name)
        if after is None:
            continue
        line = f"{name:48} {before:8.2f}{unit:>2} {after:8.2f}{unit:>2} {after / before:13.3f}"
        x87_name = name.replace("BM_Software_", "BM_X87_")
        if x87_name != name:
            x87_before, _ = median("before", x87_name)
            x87_after, _ = median("after", x87_name)
            if x87_before and x87_after:
                line += f" {before / x87_before:11.2f} {after / x87_after:10.2f}"
        print(line)


if __name__ == "__main__":
    main()
