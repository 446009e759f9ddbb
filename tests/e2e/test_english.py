"""The text programs in English, as an English-speaking user meets them: each screen with its texts in the
places of the Polish ones and every number where, and as, the Polish run shows it; the answers; the command
line and the reasons of a run-time error, whose report itself stays the same."""
import os
import re
import subprocess
import tempfile
import unittest

from common import ENTER, F1, RUNTIME_ERROR_LINE, SPACE
from terminal import BUILT, Terminal, base_env, command, command_line

PI = "\u03c0"
# The environments that choose English: an English locale, and LANGUAGE alone (also under C, where gettext
# itself would not read it).
ENGLISH = {
    "en_US.UTF-8": {"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"},
    "LANGUAGE=en": {"LANGUAGE": "en"},
    "LANGUAGE=en under C": {"LC_ALL": "C", "LANGUAGE": "en"},
}
# And those that keep Polish although English is installed.
POLISH = {
    "C.UTF-8": {},
    "pl_PL.UTF-8": {"LANG": "pl_PL.UTF-8", "LC_ALL": "pl_PL.UTF-8"},
    "LANGUAGE=pl:en": {"LANG": "pl_PL.UTF-8", "LANGUAGE": "pl:en"},
    "C": {"LC_ALL": "C"},
    "POSIX": {"LC_ALL": "POSIX"},
}

# A number as the tables write it: an integer or the scientific form, not a digit inside a text ("3/8").
NUMBER = re.compile(r"(?<![\w/.])-?\d+(?:\.\d+E[+-]\d{4})?(?![\w/])")
SCIENTIFIC = re.compile(r"\d\.\d+E[+-]\d{4}")


def numbers_by_row(lines):
    """Each table row's numbers with their columns: the rows that hold a number in the scientific form."""
    return [[(m.start(), m.group()) for m in NUMBER.finditer(line)] if SCIENTIFIC.search(line) else None
            for line in lines]


POLYGON_HEADER = [
    " THE SPACE KEY DOUBLES THE NUMBER OF THE POLYGON'S SIDES.",
    " THE Esc KEY ENDS THE CALCULATION",
    f"   STEP           APPROXIMATION {PI}        DIFFERENCE = APPROXIMATION-{PI}",
    "",
]
BOUNDS_HEADER = [
    "   Variant = C",
    "                     Esc - end,      F1 - help,    Other - next",
    "",
    "step    sides        lower bound              upper bound            u-l",
    f"                     l-{PI}                      u-{PI}",
    "",
]
BOUNDS_HELP = [
    " HELP",
    f" The program looks for {PI} between the half-perimeters of the regular polygons",
    " inscribed in the circle of radius 1 (lower bound) and circumscribed about it",
    " (upper bound), from the square on, and doubles their sides at every step.",
    " Esc ends the program, F1 shows this help, any other key - the next step.",
    " Variant: A - sin from the previous cos, cos from the new sin;",
    "          B - sin and cos from the previous cos;",
    "          C - cos from the previous cos, sin from the new cos.",
]
COUNT_Q = " Into how many equal parts do you divide the interval? "
DIRECTION_Q = " Sum leftmost first? (y/n)"
SUMMATION_Q = " Do we use Moeller's summing algorithm? (y/n)"
HEADING = f" THE APPROXIMATIONS OF {PI} COMPUTED"
# Count 1 from the left: rows 1, 2 and 6 whole, the pieces of every row at the Polish ones' columns.
QUADRATURE_ROWS = {
    0: " no 1  value:  4.00000000000000E+0000  error:  8.58407346410207E-0001  l.rect.",
    1: " no 2  value:  0.00000000000000E+0000  error: -3.14159265358979E+0000  r.rect.",
    5: " no 6  value:  3.03224755112387E+0000  error: -1.09345102465920E-0001  3/8 rule",
}
RULES = ["l.rect.", "r.rect.", "midpoint", "trapez.", "Simpson", "3/8 rule"]


def quadrature_cycle(count, direction, summation):
    """The text rows of one cycle (the table's rows are compared with the Polish run's)."""
    return [COUNT_Q + count, DIRECTION_Q + direction, SUMMATION_Q + summation, "", HEADING]


