"""pi_bounds as its user meets it: in a terminal of 80 x 25, with its options and its printer copy."""
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

from common import CTRL_BACKSLASH, CTRL_C, CTRL_Z, DOWN, ESC, F1, RUNTIME_ERROR, SPACE, letter
from terminal import Terminal, base_env, command, command_line
from waiting import Process

HEADER = [
    "   Wariant = C",
    "                     Esc - koniec,   F1 - pomoc,   Inny - c.d.",
    "",
    "nr kr.  l. bokow     przybl z dolu            przybl z gory          g-d",
    "                     d-\u03c0                      g-\u03c0",
    "",
]
STEP_1 = ["  1           4   2.82842712474619E+0000   4.00000000000000E+0000  1.2E+0000",
          "                 -3.1E-0001                8.6E-0001"]
STEP_2 = ["  2           8   3.06146745892072E+0000   3.31370849898476E+0000  2.5E-0001",
          "                 -8.0E-0002                1.7E-0001"]


def step_prefix(k):
    return f"{k:3d}{4 * 2 ** (k - 1):12d}  "


class BoundsInATerminal(unittest.TestCase):
    def start(self, *arguments):
        self.term = Terminal(command_line("pi_bounds", *arguments))
        self.addCleanup(self.term.close)
        return self.term

    def test_header_and_first_row_then_esc_as_the_first_key(self):
        t = self.start()
        screen = t.wait_for_row(8, STEP_1[1])
        self.assertEqual(screen[:8], HEADER + STEP_1)
        t.send(ESC)
        self.assertEqual(t.exit_code(), 0)
        self.assertEqual(t.screen()[:10], HEADER + STEP_1 + ["", ""])
        self.assertEqual(t.cursor(), (1, 9))
        self.assertTrue(t.modes_restored())

    def test_a_key_with_one_code_is_one_step_and_a_cursor_key_two(self):
        t = self.start()
        t.wait_for_row(8, STEP_1[1])
        t.send(letter("x"))
        t.wait_for_row(9, STEP_2[0])
        t.send(DOWN)
        t.wait_for(lambda s: s[12].startswith(step_prefix(4)), what="step 4")
        self.assertEqual(t.screen()[8:11],
                         STEP_2 + [step_prefix(3) + " 3.12144515225805E+0000   3.18259787807453E+0000  6.1E-0002"])

    def test_the_window_scrolls_while_step_10_is_written_and_rows_1_to_6_stay(self):
        t = self.start()
        t.wait_for_row(8, STEP_1[1])
        for k in range(2, 10):
            t.send(SPACE)
            t.wait_for(lambda s, k=k: s[6 + 2 * (k - 1)].startswith(step_prefix(k)), what=f"step {k}")
        self.assertEqual(t.row(25), "")
        t.send(SPACE)
        screen = t.wait_for(lambda s: s[22].startswith(step_prefix(10)), what="step 10")
        self.assertEqual(screen[:6], HEADER)
        self.assertEqual(screen[6:8], STEP_2)  # step 1 has scrolled out of the window
        self.assertEqual(screen[24], "")
        self.assertEqual(t.cursor(), (1, 25))

    def test_f1_shows_the_help_without_a_step(self):
        t = self.start()
        t.wait_for_row(8, STEP_1[1])
        t.send(F1)
        screen = t.wait_for_text("POMOC")
        self.assertEqual(screen[8], " POMOC")
        self.assertTrue(any("Esc konczy program" in line for line in screen))
        t.send(SPACE)
        screen = t.wait_for(lambda s: any(line.startswith(step_prefix(2)) for line in s), what="step 2")
        self.assertFalse(any(line.startswith(step_prefix(3)) for line in screen))

    def test_variant_a(self):
        t = self.start("--variant", "A")
        screen = t.wait_for_row(8, STEP_1[1])
        self.assertEqual(screen[0], "   Wariant = A")
        self.assertEqual(screen[6:8], STEP_1)

    def test_ctrl_c(self):
        t = self.start()
        t.wait_for_row(8, STEP_1[1])
        t.send(CTRL_C)
        self.assertEqual(t.exit_code(), 255)
        self.assertEqual(t.row(9), "^C")
        self.assertTrue(t.modes_restored())

    def test_a_printer_that_cannot_be_opened(self):
        t = self.start("--printer", "/nonexistent/p")
        self.assertEqual(t.exit_code(), 3)  # path not found: the file would be created
        screen = t.screen()
        self.assertEqual(RUNTIME_ERROR.match(screen[0]).group(1), "003")
        self.assertEqual(screen[1], "pi_bounds: nie mozna otworzyc drukarki /nonexistent/p: nie ma takiego katalogu")
        self.assertEqual(screen[2:], [""] * 23)
        self.assertTrue(t.modes_restored())

    def test_a_full_printer_stops_it_after_the_screen_shows_the_lines(self):
        t = self.start("--printer", "/dev/full")
        self.assertEqual(t.exit_code(), 159)  # out of paper: the device takes no more
        screen = t.screen()
        self.assertEqual(screen[:5], HEADER[:5])
        self.assertEqual(RUNTIME_ERROR.match(screen[5]).group(1), "159")

    def test_a_printer_that_fails_mid_run(self):
        # A file of at most 1024 bytes takes the header and a few steps.
        self.term = Terminal(f"ulimit -f 1; {command_line('pi_bounds', '--printer', 'copy.txt')}")
        self.addCleanup(self.term.close)
        t = self.term
        t.wait_for_row(8, STEP_1[1])
        for k in range(2, 12):
            t.send(SPACE)
            t.wait_for(lambda s, k=k: t.exited() or any(line.startswith(step_prefix(k)) for line in s),
                       what=f"step {k} or the end")
            if t.exited():
                break
        self.assertEqual(t.exit_code(), 159)
        screen = t.screen()
        failed = next(i for i, line in enumerate(screen) if RUNTIME_ERROR.match(line))
        self.assertRegex(screen[failed - 2], r"^  [5-9]")  # the row of the failing step is on the screen
        # The line the limit cut is taken back: the copy ends with a whole line.
        with open(os.path.join(t.dir, "copy.txt"), "rb") as f:
            copy = f.read()
        self.assertGreater(len(copy), 1024 - 80)
        self.assertLess(len(copy), 1024)
        self.assertTrue(copy.endswith(b"\r\n"))
        last_line = copy[:-2].rsplit(b"\r\n", 1)[-1].decode()
        self.assertIn(last_line, screen[failed - 3:failed - 1])  # before the line that failed

    def test_a_fifo_without_a_reader_is_a_printer_that_is_not_ready(self):
        folder = tempfile.mkdtemp(prefix="pi-bounds-fifo-")
        self.addCleanup(shutil.rmtree, folder, True)
        fifo = os.path.join(folder, "printer")
        os.mkfifo(fifo)
        t = self.start("--printer", fifo)
        self.assertEqual(t.exit_code(), 152)
        screen = t.screen()
        self.assertEqual(RUNTIME_ERROR.match(screen[0]).group(1), "152")
        # The reason follows on standard error, over as many rows as the long path takes.
        reason = (f"pi_bounds: nie mozna otworzyc drukarki {fifo}: "
                  "drukarka nie jest gotowa (zajeta, odlaczona albo zamknieta)")
        rows = -(-len(reason) // 80)
        self.assertEqual("".join(row.ljust(80) for row in screen[1:1 + rows]).rstrip(), reason)
        self.assertEqual(screen[1 + rows:], [""] * (24 - rows))
        self.assertTrue(t.modes_restored())

    def test_ctrl_z_and_ctrl_backslash_are_a_step_each_where_it_cannot_be_suspended(self):
        # The shell of the terminal runs it without job control: nothing could
        # continue it after a stop.
        t = self.start()
        t.wait_for_row(8, STEP_1[1])
        for k, key in ((2, CTRL_Z), (3, CTRL_BACKSLASH), (4, SPACE)):
            t.send(key)
            t.wait_for(lambda s, k=k: s[6 + 2 * (k - 1)].startswith(step_prefix(k)), what=f"step {k}")
        t.send(ESC)
        self.assertEqual(t.exit_code(), 0)
        self.assertTrue(t.modes_restored())

    def test_a_hang_up_ignored_at_start_stays_ignored(self):
        self.term = Terminal(f"bash -c \"trap '' HUP; {command_line('pi_bounds')}\"")
        self.addCleanup(self.term.close)
        t = self.term
        t.wait_for_row(8, STEP_1[1])
        process = Process(t.program_pid("pi_bounds"))
        program_modes = t.terminal_modes()
        os.kill(process.pid, signal.SIGHUP)
        process.wait_until_signals_taken()
        self.assertEqual(t.terminal_modes(), program_modes)
        t.send(SPACE)
        t.wait_for_row(9, STEP_2[0])
        t.send(ESC)
        self.assertEqual(t.exit_code(), 0)
        self.assertTrue(t.modes_restored())

class BoundsOptions(unittest.TestCase):
    def run_bounds(self, *arguments, stdin=b"\x1b"):
        return subprocess.run(command("pi_bounds", *arguments), input=stdin, capture_output=True,
                              env=base_env(), timeout=30)

    def test_the_printer_copy_in_a_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "printer.out")
            with open(path, "wb") as f:
                f.write(b"old contents that must go" * 100)
            result = self.run_bounds("--printer", path, stdin=b" \x1b")
            self.assertEqual(result.returncode, 0)
            with open(path, "rb") as f:
                data = f.read()
        expected = ("   Wariant = C\r\n\r\n"
                    "nr kr.  l. bokow     przybl z dolu            przybl z gory          g-d\r\n"
                    "                     d-\xe3                      g-\xe3  \r\n").encode("latin-1")
        expected += b"".join(line.encode() + b"\r\n" for line in STEP_1 + STEP_2)
        self.assertEqual(data, expected)

    def test_unknown_options_and_values_are_usage_errors(self):
        for arguments in (["--colour"], ["--variant", "D"], ["--variant"], ["--printer"], ["extra"],
                          ["--variant=AB"]):
            result = self.run_bounds(*arguments)
            self.assertEqual(result.returncode, 2, arguments)
            self.assertEqual(result.stdout, b"", arguments)
            lines = result.stderr.decode().splitlines()
            self.assertEqual(len(lines), 1, arguments)
            self.assertIn("uzycie: pi_bounds [--variant A|B|C] [--printer PLIK] [--help]", lines[0])

    def test_help_and_the_option_forms(self):
        result = self.run_bounds("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"--variant A|B|C", result.stdout)
        result = self.run_bounds("--variant=b")
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"   Wariant = B\r\n"))


if __name__ == "__main__":
    unittest.main()
