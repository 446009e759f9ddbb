"""Running the programs through their plain-text interfaces.

With standard input not a terminal, a text program reads it as a script of
key presses (or, for pi_quadrature, of answer lines) and ends at its end;
with standard output not a terminal, it writes plain text. pi_montecarlo
needs a window: it gets SDL's window-less driver, or an X display.
"""
import math
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

import outputs

FOLDERS = {"pi_polygon": "polygon", "pi_quadrature": "quadrature", "pi_bounds": "bounds",
           "pi_montecarlo": "montecarlo"}

POLYGON_LAST_STEP = 157  # step 158 overflows the 6-byte real
BOUNDS_LAST_STEP = 35    # the last step whose side count fits its column
ESC = "\x1b"
GENERATOR_PERIOD = 2 ** 31
PERIOD_LINES = math.ceil(GENERATOR_PERIOD / outputs.REFRESH_PERIOD)  # the first line past the period


def program_env(base=None):
    """The environment the programs run in: the C locale, whatever the user's, so that they always speak
    the one language the readers know (their own, Polish), and the figures stay the same everywhere."""
    env = dict(os.environ if base is None else base)
    env.pop("LANGUAGE", None)
    env["LC_ALL"] = "C"
    return env


class RunError(RuntimeError):
    """A program could not be found or did not run as expected."""


def find_program(name, bin_dir=None):
    """`name` in `bin_dir` (an install's bin folder or a build folder), else on PATH."""
    if bin_dir is not None:
        for candidate in (Path(bin_dir) / name, Path(bin_dir) / FOLDERS[name] / name):
            if candidate.is_file() and os.access(candidate, os.X_OK):
                return str(candidate.resolve())
        raise RunError(f"{name} is not in {bin_dir}")
    found = shutil.which(name)
    if found is None:
        raise RunError(f"{name} is not on PATH (install the suite, or name a folder with --bin-dir)")
    return found


def _run_text_program(args, script):
    result = subprocess.run(args, input=script.encode("ascii"), capture_output=True, env=program_env(), timeout=300)
    if result.returncode != 0:
        raise RunError(f"{' '.join(args)} ended with exit code {result.returncode}: "
                       f"{result.stdout.decode('utf-8', 'replace')[-200:]!r}")
    return result.stdout.decode("utf-8")


def run_polygon(program):
    """Every row pi_polygon writes: the first step, then one space per step."""
    text = _run_text_program([program], " " * (POLYGON_LAST_STEP - 1))
    return outputs.parse_polygon(text)


def run_bounds(program, variant):
    """pi_bounds' table for one variant, from step 1 to its last step."""
    text = _run_text_program([program, "--variant", variant], " " * (BOUNDS_LAST_STEP - 1) + ESC)
    found, rows = outputs.parse_bounds(text)
    if found != variant:
        raise RunError(f"pi_bounds --variant {variant} names variant {found!r}")
    return rows


def logarithmic_counts(wanted, largest=32767):
    """`wanted` distinct whole counts from 1 to `largest`, evenly spaced on a log scale."""
    points = wanted
    while True:
        counts = sorted({round(math.exp(i * math.log(largest) / (points - 1))) for i in range(points)})
        if len(counts) >= wanted:
            return counts
        points += 1


QUADRATURE_VARIANTS = [(from_left, moeller) for from_left in (True, False) for moeller in (False, True)]


def run_quadrature(program, counts):
    """{(from_left, moeller): [table per count]} from one run of pi_quadrature."""
    requests = [(count, from_left, moeller) for from_left, moeller in QUADRATURE_VARIANTS for count in counts]
    answer = {True: "t", False: "n"}
    script = "".join(f"{count}\n{answer[from_left]}\n{answer[moeller]}\n" for count, from_left, moeller in requests)
    tables = outputs.parse_quadrature(_run_text_program([program], script))
    if len(tables) != len(requests):
        raise RunError(f"pi_quadrature wrote {len(tables)} tables for {len(requests)} cycles")
    result = {variant: [] for variant in QUADRATURE_VARIANTS}
    for (count, from_left, moeller), table in zip(requests, tables):
        if (table.count, table.from_left, table.moeller) != (str(count), from_left, moeller):
            raise RunError(f"pi_quadrature answered {table[:3]} where {(count, from_left, moeller)} was asked")
        result[(from_left, moeller)].append(table)
    return result


class _Display:
    """Where pi_montecarlo's window goes: nowhere (SDL's dummy driver), the
    user's X display, or an Xvfb started here and stopped afterwards."""

    def __init__(self, kind):
        self.kind = kind
        self.server = None
        self.env = program_env()
        if kind == "dummy":
            self.env["SDL_VIDEODRIVER"] = "dummy"
        elif kind == "xvfb":
            self.env.pop("SDL_VIDEODRIVER", None)
            self.env["DISPLAY"] = self._start_xvfb()
        else:
            self.env.pop("SDL_VIDEODRIVER", None)

    def _start_xvfb(self):
        if shutil.which("Xvfb") is None:
            raise RunError("pi_montecarlo needs a display: there is none, and Xvfb is not installed")
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
                                        "-nolisten", "tcp"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as reader:
            while not number.endswith(b"\n"):
                chunk = reader.read(1)
                if not chunk:
                    self.close()
                    raise RunError("Xvfb did not start")
                number += chunk
        return ":" + number.decode().strip()

    def close(self):
        if self.server is not None:
            self.server.terminate()
            self.server.wait()
            self.server = None


def _displays():
    yield "dummy"
    yield "x11" if os.environ.get("DISPLAY") else "xvfb"


def run_montecarlo(program, lines, folder, timeout=300.0):
    """Runs pi_montecarlo in `folder` until its ipi.dat holds `lines` lines
    (or it stops adding lines), stops it, and returns the path of the log.

    The window-less driver is tried first; a build that refuses it (exit
    code 1, no graphics) gets a real X display instead."""
    log = Path(folder) / "ipi.dat"
    for kind in _displays():
        display = _Display(kind)
        try:
            code = _sample_until(program, log, lines, display.env, timeout)
        finally:
            display.close()
        if code != 1:
            return log
    raise RunError("pi_montecarlo could not open its window")


def _sample_until(program, log, lines, env, timeout):
    """0, or 1 when graphics could not start."""
    wanted = lines * outputs.LOG_LINE_BYTES
    process = subprocess.Popen([program], cwd=log.parent, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + timeout
        size, last_growth = 0, time.monotonic()
        while process.poll() is None and size < wanted:
            if time.monotonic() > deadline:
                raise RunError(f"pi_montecarlo wrote {size // outputs.LOG_LINE_BYTES} lines in {timeout:.0f} s")
            time.sleep(0.05)
            new_size = log.stat().st_size if log.exists() else 0
            if new_size != size:
                size, last_growth = new_size, time.monotonic()
            elif size > 0 and time.monotonic() - last_growth > 3.0:
                break  # the sampling has stopped by itself: its log is written out within a tenth of a second
        if process.poll() is not None:
            if process.returncode not in (0, 1):
                raise RunError(f"pi_montecarlo ended with exit code {process.returncode}")
            return process.returncode
        # After SIGTERM the log holds the whole lines written so far.
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=30)
        return 0
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def read_log(path, lines=None):
    return outputs.parse_log(Path(path).read_bytes().decode("ascii"), lines)


def montecarlo_log(program, lines):
    """The first `lines` lines of a fresh pi_montecarlo run, in a scratch folder."""
    with tempfile.TemporaryDirectory(prefix="pi_plot.") as folder:
        return read_log(run_montecarlo(program, lines, folder), lines)
