"""The four figures, drawn from the numbers the programs printed.

Each function returns a matplotlib Figure (no window, no global state).
Every curve that shows a program's values carries a label, so that the
figure's own data can be checked against what the program printed. Errors
are drawn as magnitudes on a logarithmic axis; where the sign matters, a
marker tells it (pointing down: below pi), and an exact zero, which a log
axis cannot show, is a cross on the bottom edge.
"""
import math
import textwrap

import matplotlib

matplotlib.use("Agg")
from matplotlib.figure import Figure  # noqa: E402 (after the back end is chosen)

matplotlib.rcParams["svg.hashsalt"] = "pi_plot"  # the same data gives the same SVG

# At the generator's period, 2^31 samples, every state has been drawn once. The states alternate in their
# lowest bit, so the seed's lowest bit, the minute's, decides which draws pair into a point: a run started in
# an even minute ends the period with 421 639 364 samples inside, one started in an odd minute with 421 639 257.
PERIOD_ENDS = {"even": 16 * 421639364 / 2 ** 31, "odd": 16 * 421639257 / 2 ** 31}
PERIOD_COLORS = {"even": "tab:orange", "odd": "tab:brown"}
RULE_NAMES = ["left rectangles", "right rectangles", "midpoint", "trapezoid", "Simpson", "three-eighths"]
RULE_COLORS = ["tab:blue", "tab:cyan", "tab:green", "tab:olive", "tab:red", "tab:purple"]
CAPTION_WIDTH = 125
VARIANT_FORMULAS = {"A": "s from the old c, c from the new s", "B": "s and c from the old c",
                    "C": "c from the old c, s from the new c"}
GUIDE_LABELS = {1: r"$n^{-1}$", 1.5: r"$n^{-3/2}$", 2: r"$n^{-2}$", 4: r"$n^{-4}$"}


def _caption(figure, text):
    figure.text(0.5, 0.015, textwrap.fill(text, CAPTION_WIDTH), ha="center", va="bottom", fontsize=9.5,
                style="italic")


def _log_spaced(length, points):
    """About `points` indices into a sequence of `length`, evenly spaced on a log scale, always the last."""
    if length <= points:
        return list(range(length))
    picked = {round(math.exp(i * math.log(length) / (points - 1))) - 1 for i in range(points)}
    return sorted(picked | {length - 1})


def _signed_magnitudes(axes, xs, values, label, color, width=1, alpha=1.0):
    """|values| against xs: a line through the non-zero ones, a marker for the sign, zeros on the bottom edge."""
    shown = [(x, abs(v)) for x, v in zip(xs, values) if v != 0]
    axes.plot([x for x, _ in shown], [m for _, m in shown], "-", color=color, linewidth=width, alpha=alpha,
              label=label)
    for marker, keep in (("v", lambda v: v < 0), ("^", lambda v: v > 0)):
        points = [(x, abs(v)) for x, v in zip(xs, values) if keep(v)]
        axes.plot([x for x, _ in points], [m for _, m in points], marker, color=color, markersize=3 + width,
                  alpha=alpha, linestyle="none", label="_sign")
    zeros = [x for x, v in zip(xs, values) if v == 0]
    if zeros:
        axes.plot(zeros, [0.02] * len(zeros), "x", color=color, markersize=6, linestyle="none",
                  transform=axes.get_xaxis_transform(), clip_on=False, label="_zero")


def _sign_legend_entries(axes):
    axes.plot([], [], "v", color="grey", linestyle="none", label="marker down: below \u03c0")
    axes.plot([], [], "^", color="grey", linestyle="none", label="marker up: above \u03c0")


def period_end_label(parity):
    return f"|estimate \u2212 {PERIOD_ENDS[parity]:.8f}| (where a run started in an {parity} minute ends)"


def run_parities(log, period):
    """The minute's parities whose end a run's log may head for: the one its estimate at the period is
    nearest to, when the log reaches the period, else both."""
    at_period = [line for line in log if line.total >= period]
    if not at_period:
        return list(PERIOD_ENDS)
    return [min(PERIOD_ENDS, key=lambda parity: abs(at_period[0].estimate - PERIOD_ENDS[parity]))]


