"""What every end-to-end test knows about the programs: the report of a run-time error, and the keys a user
presses, by the names the terminal (tmux) and the X server (xdotool) give them."""
import re
from typing import NamedTuple

_RUNTIME_ERROR = rb"Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\."
# The report as a screen row shows it, and as a line of plain output (with its CR LF).
RUNTIME_ERROR = re.compile("^" + _RUNTIME_ERROR.decode() + "$")
RUNTIME_ERROR_LINE = re.compile(b"^" + _RUNTIME_ERROR + b"\r\n$")


class Key(NamedTuple):
    tmux: str  # for tmux send-keys
    x: str  # for xdotool key


SPACE = Key("Space", "space")
ESC = Key("Escape", "Escape")
ENTER = Key("Enter", "Return")
BACKSPACE = Key("BSpace", "BackSpace")
LEFT = Key("Left", "Left")
DOWN = Key("Down", "Down")
F1 = Key("F1", "F1")
CTRL_C = Key("C-c", "ctrl+c")
CTRL_S = Key("C-s", "ctrl+s")
CTRL_Z = Key("C-z", "ctrl+z")
CTRL_BACKSLASH = Key("C-\\", "ctrl+backslash")


def letter(c):
    """A key with a letter or digit on it: the same name in both."""
    return Key(c, c)
