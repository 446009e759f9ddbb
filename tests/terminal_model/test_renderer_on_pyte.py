"""The renderer's bytes, applied to pyte's terminal, show the screen model.

render_sequences runs random sequences of console operations on a screen
model and prints, after each render, the bytes the renderer sent and the rows
of the screen model that changed.  Here the bytes go into pyte, a VT100/xterm-like
terminal emulator, of 80 x 25 and of a taller 80 x 30, and its screen must
show the screen model: the characters, the colours and bold, the cursor.

Environment: RENDER_SEQUENCES (the driver), RENDER_SEEDS ("FIRST COUNT").
A failure names its seed; `render_sequences SEED 1` repeats that sequence.
"""

import os
import shlex
import subprocess
import unittest

import pyte

# The PC's colours by their number, as pyte names the terminal's colours.
color_names = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]


def expected_look(attribute, blank, color):
    """(foreground, background, bold) that pyte must show for a cell.

    Light grey and black are the terminal's own colours; a bright
    foreground is bold.  A blank shows only its background.  Blinking is
    not compared: pyte does not keep it.
    """
    foreground = attribute & 0x0F
    background = (attribute >> 4) & 0x07
    if not color:
        return (None, "default", None if blank else foreground >= 8)
    back = "default" if background == 0 else color_names[background]
    if blank:
        return (None, back, None)
    fore = "default" if foreground & 7 == 7 else color_names[foreground & 7]
    return (fore, back, foreground >= 8)


def look_of(char, wanted):
    fore, back, bold = wanted
    return (None if fore is None else char.fg, char.bg, None if bold is None else char.bold)


def read_sequences(driver, first, count):
    """Yields (seed, utf8, color, checkpoints); a checkpoint is
    (bytes, {row: (text, attributes)}, (x, y))."""
    runner = shlex.split(os.environ.get("PI_RUNNER", ""))  # the emulator of a cross build
    process = subprocess.Popen(runner + [driver, str(first), str(count)], stdout=subprocess.PIPE, text=True)
    sequence = None
    checkpoints = []
    rows = {}
    data = b""
    for line in process.stdout:
        word, _, rest = line.rstrip("\n").partition(" ")
        if word == "sequence":
            if sequence:
                yield sequence + (checkpoints,)
            seed, utf8, color = rest.split()
            sequence = (int(seed), utf8 == "1", color == "1")
            checkpoints = []
        elif word == "bytes":
            data = bytes.fromhex(rest)
            rows = {}
        elif word == "row":
            y, text, attributes = rest.split(" ")
            rows[int(y)] = (bytes.fromhex(text).decode(), bytes.fromhex(attributes))
        elif word == "cursor":
            x, y = rest.split()
            checkpoints.append((data, rows, (int(x), int(y))))
    if sequence:
        yield sequence + (checkpoints,)
    process.stdout.close()
    if process.wait() != 0:
        raise RuntimeError(f"render_sequences failed with {process.returncode}")


def row_faults(screen, y, expected, color):
    """What differs in row y (1-based) between pyte and the expected row."""
    line = screen.buffer[y - 1]
    if expected is None:  # below the screen model: stays blank
        text, attributes = " " * 80, bytes([0x07] * 80)
    else:
        text, attributes = expected
    shown = "".join(line[x].data for x in range(80)).replace("\u00a0", " ")
    if shown != text:
        return [f"row {y} shows {shown!r}", f"row {y} wanted {text!r}"]
    for x in range(80):
        char = line[x]
        wanted = expected_look(attributes[x], text[x] == " ", color)
        if look_of(char, wanted) != wanted or char.reverse or char.underscore:
            return [f"cell {x + 1},{y} looks {char}, wanted {wanted} (attribute {attributes[x]:#04x})"]
    return []


def replay(sequence, terminal_rows):
    """Feeds a sequence's bytes to pyte; returns the first fault, or None."""
    seed, utf8, color, checkpoints = sequence
    screen = pyte.Screen(80, terminal_rows)
    stream = pyte.ByteStream(screen)
    screen_model = {}
    for number, (data, rows, cursor) in enumerate(checkpoints, 1):
        screen.dirty.clear()
        stream.feed(data)
        screen_model.update(rows)
        last = number == len(checkpoints)
        # Up to the previous render the two agreed: a row can differ only
        # where the screen model or the terminal changed.  The last render is
        # compared in full.
        suspects = range(1, terminal_rows + 1) if last else sorted(set(rows) | {y + 1 for y in screen.dirty})
        faults = []
        for y in suspects:
            faults += row_faults(screen, y, screen_model.get(y) if y <= 25 else None, color)
        shown_cursor = (screen.cursor.x + 1, screen.cursor.y + 1)
        if shown_cursor != cursor:
            faults.append(f"cursor at {shown_cursor}, wanted {cursor}")
        if pyte.modes.DECTCEM not in screen.mode:
            faults.append("cursor hidden")
        if faults:
            return "\n".join([f"seed {seed} (utf8 {utf8}, color {color}), {terminal_rows} rows, render {number}:",
                              f"bytes {data!r}"] + faults)
    return None


class RendererOnATerminalEmulator(unittest.TestCase):
    def test_random_sequences_show_the_screen_model(self):
        driver = os.environ["RENDER_SEQUENCES"]
        first, count = (int(n) for n in os.environ.get("RENDER_SEEDS", "1 2000").split())
        faults = []
        for sequence in read_sequences(driver, first, count):
            for rows in (25, 30):
                fault = replay(sequence, rows)
                if fault:
                    faults.append(fault)
        self.assertEqual(faults[:3], [], f"{len(faults)} faulty replays")


if __name__ == "__main__":
    unittest.main()
