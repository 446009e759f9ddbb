"""pi_plot: error plots of the four pi programs, drawn from their own outputs.

Runs pi_polygon, pi_quadrature, pi_bounds and pi_montecarlo through their
plain-text interfaces (or reads a given ipi.dat) and writes four figures,
each as PNG and SVG, into a folder.
"""
import concurrent.futures
import os
import re
import sys
import time
from pathlib import Path

# The modules live in a folder of the system (share/pi_suite/plot): no
# bytecode is written beside them, so that removing the package leaves
# nothing behind.
sys.dont_write_bytecode = True

import runs  # noqa: E402

try:
    import figures  # noqa: E402 (matplotlib)
except ImportError as missing:  # main says which package to install
    figures = None
    MATPLOTLIB_MISSING = str(missing)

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


USAGE = "usage: pi_plot [--bin-dir DIR] [--ipi FILE] [--quick] [--help] [--version] FOLDER"
HELP = USAGE + """
Draws the error curves of the four pi programs from their own outputs: runs
pi_polygon, pi_quadrature, pi_bounds and pi_montecarlo through their
plain-text interfaces and writes four figures, each as PNG and SVG, into
FOLDER (created if missing).

Options:
  --bin-dir DIR  the folder of the programs (an install's bin or a build
                 folder); default: $PI_BIN_DIR, else PATH
  --ipi FILE     an ipi.dat to draw instead of running pi_montecarlo
  --quick        a short Monte Carlo run and fewer counts, to check the set-up
  --help         this text
  --version      the name and version

Exit codes:
  0  the figures are written
  1  a program is missing or did not run as expected, matplotlib is missing,
     or a file cannot be read or written
  2  a usage error
"""
# option: does it take a value
OPTIONS = {"bin-dir": True, "ipi": True, "quick": False, "help": False, "version": False}
MATPLOTLIB_PACKAGE = "python3-matplotlib"


class UsageError(ValueError):
    """The command line is not one pi_plot takes."""


class Arguments:
    def __init__(self):
        self.folder = None
        self.bin_dir = os.environ.get("PI_BIN_DIR") or None
        self.ipi = None
        self.quick = False
        self.help = False
        self.version = False


def _option_name(word):
    """The option a word names: the whole name or a prefix of only one."""
    given = word[2:].split("=", 1)[0]
    if given in OPTIONS:
        return given
    matches = [name for name in OPTIONS if name.startswith(given)] if given else []
    if len(matches) == 1:
        return matches[0]
    raise UsageError(f"{'ambiguous' if matches else 'unknown'} option --{given}")


def parse_arguments(argv):
    """Arguments, or UsageError. Options may come before or after the
    folder, as --name VALUE or --name=VALUE; "--" ends them."""
    arguments, words, folders = Arguments(), list(argv), []
    while words:
        word = words.pop(0)
        if word == "--":
            folders.extend(words)
            break
        if not word.startswith("-") or word == "-":
            folders.append(word)
            continue
        if not word.startswith("--"):
            raise UsageError(f"unknown option {word}")
        name = _option_name(word)
        value = word.split("=", 1)[1] if "=" in word else None
        if OPTIONS[name]:
            if value is None:
                if not words:
                    raise UsageError(f"option --{name} needs a value")
                value = words.pop(0)
            if value == "":
                raise UsageError(f"option --{name} needs a value")
        elif value is not None:
            raise UsageError(f"option --{name} takes no value")
        if name == "bin-dir":
            arguments.bin_dir = value
        elif name == "ipi":
            arguments.ipi = Path(value)
        else:
            setattr(arguments, name, True)
    if len(folders) > 1:
        raise UsageError(f"extra argument {folders[1]}")
    if not folders and not (arguments.help or arguments.version):
        raise UsageError("no folder given for the figures")
    arguments.folder = Path(folders[0]) if folders else None
    return arguments


def main(argv=None, version="(source)"):
    try:
        arguments = parse_arguments(sys.argv[1:] if argv is None else argv)
    except UsageError as error:
        print(f"pi_plot: {error}; {USAGE}", file=sys.stderr)
        return 2
    if arguments.help or arguments.version:
        print(HELP if arguments.help else f"pi_plot (pi suite) {version}", end="" if arguments.help else "\n")
        return 0
    if figures is None:
        print(f"pi_plot: matplotlib cannot be loaded ({MATPLOTLIB_MISSING}): install the package "
              f"{MATPLOTLIB_PACKAGE}", file=sys.stderr)
        return 1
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


def _source_version():
    """The suite's version, as the build in the source tree names it."""
    try:
        text = (Path(__file__).resolve().parents[1] / "CMakeLists.txt").read_text()
    except OSError:
        return "(source)"
    found = re.search(r"project\(pi_suite VERSION ([0-9.]+)", text)
    return found.group(1) if found else "(source)"


if __name__ == "__main__":
    sys.exit(main(version=_source_version()))
