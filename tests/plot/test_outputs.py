"""The readers of the programs' outputs, on small fixed outputs."""
import math
import unittest

import figures
import outputs
import runs

CRLF = "\r\n"


def text(*lines):
    return CRLF.join(lines) + CRLF


LOG = text(" 3.16159999999945E+0000    2.00073464096596E-0002",
           " 3.15520000000106E+0000    1.36073464112661E-0002",
           " 3.11893333333501E+0000    2.26593202547855E-0002")

QUADRATURE = text(
    " Na ile rownych czesci podzielic przedzial calkowania? 1",
    " Sumowanie od lewej? (t/n)t",
    " Stosujemy algorytm sumowania Moellera? (t/n)n",
    "",
    " POLICZONE PRZYBLIZENIA \u03c0",
    " nr 1   w.kw:  4.00000000000000E+0000   blad:  8.58407346410207E-0001  k.lewy",
    " nr 2   w.kw:  0.00000000000000E+0000   blad: -3.14159265358979E+0000  k.prawy",
    " nr 3   w.kw:  3.46410161513631E+0000   blad:  3.22508961546521E-0001  srodek",
    " nr 4   w.kw:  2.00000000000000E+0000   blad: -1.14159265358979E+0000  trapez",
    " nr 5   w.kw:  2.97606774342421E+0000   blad: -1.65524910165583E-0001  Simpson",
    " nr 6   w.kw:  3.03224755112387E+0000   blad: -1.09345102465920E-0001  wz. 3/8",
    "",
    " Na ile rownych czesci podzielic przedzial calkowania? 10",
    " Sumowanie od lewej? (t/n)n",
    " Stosujemy algorytm sumowania Moellera? (t/n)T",
    "",
    " POLICZONE PRZYBLIZENIA \u03c0",
    " nr 1   w.kw:  2.90451832624603E+0000   blad: -2.37074327343759E-0001  k.lewy",
    " nr 2   w.kw:  3.30451832625113E+0000   blad:  1.62925672661334E-0001  k.prawy",
    " nr 3   w.kw:  3.15241143326057E+0000   blad:  1.08187796707745E-0002  srodek",
    " nr 4   w.kw:  3.10451832624676E+0000   blad: -3.70743273430315E-0002  trapez",
    " nr 5   w.kw:  3.13644706425475E+0000   blad: -5.14558933504018E-0003  Simpson",
    " nr 6   w.kw:  3.13818375944538E+0000   blad: -3.40889414441049E-0003  wz. 3/8",
    "",
    " Na ile rownych czesci podzielic przedzial calkowania? ")

POLYGON = text(
    " KLAWISZ SPACE PODWAJA LICZBE BOKOW WIELOKATA. ",
    " KLAWISZ Esc KONCZY OBLICZENIA",
    "   KROK           PRZYBLIZENIE \u03c0         ROZNICA = PRZYBLIZENIE-\u03c0",
    "     1        3.00000000000000E+0000           -1.416E-0001",
    "     2        3.10582854122913E+0000           -3.576E-0002",
    "     3        3.13262861328258E+0000           -8.964E-0003",
    "   157        9.02309884380943E+0037            9.023E+0037",
    "Runtime error 205 at 0000:238D.")

BOUNDS = text(
    "   Wariant = A",
    "                     Esc - koniec,   F1 - pomoc,   Inny - c.d.",
    "",
    "nr kr.  l. bokow     przybl z dolu            przybl z gory          g-d",
    "                     d-\u03c0                      g-\u03c0  ",
    "  1           4   2.82842712474619E+0000   4.00000000000000E+0000  1.2E+0000",
    "                 -3.1E-0001                8.6E-0001",
    "  2           8   3.06146745892072E+0000   3.31370849898476E+0000  2.5E-0001",
    "                 -8.0E-0002                1.7E-0001",
    "  3          16   3.12144515225805E+0000   3.18259787807453E+0000  6.1E-0002",
    "                  2.1E-0002               -3.9E-0011")


