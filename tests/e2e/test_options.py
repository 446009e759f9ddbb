"""Every program's command line as its user meets it: --help, --version, and usage errors."""
import os
import re
import subprocess
import tempfile
import unittest

from terminal import BUILT, base_env, command, needs_montecarlo

PROGRAMS = BUILT
VERSION = re.compile(r"^(pi_\w+) \(pi suite\) \d+\.\d+\.\d+\n$")


class CommandLineOptions(unittest.TestCase):
    def run_program(self, name, *arguments, cwd=None, env=None):
        """Runs without a display and with a key script that would end a text program at once, so that a
        program that took an option for a run would still end, in a folder of its own."""
        if cwd is None:
            folder = tempfile.TemporaryDirectory(prefix="pi-options-")
            self.addCleanup(folder.cleanup)
            cwd = folder.name
        environment = base_env(**(env or {}))
        return subprocess.run(command(name, *arguments), input=b"\x1b", capture_output=True,
                              env=environment, cwd=cwd, timeout=30)

    def test_help_writes_the_usage_the_keys_and_the_exit_codes(self):
        for name in PROGRAMS:
            with self.subTest(name):
                result = self.run_program(name, "--help")
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                text = result.stdout.decode("ascii")  # Polish without diacritics
                self.assertTrue(text.startswith(f"uzycie: {name} "), text)
                self.assertIn("[--help] [--version]", text.splitlines()[0])
                for heading in ("Opcje:", "Klawisze", "Kody wyjscia:"):
                    self.assertIn(heading, text)
                self.assertRegex(text, r"(?m)^  --help +ten opis\n  --version +nazwa i wersja programu$")
                self.assertNotIn("\r", text)

    def test_version(self):
        for name in PROGRAMS:
            with self.subTest(name):
                result = self.run_program(name, "--version")
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                match = VERSION.match(result.stdout.decode())
                self.assertIsNotNone(match, result.stdout)
                self.assertEqual(match.group(1), name)

    def test_usage_errors_are_one_line_on_standard_error_and_exit_code_2(self):
        OWN_OPTIONS = {"pi_bounds": "[--variant A|B|C] [--printer PLIK] ", "pi_montecarlo": "[--rate N] "}
        cases = [(["--colour"], "nieznana opcja --colour"), (["-h"], "nieznana opcja -h"),
                 (["extra"], "zbedny argument extra"), (["--help=1"], "opcja --help nie ma wartosci"),
                 (["--version", "extra"], "zbedny argument extra")]
        for name in PROGRAMS:
            for arguments, message in cases:
                with self.subTest(name=name, arguments=arguments):
                    result = self.run_program(name, *arguments)
                    self.assertEqual((result.returncode, result.stdout), (2, b""))
                    self.assertEqual(result.stderr.decode(), f"{name}: {message}; uzycie: {name} "
                                     + OWN_OPTIONS.get(name, "") + "[--help] [--version]\n")

    def test_an_ambiguous_beginning_of_an_option(self):
        result = self.run_program("pi_bounds", "--v")
        self.assertEqual(result.returncode, 2)
        self.assertTrue(result.stderr.startswith(b"pi_bounds: niejednoznaczna opcja --v;"), result.stderr)
        result = self.run_program("pi_bounds", "--vers")
        self.assertEqual(result.returncode, 0)
        self.assertTrue(VERSION.match(result.stdout.decode()))

    @needs_montecarlo
    def test_pi_montecarlo_with_help_or_version_opens_no_window_and_leaves_ipi_dat_alone(self):
        # With a display that does not exist, a window that were tried would end the program with exit
        # code 1, and the log would be emptied first.
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "ipi.dat")
            with open(log, "wb") as f:
                f.write(b"the last run's lines\r\n")
            for arguments in (["--help"], ["--version"], ["--colour"]):
                result = self.run_program("pi_montecarlo", *arguments, cwd=folder, env={"DISPLAY": ":999"})
                self.assertIn(result.returncode, (0, 2), arguments)
                with open(log, "rb") as f:
                    self.assertEqual(f.read(), b"the last run's lines\r\n", arguments)
            os.remove(log)
            self.run_program("pi_montecarlo", "--help", cwd=folder)
            self.assertEqual(os.listdir(folder), [])


if __name__ == "__main__":
    unittest.main()
