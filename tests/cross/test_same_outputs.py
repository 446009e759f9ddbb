"""The same outputs from two builds on the same inputs: the build under test (PI_BIN_DIR, started through
PI_RUNNER, for instance an emulator) and a reference build (PI_REFERENCE_BIN_DIR), byte for byte: the plain
text on pipes, the printer copy, the screens in a terminal, pi_montecarlo's refreshes from fixed generator
states and the outcomes of the arithmetic on the differential test's operands.  Only the place in a run-time error's line may differ, since it is an offset in the program's image."""
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from common import BACKSPACE, CTRL_C, ESC, F1, SPACE  # noqa: E402
from terminal import FOLDERS, Terminal, base_env  # noqa: E402
from waiting import DEADLINE, SLOWDOWN  # noqa: E402

PROGRAMS = {**FOLDERS, "montecarlo_refreshes": "tests/cross", "extended80_outcomes": "tests/cross"}  # name: its folder
BUILDS = {"reference": ([], os.environ.get("PI_REFERENCE_BIN_DIR", "")),
          "under test": (shlex.split(os.environ.get("PI_RUNNER", "")), os.environ.get("PI_BIN_DIR", ""))}
PLACE = re.compile(rb"(Runtime error \d{3} at )[0-9A-F]{4}:[0-9A-F]{4}\.")


def command(build, name, *arguments):
    runner, folder = BUILDS[build]
    return runner + [os.path.abspath(os.path.join(folder, PROGRAMS[name], name))] + list(arguments)


def without_place(data):
    return PLACE.sub(rb"\1....:....", data)


def setUpModule():
    for build in BUILDS:
        path = command(build, "montecarlo_refreshes")[-1]
        if not os.access(path, os.X_OK):
            raise AssertionError(f"the {build} build is missing ({path}): build both first")


class SameOutputsOnPipes(unittest.TestCase):
    def run_both(self, name, stdin, *arguments, files=()):
        """Runs the program of each build at the same time, each in a folder of its own, and returns what they
        wrote: the exit code, standard output and error, and the files named (relative to the folder)."""
        with tempfile.TemporaryDirectory() as folder:
            runs = {}
            for build in BUILDS:
                os.mkdir(os.path.join(folder, build))
                runs[build] = subprocess.Popen(command(build, name, *arguments), stdin=subprocess.PIPE,
                                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=base_env(),
                                               cwd=os.path.join(folder, build))
            results = {}
            for build, run in runs.items():
                out, err = run.communicate(stdin, timeout=60 * SLOWDOWN)
                written = []
                for file in files:
                    with open(os.path.join(folder, build, file), "rb") as f:
                        written.append(f.read())
                results[build] = (run.returncode, without_place(out), without_place(err), written)
        self.assertEqual(results["reference"], results["under test"], (name, stdin[:40], arguments))
        return results["reference"]

    def test_pi_polygon_every_step_to_the_overflow(self):
        code, out, _, _ = self.run_both("pi_polygon", b" " * 160)
        self.assertEqual(code, 205)
        self.assertIn(b"   157       ", out)
        self.assertEqual(self.run_both("pi_polygon", b"  x  \x1b")[0], 0)

    def test_pi_quadrature_counts_both_ways_with_and_without_compensation(self):
        counts = [str(n) for n in (*range(1, 41), 64, 99, 100, 127, 128, 255, 256, 1000, 1023, 1024, 4096, 10000,
                                   16383, 16384, 30000, 32767, -1, -2, -7, -100, -32768)] + ["$10", "$7FFF", "-$10"]
        script = b"".join(f"{n}\n{d}\n{s}\n".encode() for n in counts for d in "tn" for s in "tn")
        code, out, _, _ = self.run_both("pi_quadrature", script)
        self.assertEqual(code, 0)
        self.assertEqual(out.count(b"k.lewy"), 4 * len(counts))
        for ending, error in ((b"0\nt\nt\n", 207), (b"12a\n", 106), (b"32768\n", 201), (b"-32769\n", 201)):
            code, out, _, _ = self.run_both("pi_quadrature", b"3\nn\nt\n" + ending)
            self.assertEqual(code, error)
            self.assertIn(b"Runtime error %d at ....:...." % error, out)

    def test_pi_bounds_every_variant_to_the_last_step_with_the_printer_copy(self):
        for variant in "ABC":
            code, out, _, (copy,) = self.run_both("pi_bounds", b"x" * 37 + b"\x1b", "--variant", variant,
                                                  "--printer", "copy.txt", files=["copy.txt"])
            self.assertEqual(code, 0)
            self.assertIn(b" 35 68719476736  ", copy)

    def test_the_arithmetic_on_the_operands_of_the_differential_test(self):
        code, out, _, _ = self.run_both("extended80_outcomes", b"")
        self.assertEqual(code, 0)
        self.assertEqual(out.count(b"\n"), 8 * (100 + 1))

    def test_pi_montecarlo_refreshes_from_fixed_generator_states(self):
        code, out, _, (log,) = self.run_both("montecarlo_refreshes", b"", "ipi.dat", files=["ipi.dat"])
        self.assertEqual(code, 0)
        self.assertEqual(len(log), 2000 * 51)
        self.assertEqual(out.count(b"\n"), 8 + 20000)


