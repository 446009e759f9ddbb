"""What a plain transcript holds (standard output on a pipe, or on a terminal that TERM=dumb makes plain): the
rows the screen shows, the last answer even without a line end, an edited line as it ends up; and the bytes a
real terminal receives."""
import unittest

import test_bounds
import test_polygon
from common import ESC, RUNTIME_ERROR, SPACE, letter
from terminal import Terminal, command_line, run_piped
from waiting import wait_until
from test_quadrature import COUNT_Q, DIRECTION_Q, HEADING, SUMMATION_Q, TABLE_1_LEFT


def plain_lines(out):
    text = out.decode("utf-8")
    assert text.endswith("\r\n"), text
    return text[:-2].split("\r\n")


class PlainTranscripts(unittest.TestCase):
    def test_the_empty_row_between_the_heading_and_the_table(self):
        code, out = run_piped("pi_polygon", b" \x1b")
        self.assertEqual(code, 0)
        lines = plain_lines(out)
        self.assertEqual([line.rstrip() for line in lines],
                         test_polygon.HEADER + ["", test_polygon.row(1), test_polygon.row(2)])
        code, out = run_piped("pi_bounds", b" \x1b")
        self.assertEqual(code, 0)
        self.assertEqual([line.rstrip() for line in plain_lines(out)],
                         test_bounds.HEADER + test_bounds.STEP_1 + test_bounds.STEP_2)

    def test_the_last_answer_without_a_line_end(self):
        for answers in (b"1\nt\nn", b"1\r\nt\r\nn"):
            with self.subTest(answers=answers):
                code, out = run_piped("pi_quadrature", answers)
                self.assertEqual(code, 0)
                self.assertEqual(plain_lines(out), [COUNT_Q + "1", DIRECTION_Q + "t", SUMMATION_Q + "n", "", HEADING]
                                 + TABLE_1_LEFT + ["", COUNT_Q])

    def test_a_final_line_that_is_only_a_count_asks_the_next_question_and_ends(self):
        code, out = run_piped("pi_quadrature", b"5")
        self.assertEqual(code, 0)
        self.assertEqual(plain_lines(out), [COUNT_Q + "5", DIRECTION_Q])

    def test_an_edited_line_is_written_as_the_screen_shows_it(self):
        # Backspace (8) and Ctrl-S (19) take the last character back, Ctrl-A (1) the whole line, Ctrl-F (6)
        # brings back the rest of the line before ("t", the answer above).
        cases = ((b"12\b\x133", "3"), (b"77\x011", "1"), (b"1\b\b\b1", "1"),
                 (b"\x06\b1", "1"), (b"\x06", "t"))
        for typed, shown in cases:
            with self.subTest(typed=typed):
                code, out = run_piped("pi_quadrature", b"1\nt\n" + typed + b"\n")
                self.assertEqual(code, 0)
                self.assertNotIn(b"\b", out)
                self.assertEqual(plain_lines(out)[2], SUMMATION_Q + shown)



class OnATerminal(unittest.TestCase):
    def start(self, command, **kwargs):
        self.term = Terminal(command, **kwargs)
        self.addCleanup(self.term.close)
        return self.term

    def raw_output(self, complete):
        """The bytes the pane has received, once `complete(bytes)` holds: they reach the file through a pipe,
        a moment after the screen shows them."""
        def received():
            with open(self.term.output, "rb") as f:
                data = f.read()
            return data if complete(data) else None
        return wait_until(received, what="the pane's bytes", describe=self.term.describe)

    def test_a_dumb_terminal_rings_its_bell_and_shows_the_rows_of_the_screen(self):
        # tmux sets TERM in the pane itself: the program's own is given on its command line.
        t = self.start("TERM=dumb " + command_line("pi_polygon"))
        t.wait_for_row(5, test_polygon.row(1))
        t.wait_for_bells(1)  # the beep before the first key: no audio device here
        t.send(letter("x"))  # ignored, with another beep
        t.wait_for_bells(2)
        t.send(ESC)
        self.assertEqual(t.exit_code(), 0)
        self.assertEqual(t.screen()[:5], test_polygon.HEADER + ["", test_polygon.row(1)])
        raw = self.raw_output(lambda data: test_polygon.row(1).encode() in data)
        self.assertNotIn(b"\x1b", raw)  # plain text: no escape sequences

    def test_lines_end_with_one_cr_lf(self):
        t = self.start(command_line("pi_polygon"))
        t.wait_for_row(5, test_polygon.row(1))
        t.send(SPACE)
        t.wait_for_row(6, test_polygon.row(2))
        t.send(ESC)
        self.assertEqual(t.exit_code(), 0)
        # The console's last bytes reset the scroll region and show the cursor again.
        raw = self.raw_output(lambda data: b"\x1b[r" in data and data.endswith(b"\x1b[?25h"))
        self.assertIn(b"\r\n", raw)  # the line end that leaves the cursor below the table
        self.assertNotIn(b"\r\r", raw)
        t = self.start(command_line("pi_bounds", "--printer", "/nonexistent/p"))
        self.assertEqual(t.exit_code(), 3)
        self.assertRegex(t.row(1), RUNTIME_ERROR)
        raw = self.raw_output(lambda data: b".\r\npi_bounds: " in data and data.endswith(b"\n"))
        self.assertNotIn(b"\r\r", raw)


if __name__ == "__main__":
    unittest.main()
