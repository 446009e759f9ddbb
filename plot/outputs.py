"""The four programs' plain-text outputs read back as numbers.

Each reader takes the text a program wrote (CR LF or LF line ends) and
returns plain records, one per printed row, holding the printed values as
floats. A row that does not have the expected shape is an error, not a gap:
a figure drawn from half-read output would mislead.
"""
import re
from typing import NamedTuple

REFRESH_PERIOD = 2500  # samples between two lines of ipi.dat
LOG_LINE_BYTES = 51

# One scientific field as the programs write it: a sign place, a digit, the
# point, the digits, E, the exponent's sign and four digits.
NUMBER = r"[ -]?\d\.\d+E[+-]\d{4}"


class OutputError(ValueError):
    """The text is not what the program writes."""


class LogLine(NamedTuple):
    total: int  # samples drawn when the line was written
    estimate: float
    error: float  # |estimate - pi| as the program computed it


class QuadratureRow(NamedTuple):
    rule: int  # 1 to 6
    name: str
    estimate: float
    error: float  # estimate - pi, signed


class QuadratureTable(NamedTuple):
    count: str  # the count as typed
    from_left: bool
    moeller: bool
    rows: tuple  # six QuadratureRow


class PolygonRow(NamedTuple):
    step: int
    half_perimeter: float
    difference: float  # half_perimeter - pi, signed


class BoundsRow(NamedTuple):
    step: int
    sides: int
    lower: float
    upper: float
    gap: float
    lower_error: float
    upper_error: float


def _lines(text):
    return text.replace("\r\n", "\n").split("\n")


def parse_log(text, limit=None):
    """ipi.dat: line i (from 1) is the refresh at 2500 * i samples.

    A last line without its line end (a log cut short) is dropped; `limit`
    stops after that many lines."""
    lines = text.split("\n")
    if lines and not lines[-1].endswith("\r"):
        lines.pop()  # empty after the last line end, or an incomplete line
    if limit is not None:
        lines = lines[:limit]
    result = []
    for number, line in enumerate(lines, start=1):
        fields = line.split()
        if len(line) != LOG_LINE_BYTES - 1 or len(fields) != 2:
            raise OutputError(f"ipi.dat line {number} is not a log line: {line!r}")
        result.append(LogLine(REFRESH_PERIOD * number, float(fields[0]), float(fields[1])))
    return result


_COUNT_QUESTION = re.compile(r"^ Na ile rownych czesci podzielic przedzial calkowania\? (.*)$")
_DIRECTION_QUESTION = re.compile(r"^ Sumowanie od lewej\? \(t/n\)(.?)")
_MOELLER_QUESTION = re.compile(r"^ Stosujemy algorytm sumowania Moellera\? \(t/n\)(.?)")
_QUADRATURE_ROW = re.compile(rf"^ nr ([1-6])   w\.kw: ({NUMBER})   blad: ({NUMBER})  (.+)$")


def parse_quadrature(text):
    """pi_quadrature on pipes: every cycle's echoed answers and its table."""
    tables = []
    count = from_left = moeller = None
    rows = []
    for line in _lines(text):
        if match := _COUNT_QUESTION.match(line):
            count = match.group(1).strip()
        elif match := _DIRECTION_QUESTION.match(line):
            from_left = match.group(1).upper() == "T"
        elif match := _MOELLER_QUESTION.match(line):
            moeller = match.group(1).upper() == "T"
        elif match := _QUADRATURE_ROW.match(line):
            rule = int(match.group(1))
            if rule != len(rows) + 1 or None in (count, from_left, moeller):
                raise OutputError(f"table row out of place: {line!r}")
            rows.append(QuadratureRow(rule, match.group(4), float(match.group(2)), float(match.group(3))))
            if rule == 6:
                tables.append(QuadratureTable(count, from_left, moeller, tuple(rows)))
                count = from_left = moeller = None
                rows = []
    if rows:
        raise OutputError(f"the last table has {len(rows)} rows of 6")
    return tables


_POLYGON_ROW = re.compile(rf"^ *(\d+)       ({NUMBER})           ({NUMBER})$")


def parse_polygon(text):
    """pi_polygon's table: step, half-perimeter, difference from pi."""
    rows = []
    for line in _lines(text):
        if match := _POLYGON_ROW.match(line):
            rows.append(PolygonRow(int(match.group(1)), float(match.group(2)), float(match.group(3))))
    _check_steps(rows, "pi_polygon")
    return rows


_BOUNDS_FIRST = re.compile(rf"^ *(\d+) +(\d+)  ({NUMBER})  ({NUMBER}) ({NUMBER})$")
_BOUNDS_SECOND = re.compile(rf"^ {{17}}({NUMBER}) +({NUMBER})$")
_BOUNDS_VARIANT = re.compile(r"^   Wariant = (.)$")


def parse_bounds(text):
    """pi_bounds' table (two lines a step) and the variant its header names."""
    variant = None
    rows = []
    first = None
    for line in _lines(text):
        if match := _BOUNDS_VARIANT.match(line):
            variant = match.group(1)
        elif match := _BOUNDS_FIRST.match(line):
            first = match
        elif match := _BOUNDS_SECOND.match(line):
            if first is None:
                raise OutputError(f"second line of a step without its first: {line!r}")
            rows.append(BoundsRow(int(first.group(1)), int(first.group(2)), float(first.group(3)),
                                  float(first.group(4)), float(first.group(5)), float(match.group(1)),
                                  float(match.group(2))))
            first = None
    _check_steps(rows, "pi_bounds")
    return variant, rows


def _check_steps(rows, program):
    for expected, row in enumerate(rows, start=1):
        if row.step != expected:
            raise OutputError(f"{program}: step {row.step} where step {expected} belongs")
