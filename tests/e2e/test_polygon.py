"""pi_polygon as its user meets it: in a terminal of 80 x 25, and on pipes."""
import os
import signal
import struct
import subprocess
import tempfile
import unittest

from common import CTRL_BACKSLASH, CTRL_C, CTRL_Z, ENTER, ESC, F1, LEFT, RUNTIME_ERROR, SPACE, letter
from terminal import WITH_SDL, Terminal, base_env, command, command_line, needs_sdl_audio, run_piped
from waiting import DEADLINE, Process, wait_for_size

HEADER = [
    " KLAWISZ SPACE PODWAJA LICZBE BOKOW WIELOKATA.",
    " KLAWISZ Esc KONCZY OBLICZENIA",
    "   KROK           PRZYBLIZENIE \u03c0         ROZNICA = PRZYBLIZENIE-\u03c0",
]

# The two value fields of a row, by step.
VALUES = {
    1: (" 3.00000000000000E+0000", "-1.416E-0001"),
    2: (" 3.10582854122913E+0000", "-3.576E-0002"),
    3: (" 3.13262861328258E+0000", "-8.964E-0003"),
    4: (" 3.13935020304780E+0000", "-2.242E-0003"),
    5: (" 3.14103195089410E+0000", "-5.607E-0004"),
    10: (" 3.14159210600337E+0000", "-5.476E-0007"),
    16: (" 3.14159265349372E+0000", "-9.608E-0011"),
    17: (" 3.14159265399212E+0000", " 4.023E-0010"),
    18: (" 3.14159265332637E+0000", "-2.634E-0010"),
    20: (" 3.14159264531918E+0000", "-8.271E-0009"),
    21: (" 3.14159264531918E+0000", "-8.271E-0009"),
    22: (" 3.14159298683444E+0000", " 3.332E-0007"),
    30: (" 3.18198051533909E+0000", " 4.039E-0002"),
    31: (" 3.18198051533909E+0000", " 4.039E-0002"),
    32: (" 3.00000000000000E+0000", "-1.416E-0001"),
    33: (" 4.24264068712364E+0000", " 1.101E+0000"),
    34: (" 8.48528137424728E+0000", " 5.344E+0000"),
    100: (" 6.26103255616616E+0020", " 6.261E+0020"),
    157: (" 9.02309884380943E+0037", " 9.023E+0037"),
}


def row(step):
    half_perimeter, difference = VALUES[step]
    return f"{step:6d}" + " " * 7 + half_perimeter + " " * 11 + difference


