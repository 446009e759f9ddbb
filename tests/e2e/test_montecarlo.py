"""pi_montecarlo as its user meets it: a window on a (virtual) desktop, keys, and the log ipi.dat."""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from common import CTRL_C, CTRL_Z, ENTER, ESC, LEFT, RUNTIME_ERROR_LINE, SPACE, letter
from terminal import Terminal, base_env, command, command_line, needs_signals_in_threads, program
from waiting import SLOWDOWN, Process, file_size, wait_for_size, wait_until
from xserver import XServer

BLACK, GREY, WHITE = (0, 0, 0), (0xAA, 0xAA, 0xAA), (0xFF, 0xFF, 0xFF)
LABELS = {25: " Ilosc p. w kole :", 55: " Ilosc p. w kwadr.:", 85: " Wartosc Pi :", 115: " Przyblizenie Pi :",
          145: " Blad : ", 100: "3.141592653589793240"}
# In English each label fits the place of its Polish one.
ENGLISH = {"LANG": "en_US.UTF-8"}
ENGLISH_LABELS = {25: " Points in circle:", 55: " Points in square:", 85: " Value of Pi:", 115: " Estimate of Pi:",
                  145: " Error: ", 100: "3.141592653589793240"}
TITLES = {"pl": "pi_montecarlo - liczba pi metoda Monte Carlo", "en": "pi_montecarlo - pi by the Monte Carlo method"}
VALUE_ROWS = (40, 70, 130, 160)
LOG_LINE = re.compile(rb"^ \d\.\d{14}E[+-]\d{4}    \d\.\d{14}E[+-]\d{4}\r\n$")
# At full speed the generator's period ends the sampling within seconds; a test whose keys must come while
# it samples caps it at a million samples a second (400 refreshes a second, the period in 36 minutes).
STILL_SAMPLING = ["--rate", "1000000"]
PERIOD_LINES = 858994


def sanitized():
    """A build with the sanitizers: it takes minutes to the end of the period."""
    libraries = subprocess.run(["ldd", program("pi_montecarlo")], capture_output=True).stdout
    return b"libasan" in libraries or b"libtsan" in libraries


def white_columns(shot, y):
    """The x of every white pixel in the 8 rows of text from y, right of the square's side (x = 478) and of
    the one column beside it where points land."""
    return {x for r in range(y, y + 8) for x, pixel in enumerate(shot[r]) if pixel == WHITE and x >= 480}


def values_shown(shot):
    """The four values of a refresh are drawn."""
    return all(white_columns(shot, y) for y in VALUE_ROWS)


def text_area(shot, y):
    """The pixels of the 8 rows of text from y, right of the columns where points land."""
    return [row[480:] for row in shot[y:y + 8]]


def outlined(shot):
    """The square's outline is drawn: the window shows the program's picture, not an empty new window."""
    return shot[0][0] == WHITE


