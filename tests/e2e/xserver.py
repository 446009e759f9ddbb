"""A virtual X display (Xvfb) for the graphics program, and what a user does with its window.

A window can go at any moment: the program ends, or it makes its window anew while it starts.  Every look at
a window answers None (or False) for a window that is not (any more) on the screen, instead of failing.
"""
import ctypes
import os
import subprocess

from common import Key
from waiting import DEADLINE, wait_until


class XServer:
    def __init__(self, width=800, height=600):
        read_end, write_end = os.pipe()
        # Without -noreset the server starts afresh whenever its last client leaves (a look with xdotool),
        # and a program that connects meanwhile finds no display.
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def env(self):
        return {"DISPLAY": self.display}

    def run(self, *args, timeout=DEADLINE):
        return subprocess.run(list(args), env={**os.environ, "DISPLAY": self.display}, capture_output=True,
                              timeout=timeout)

    def windows(self, class_name):
        """The windows of a class that are on the screen (mapped and viewable)."""
        return [int(w) for w in self.run("xdotool", "search", "--onlyvisible", "--class", class_name).stdout.split()]

    def find_window(self, class_name, showing=None, timeout=DEADLINE, about=None):
        """Waits for a window of the class that is on the screen, has the same place and size at two looks in
        a row and, with `showing`, shows a picture (rows of pixels) for which showing(picture) holds: the
        program has finished setting the window up, and has not made it anew since.  If it times out, what
        about() says goes into the report."""
        last = {}

        def settled():
            before = dict(last)
            last.clear()
            for window in self.windows(class_name):
                last[window] = self.geometry(window)
                if last[window] is None or last[window] != before.get(window):
                    continue
                if showing is None:
                    return window
                picture = self.screenshot(window)
                if picture is not None and showing(picture):
                    return window
            return None

        def describe():
            found = self.run("xdotool", "search", "--class", class_name).stdout.split()
            states = []
            for window in map(int, found):
                picture = self.screenshot(window)
                states.append(f"{window}: at {self.geometry(window)}, top left pixel "
                              f"{picture[0][0] if picture else None}")
            server = "runs" if self.process.poll() is None else f"ended with {self.process.returncode}"
            return (f"the X server {self.display} {server}; windows of the class: " + ("; ".join(states) or "none")
                    + (f"\n{about()}" if about else ""))

        return wait_until(settled, timeout, f"a window of class {class_name} on the screen", describe, poll=0.05)

    def exists(self, window):
        """Whether the window is there, on the screen or not."""
        return self.run("xwininfo", "-id", str(window)).returncode == 0

    def geometry(self, window):
        """The window's x, y, width and height on the screen, or None when it is not on the screen."""
        result = self.run("xwininfo", "-id", str(window))
        fields = dict(line.strip().split(": ", 1) for line in result.stdout.decode().splitlines()
                      if ": " in line)
        if result.returncode != 0 or fields.get("Map State") != "IsViewable":
            return None
        return tuple(int(fields[name]) for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                                                    "Height"))

    def size(self, window):
        geometry = self.geometry(window)
        return geometry and geometry[2:]

    def name(self, window):
        """The window's title, or None when it is not there."""
        result = self.run("xdotool", "getwindowname", str(window))
        return result.stdout.decode().rstrip("\n") if result.returncode == 0 else None

    def key(self, window, *keys):
        """Gives the window the focus and presses keys (Keys or xdotool's key names).  When it returns, the
        X server has sent the key events to the program.  False when the window was not there."""
        names = [key.x if isinstance(key, Key) else key for key in keys]
        # The last request asks the server for an answer, so the key requests before it have been handled.
        result = self.run("xdotool", "windowfocus", "--sync", str(window), "key", *names, "getmouselocation")
        if result.returncode == 0:
            return True
        if self.geometry(window) is None:
            return False
        raise AssertionError(f"xdotool could not press {names}: {result.stderr.decode()}")

    def screenshot_data(self, window):
        """(width, height, the pixels as RGB bytes), or None when the window is not on the screen all along."""
        geometry = self.geometry(window)
        if geometry is None:
            return None
        x, y, width, height = geometry
        data = self.run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8",
                        "rgb:-").stdout
        if len(data) != width * height * 3 or self.geometry(window) != geometry:
            return None
        return width, height, data

    def screenshot(self, window):
        """The window's pixels as rows of (r, g, b) tuples, or None when it is not on the screen."""
        shot = self.screenshot_data(window)
        if shot is None:
            return None
        width, height, data = shot
        rows = (data[r * width * 3:(r + 1) * width * 3] for r in range(height))
        return [list(zip(row[0::3], row[1::3], row[2::3])) for row in rows]

    def wait_for_picture(self, window, condition, timeout=DEADLINE, what="the picture"):
        """Waits until the window shows a picture (rows of pixels) for which condition holds; returns it."""
        seen = [None]

        def shows():
            seen[0] = self.screenshot(window)
            return seen[0] is not None and condition(seen[0])

        wait_until(shows, timeout, what, poll=0.05)
        return seen[0]

    def close_window(self, window):
        """What a window manager sends when the user clicks the close button: WM_DELETE_WINDOW.  False when
        the window was not there."""
        return _send_delete_window(self.display, window)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=DEADLINE)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_xlib = None
_errors = []


def _on_error(display, event):
    # Xlib's own handler ends the process; an error here means the window has gone.
    _errors.append(event)
    return 0


_error_handler = _ErrorHandler(_on_error)


def _library():
    global _xlib
    if _xlib is None:
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xlib.XSetErrorHandler.restype = ctypes.c_void_p
        xlib.XSetErrorHandler.argtypes = [_ErrorHandler]
        xlib.XSetErrorHandler(_error_handler)
        _xlib = xlib
    return _xlib


def _send_delete_window(display_name, window):
    xlib = _library()
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        return False
    del _errors[:]
    event = _ClientMessage()
    event.type = 33  # ClientMessage
    event.display = display
    event.window = window
    event.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.data[1] = 0  # CurrentTime
    xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    xlib.XSync(display, 0)  # any error arrives now, while the handler is ours
    xlib.XCloseDisplay(display)
    return not _errors