def montecarlo_figure(log, period):
    """|estimate - pi| and |estimate - the value the run ends at| against the samples, from ipi.dat's lines."""
    figure = Figure(figsize=(10, 6.6))
    axes = figure.add_axes([0.08, 0.2, 0.88, 0.72])
    picked = [log[i] for i in _log_spaced(len(log), 1500)]
    totals = [line.total for line in picked]
    axes.plot(totals, [line.error for line in picked], color="tab:blue", linewidth=1,
              label="|estimate \u2212 \u03c0| (the error ipi.dat holds)")
    parities = run_parities(log, period)
    smallest = min(line.error for line in picked)
    for parity in parities:
        end = PERIOD_ENDS[parity]
        towards_end = [(line.total, abs(line.estimate - end)) for line in picked if line.estimate != end]
        axes.plot([t for t, _ in towards_end], [d for _, d in towards_end], color=PERIOD_COLORS[parity],
                  linewidth=1, label=period_end_label(parity))
        smallest = min([smallest] + [d for _, d in towards_end])
        axes.axhline(math.pi - end, color=PERIOD_COLORS[parity], linestyle=":", linewidth=1,
                     label=f"\u03c0 \u2212 {end:.8f}")
    share = math.pi / 16
    end = max(totals[-1], period) * 1.5
    band_x = [totals[0] * 10 ** (i / 20) for i in range(int(20 * math.log10(end / totals[0])) + 2)]
    band = [16 * math.sqrt(share * (1 - share) / n) for n in band_x]
    axes.fill_between(band_x, [1e-30] * len(band), band, color="tab:grey", alpha=0.2, linewidth=0,
                      label="one standard deviation: 16\u00b7\u221a(p(1\u2212p)/N), p = \u03c0/16")
    axes.axvline(period, color="black", linestyle="--", linewidth=1,
                 label="the generator's period: 2\u00b3\u00b9 samples")
    axes.set_xscale("log")
    axes.set_yscale("log")
    axes.set_xlim(totals[0], end)
    axes.set_ylim(smallest / 3, 0.5)
    axes.set_xlabel("samples drawn N (one ipi.dat line every 2500)")
    axes.set_ylabel("absolute error")
    axes.set_title("pi_montecarlo: how far 16\u00b7inside/total lies from \u03c0 and from where the run ends")
    axes.grid(True, which="major", alpha=0.3)
    axes.legend(loc="lower left", fontsize=9)
    ends = " or ".join(f"{PERIOD_ENDS[parity]:.8f}" for parity in parities)
    _caption(figure, "The error falls like 1/\u221aN, within the grey band of one standard deviation, which "
             f"meets \u03c0\u00a0\u2212\u00a0{ends} \u2248 1.3\u00b710\u207b\u2074 (dotted) only at the "
             "generator's period (dashed). There every state of the generator has been drawn once, two a sample, "
             "and the estimate is the value of the draws paired into points: 3.14145806 for a run started in an "
             "even minute, 3.14145727 in an odd one (the seed's lowest bit decides the pairing), not \u03c0.")
    return figure