class EnglishInATerminal(unittest.TestCase):
    """Each screen twice, in Polish and in English, after the same keys."""

    def run_screens(self, name, use, *arguments, env=None):
        """`use(terminal, language)` presses the keys and waits for the screen to compare."""
        screens = {}
        for language, environment in (("pl", {}), ("en", env or ENGLISH["en_US.UTF-8"])):
            t = Terminal(command_line(name, *arguments), env=environment)
            self.addCleanup(t.close)
            use(t, language)
            screens[language] = t.screen()
        self.assertEqual(numbers_by_row(screens["en"]), numbers_by_row(screens["pl"]))
        return screens["pl"], screens["en"]

    def test_pi_polygon(self):
        def two_steps(t, _):
            for step in (1, 2, 3):
                t.wait_for(lambda s: len(s) >= 4 + step and s[3 + step].startswith(f"{step:6d}"), what=f"step {step}")
                t.wait_for_bells(step)  # each wait for a key empties the keyboard's buffer, then beeps
                if step < 3:
                    t.send(SPACE)

        for language in ("en_US.UTF-8", "LANGUAGE=en"):
            with self.subTest(language):
                polish, english = self.run_screens("pi_polygon", two_steps, env=ENGLISH[language])
                self.assertEqual(english[:4], POLYGON_HEADER)
                self.assertEqual(english[4:], polish[4:])

    def test_pi_bounds_with_its_help(self):
        def two_steps_and_help(t, _):
            t.wait_for(lambda s: s[7] != "", what="step 1")
            t.send(SPACE)
            t.wait_for(lambda s: s[9] != "", what="step 2")
            t.send(F1)
            t.wait_for(lambda s: s[17] != "", what="the help")

        polish, english = self.run_screens("pi_bounds", two_steps_and_help)
        self.assertEqual(english[:6], BOUNDS_HEADER)
        self.assertEqual(english[6:10], polish[6:10])
        self.assertEqual(english[10:18], BOUNDS_HELP)

    def test_pi_quadrature_with_y_and_t_as_yes(self):
        # In English y means yes, and t still does: the same table as the Polish t and t.
        answers = {"pl": ["1", "t", "t"], "en": ["1", "y", "t"]}

        def one_cycle(t, language):
            for row, answer in enumerate(answers[language], 1):
                t.wait_for(lambda s: len(s) >= row and s[row - 1].endswith(("? ", "?", ")")), what=f"question {row}")
                t.type(answer)
                t.send(ENTER)
            t.wait_for(lambda s: len(s) >= 13 and s[12] != "", what="the next question")

        polish, english = self.run_screens("pi_quadrature", one_cycle)
        self.assertEqual(english[:5], quadrature_cycle("1", "y", "t"))
        for row, text in QUADRATURE_ROWS.items():
            self.assertEqual(english[5 + row], text)
        for row, rule in enumerate(RULES):
            self.assertTrue(english[5 + row].endswith("  " + rule), english[5 + row])
        self.assertEqual(english[11:13], ["", COUNT_Q.rstrip()])


class EnglishOnPipes(unittest.TestCase):
    """The same programs with a script of keys or answers on standard input and plain output."""

    def outputs(self, name, stdin, environment, *arguments):
        result = subprocess.run(command(name, *arguments), input=stdin, capture_output=True,
                                env=base_env(**environment), timeout=60)
        return result.returncode, result.stdout.decode("utf-8").split("\r\n")

    def compare(self, name, stdin, header_rows, english_header, *arguments, polish_stdin=None):
        for language, environment in ENGLISH.items():
            with self.subTest(name=name, language=language):
                # Without UTF-8 the plain output writes pi as p, in either language.
                plain = environment.get("LC_ALL") == "C"
                polish_code, polish = self.outputs(name, polish_stdin or stdin, {"LC_ALL": "C"} if plain else {},
                                                   *arguments)
                code, english = self.outputs(name, stdin, environment, *arguments)
                self.assertEqual(code, polish_code)
                expected_header = [line.replace(PI, "p") for line in english_header] if plain else english_header
                self.assertEqual([line.rstrip() for line in english[:header_rows]], expected_header)
                self.assertEqual(numbers_by_row(english), numbers_by_row(polish))
                self.assertEqual(len(english), len(polish))

    def test_pi_polygon(self):
        self.compare("pi_polygon", b" " * 30 + b"\x1b", 3, POLYGON_HEADER[:3])

    def test_pi_bounds(self):
        self.compare("pi_bounds", b"  \x00;\x1b", 5, BOUNDS_HEADER[:5])

    def test_pi_quadrature_answers(self):
        # y, Y, t and T mean yes in English; n, x and a blank no; the Polish run answers t for each yes.
        english = b"7\ny\nY\n-3\nt\nT\n12\nn\nx\n5\n \ny\n"
        polish = b"7\nt\nT\n-3\nt\nT\n12\nn\nx\n5\n \nt\n"
        self.compare("pi_quadrature", english, 4, quadrature_cycle("7", "y", "Y")[:4], polish_stdin=polish)

    def test_the_printer_copy_keeps_its_bytes(self):
        with tempfile.TemporaryDirectory(prefix="pi-e2e-") as folder:
            copy = os.path.join(folder, "copy.txt")
            code, _ = self.outputs("pi_bounds", b" \x1b", ENGLISH["en_US.UTF-8"], "--printer", copy)
            self.assertEqual(code, 0)
            with open(copy, "rb") as f:
                printed = f.read()
        lines = printed.split(b"\r\n")
        self.assertEqual(lines[:4], [b"   Variant = C", b"", BOUNDS_HEADER[3].encode(),
                                     b"                     l-\xe3                      u-\xe3  "])
        self.assertEqual(lines[4], b"  1           4   2.82842712474619E+0000   4.00000000000000E+0000  1.2E+0000")
        self.assertEqual(len(lines), 4 + 4 + 1)  # two steps of two lines, and nothing after the last CR LF
        self.assertNotIn(b"\n", printed.replace(b"\r\n", b""))
        self.assertTrue(all(32 <= byte < 127 or byte in (0x0D, 0x0A, 0xE3) for byte in printed))

    def test_polish_stays_polish(self):
        for language, environment in POLISH.items():
            with self.subTest(language):
                code, lines = self.outputs("pi_bounds", b"\x1b", environment)
                self.assertEqual((code, lines[0]), (0, "   Wariant = C"))
                result = subprocess.run(command("pi_polygon", "--bogus"), capture_output=True,
                                        env=base_env(**environment), timeout=30)
                self.assertTrue(result.stderr.startswith(b"pi_polygon: nieznana opcja --bogus; uzycie: "))