class SameScreens(unittest.TestCase):
    """The screens the text programs leave in a terminal of 80 x 25, with the keys from a script or typed.
    Typed keys are paced: each waits for the screen that the one before it brings, as a user would."""

    def assert_same(self, name, keys=b"", typed=(), arguments=()):
        """Runs the program of each build in a terminal of its own, at the same time, and compares the exit
        codes, the cursors and the screens they leave; returns the exit code."""
        with tempfile.NamedTemporaryFile(prefix="pi-keys-") as script:
            script.write(keys)
            script.flush()
            terms = {}
            try:
                for build in BUILDS:
                    terms[build] = Terminal(shlex.join(command(build, name, *arguments)),
                                            stdin_from=script.name if keys else None)
                for action, what, shown in typed:
                    for term in terms.values():
                        if action == "type":
                            term.type(what)
                        elif action == "send":
                            term.send(what)
                    for term in terms.values():
                        if shown:
                            term.wait_for(shown, timeout=DEADLINE, what=f"the screen after {what!r}")
                ends = {}
                for build, term in terms.items():
                    code = term.exit_code(timeout=60 * SLOWDOWN)
                    ends[build] = code, term.cursor(), [without_place(line.encode()) for line in term.screen()]
            finally:
                for term in terms.values():
                    term.close()
        self.assertEqual(ends["reference"], ends["under test"], name)
        return ends["reference"][0]

    def test_key_scripts(self):
        cases = [("pi_polygon", b" " * 30 + b"\x1b"), ("pi_polygon", b" " * 160),
                 ("pi_quadrature", b"1\nt\nn\n\n-$10\nn\nt\n17\nn\nt\n32767\nt\nt\n0\nt\nt\n"),
                 ("pi_bounds", b"x" * 20 + b"\x1b"), ("pi_bounds", b"x" * 40 + b"\x1b")]
        codes = [self.assert_same(name, keys=keys) for name, keys in cases]
        self.assertEqual(codes, [0, 205, 207, 0, 0])

    def test_typed_keys(self):
        def has(text):
            return lambda screen: any(text in line for line in screen)

        steps = [("wait", None, has("     1       "))]
        steps += [("send", SPACE, has(f"{k:6d}       ")) for k in range(2, 21)] + [("send", ESC, None)]
        self.assertEqual(self.assert_same("pi_polygon", typed=steps), 0)
        def bounds_step(k):
            return has(f"{k:3d}{4 * 2 ** (k - 1):12d}  ")

        steps = [("wait", None, bounds_step(1))] + [("type", "x", bounds_step(k)) for k in range(2, 13)]
        steps += [("send", F1, has("Esc konczy program")), ("type", "x", bounds_step(13)),
                  ("send", ESC, None)]
        self.assertEqual(self.assert_same("pi_bounds", typed=steps, arguments=("--variant", "A")), 0)
        count_question = " Na ile rownych czesci podzielic przedzial calkowania?"

        def at_the_count_question_after(count):
            return lambda screen: (f"{count_question} {count}" in screen
                                   and [line for line in screen if line][-1] == count_question)

        steps = [("wait", None, has(count_question)), ("type", "25\rn\rt\r$100\rt\rn\r-3\rt\rt\r7x", has(f"{count_question} 7x")),
                 ("send", BACKSPACE, None), ("type", "\rt\rn\r", at_the_count_question_after(7)),
                 ("send", CTRL_C, None)]
        self.assertEqual(self.assert_same("pi_quadrature", typed=steps), 255)


if __name__ == "__main__":
    unittest.main()
