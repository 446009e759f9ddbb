"""pi_quadrature as its user meets it: the dialog typed in a terminal, and fed from a pipe."""
import unittest

from common import BACKSPACE, CTRL_C, CTRL_S, ENTER, ESC, RUNTIME_ERROR
from terminal import Terminal, command_line, run_piped

COUNT_Q = " Na ile rownych czesci podzielic przedzial calkowania? "
DIRECTION_Q = " Sumowanie od lewej? (t/n)"
SUMMATION_Q = " Stosujemy algorytm sumowania Moellera? (t/n)"
HEADING = " POLICZONE PRZYBLIZENIA \u03c0"

TABLE_1_LEFT = [
    " nr 1   w.kw:  4.00000000000000E+0000   blad:  8.58407346410207E-0001  k.lewy",
    " nr 2   w.kw:  0.00000000000000E+0000   blad: -3.14159265358979E+0000  k.prawy",
    " nr 3   w.kw:  3.46410161513631E+0000   blad:  3.22508961546521E-0001  srodek",
    " nr 4   w.kw:  2.00000000000000E+0000   blad: -1.14159265358979E+0000  trapez",
    " nr 5   w.kw:  2.97606774342421E+0000   blad: -1.65524910165583E-0001  Simpson",
    " nr 6   w.kw:  3.03224755112387E+0000   blad: -1.09345102465920E-0001  wz. 3/8",
]
TABLE_10_LEFT = [
    " nr 1   w.kw:  3.30451832625113E+0000   blad:  1.62925672661334E-0001  k.lewy",
    " nr 2   w.kw:  2.90451832624603E+0000   blad: -2.37074327343759E-0001  k.prawy",
    " nr 3   w.kw:  3.15241143326421E+0000   blad:  1.08187796744125E-0002  srodek",
    " nr 4   w.kw:  3.10451832624676E+0000   blad: -3.70743273430315E-0002  trapez",
    " nr 5   w.kw:  3.13644706424748E+0000   blad: -5.14558934231614E-0003  Simpson",
    " nr 6   w.kw:  3.13818375944538E+0000   blad: -3.40889414441049E-0003  wz. 3/8",
]
NEGATIVE = [f" nr {k}   w.kw:  0.00000000000000E+0000   blad: -3.14159265358979E+0000  {name}"
            for k, name in enumerate(["k.lewy", "k.prawy", "srodek", "trapez", "Simpson", "wz. 3/8"], 1)]


def cycle(count, direction, summation, table):
    """The rows of one cycle, as the screen shows them (without trailing blanks)."""
    return [(COUNT_Q + count).rstrip(), DIRECTION_Q + direction, SUMMATION_Q + summation, "", HEADING] + table + [""]


