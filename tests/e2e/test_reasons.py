"""A run-time error's reason: after the report on standard output, which stays as it was, one line on standard
error with the program's name and the reason in words."""
import os
import subprocess
import tempfile
import unittest

from common import RUNTIME_ERROR_LINE
from terminal import base_env, command

COUNT_RULE = "liczba czesci musi byc liczba calkowita od -32768 do 32767"


class RuntimeErrorReasons(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="pi-reasons-")
        self.addCleanup(folder.cleanup)
        self.dir = folder.name

    def run_program(self, name, arguments=(), stdin=b""):
        # pi_montecarlo's window on SDL's driver without a screen: the log is created after the window starts.
        return subprocess.run(command(name, *arguments), input=stdin, capture_output=True, cwd=self.dir,
                              env=base_env(SDL_VIDEODRIVER="dummy"), timeout=60)

    def check(self, result, code, reason):
        self.assertEqual(result.returncode, code)
        lines = result.stdout.split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        report = RUNTIME_ERROR_LINE.match(lines[-2] + b"\r\n")
        self.assertIsNotNone(report, result.stdout)
        self.assertEqual(int(report.group(1)), code)
        self.assertEqual(result.stderr.decode(), reason + "\n")

    def test_the_count_of_pi_quadrature(self):
        for answers, code, reason in ((b"12abc\n", 106, COUNT_RULE), (b"40000\n", 201, COUNT_RULE),
                                      (b"-$8001\n", 201, COUNT_RULE),
                                      (b"0\nt\nt\n", 207, "niedozwolona operacja zmiennoprzecinkowa "
                                                          "(0 / 0 albo pierwiastek z liczby ujemnej)")):
            with self.subTest(answers=answers):
                self.check(self.run_program("pi_quadrature", stdin=answers), code, "pi_quadrature: " + reason)

    def test_a_printer_that_cannot_be_opened(self):
        os.mkdir(os.path.join(self.dir, "folder"))
        with open(os.path.join(self.dir, "file"), "w"):
            pass
        cases = (("/nonexistent/dir/p.txt", 3, "nie ma takiego katalogu"),
                 ("file/p.txt", 3, "nie ma takiego katalogu"),
                 ("folder", 5, "brak dostepu"))
        for path, code, reason in cases:
            with self.subTest(path):
                result = self.run_program("pi_bounds", ["--printer", path], stdin=b"\x1b")
                self.check(result, code, f"pi_bounds: nie mozna otworzyc drukarki {path}: {reason}")
                self.assertEqual(result.stdout[:-len(b"Runtime error 003 at 0000:0000.\r\n")], b"")

    def test_a_printer_that_takes_no_more(self):
        result = self.run_program("pi_bounds", ["--printer", "/dev/full"], stdin=b" ")
        self.check(result, 159, "pi_bounds: nie mozna pisac na drukarke: brak papieru "
                                "(drukarka albo plik nie przyjmuje wiecej)")

    def test_a_log_that_cannot_be_created(self):
        os.mkdir(os.path.join(self.dir, "ipi.dat"))
        result = self.run_program("pi_montecarlo")
        self.check(result, 5, "pi_montecarlo: nie mozna utworzyc ipi.dat: brak dostepu")
        self.assertEqual(len(result.stdout), len(b"Runtime error 005 at 0000:0000.\r\n"))


if __name__ == "__main__":
    unittest.main()