class PolygonInATerminal(unittest.TestCase):
    def start(self, **kwargs):
        self.term = Terminal(command_line("pi_polygon"), **kwargs)
        self.addCleanup(self.term.close)
        return self.term

    def step(self, expected_step):
        """Presses the space bar and waits for the row of the next step.  Each wait for a key empties the
        keyboard's buffer and then beeps once, so the key is pressed after the beep of the last wait."""
        self.term.wait_for_bells(expected_step - 1)
        self.term.send(SPACE)
        self.term.wait_for_text(f"{expected_step:6d}       ")

    def test_first_screen_then_steps_and_esc_keeps_the_table(self):
        t = self.start()
        screen = t.wait_for_row(5, row(1))
        self.assertEqual(screen[:4], HEADER + [""])
        self.assertEqual(len(row(1)), 59)
        self.assertEqual(t.cursor(), (1, 6))
        # No audio device here: the tone is the terminal's bell.
        t.wait_for(lambda s: t.value("window_bell_flag") == "1", what="the bell")
        for step in range(2, 6):
            self.step(step)
        screen = t.screen()
        self.assertEqual(screen[4:9], [row(s) for s in range(1, 6)])
        t.wait_for_bells(5)
        t.send(ESC)
        self.assertEqual(t.exit_code(), 0)
        self.assertTrue(t.modes_restored())
        screen = t.screen()
        self.assertEqual(screen[:9], HEADER + [""] + [row(s) for s in range(1, 6)])
        self.assertEqual(t.cursor(), (1, 10))  # below the table
        self.assertEqual(t.value("cursor_flag"), "1")
        self.assertEqual((t.value("scroll_region_upper"), t.value("scroll_region_lower")), ("0", "24"))

    def test_the_21st_row_scrolls_the_window_and_the_header_stays(self):
        t = self.start()
        t.wait_for_row(5, row(1))
        for step in range(2, 23):
            self.step(step)
        screen = t.wait_for_row(24, row(22))
        self.assertEqual(screen[:4], HEADER + [""])
        self.assertEqual(screen[4], row(3))
        for step in (10, 16, 17, 18, 20, 21, 22):
            self.assertEqual(screen[4 + step - 3], row(step))
        self.assertEqual(t.cursor(), (1, 25))
        self.assertEqual(t.row(25), "")

    def test_other_keys_are_ignored_with_a_beep_and_the_last_waiting_key_decides(self):
        t = self.start()
        t.wait_for_row(5, row(1))
        t.wait_for_bells(1)
        for bells, key in enumerate((letter("a"), F1, LEFT, ENTER), 2):
            t.send(key)
            t.wait_for_bells(bells)  # the key has been read, and the program waits for the next
            self.assertEqual(t.row(6), "", key)
            self.assertIsNotNone(t.program_pid("pi_polygon"), key)
        t.send(ESC, SPACE)
        t.wait_for_row(6, row(2))  # Esc then space: the space counts
        t.send(SPACE, ESC)  # space then Esc: Esc counts
        self.assertEqual(t.exit_code(), 0)
        self.assertEqual(t.row(7), "")

    def test_ctrl_c_writes_caret_c_and_ends_with_255(self):
        t = self.start()
        t.wait_for_row(5, row(1))
        t.wait_for_bells(1)
        t.send(CTRL_C)
        self.assertEqual(t.exit_code(), 255)
        self.assertEqual(t.row(6), "^C")
        self.assertEqual(t.cursor(), (1, 7))
        self.assertTrue(t.modes_restored())

    def test_sigterm_and_sighup_end_it_with_the_terminal_restored(self):
        for sig, code, word in ((signal.SIGTERM, 143, "Terminated"), (signal.SIGHUP, 129, "Hangup")):
            t = self.start()
            t.wait_for_row(5, row(1))
            os.kill(t.program_pid("pi_polygon"), sig)
            self.assertEqual(t.exit_code(), code)
            self.assertTrue(t.modes_restored(), sig)
            self.assertEqual(t.screen()[4], row(1))
            self.assertIn(word, t.row(6))  # the shell's report, written where the cursor was left
            self.assertEqual(t.value("cursor_flag"), "1")
            self.assertEqual((t.value("scroll_region_upper"), t.value("scroll_region_lower")), ("0", "24"))

    def test_ctrl_z_suspends_to_the_shell_and_fg_redraws_the_screen(self):
        t = self.start(interactive=True)
        t.wait_for_row(5, row(1))
        self.step(2)
        t.wait_for_bells(2)
        t.send(CTRL_Z)
        screen = t.wait_for_text("Stopped")
        self.assertEqual(screen[4:6], [row(1), row(2)])  # the shell writes below the table
        pid = t.program_pid("pi_polygon")
        with open(f"/proc/{pid}/stat") as stat:
            self.assertEqual(stat.read().split()[2], "T")
        t.record_exit()  # fg
        screen = t.wait_for(lambda s: not any("Stopped" in line for line in s), what="the redraw")
        self.assertEqual(screen[:6], HEADER + ["", row(1), row(2)])
        self.step(3)
        t.wait_for_bells(3)
        t.send(ESC)
        self.assertEqual(t.exit_code(), 0)
        self.assertTrue(t.modes_restored())

    def test_ctrl_z_and_ctrl_backslash_are_ignored_keys_where_it_cannot_be_suspended(self):
        # The shell of the terminal runs it without job control: nothing could
        # continue it after a stop.
        t = self.start()
        t.wait_for_row(5, row(1))
        t.wait_for_bells(1)
        for bells, key in enumerate((CTRL_Z, CTRL_BACKSLASH), 2):
            t.send(key)
            t.wait_for_bells(bells)
            self.assertEqual(t.row(6), "", key)
        self.step(2)
        t.send(ESC)
        self.assertEqual(t.exit_code(), 0)
        self.assertTrue(t.modes_restored())

    def test_a_stop_it_cannot_follow_leaves_it_in_its_modes_with_its_screen(self):
        t = self.start()
        t.wait_for_row(5, row(1))
        process = Process(t.program_pid("pi_polygon"))
        program_modes = t.terminal_modes()
        os.kill(process.pid, signal.SIGTSTP)
        process.wait_until_signals_taken()
        t.wait_for(lambda s: s[:5] == HEADER + ["", row(1)] and t.terminal_modes() == program_modes,
                   what="its modes and its screen")
        self.step(2)
        t.send(ESC)
        self.assertEqual(t.exit_code(), 0)
        self.assertTrue(t.modes_restored())

    def test_a_small_terminal_shows_a_message_until_it_is_enlarged(self):
        t = self.start(width=60, height=20)
        t.wait_for_text("za male (60 x 20)")
        t.tmux("resize-window", "-x", "80", "-y", "25")
        screen = t.wait_for_row(5, row(1))
        self.assertEqual(screen[:4], HEADER + [""])
        self.step(2)

    def test_step_158_stops_with_runtime_error_205_after_row_157(self):
        # The key presses come from a file, the screen is the terminal's.
        handle, keys = tempfile.mkstemp(prefix="pi-polygon-keys-")
        os.write(handle, b" " * 157)
        os.close(handle)
        self.addCleanup(os.remove, keys)
        t = self.start(stdin_from=keys)
        self.assertEqual(t.exit_code(timeout=120), 205)
        # The report's line end on the last row scrolls the terminal, and so does the reason's after it.
        screen = t.screen()
        self.assertEqual(screen[:2], HEADER[2:] + [""])
        self.assertEqual(screen[21], row(157))
        self.assertRegex(screen[22], RUNTIME_ERROR)
        self.assertEqual(screen[23], "pi_polygon: nadmiar zmiennoprzecinkowy: wynik nie miesci sie w liczbie")
        self.assertEqual(t.cursor(), (1, 25))
        self.assertTrue(t.modes_restored())


    @unittest.skipIf(WITH_SDL, "with SDL the tone sounds on the audio device")
    def test_without_sdl_the_beep_is_the_bell_even_beside_an_audio_device(self):
        # SDL's disk driver would take the samples, were there SDL to play them.
        with tempfile.TemporaryDirectory() as folder:
            samples_file = os.path.join(folder, "audio.raw")
            t = self.start(env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": samples_file})
            t.wait_for_row(5, row(1))
            t.wait_for_bells(1)
            t.send(ESC)
            self.assertEqual(t.exit_code(), 0)
            self.assertFalse(os.path.exists(samples_file))


class PolygonOnPipes(unittest.TestCase):
    def test_keys_from_a_pipe_give_the_plain_table_and_esc_ends_with_0(self):
        code, out = run_piped("pi_polygon", b"   \x1b")
        self.assertEqual(code, 0)
        # Row 4 is empty on the screen, and in the transcript.
        lines = [HEADER[0] + " ", HEADER[1], HEADER[2], ""] + [row(s) for s in range(1, 5)]
        self.assertEqual(out.decode("utf-8"), "".join(line + "\r\n" for line in lines))

    @needs_sdl_audio
    def test_the_beep_is_a_tone_of_782_hz_on_an_audio_device(self):
        # SDL's disk driver stands for the audio device: it writes the samples to a file as they are played,
        # silence included.
        with tempfile.TemporaryDirectory() as folder:
            samples_file = os.path.join(folder, "audio.raw")
            environment = base_env(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=samples_file)
            process = subprocess.Popen(command("pi_polygon"), env=environment, stdin=subprocess.PIPE,
                                       stdout=subprocess.DEVNULL)
            process.stdin.write(b" ")
            process.stdin.flush()
            # Two beeps, then the wait for the next key: until two seconds of samples have been played.
            wait_for_size(samples_file, 2 * 44100 * 4)
            process.stdin.write(b"\x1b")
            process.stdin.close()
            self.assertEqual(process.wait(timeout=DEADLINE), 0)
            with open(samples_file, "rb") as f:
                data = f.read()
        samples = struct.unpack(f"<{len(data) // 4}f", data[:len(data) // 4 * 4])
        sounding = [i for i, v in enumerate(samples) if v != 0]
        self.assertTrue(sounding)
        rising = sum(1 for i in range(1, len(samples)) if samples[i - 1] <= 0 < samples[i])
        self.assertAlmostEqual(rising / (len(sounding) / 44100), 782, delta=15)
        # How many of the samples of the two beeps of 70 ms are played depends on when the machine lets the
        # device's thread run; the tone stops, though: the wait after the beeps is silent.
        self.assertLess(len(sounding), len(samples) / 2)

    def test_the_end_of_the_input_ends_the_program_with_0(self):
        code, out = run_piped("pi_polygon", b"  x")
        self.assertEqual(code, 0)
        self.assertEqual(out.decode("utf-8").split("\r\n")[4:8], [row(1), row(2), row(3), ""])

    def test_without_utf8_pi_is_a_plain_letter(self):
        code, out = run_piped("pi_polygon", b"\x1b", env={"LANG": "C"})
        self.assertEqual(code, 0)
        self.assertIn(b"PRZYBLIZENIE p         ROZNICA = PRZYBLIZENIE-p\r\n", out)

    def test_the_rows_of_later_steps_and_the_error_at_step_158(self):
        code, out = run_piped("pi_polygon", b" " * 200)
        self.assertEqual(code, 205)
        lines = out.decode("utf-8").split("\r\n")
        for step in VALUES:
            self.assertEqual(lines[3 + step], row(step))
        self.assertRegex(lines[4 + 157], RUNTIME_ERROR)
        self.assertEqual(RUNTIME_ERROR.match(lines[161]).group(1), "205")
        self.assertEqual(lines[162:], [""])


if __name__ == "__main__":
    unittest.main()