class QuadratureInATerminal(unittest.TestCase):
    def start(self, **size):
        self.term = Terminal(command_line("pi_quadrature"), **size)
        self.addCleanup(self.term.close)
        self.term.wait_for_row(1, COUNT_Q.rstrip())
        return self.term

    def answer(self, text, then_row=None, then_text=None):
        self.term.type(text)
        self.term.send(ENTER)
        if then_row:
            self.term.wait_for(lambda s: len(s) >= then_row and s[then_row - 1].startswith(then_text),
                               what=f"row {then_row}: {then_text!r}")

    def test_a_cycle_typed_with_editing_keys(self):
        t = self.start()
        self.assertEqual(t.cursor(), (56, 1))
        t.type("7x")
        t.send(BACKSPACE)
        t.send(CTRL_S)
        t.type("abc")
        t.wait_for_row(1, COUNT_Q + "abc")
        # A lone Esc is told from the start of a key's sequence by the pause after it: the next key waits
        # until the line is cleared.
        t.send(ESC)
        t.wait_for_row(1, COUNT_Q.rstrip())
        t.type("1")
        t.wait_for_row(1, COUNT_Q + "1")
        self.answer("", 2, DIRECTION_Q)
        self.answer("tak", 3, SUMMATION_Q)
        self.answer("n", 13, COUNT_Q.rstrip())
        self.assertEqual(t.screen()[:13], cycle("1", "tak", "n", TABLE_1_LEFT) + [COUNT_Q.rstrip()])
        self.assertEqual(t.cursor(), (56, 13))

    def test_cycles_scroll_up_the_screen(self):
        self.scroll_three_cycles()

    def test_on_a_larger_terminal_the_screen_is_its_top_left_80_by_25(self):
        screen = self.scroll_three_cycles(width=100, height=35)
        self.assertEqual(screen[25:], [""] * 10)

    def scroll_three_cycles(self, **size):
        t = self.start(**size)
        rows = []
        for count, table in (("1", TABLE_1_LEFT), ("10", TABLE_10_LEFT), ("1", TABLE_1_LEFT)):
            self.answer(count)
            self.answer("t")
            self.answer("n")
            rows += cycle(count, "t", "n", table)
            expected = (rows + [COUNT_Q.rstrip()])[-25:]
            screen = t.wait_for(lambda screen: screen[:len(expected)] == expected, what=f"{len(rows) // 12} cycles")
        return screen

    def test_a_line_longer_than_the_row_wraps(self):
        t = self.start()
        t.type("12" + " " * 23 + "zz")  # the row is full after the 25th character
        t.wait_for_row(2, "zz")
        t.send(BACKSPACE, BACKSPACE, BACKSPACE)
        t.wait_for_row(2, "")
        self.assertEqual(t.cursor(), (80, 1))
        self.answer("", 2, DIRECTION_Q)

    def run_to_error(self, lines):
        t = self.start()
        for line in lines:
            row = t.cursor()[1]
            self.answer(line)
            t.wait_for(lambda s: t.exited() or t.cursor()[1] > row, what=f"the answer {line!r} to be taken")
        code = t.exit_code()
        self.assertTrue(t.modes_restored())
        return code, t.screen()

    def test_a_count_that_is_not_a_number_stops_with_106(self):
        code, screen = self.run_to_error(["12abc"])
        self.assertEqual(code, 106)
        self.assertEqual(screen[0], COUNT_Q + "12abc")
        self.assertEqual(RUNTIME_ERROR.match(screen[1]).group(1), "106")

    def test_a_count_out_of_range_stops_with_201(self):
        code, screen = self.run_to_error(["", "40000"])
        self.assertEqual(code, 201)
        self.assertEqual(screen[:2], [COUNT_Q.rstrip(), "40000"])
        self.assertEqual(RUNTIME_ERROR.match(screen[2]).group(1), "201")

    def test_a_count_of_zero_stops_with_207_after_the_questions(self):
        code, screen = self.run_to_error(["0", "t", "t"])
        self.assertEqual(code, 207)
        self.assertEqual(screen[:3], [COUNT_Q + "0", DIRECTION_Q + "t", SUMMATION_Q + "t"])
        self.assertEqual(RUNTIME_ERROR.match(screen[3]).group(1), "207")

    def test_ctrl_c_at_a_question(self):
        t = self.start()
        self.answer("5", 2, DIRECTION_Q)
        t.send(CTRL_C)
        self.assertEqual(t.exit_code(), 255)
        self.assertEqual(t.screen()[:3], [COUNT_Q + "5", DIRECTION_Q + "^C", ""])
        self.assertEqual(t.cursor(), (1, 3))
        self.assertTrue(t.modes_restored())


class QuadratureOnPipes(unittest.TestCase):
    def test_answers_from_a_pipe_give_plain_tables_and_the_end_of_input_ends_with_0(self):
        code, out = run_piped("pi_quadrature", b"  1\nt\nn\n\n-$10\nn\n")
        self.assertEqual(code, 0)
        lines = out.decode("utf-8").split("\r\n")
        expected = cycle("  1", "t", "n", TABLE_1_LEFT) + [COUNT_Q, "-$10", DIRECTION_Q + "n"]
        self.assertEqual(lines[:len(expected)], expected)
        self.assertEqual(lines[len(expected):], [SUMMATION_Q, ""])

    def test_a_negative_count_gives_six_zeros(self):
        code, out = run_piped("pi_quadrature", b"-1\nn\nt\n")
        self.assertEqual(code, 0)
        self.assertEqual(out.decode("utf-8").split("\r\n")[5:11], NEGATIVE)

    def test_errors_from_a_pipe(self):
        for answers, error in ((b"99999999999\n", 106), (b"$10\n\nx\nt\n", None), (b"0\n\n\n\n\n", 207)):
            code, out = run_piped("pi_quadrature", answers)
            text = out.decode("utf-8").split("\r\n")
            if error is None:
                self.assertEqual(code, 0)
                # The empty answer means no and swallows the line "x" after it.
                self.assertEqual(text[1:5], [DIRECTION_Q, "x", SUMMATION_Q + "t", ""])
                self.assertRegex(text[11], r"^ nr 6   w\.kw:  3\.1399\d+E\+0000   blad: -1\.\d+E-0003  wz\. 3/8$")
            else:
                self.assertEqual(code, error)
                self.assertEqual(RUNTIME_ERROR.match(text[-2]).group(1), str(error))


if __name__ == "__main__":
    unittest.main()
