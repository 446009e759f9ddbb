#!/usr/bin/python3
"""pi_plot: error plots of the four pi programs, drawn from their own outputs.

Runs pi_polygon, pi_quadrature, pi_bounds and pi_montecarlo through their
plain-text interfaces (or reads a given ipi.dat) and writes four figures,
each as PNG and SVG, into a folder.
"""
import argparse
import concurrent.futures
import os
import sys
import time
from pathlib import Path

import figures
import runs

NAMES = ("pi_montecarlo", "pi_quadrature", "pi_polygon", "pi_bounds")
BOUNDS_VARIANTS = ("A", "B", "C")


class Settings:
    def __init__(self, quick):
        # A quick run is for checking that everything works: a shorter
        # Monte Carlo run and a coarser grid of counts.
        self.montecarlo_lines = 4000 if quick else runs.PERIOD_LINES
        self.quadrature_counts = runs.logarithmic_counts(40 if quick else 200)


def collect(programs, settings, ipi=None):
    """The data of the four figures: {name: data}. The programs run side by
    side: pi_montecarlo samples for seconds, and pi_polygon beeps at every
    step (120 ms each)."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        if ipi is not None:
            log = pool.submit(runs.read_log, ipi)
        else:
            log = pool.submit(runs.montecarlo_log, programs["pi_montecarlo"], settings.montecarlo_lines)
        polygon = pool.submit(runs.run_polygon, programs["pi_polygon"])
        data = {
            "pi_quadrature": runs.run_quadrature(programs["pi_quadrature"], settings.quadrature_counts),
            "pi_bounds": {variant: runs.run_bounds(programs["pi_bounds"], variant) for variant in BOUNDS_VARIANTS},
            "pi_polygon": polygon.result(),
            "pi_montecarlo": log.result(),
        }
    if not data["pi_montecarlo"]:
        raise runs.RunError("the Monte Carlo log holds no lines")
    return data


def draw(data):
    """{name: Figure}"""
    return {
        "pi_montecarlo": figures.montecarlo_figure(data["pi_montecarlo"], runs.GENERATOR_PERIOD),
        "pi_quadrature": figures.quadrature_figure(data["pi_quadrature"]),
        "pi_polygon": figures.polygon_figure(data["pi_polygon"]),
        "pi_bounds": figures.bounds_figure(data["pi_bounds"]),
    }


def save(drawn, folder):
    folder.mkdir(parents=True, exist_ok=True)
    written = []
    for name, figure in drawn.items():
        for suffix, metadata in ((".png", {"Software": None}), (".svg", {"Date": None})):
            path = folder / (name + suffix)
            figure.savefig(path, dpi=100, metadata=metadata)
            written.append(path)
    return written


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="pi_plot", description="Draws the error curves of the four pi programs from their own outputs.")
    parser.add_argument("folder", type=Path, help="where the PNG and SVG files go (created if missing)")
    parser.add_argument("--bin-dir", default=os.environ.get("PI_BIN_DIR"),
                        help="the folder of the programs (an install's bin or a build folder); "
                             "default: $PI_BIN_DIR, else PATH")
    parser.add_argument("--ipi", type=Path, help="an ipi.dat to draw instead of running pi_montecarlo")
    parser.add_argument("--quick", action="store_true",
                        help="a short Monte Carlo run and fewer counts, to check the set-up")
    return parser.parse_args(argv)


def main(argv=None):
    arguments = parse_arguments(sys.argv[1:] if argv is None else argv)
    started = time.monotonic()
    try:
        needed = [name for name in NAMES if not (name == "pi_montecarlo" and arguments.ipi)]
        programs = {name: runs.find_program(name, arguments.bin_dir) for name in needed}
        data = collect(programs, Settings(arguments.quick), arguments.ipi)
        written = save(draw(data), arguments.folder)
    except (runs.RunError, OSError, ValueError) as error:
        print(f"pi_plot: {error}", file=sys.stderr)
        return 1
    for path in written:
        print(path)
    print(f"pi_plot: {len(written)} files in {time.monotonic() - started:.1f} s", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