class EnglishCommandLineAndReasons(unittest.TestCase):
    def run_program(self, name, *arguments, stdin=b"", environment=ENGLISH["en_US.UTF-8"]):
        return subprocess.run(command(name, *arguments), input=stdin, capture_output=True,
                              env=base_env(**environment), timeout=30)

    def test_help_in_english(self):
        for name, line in (("pi_polygon", "  Space   the next step (with a beep)"),
                           ("pi_quadrature", "  Enter              ends the line"),
                           ("pi_bounds", "  --printer FILE   a copy of the table to a printer (a device) or to a file"),
                           ("pi_montecarlo", "  --help     this description")):
            if name not in BUILT:
                continue
            for language, environment in ENGLISH.items():
                with self.subTest(name=name, language=language):
                    result = self.run_program(name, "--help", environment=environment)
                    self.assertEqual(result.returncode, 0)
                    text = result.stdout.decode("ascii").splitlines()
                    self.assertTrue(text[0].startswith(f"usage: {name} "), text[0])
                    self.assertIn("Options:", text)
                    self.assertIn(line, text)
                    self.assertTrue(all(len(row) < 80 for row in text))

    def test_usage_errors_in_english(self):
        cases = [
            ("pi_polygon", ["--bogus"], "unknown option --bogus"),
            ("pi_polygon", ["extra"], "an argument too many: extra"),
            ("pi_bounds", ["--variant", "D"], "unknown variant 'D'"),
            ("pi_bounds", ["--printer="], "an empty path of the printer"),
            ("pi_bounds", ["--v"], "ambiguous option --v"),
            ("pi_quadrature", ["--help=x"], "the option --help takes no value"),
            ("pi_bounds", ["--variant"], "no value for the option --variant"),
        ]
        for name, arguments, what in cases:
            with self.subTest(name=name, arguments=arguments):
                result = self.run_program(name, *arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertRegex(result.stderr.decode("ascii"), rf"^{name}: {re.escape(what)}; usage: {name} \[.*\]\n$")

    def test_run_time_reasons_in_english_and_the_report_as_it_is(self):
        cases = [
            ("pi_quadrature", [], b"abc\n", 106,
             "pi_quadrature: the number of parts must be an integer from -32768 to 32767"),
            ("pi_quadrature", [], b"0\nt\nt\n", 207,
             "pi_quadrature: invalid floating-point operation (0 / 0 or the square root of a negative number)"),
            ("pi_bounds", ["--printer", "/nonexistent/copy.txt"], b"\x1b", 3,
             "pi_bounds: cannot open the printer /nonexistent/copy.txt: no such folder"),
            ("pi_bounds", ["--printer", "/dev/full"], b" ", 159,
             "pi_bounds: cannot write to the printer: out of paper (the printer or the file takes no more)"),
            ("pi_polygon", [], b" " * 160, 205,
             "pi_polygon: floating-point overflow: the result does not fit the number"),
        ]
        for name, arguments, stdin, code, reason in cases:
            with self.subTest(name=name, code=code):
                result = self.run_program(name, *arguments, stdin=stdin)
                self.assertEqual(result.returncode, code)
                report = result.stdout[result.stdout.rfind(b"Runtime error"):]
                self.assertRegex(report, RUNTIME_ERROR_LINE)
                self.assertEqual(report[14:17], b"%03d" % code)
                self.assertEqual(result.stderr.decode("ascii"), reason + "\n")


if __name__ == "__main__":
    unittest.main()
