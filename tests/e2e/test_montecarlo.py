"""pi_montecarlo as its user meets it: a window on a (virtual) desktop, keys, and the log ipi.dat."""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from terminal import Terminal, base_env, program
from xserver import XServer

BLACK, GREY, WHITE = (0, 0, 0), (0xAA, 0xAA, 0xAA), (0xFF, 0xFF, 0xFF)
LABELS = {25: " Ilosc p. w kole :", 55: " Ilosc p. w kwadr.:", 85: " Wartosc Pi :", 115: " Przyblizenie Pi :",
          145: " Blad : ", 100: "3.141592653589793240"}
VALUE_ROWS = (40, 70, 130, 160)
LOG_LINE = re.compile(rb"^ \d\.\d{14}E[+-]\d{4}    \d\.\d{14}E[+-]\d{4}\r\n$")
RUNTIME_ERROR = re.compile(rb"^Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")


def white_columns(shot, y):
    """The x of every white pixel in the 8 rows of text from y, right of the square's side (x = 478) and of
    the one column beside it where points land."""
    return {x for r in range(y, y + 8) for x, pixel in enumerate(shot[r]) if pixel == WHITE and x >= 480}


class MonteCarloOnADesktop(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.close)
        self.dir = tempfile.mkdtemp(prefix="pi-montecarlo-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.log = os.path.join(self.dir, "ipi.dat")

    def start(self, env=None):
        environment = base_env(**self.x.env(), **(env or {}))
        self.process = subprocess.Popen([program("pi_montecarlo")], cwd=self.dir, env=environment,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(self.stop)
        return self.x.find_window("pi_montecarlo")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()

    def exit_code(self, timeout=10):
        return self.process.wait(timeout=timeout)

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def log_lines(self):
        with open(self.log, "rb") as f:
            data = f.read()
        self.assertEqual(len(data) % 51, 0)
        lines = [data[i:i + 51] for i in range(0, len(data), 51)]
        for line in lines:
            self.assertRegex(line, LOG_LINE)
        return lines

    def test_the_picture_the_values_and_two_keys(self):
        window = self.start()
        self.assertEqual(self.x.geometry(window)[2:], (640, 480))
        time.sleep(0.5)
        shot = self.x.screenshot(window)
        colours = {pixel for row in shot for pixel in row}
        self.assertLessEqual(colours, {BLACK, GREY, WHITE})
        # The top and left sides of the outline, which no point reaches.
        self.assertEqual({shot[0][x] for x in range(479)}, {WHITE})
        self.assertEqual({shot[y][0] for y in range(479)}, {WHITE})
        self.assertEqual(shot[0][479], BLACK)
        self.assertIn(GREY, {shot[y][x] for y in range(1, 478) for x in range(1, 478)})
        # The labels and the pi text start at x = 478, 8 pixels a character.
        for y, text in LABELS.items():
            columns = white_columns(shot, y)
            self.assertLess(min(columns), 478 + 8 * (len(text) - len(text.lstrip()) + 1), y)
            self.assertGreaterEqual(max(columns), 478 + 8 * (len(text.rstrip()) - 1), y)
            self.assertLess(max(columns), 478 + 8 * len(text.rstrip()), y)
        for y in VALUE_ROWS:  # drawn at the first refresh, 20 characters ending at x = 637
            self.assertTrue(white_columns(shot, y), y)
            self.assertLessEqual(max(white_columns(shot, y)), 637)
        self.assertFalse({x for y in range(170, 480) for x in range(480, 640) if shot[y][x] != BLACK})

        self.x.key(window, "space")
        time.sleep(0.3)
        cpu_before = self.cpu_seconds()
        first = self.x.screenshot(window)
        lines = len(self.log_lines())
        time.sleep(0.3)
        self.assertEqual(self.x.screenshot(window), first)  # the sampling has stopped
        self.assertEqual(len(self.log_lines()), lines)
        self.assertGreater(lines, 0)
        self.assertIsNone(self.process.poll())
        self.assertLess(self.cpu_seconds() - cpu_before, 0.3)  # the final wait does not spin
        self.x.key(window, "q")
        self.assertEqual(self.exit_code(), 0)
        self.assertEqual(len(self.log_lines()), lines)

    def test_a_cursor_key_does_not_stop_the_sampling(self):
        window = self.start()
        time.sleep(0.3)
        self.x.key(window, "Left")
        before = len(self.log_lines())
        time.sleep(0.5)
        self.assertGreater(len(self.log_lines()), before)
        self.x.key(window, "Return")
        time.sleep(0.2)
        self.x.key(window, "Escape")
        self.assertEqual(self.exit_code(), 0)

    def test_closing_the_window_ends_it_like_the_final_key(self):
        window = self.start()
        time.sleep(0.3)
        self.x.close_window(window)
        self.assertEqual(self.exit_code(), 0)
        self.assertGreater(len(self.log_lines()), 0)

    def test_ctrl_c_in_the_window_is_the_break_key_and_the_log_keeps_whole_lines(self):
        window = self.start()
        time.sleep(0.3)
        self.x.key(window, "ctrl+c")
        self.assertEqual(self.exit_code(), 255)
        self.assertGreater(len(self.log_lines()), 0)

    def test_sigterm_keeps_whole_lines(self):
        self.start()
        time.sleep(0.3)
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.exit_code(), -signal.SIGTERM)
        self.assertGreater(len(self.log_lines()), 0)

    def test_a_log_that_cannot_be_created_stops_it_before_any_window(self):
        os.mkdir(self.log)
        environment = base_env(**self.x.env())
        result = subprocess.run([program("pi_montecarlo")], cwd=self.dir, env=environment, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=10)
        self.assertEqual(result.returncode, 5)
        self.assertEqual(RUNTIME_ERROR.match(result.stdout).group(1), b"005")
        self.assertEqual(self.x.run("xdotool", "search", "--class", "pi_montecarlo").stdout, b"")


class MonteCarloOnALargeDesktop(unittest.TestCase):
    def test_the_window_is_the_largest_whole_multiple_that_fits(self):
        x = XServer(1400, 1100)
        self.addCleanup(x.close)
        with tempfile.TemporaryDirectory() as folder:
            process = subprocess.Popen([program("pi_montecarlo")], cwd=folder, env=base_env(**x.env()),
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
            try:
                window = x.find_window("pi_montecarlo")
                self.assertEqual(x.geometry(window)[2:], (1280, 960))
                name = x.run("xdotool", "getwindowname", str(window)).stdout.decode()
                self.assertIn("pi_montecarlo", name)
                deadline = time.monotonic() + 10
                shot = x.screenshot(window)
                while shot[0][0] != WHITE and time.monotonic() < deadline:  # the first frame is being shown
                    time.sleep(0.05)
                    shot = x.screenshot(window)
                self.assertEqual({shot[0][c] for c in range(2 * 479)}, {WHITE})  # each pixel is 2 x 2
                self.assertEqual({shot[1][c] for c in range(2 * 479)}, {WHITE})
            finally:
                process.kill()
                process.wait()


class MonteCarloWithKeysFromItsTerminal(unittest.TestCase):
    def test_keys_typed_in_the_terminal_stop_and_end_it(self):
        x = XServer()
        self.addCleanup(x.close)
        term = Terminal(program("pi_montecarlo"), env=x.env())
        self.addCleanup(term.close)
        x.find_window("pi_montecarlo")
        time.sleep(0.3)
        log = os.path.join(term.dir, "ipi.dat")
        term.send("Space")
        time.sleep(0.3)
        size = os.path.getsize(log)
        time.sleep(0.3)
        self.assertEqual(os.path.getsize(log), size)
        self.assertGreater(size, 0)
        self.assertEqual(size % 51, 0)
        term.send("x")
        self.assertEqual(term.exit_code(), 0)
        self.assertTrue(term.modes_restored())
        self.assertEqual(term.screen(), [""] * 25)  # the terminal is left as it was


class MonteCarloWithoutADisplay(unittest.TestCase):
    def test_no_display_gives_the_message_exit_1_and_an_empty_log(self):
        with tempfile.TemporaryDirectory() as folder:
            environment = base_env(HOME=folder)
            result = subprocess.run([program("pi_montecarlo")], cwd=folder, env=environment,
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout, b"Grafika nie zostala zainicjowana: brak ekranu graficznego.\r\n")
            self.assertEqual(os.path.getsize(os.path.join(folder, "ipi.dat")), 0)

    def test_a_driver_without_display_asked_for_by_name_runs(self):
        with tempfile.TemporaryDirectory() as folder:
            environment = base_env(SDL_VIDEODRIVER="dummy")
            process = subprocess.Popen([program("pi_montecarlo")], cwd=folder, env=environment,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
            time.sleep(0.5)
            process.send_signal(signal.SIGHUP)
            process.communicate(timeout=10)
            self.assertEqual(process.returncode, -signal.SIGHUP)
            size = os.path.getsize(os.path.join(folder, "ipi.dat"))
            self.assertGreater(size, 0)
            self.assertEqual(size % 51, 0)


if __name__ == "__main__":
    unittest.main()