def quadrature_figure(tables):
    """|error| of the six rules against n, one panel per direction and summation.

    `tables` maps (from_left, moeller) to the tables of increasing counts."""
    figure = Figure(figsize=(11, 9))
    grid = figure.subplots(2, 2, sharex=True, sharey=True,
                           gridspec_kw={"left": 0.08, "right": 0.96, "top": 0.92, "bottom": 0.25,
                                        "hspace": 0.14, "wspace": 0.05})
    for row, from_left in enumerate((True, False)):
        for column, moeller in enumerate((False, True)):
            axes = grid[row][column]
            axes.set_label(f"{'left' if from_left else 'right'} {'moeller' if moeller else 'plain'}")
            series = tables[(from_left, moeller)]
            counts = [int(table.count) for table in series]
            _guide_lines(axes, counts)
            for rule in range(6):
                axes.plot(counts, [abs(table.rows[rule].error) for table in series], color=RULE_COLORS[rule],
                          linewidth=1.2, label=RULE_NAMES[rule])
            if not moeller:
                compensated = {int(t.count): t for t in tables[(from_left, True)]}
                pairs = [(int(t.count), abs(t.rows[4].estimate - compensated[int(t.count)].rows[4].estimate))
                         for t in series if int(t.count) in compensated]
                axes.plot([n for n, d in pairs if d], [d for _, d in pairs if d], ":", color="black", linewidth=1,
                          label="Simpson: |plain \u2212 M\u00f8ller|, the rounding of the plain sums")
            axes.axhline(2.0 ** -39, color="black", linewidth=0.6, alpha=0.6,
                         label="half a unit in the last place of a 6-byte real near \u03c0 (2\u207b\u00b3\u2079)")
            axes.set_xscale("log")
            axes.set_yscale("log")
            axes.set_ylim(1e-13, 10)
            axes.grid(True, which="major", alpha=0.3)
            direction = "summed from the left (x = 0 \u2192 1)" if from_left else "summed from the right (x = 1 \u2192 0)"
            axes.set_title(f"{direction}, {'with' if moeller else 'without'} M\u00f8ller", fontsize=10)
            if row == 1:
                axes.set_xlabel("number of steps n")
            if column == 0:
                axes.set_ylabel("|estimate \u2212 \u03c0|")
    shown = [line for line in grid[0][0].get_lines() if not line.get_label().startswith("_")]
    figure.legend(handles=shown, loc="lower center", bbox_to_anchor=(0.5, 0.1), fontsize=8.5, ncol=4)
    figure.suptitle("pi_quadrature: the error of the six rules against the number of steps")
    _caption(figure, "The rectangles fall with slope 1 (error \u221d 1/n); the other four rules fall with slope "
             "3/2, not with the 2 and 4 (dashed) they reach on a smooth integrand, because \u221a(1\u00a0\u2212\u00a0x\u00b2) "
             "has an infinite slope at x = 1. The rounding of the 40-bit sums (dotted) grows with n but stays "
             "two decades below the method's error up to n = 32767: the direction of summation and M\u00f8ller's "
             "summation change only the last digits, so the four panels look alike.")
    return figure


def _guide_lines(axes, counts):
    """Reference slopes: the orders the rules show (solid) and the textbook orders of a smooth integrand."""
    ns = [counts[0], counts[-1]]
    for order, start, style in ((1, 0.2, "-"), (1.5, 0.02, "-"), (2, 0.3, "--"), (4, 0.15, "--")):
        ends = [start * n ** -order for n in ns]
        if ends[-1] < 1e-13:  # stop where the line leaves the panel
            ns = [ns[0], (start / 1e-13) ** (1 / order)]
            ends = [start * n ** -order for n in ns]
        axes.plot(ns, ends, style, color="grey", linewidth=0.8, label="_guide")
        axes.annotate(GUIDE_LABELS[order], (ns[-1], ends[-1]), fontsize=9, color="dimgrey",
                      xytext=(3, 3), textcoords="offset points", ha="left", va="bottom", annotation_clip=False)
        ns = [counts[0], counts[-1]]


def _one_minus_sinc(x):
    """1 - sin(x)/x without the cancellation for small x."""
    if x > 1e-2:
        return 1 - math.sin(x) / x
    return x * x / 6 - x ** 4 / 120 + x ** 6 / 5040


def _tanc_minus_one(x):
    """tan(x)/x - 1 without the cancellation for small x."""
    if x > 1e-2:
        return math.tan(x) / x - 1
    return x * x / 3 + 2 * x ** 4 / 15 + 17 * x ** 6 / 315