class WindowedRun(unittest.TestCase):
    """The program in a window on a virtual desktop, in a folder of its own."""

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.close)
        self.dir = tempfile.mkdtemp(prefix="pi-montecarlo-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.log = os.path.join(self.dir, "ipi.dat")

    def start(self, env=None, args=()):
        """Starts the program and waits for its picture in its window."""
        environment = base_env(**self.x.env(), **(env or {}))
        self.process = subprocess.Popen(command("pi_montecarlo", *args), cwd=self.dir, env=environment,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(self.stop)
        self.watch = Process(self.process.pid)
        return self.x.find_window("pi_montecarlo", showing=outlined, about=self.describe)

    def describe(self):
        if self.process.poll() is None:
            return f"the program runs: {self.watch.look()}"
        out, err = self.process.communicate()
        return f"the program ended with {self.process.returncode}; its output {out!r}, {err!r}"

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()

    def assert_exit_code(self, code):
        wait_until(lambda: self.process.poll() is not None, what="the program to end")
        self.assertEqual(self.process.returncode, code, self.describe())

    def log_lines(self):
        with open(self.log, "rb") as f:
            data = f.read()
        self.assertEqual(len(data) % 51, 0)
        lines = [data[i:i + 51] for i in range(0, len(data), 51)]
        for line in lines:
            self.assertRegex(line, LOG_LINE)
        return lines

    def assert_texts_drawn(self, shot, texts):
        """Each text starts at x = 478, 8 pixels a character: its first and last characters are where they
        belong, and nothing beyond; the 20-character values end at x = 637, and nothing is below them."""
        for y, text in texts.items():
            columns = white_columns(shot, y)
            self.assertLess(min(columns), 478 + 8 * (len(text) - len(text.lstrip()) + 1), y)
            self.assertGreaterEqual(max(columns), 478 + 8 * (len(text.rstrip()) - 1), y)
            self.assertLess(max(columns), 478 + 8 * len(text.rstrip()), y)
        for y in VALUE_ROWS:
            self.assertLessEqual(max(white_columns(shot, y)), 637)
        self.assertFalse({x for y in range(170, 480) for x in range(480, 640) if shot[y][x] != BLACK})

    def first_picture_and_two_keys(self, env=None):
        """The picture with the first refresh's values, and the window's title; then the two keys."""
        window = self.start(env=env, args=STILL_SAMPLING)
        shot = self.x.wait_for_picture(window, values_shown, what="the values of the first refresh")
        title = self.x.name(window)
        self.x.key(window, SPACE)
        self.wait_until_sampling_stops(window)
        self.x.key(window, letter("q"))
        self.assert_exit_code(0)
        return shot, title

    def wait_until_sampling_stops(self, window):
        """The program waits for its last key: its picture and its log stay as they are, and it sleeps."""
        self.watch.wait_until_idle(lambda: (self.x.screenshot_data(window), file_size(self.log)),
                                   what="the sampling to stop and the program to wait")



class MonteCarloOnADesktop(WindowedRun):
    def test_the_picture_the_values_and_two_keys(self):
        window = self.start(args=STILL_SAMPLING)
        self.assertEqual(self.x.size(window), (640, 480))
        shot = self.x.wait_for_picture(window, values_shown, what="the values of the first refresh")
        colours = {pixel for row in shot for pixel in row}
        self.assertLessEqual(colours, {BLACK, GREY, WHITE})
        # The top and left sides of the outline, which no point reaches.
        self.assertEqual({shot[0][x] for x in range(479)}, {WHITE})
        self.assertEqual({shot[y][0] for y in range(479)}, {WHITE})
        self.assertEqual(shot[0][479], BLACK)
        self.assertIn(GREY, {shot[y][x] for y in range(1, 478) for x in range(1, 478)})
        # The labels, the pi text and the values.
        self.assert_texts_drawn(shot, LABELS)

        self.x.key(window, SPACE)
        # Waiting, the program neither draws, nor logs, nor spins.
        self.wait_until_sampling_stops(window)
        lines = len(self.log_lines())
        self.assertGreater(lines, 0)
        self.x.key(window, letter("q"))
        self.assert_exit_code(0)
        self.assertEqual(len(self.log_lines()), lines)

    def test_a_cursor_key_does_not_stop_the_sampling(self):
        window = self.start(args=STILL_SAMPLING)
        self.x.key(window, LEFT)
        size = file_size(self.log)
        # The program looks at its keys every millisecond while it samples.
        self.watch.wait_for_cpu(0.2, what="the program to go on sampling after the cursor key")
        wait_for_size(self.log, size + 1)
        self.x.key(window, ENTER)
        self.wait_until_sampling_stops(window)
        self.x.key(window, ESC)
        self.assert_exit_code(0)

    def test_a_capped_rate_shows_the_points_pouring_in(self):
        # 200 samples a second: the first refresh comes after 12.5 s, the points long before.
        window = self.start(args=["--rate", "200"])
        self.x.wait_for_picture(window, lambda shot: GREY in {pixel for row in shot[1:478] for pixel in row[1:478]},
                                what="the first points")
        self.assertEqual(file_size(self.log), 0)
        self.x.key(window, SPACE)
        self.wait_until_sampling_stops(window)
        self.x.key(window, ESC)
        self.assert_exit_code(0)
        self.assertEqual(self.log_lines(), [])

    def test_a_wrong_option_is_a_usage_error(self):
        for args in (["--rate"], ["--rate", "0"], ["--rate", "many"], ["--speed", "5"], ["extra"]):
            result = subprocess.run(command("pi_montecarlo", *args), cwd=self.dir, env=base_env(**self.x.env()),
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
            self.assertEqual(result.returncode, 2, args)
            self.assertRegex(result.stderr, rb"^pi_montecarlo: .*; uzycie: pi_montecarlo \[--rate N\] \[--help\] \[--version\]\n$")
            self.assertFalse(os.path.exists(self.log))

    def test_closing_the_window_ends_it_like_the_final_key(self):
        window = self.start()
        wait_for_size(self.log)
        self.assertTrue(self.x.close_window(window))
        self.assert_exit_code(0)
        self.assertGreater(len(self.log_lines()), 0)
        wait_until(lambda: not self.x.exists(window), what="the window to go")
        self.assertFalse(self.x.close_window(window))  # a window that has gone is an answer, not a crash

    def test_ctrl_c_in_the_window_is_the_break_key_and_the_log_keeps_whole_lines(self):
        window = self.start()
        wait_for_size(self.log)
        self.x.key(window, CTRL_C)
        self.assert_exit_code(255)
        self.assertGreater(len(self.log_lines()), 0)

    @needs_signals_in_threads
    def test_sigterm_and_sighup_end_it_after_the_log_has_what_was_sampled(self):
        # At full speed, with the lines of tens of thousands of refreshes on their way to the log; within the
        # two seconds the program has for them.
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                self.start()
                wait_for_size(self.log, 10000 * 51)
                self.process.send_signal(sig)
                wait_until(lambda: self.process.poll() is not None, timeout=5 * SLOWDOWN, what="the program to end")
                self.assertEqual(self.process.returncode, -sig, self.describe())
                self.assertGreater(len(self.log_lines()), 10000)

    def test_a_log_that_cannot_be_created_stops_it_before_any_window(self):
        os.mkdir(self.log)
        environment = base_env(**self.x.env())
        result = subprocess.run(command("pi_montecarlo"), cwd=self.dir, env=environment, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 5)
        self.assertEqual(RUNTIME_ERROR_LINE.match(result.stdout).group(1), b"005")
        self.assertEqual(self.x.run("xdotool", "search", "--class", "pi_montecarlo").stdout, b"")


class MonteCarloInEnglish(WindowedRun):
    def test_the_labels_and_the_title_in_english_in_the_places_of_the_polish_ones(self):
        shots, titles = {}, {}
        for language, env in (("pl", None), ("en", ENGLISH)):
            shots[language], titles[language] = self.first_picture_and_two_keys(env)
        self.assertEqual(titles, TITLES)
        self.assert_texts_drawn(shots["en"], ENGLISH_LABELS)
        for y, polish in LABELS.items():
            english = text_area(shots["en"], y)
            if y == 100:  # the pi text, the same in every language
                self.assertEqual(english, text_area(shots["pl"], y))
                continue
            self.assertNotEqual(english, text_area(shots["pl"], y), y)
            self.assertLess(max(white_columns(shots["en"], y)), 478 + 8 * len(polish.rstrip()), y)
        # The top and left sides of the square, where no point lands.
        for shot in shots.values():
            self.assertEqual({shot[0][x] for x in range(479)} | {shot[y][0] for y in range(479)}, {WHITE})

    def run_without_window(self, *args, env=ENGLISH):
        return subprocess.run(command("pi_montecarlo", *args), cwd=self.dir, env=base_env(**self.x.env(), **env),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)

    def test_help_a_usage_error_and_the_reasons_in_english(self):
        polish, english = self.run_without_window("--help", env={}), self.run_without_window("--help")
        self.assertEqual(english.returncode, 0)
        self.assertTrue(english.stdout.startswith(b"usage: pi_montecarlo [--rate N] [--help] [--version]\n"
                                                  b"Approximates pi with random points"), english.stdout)
        self.assertIn(b"\nExit codes:\n", english.stdout)
        # Line for line, none wider than a row, and no Polish left.
        polish_lines, english_lines = polish.stdout.split(b"\n"), english.stdout.split(b"\n")
        self.assertEqual(len(english_lines), len(polish_lines))
        for line in english_lines:
            self.assertLessEqual(len(line), 79, line)
            self.assertNotRegex(line, rb"\b(nie|albo|klawisz|wykonania|okna|punkty|losowanie)\b")

        result = self.run_without_window("--rate", "0")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr, b"pi_montecarlo: a wrong number of samples a second: '0'; "
                                        b"usage: pi_montecarlo [--rate N] [--help] [--version]\n")

        # The log that cannot be created: a folder, a FIFO without a reader.
        os.mkdir(self.log)
        result = self.run_without_window()
        self.assertEqual((result.returncode, result.stderr), (5, b"pi_montecarlo: cannot create ipi.dat: access denied\n"))
        self.assertEqual(RUNTIME_ERROR_LINE.match(result.stdout).group(1), b"005")
        os.rmdir(self.log)
        os.mkfifo(self.log)
        result = self.run_without_window()
        self.assertEqual(result.returncode, 152)
        self.assertEqual(result.stderr, b"pi_montecarlo: cannot create ipi.dat: the file is not ready "
                                        b"(a pipe without a reader, or a device not there)\n")


class MonteCarloOnALargeDesktop(unittest.TestCase):
    def test_the_window_is_the_largest_whole_multiple_that_fits(self):
        x = XServer(1400, 1100)
        self.addCleanup(x.close)
        with tempfile.TemporaryDirectory() as folder:
            process = subprocess.Popen(command("pi_montecarlo"), cwd=folder, env=base_env(**x.env()),
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
            try:
                window = x.find_window("pi_montecarlo", showing=outlined)
                self.assertEqual(x.size(window), (1280, 960))
                self.assertIn("pi_montecarlo", x.name(window))
                shot = x.wait_for_picture(window, outlined)
                self.assertEqual({shot[0][c] for c in range(2 * 479)}, {WHITE})  # each pixel is 2 x 2
                self.assertEqual({shot[1][c] for c in range(2 * 479)}, {WHITE})
            finally:
                process.kill()
                process.wait()


class MonteCarloWithKeysFromItsTerminal(unittest.TestCase):
    def test_keys_typed_in_the_terminal_stop_and_end_it(self):
        x = XServer()
        self.addCleanup(x.close)
        term = Terminal(command_line("pi_montecarlo", *STILL_SAMPLING), env=x.env())
        self.addCleanup(term.close)
        window = x.find_window("pi_montecarlo", showing=outlined, about=term.describe)
        log = os.path.join(term.dir, "ipi.dat")
        wait_for_size(log)
        term.send(SPACE)
        Process(term.program_pid("pi_montecarlo")).wait_until_idle(
            lambda: (x.screenshot_data(window), file_size(log)), what="the sampling to stop and the program to wait")
        size = os.path.getsize(log)
        self.assertGreater(size, 0)
        self.assertEqual(size % 51, 0)
        term.send(letter("x"))
        self.assertEqual(term.exit_code(), 0)
        self.assertEqual(os.path.getsize(log), size)
        self.assertTrue(term.modes_restored())
        self.assertEqual(term.screen(), [""] * 25)  # the terminal is left as it was


class MonteCarloToTheEndOfThePeriod(WindowedRun):
    @unittest.skipIf(sanitized(), "a build with the sanitizers takes minutes to the end of the period")
    def test_the_period_ends_the_sampling_and_the_figures_stay(self):
        minutes = [time.localtime().tm_min]
        window = self.start(env={"TZ": os.environ["TZ"]} if "TZ" in os.environ else None)
        minutes.append(time.localtime().tm_min)
        # The first refresh that reaches 2^31 samples: total 2 147 485 000, the 858 994th line.
        wait_for_size(self.log, PERIOD_LINES * 51, timeout=120 * SLOWDOWN)
        self.wait_until_sampling_stops(window)
        lines = self.log_lines()
        self.assertEqual(len(lines), PERIOD_LINES)
        # At the period every state has been drawn once. The states alternate in their lowest bit, so the
        # seed's, the minute's, decides how the draws pair into points: 421 639 364 samples inside after an
        # even minute, 421 639 257 after an odd one. The 1352 samples past the period repeat the run's first:
        # over every seed the clock gives, 200 to 345 of them are inside after an even minute, 193 to 339
        # after an odd one.
        ends = {0: (421639364, 200, 345), 1: (421639257, 193, 339)}
        parities = {minute % 2 for minute in minutes}  # both if the minute changed as the program started
        estimate = float(lines[-1][:23])
        self.assertTrue(any(16 * (ends[p][0] + ends[p][1]) / 2147485000 - 1e-9 <= estimate
                            <= 16 * (ends[p][0] + ends[p][2]) / 2147485000 + 1e-9 for p in parities),
                        (estimate, minutes))
        self.x.key(window, letter("q"))
        self.assert_exit_code(0)


NO_GRAPHICS = b"pi_montecarlo: Grafika nie zostala zainicjowana: brak ekranu graficznego."
NO_GRAPHICS_IN_ENGLISH = b"pi_montecarlo: Graphics not initialized: no graphics screen."


class MonteCarloWithoutADisplay(unittest.TestCase):
    def test_no_display_gives_the_message_on_stderr_exit_1_and_leaves_an_earlier_log(self):
        with tempfile.TemporaryDirectory() as folder:
            earlier = b" 3.14159265358979E+0000    0.00000000000000E+0000\r\n"
            log = os.path.join(folder, "ipi.dat")
            with open(log, "wb") as f:
                f.write(earlier)
            result = subprocess.run(command("pi_montecarlo"), cwd=folder, env=base_env(HOME=folder),
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout, b"")
            self.assertEqual(result.stderr, NO_GRAPHICS + b"\n")
            with open(log, "rb") as f:
                self.assertEqual(f.read(), earlier)

    def test_no_display_in_english_and_in_polish(self):
        locales = ((ENGLISH, NO_GRAPHICS_IN_ENGLISH), ({"LANGUAGE": "en"}, NO_GRAPHICS_IN_ENGLISH),
                   ({"LANG": "pl_PL.UTF-8"}, NO_GRAPHICS), ({"LANG": "C"}, NO_GRAPHICS))
        with tempfile.TemporaryDirectory() as folder:
            for env, line in locales:
                with self.subTest(env=env):
                    result = subprocess.run(command("pi_montecarlo"), cwd=folder, env=base_env(HOME=folder, **env),
                                            stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
                    self.assertEqual((result.returncode, result.stderr), (1, line + b"\n"))

    def test_no_display_leaves_the_terminal_as_it_was(self):
        term = Terminal("echo shown before; env -u DISPLAY -u WAYLAND_DISPLAY " + command_line("pi_montecarlo"))
        self.addCleanup(term.close)
        self.assertEqual(term.exit_code(), 1)
        self.assertTrue(term.modes_restored())
        self.assertEqual(term.screen()[:3], ["shown before", NO_GRAPHICS.decode(), ""])
        self.assertFalse(os.path.exists(os.path.join(term.dir, "ipi.dat")))

    @needs_signals_in_threads
    def test_a_driver_without_display_asked_for_by_name_runs(self):
        with tempfile.TemporaryDirectory() as folder:
            environment = base_env(SDL_VIDEODRIVER="dummy")
            process = subprocess.Popen(command("pi_montecarlo"), cwd=folder, env=environment,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
            log = os.path.join(folder, "ipi.dat")
            wait_for_size(log)
            process.send_signal(signal.SIGHUP)
            process.communicate(timeout=30)
            self.assertEqual(process.returncode, -signal.SIGHUP)
            size = os.path.getsize(log)
            self.assertGreater(size, 0)
            self.assertEqual(size % 51, 0)

    def test_a_file_size_limit_stops_it_with_101_and_whole_lines(self):
        # 4096 bytes take 80 lines and 16 bytes of the 81st.
        with tempfile.TemporaryDirectory() as folder:
            result = subprocess.run(["bash", "-c", f"ulimit -f 4; exec {command_line('pi_montecarlo')}"], cwd=folder,
                                    env=base_env(SDL_VIDEODRIVER="dummy"), stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 101)
            self.assertEqual(RUNTIME_ERROR_LINE.match(result.stdout).group(1), b"101")
            with open(os.path.join(folder, "ipi.dat"), "rb") as f:
                data = f.read()
        self.assertEqual(len(data), 80 * 51)
        for i in range(0, len(data), 51):
            self.assertRegex(data[i:i + 51], LOG_LINE)


class MonteCarloAsAJobOfItsTerminal(unittest.TestCase):
    """Without a window (SDL's dummy driver), in a terminal, as the shell starts it."""

    def start(self, command, **kwargs):
        self.term = Terminal(command, env={"SDL_VIDEODRIVER": "dummy"}, **kwargs)
        self.addCleanup(self.term.close)
        self.log = os.path.join(self.term.dir, "ipi.dat")
        return self.term

    def terminal_settings(self):
        """The terminal's modes as stty describes them in words."""
        return subprocess.run(["stty", "-a", "-F", self.term.value("pane_tty")], capture_output=True,
                              text=True).stdout

    @needs_signals_in_threads
    def test_ctrl_c_in_the_terminal_breaks_when_the_input_is_not_the_terminal(self):
        t = self.start(command_line("pi_montecarlo", *STILL_SAMPLING), stdin_from="/dev/null")
        wait_for_size(self.log)
        t.send(CTRL_C)
        self.assertEqual(t.exit_code(), 255)
        self.assertIn("^C", t.screen())
        self.assertTrue(t.modes_restored())

    @needs_signals_in_threads
    def test_a_background_job_leaves_the_terminal_alone_and_never_stops(self):
        # With tostop even a write to the terminal would stop a background job.
        t = self.start(f"stty tostop; {command_line('pi_montecarlo', *STILL_SAMPLING)} &", interactive=True)
        wait_for_size(self.log)
        t.wait_for_prompt()
        process = Process(t.program_pid("pi_montecarlo"))
        self.assertNotEqual(process.look()[0], "T")
        modes_while_it_runs = t.terminal_modes()
        wait_for_size(self.log, file_size(self.log) + 2 * 51)  # it samples on
        # The break key, by signal: "^C" and 255, without a stop.
        t.type("kill -INT %1; wait %1; echo $? > exit.code")
        t.send(ENTER)
        self.assertEqual(t.exit_code(), 255)
        t.wait_for_prompt()
        self.assertEqual(t.terminal_modes(), modes_while_it_runs)  # the shell's own, as at every prompt

    @needs_signals_in_threads
    def test_suspended_sent_to_the_background_and_back_it_takes_the_terminal_keys_again(self):
        t = self.start(command_line("pi_montecarlo", *STILL_SAMPLING), interactive=True)
        wait_for_size(self.log)
        t.send(CTRL_Z)
        t.wait_for_text("Stopped")
        t.wait_for_prompt()
        shell_modes = t.terminal_modes()
        t.type("bg")
        t.send(ENTER)
        t.wait_for_prompt()
        wait_for_size(self.log, file_size(self.log) + 2 * 51)  # it samples on in the background
        self.assertEqual(t.terminal_modes(), shell_modes)
        # A running job comes back without a signal.
        t.type("fg; echo $? > exit.code; stty -g > modes.after")
        t.send(ENTER)
        t.wait_for(lambda s: "-icanon" in self.terminal_settings(), what="the program's modes: keys one at a time")
        t.send(SPACE)
        process = Process(t.program_pid("pi_montecarlo"))
        process.wait_until_idle(observe=lambda: file_size(self.log), what="the sampling to stop")
        t.send(letter("x"))
        self.assertEqual(t.exit_code(), 0)
        self.assertTrue(t.modes_restored())


if __name__ == "__main__":
    unittest.main()
