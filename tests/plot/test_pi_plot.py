"""pi_plot with the real programs: every point it draws is a value the program printed.

The printed values are taken here straight from the programs' columns, not
through pi_plot's readers, so that a reader that shifts, drops or mixes up
rows shows as a difference.
"""
import os
import subprocess
import sys
import tempfile
import unittest
from unittest import mock
from pathlib import Path

import figures
import pi_plot
import runs

BIN_DIR = os.environ["PI_BIN_DIR"]
SOURCE_DIR = Path(os.environ.get("PI_SOURCE_DIR", Path(__file__).resolve().parents[2]))
VERSION = os.environ["PI_SUITE_VERSION"]
MONTECARLO_LINES = 3000


def program(name):
    return runs.find_program(name, BIN_DIR)


def printed_lines(args, script):
    result = subprocess.run(args, input=script.encode("ascii"), capture_output=True, timeout=300, check=True)
    return result.stdout.decode("utf-8").split("\r\n")


def curve(axes, label):
    """The (x, y) points of the one curve with this label."""
    lines = [line for line in axes.get_lines() if line.get_label() == label]
    assert len(lines) == 1, (label, [line.get_label() for line in axes.get_lines()])
    return list(zip(lines[0].get_xdata(), lines[0].get_ydata()))


def marked(axes, color, marker):
    """The x of the points that carry `marker` in `color` (the sign, or zero on the bottom edge)."""
    found = [line for line in axes.get_lines() if line.get_marker() == marker and line.get_color() == color]
    return [x for line in found for x in line.get_xdata()]


def panel(figure, label):
    (found,) = [axes for axes in figure.axes if axes.get_label() == label]
    return found


