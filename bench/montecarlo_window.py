#!/usr/bin/env python3
"""pi_montecarlo's own speed as a user sees it: the real program in a real window under Xvfb, from its start
to the end of the generator's period (the log's 858 994th line), against the plain scalar loop of
montecarlo_bench (benchmark (a)) measured just before, on the same machine.

    bench/montecarlo_window.py BUILD_DIR"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from xserver import XServer  # noqa: E402

PERIOD_LINES = 858994
PERIOD_SAMPLES = PERIOD_LINES * 2500


def scalar_rate(build):
    out = subprocess.run([os.path.join(build, "bench", "montecarlo_bench"), "--benchmark_filter=BM_a_PlainScalarLoop",
                          "--benchmark_format=json"], capture_output=True, check=True).stdout
    return json.loads(out)["benchmarks"][0]["items_per_second"]


def window_run(build):
    x = XServer()
    folder = tempfile.mkdtemp(prefix="pi-montecarlo-bench-")
    log = os.path.join(folder, "ipi.dat")
    start = time.monotonic()
    process = subprocess.Popen([os.path.join(build, "montecarlo", "pi_montecarlo")], cwd=folder,
                               env={**os.environ, **x.env()}, stdin=subprocess.DEVNULL)
    try:
        while not os.path.exists(log) or os.path.getsize(log) < PERIOD_LINES * 51:
            if process.poll() is not None:
                raise RuntimeError("pi_montecarlo ended early")
            time.sleep(0.002)
        return time.monotonic() - start
    finally:
        process.kill()
        process.wait()
        x.close()
        os.remove(log)
        os.rmdir(folder)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "release"))
    scalar = scalar_rate(build)
    seconds = window_run(build)
    program = PERIOD_SAMPLES / seconds
    print(f"plain scalar loop (a):        {scalar / 1e6:8.1f} M samples/s")
    print(f"pi_montecarlo in a window:    {program / 1e6:8.1f} M samples/s, the period in {seconds:.2f} s "
          f"(from the start of the program)")
    print(f"ratio:                        {program / scalar:8.2f}")


if __name__ == "__main__":
    main()