def polygon_figure(rows):
    """|half-perimeter - pi| against the step, as printed, with the error of exact arithmetic:
    all steps on the left, the first 35 on the right."""
    figure = Figure(figsize=(12, 6.4))
    panels = figure.subplots(1, 2, gridspec_kw={"left": 0.07, "right": 0.98, "top": 0.88, "bottom": 0.24,
                                                "wspace": 0.16})
    steps = [row.step for row in rows]
    exact = [math.pi * _one_minus_sinc(math.pi / (6 * 2 ** (step - 1))) for step in steps]
    best = min(rows, key=lambda row: abs(row.difference))
    for axes, last, bottom in ((panels[0], steps[-1], 1e-12), (panels[1], 35, 1e-22)):
        axes.set_label(f"steps 1-{last}")
        _signed_magnitudes(axes, steps, [row.difference for row in rows],
                           "|half-perimeter \u2212 \u03c0| as pi_polygon prints it", "tab:blue")
        axes.plot(steps, exact, "--", color="grey", linewidth=1,
                  label="exact arithmetic: \u03c0 \u2212 N\u00b7sin(\u03c0/N), N = 6\u00b72\u1d4f\u207b\u00b9")
        axes.set_yscale("log")
        axes.set_xlim(0, last + 1 if last == 35 else last + 3)
        axes.set_ylim(bottom, 1e40 if last != 35 else 100)
        axes.set_xlabel("step k (the polygon has 6\u00b72\u1d4f\u207b\u00b9 sides)")
        axes.grid(True, which="major", alpha=0.3)
    panels[1].annotate(f"step {best.step}: {abs(best.difference):.1e}", (best.step, abs(best.difference)),
                       xytext=(25, -30), textcoords="offset points", fontsize=9,
                       arrowprops={"arrowstyle": "->", "color": "black"})
    panels[0].annotate("from step 33 the side stays fixed\nand the half-perimeter doubles", (70, 3e10),
                       xytext=(75, 1e-4), fontsize=9, arrowprops={"arrowstyle": "->", "color": "black"})
    panels[0].set_title("steps 1 to 157 (step 158 overflows the 6-byte real)", fontsize=10)
    panels[1].set_title("steps 1 to 35", fontsize=10)
    panels[0].set_ylabel("|half-perimeter \u2212 \u03c0|")
    _sign_legend_entries(panels[1])
    panels[1].legend(loc="lower left", fontsize=8.5)
    figure.suptitle("pi_polygon: the error of the inscribed polygon as its sides double")
    _caption(figure, f"Until step {best.step} the error falls by a factor of four a step, as in exact arithmetic; "
             "then the cancellation in 2\u00a0\u2212\u00a0\u221a(4\u00a0\u2212\u00a0s\u00b2) takes over and "
             "the error grows again, while exact arithmetic would go on falling (dashed). From step 33 on the "
             "side no longer changes, so the half-perimeter doubles at every step until it overflows.")
    return figure


def bounds_figure(rows_by_variant):
    """The lower and upper errors and the gap against the step, one panel per variant."""
    variants = list(rows_by_variant)
    figure = Figure(figsize=(12, 6.4))
    panels = figure.subplots(1, len(variants), sharey=True,
                             gridspec_kw={"left": 0.07, "right": 0.98, "top": 0.86, "bottom": 0.24,
                                          "wspace": 0.05})
    for axes, variant in zip(panels, variants):
        axes.set_label(variant)
        rows = rows_by_variant[variant]
        steps = [row.step for row in rows]
        # The upper error first, wider: where both bounds wander off together the lower one is drawn on it.
        _signed_magnitudes(axes, steps, [row.upper_error for row in rows], "|upper \u2212 \u03c0| (g\u2212\u03c0)",
                           "tab:red", width=3, alpha=0.5)
        _signed_magnitudes(axes, steps, [row.lower_error for row in rows], "|lower \u2212 \u03c0| (d\u2212\u03c0)",
                           "tab:blue")
        _signed_magnitudes(axes, steps, [row.gap for row in rows], "upper \u2212 lower (g\u2212d)", "tab:green")
        exact_gap = [math.pi * (_tanc_minus_one(x) + _one_minus_sinc(x))
                     for x in (math.pi / (4 * 2 ** (step - 1)) for step in steps)]
        axes.plot(steps, exact_gap, "--", color="grey", linewidth=1, label="exact arithmetic: upper \u2212 lower")
        axes.set_yscale("log")
        axes.set_xlim(0, steps[-1] + 1)
        axes.set_title(f"variant {variant}: {VARIANT_FORMULAS.get(variant, '')}", fontsize=10)
        axes.set_xlabel("step k (4\u00b72\u1d4f\u207b\u00b9 sides)")
        axes.grid(True, which="major", alpha=0.3)
    panels[0].set_ylabel("absolute difference")
    panels[0].set_ylim(1e-21, 10)
    _sign_legend_entries(panels[0])
    panels[0].plot([], [], "x", color="grey", linestyle="none", label="exactly 0 (on the bottom edge)")
    panels[0].legend(loc="lower left", fontsize=8)
    figure.suptitle("pi_bounds: the inscribed and the circumscribed polygon, variants A, B and C")
    _caption(figure, "Both bounds close in on \u03c0 by a factor of four a step until about step 16; then the "
             "rounding of the half-angle formulas takes over: the lower bound rises above \u03c0 (step 17 or 18), "
             "and from there both bounds wander off together while their gap goes on shrinking as in exact "
             "arithmetic, so the gap no longer says how far \u03c0 is. Variant C runs one step ahead of A and B.")
    return figure