class FiguresHoldThePrintedValues(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="pi_plot_test.")
        # pi_polygon beeps at every step: its own run here goes alongside pi_plot's.
        polygon = subprocess.Popen([program("pi_polygon")], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        polygon.stdin.write(b" " * (runs.POLYGON_LAST_STEP - 1))  # its table fits the pipe's buffer
        polygon.stdin.close()
        cls.log = runs.run_montecarlo(program("pi_montecarlo"), MONTECARLO_LINES, cls.folder.name)
        settings = pi_plot.Settings(quick=True)
        cls.counts = settings.quadrature_counts
        programs = {name: program(name) for name in pi_plot.NAMES}
        cls.figures = pi_plot.draw(pi_plot.collect(programs, settings, ipi=cls.log))
        with polygon.stdout:
            cls.polygon_lines = polygon.stdout.read().decode("utf-8").split("\r\n")
        polygon.wait(timeout=300)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_montecarlo_points_are_lines_of_the_log(self):
        lines = self.log.read_bytes().decode("ascii").split("\r\n")[:-1]
        self.assertGreaterEqual(len(lines), MONTECARLO_LINES)
        axes = self.figures["pi_montecarlo"].axes[0]
        towards_pi = curve(axes, "|estimate \u2212 \u03c0| (the error ipi.dat holds)")
        # A short run does not tell which of the two values it ends at: both are drawn.
        towards_ends = [(curve(axes, figures.period_end_label(parity)),
                         lambda line, end=end: abs(float(line[0:23]) - end))
                        for parity, end in figures.PERIOD_ENDS.items()]
        for points, value in [(towards_pi, lambda line: float(line[26:49]))] + towards_ends:
            self.assertEqual(points[-1][0], 2500 * len(lines))  # the last line is drawn
            self.assertGreater(len(points), 500)
            for total, y in points:
                self.assertEqual(total % 2500, 0)
                self.assertEqual(y, value(lines[total // 2500 - 1]), total)

    def test_quadrature_points_are_the_printed_errors(self):
        figure = self.figures["pi_quadrature"]
        some = [self.counts[0], self.counts[len(self.counts) // 2], self.counts[-1]]
        for from_left, moeller in runs.QUADRATURE_VARIANTS:
            answers = "".join(f"{n}\n{'t' if from_left else 'n'}\n{'t' if moeller else 'n'}\n" for n in some)
            rows = [line for line in printed_lines([program("pi_quadrature")], answers) if line.startswith(" nr ")]
            axes = panel(figure, f"{'left' if from_left else 'right'} {'moeller' if moeller else 'plain'}")
            for rule, name in enumerate(figures.RULE_NAMES):
                with self.subTest(from_left=from_left, moeller=moeller, rule=name):
                    points = dict(curve(axes, name))
                    self.assertEqual(list(points), self.counts)
                    for table, n in enumerate(some):
                        row = rows[6 * table + rule]
                        self.assertEqual(int(row[4]), rule + 1)
                        self.assertEqual(points[n], abs(float(row[46:69])), n)

    def test_polygon_points_are_the_printed_differences(self):
        rows = {int(line[0:6]): line[47:59] for line in self.polygon_lines if line[0:6].strip().isdigit()}
        self.assertEqual(list(rows), list(range(1, 158)))
        for label in ("steps 1-157", "steps 1-35"):
            axes = panel(self.figures["pi_polygon"], label)
            with self.subTest(panel=label):
                self.assertEqual(curve(axes, "|half-perimeter \u2212 \u03c0| as pi_polygon prints it"),
                                 [(step, abs(float(text))) for step, text in rows.items()])
                self.assertEqual(marked(axes, "tab:blue", "v"), [s for s, t in rows.items() if t.startswith("-")])
                self.assertEqual(marked(axes, "tab:blue", "^"), [s for s, t in rows.items() if t.startswith(" ")])

    def test_bounds_points_are_the_printed_differences(self):
        for variant in pi_plot.BOUNDS_VARIANTS:
            lines = printed_lines([program("pi_bounds"), "--variant", variant], " " * 34 + "\x1b")[:-1]
            lines = lines[next(i for i, line in enumerate(lines) if line.startswith("  1 ")):]
            first, second = lines[0::2], lines[1::2]
            self.assertEqual([int(line[0:3]) for line in first], list(range(1, 36)))
            printed = {
                ("|lower \u2212 \u03c0| (d\u2212\u03c0)", "tab:blue"): [line[17:27] for line in second],
                ("|upper \u2212 \u03c0| (g\u2212\u03c0)", "tab:red"): [line[42:52] for line in second],
                ("upper \u2212 lower (g\u2212d)", "tab:green"): [line[66:76] for line in first],
            }
            axes = panel(self.figures["pi_bounds"], variant)
            for (label, color), texts in printed.items():
                with self.subTest(variant=variant, curve=label):
                    values = [float(text) for text in texts]
                    self.assertEqual(curve(axes, label), [(s, abs(v)) for s, v in enumerate(values, 1) if v != 0])
                    self.assertEqual(marked(axes, color, "v"), [s for s, v in enumerate(values, 1) if v < 0])
                    self.assertEqual(marked(axes, color, "x"), [s for s, v in enumerate(values, 1) if v == 0])


class PlotAsTheUserRunsIt(unittest.TestCase):
    def test_script_plot_writes_every_figure_as_png_and_svg(self):
        with tempfile.TemporaryDirectory(prefix="pi_plot_test.") as folder:
            result = subprocess.run([SOURCE_DIR / "script" / "plot", "--quick", Path(folder) / "figures"],
                                    capture_output=True, timeout=300, env={**os.environ, "PI_BIN_DIR": BIN_DIR})
            self.assertEqual(result.returncode, 0, result.stderr)
            for name in pi_plot.NAMES:
                with self.subTest(name=name):
                    png = (Path(folder) / "figures" / f"{name}.png").read_bytes()
                    svg = (Path(folder) / "figures" / f"{name}.svg").read_text()
                    self.assertTrue(png.startswith(b"\x89PNG\r\n\x1a\n"))
                    self.assertIn("<svg", svg)
            self.assertEqual(len(list((Path(folder) / "figures").iterdir())), 8)

    def test_an_english_user_gets_the_same_values(self):
        """The programs run in the C locale: pi_plot reads their own texts under any language."""
        polish = runs.run_quadrature(program("pi_quadrature"), [1, 7])
        for language in ({"LANGUAGE": "en"}, {"LANG": "en_US.UTF-8"}, {"LC_ALL": "en_US.UTF-8"}):
            with self.subTest(**language), mock.patch.dict(os.environ, language):
                self.assertEqual(runs.run_quadrature(program("pi_quadrature"), [1, 7]), polish)
                self.assertEqual(len(runs.run_bounds(program("pi_bounds"), "C")), runs.BOUNDS_LAST_STEP)

    def test_a_missing_program_is_one_line_on_standard_error(self):
        with tempfile.TemporaryDirectory(prefix="pi_plot_test.") as folder:
            result = subprocess.run([sys.executable, SOURCE_DIR / "plot" / "pi_plot.py", "--bin-dir", folder, folder],
                                    capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stderr.decode(), f"pi_plot: pi_montecarlo is not in {folder}\n")
            self.assertEqual(list(Path(folder).iterdir()), [])

    def test_the_installed_pi_plot_finds_its_modules_and_writes_no_bytecode_beside_them(self):
        with tempfile.TemporaryDirectory(prefix="pi_plot_test.") as prefix:
            subprocess.run([os.environ.get("CMAKE_COMMAND", "cmake"), "--install", BIN_DIR, "--prefix", prefix],
                           capture_output=True, timeout=120, check=True)
            env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONDONTWRITEBYTECODE")}
            launcher = Path(prefix) / "bin" / "pi_plot"
            result = subprocess.run([launcher, "--version"], capture_output=True, timeout=60, env=env)
            self.assertEqual((result.returncode, result.stdout.decode()), (0, f"pi_plot (pi suite) {VERSION}\n"))
            # Every module is loaded before the programs are looked for.
            result = subprocess.run([launcher, "--bin-dir", prefix, Path(prefix) / "figures"], capture_output=True,
                                    timeout=60, env=env)
            self.assertEqual((result.returncode, result.stderr.decode()),
                             (1, f"pi_plot: pi_montecarlo is not in {prefix}\n"))
            self.assertEqual([p for p in Path(prefix).rglob("*") if p.suffix == ".pyc" or p.name == "__pycache__"],
                             [])

    def run_plot(self, *arguments, python=(sys.executable,)):
        with tempfile.TemporaryDirectory(prefix="pi_plot_test.") as folder:
            result = subprocess.run([*python, SOURCE_DIR / "plot" / "pi_plot.py", *arguments], capture_output=True,
                                    timeout=60, cwd=folder)
            self.assertEqual(list(Path(folder).iterdir()), [])
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def test_a_usage_error_is_one_line_and_exit_code_2(self):
        cases = (([], "no folder given for the figures"), (["a", "b"], "extra argument b"),
                 (["--version", "a", "b"], "extra argument b"), (["--bogus", "a"], "unknown option --bogus"),
                 (["-h"], "unknown option -h"), (["--bin-dir"], "option --bin-dir needs a value"),
                 (["--ipi=", "a"], "option --ipi needs a value"), (["--quick=yes", "a"], "option --quick takes no value"))
        for arguments, what in cases:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_plot(*arguments), (2, "", f"pi_plot: {what}; {pi_plot.USAGE}\n"))

    def test_help_and_version(self):
        code, shown, _ = self.run_plot("--help")
        self.assertEqual((code, shown.splitlines()[0]), (0, pi_plot.USAGE))
        self.assertEqual(self.run_plot("--vers"), (0, f"pi_plot (pi suite) {VERSION}\n", ""))

    def test_without_matplotlib_one_line_names_the_package(self):
        # Without the site's packages, Python finds no matplotlib.
        self.assertEqual(self.run_plot("--quick", "figures", python=(sys.executable, "-S")),
                         (1, "", "pi_plot: matplotlib cannot be loaded (No module named 'matplotlib'): install the "
                                 "package python3-matplotlib\n"))