class ReadingOutputs(unittest.TestCase):
    def test_log_lines_are_refreshes_2500_samples_apart(self):
        log = outputs.parse_log(LOG)
        self.assertEqual([line.total for line in log], [2500, 5000, 7500])
        self.assertEqual(log[0].estimate, 3.16159999999945)
        self.assertEqual(log[2].error, 2.26593202547855e-2)
        self.assertEqual(len(outputs.parse_log(LOG, 2)), 2)

    def test_log_cut_short_loses_only_its_incomplete_line(self):
        for cut in (" 3.1", LOG[-20:-2]):
            with self.subTest(cut=cut):
                self.assertEqual(len(outputs.parse_log(LOG + cut)), 3)

    def test_log_with_a_foreign_line_is_refused(self):
        for line in (" 3.16159999999945E+0000", " 3.16159999999945E+0000 x  2.00073464096596E-0002", ""):
            with self.subTest(line=line):
                with self.assertRaises(outputs.OutputError):
                    outputs.parse_log(text(LOG.split(CRLF)[0], line))

    def test_quadrature_tables_with_the_answers_they_were_made_from(self):
        tables = outputs.parse_quadrature(QUADRATURE)
        self.assertEqual([(t.count, t.from_left, t.moeller) for t in tables], [("1", True, False), ("10", False, True)])
        first, second = tables
        self.assertEqual([row.rule for row in first.rows], [1, 2, 3, 4, 5, 6])
        self.assertEqual(first.rows[1], outputs.QuadratureRow(2, "k.prawy", 0.0, -3.14159265358979))
        self.assertEqual(second.rows[5], outputs.QuadratureRow(6, "wz. 3/8", 3.13818375944538, -3.40889414441049e-3))

    def test_quadrature_table_with_rows_missing_is_refused(self):
        lines = QUADRATURE.split(CRLF)
        for without in (7, 22):  # a middle row of the first table, the last row of the second
            with self.subTest(without=lines[without]):
                with self.assertRaises(outputs.OutputError):
                    outputs.parse_quadrature(CRLF.join(lines[:without] + lines[without + 1:]))

    def test_polygon_rows_as_printed(self):
        rows = outputs.parse_polygon(POLYGON.replace("   157", "     4"))
        self.assertEqual(rows[1], outputs.PolygonRow(2, 3.10582854122913, -3.576e-2))
        self.assertEqual(rows[3], outputs.PolygonRow(4, 9.02309884380943e37, 9.023e37))

    def test_polygon_with_a_step_missing_is_refused(self):
        with self.assertRaises(outputs.OutputError):
            outputs.parse_polygon(POLYGON)  # steps 1, 2, 3, then 157

    def test_bounds_rows_join_their_two_lines(self):
        variant, rows = outputs.parse_bounds(BOUNDS)
        self.assertEqual(variant, "A")
        self.assertEqual(rows[0], outputs.BoundsRow(1, 4, 2.82842712474619, 4.0, 1.2, -0.31, 0.86))
        self.assertEqual(rows[2], outputs.BoundsRow(3, 16, 3.12144515225805, 3.18259787807453, 6.1e-2, 2.1e-2,
                                                    -3.9e-11))

    def test_bounds_second_line_without_its_first_is_refused(self):
        lines = BOUNDS.split(CRLF)
        with self.assertRaises(outputs.OutputError):
            outputs.parse_bounds(CRLF.join(lines[:7] + lines[8:]))


class CountsAndCurves(unittest.TestCase):
    def test_the_montecarlo_figure_draws_the_end_its_run_heads_for(self):
        def log(estimate_at_end, lines):
            return [outputs.LogLine(2500 * n, estimate_at_end, abs(estimate_at_end - math.pi)) for n in lines]
        period_line = runs.PERIOD_LINES
        cases = ((log(3.14145798, [1, period_line]), ["even"]), (log(3.14145711, [1, period_line]), ["odd"]),
                 (log(3.14145798, [1, period_line - 1]), ["even", "odd"]))
        for lines, parities in cases:
            with self.subTest(estimate=lines[-1].estimate, lines=len(lines)):
                self.assertEqual(figures.run_parities(lines, runs.GENERATOR_PERIOD), parities)
                labels = [line.get_label() for line in figures.montecarlo_figure(lines, runs.GENERATOR_PERIOD)
                          .axes[0].get_lines()]
                self.assertEqual([p for p in figures.PERIOD_ENDS if figures.period_end_label(p) in labels], parities)

    def test_logarithmic_counts_are_distinct_and_span_the_range(self):
        for wanted in (40, 200):
            with self.subTest(wanted=wanted):
                counts = runs.logarithmic_counts(wanted)
                self.assertGreaterEqual(len(counts), wanted)
                self.assertEqual((counts[0], counts[-1]), (1, 32767))
                self.assertEqual(counts, sorted(set(counts)))
                # evenly spread: no decade holds more than its share and a half
                per_decade = [sum(1 for n in counts if 10 ** d <= n < 10 ** (d + 1)) for d in (2, 3)]
                self.assertLess(max(per_decade), 1.5 * len(counts) / math.log10(32767))

    def test_exact_polygon_errors_hold_on_both_sides_of_the_series_switch(self):
        # pi - N sin(pi/N) and N tan(pi/N) - pi, against the direct formula where it has digits to spare
        for sides in (6, 96, 6 * 2 ** 8, 6 * 2 ** 9, 6 * 2 ** 12):
            x = math.pi / sides
            with self.subTest(sides=sides):
                self.assertAlmostEqual(figures._one_minus_sinc(x) / (1 - math.sin(x) / x), 1, delta=1e-6)
                self.assertAlmostEqual(figures._tanc_minus_one(x) / (math.tan(x) / x - 1), 1, delta=1e-6)
        self.assertAlmostEqual(math.pi * figures._one_minus_sinc(math.pi / 6), math.pi - 3, places=15)
