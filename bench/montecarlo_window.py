#!/usr/bin/env python3
"""pi_montecarlo's own speed as a user sees it: the real program in a real window under Xvfb, from its start
to the end of the generator's period (the log's 858 994th line), against the plain loop one would write in C
(benchmark (a) of montecarlo_bench) measured just before, on the same machine.

    bench/montecarlo_window.py [BUILD_DIR] [--cores LIST]
    taskset -c CORE bench/montecarlo_window.py [BUILD_DIR] --key-delay RUNS [--cores LIST]

With --key-delay: how soon a key stops the sampling while it runs at full speed, one key in each of RUNS
runs (the next key ends a run).  With --cores the program and the X server run on those processors
(`taskset -c LIST`), and so does benchmark (a); this script and xdotool run where it was started.

The key: after `xdotool windowfocus --sync`, the script's own X connection presses it with XTest, as
xdotool does; the delay counts from the moment that request has gone to the server.  That connection
takes the window's key presses too, and the server sends one to the window's own client first: when this
connection has it, the program has it too, so that moment bounds the server's share.  (xdotool's `key`
returns some 12 ms after the key, the pause it makes after every key, so its return cannot mark the key.)

The stop: the sampling runs on the program's main thread, which does not sleep while it samples at full
speed; once a key has stopped it, the thread waits for the writing thread and then for the next key.  So
the stop is the moment that thread leaves the running state of /proc/PID/task/PID/stat.  One loop looks
at that state and at the connection's events every 40 us or so, and notes the look that saw a change
and the one before it.  A sleep after which the thread goes on using the processor (a wait for a free
chunk, when the formatting falls behind) is not the stop: the stop is the first sleep after which the
thread's processor time (/proc/PID/task/PID/schedstat) grows by less than a millisecond while it is
watched.  Each figure is known to within the gap between two looks (printed), and the code between the
last sample and the sleep (handing on the last refresh notes) takes microseconds.  The log tells the
stop less well: its lines reach ipi.dat in chunks, formatted first, some 2 ms after the sampling."""
import argparse
import ctypes
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from xserver import XServer  # noqa: E402

PERIOD_LINES = 858994
PERIOD_SAMPLES = PERIOD_LINES * 2500
# The sampling is at full speed well before the log has this many lines (a billion samples).
STEADY_LINES = 400000
# How long the main thread is watched after the stop, and what processor time it may use meanwhile.
WATCH_SECONDS = 0.05
STOPPED_CPU_NS = 1_000_000
KEY_DEADLINE = 10.0  # seconds for the key press to come and the sampling to stop


def pinned(cores, command):
    return (["taskset", "-c", cores] if cores else []) + command


def scalar_rate(build, cores):
    out = subprocess.run(pinned(cores, [os.path.join(build, "bench", "montecarlo_bench"),
                                        "--benchmark_filter=BM_a_", "--benchmark_format=json"]),
                         capture_output=True, check=True).stdout
    return json.loads(out)["benchmarks"][0]["items_per_second"]


def window_run(build, cores):
    x = XServer()
    if cores:
        subprocess.run(["taskset", "-pc", cores, str(x.process.pid)], check=True, stdout=subprocess.DEVNULL)
    folder = tempfile.mkdtemp(prefix="pi-montecarlo-bench-")
    log = os.path.join(folder, "ipi.dat")
    start = time.monotonic()
    process = subprocess.Popen(pinned(cores, [os.path.join(build, "montecarlo", "pi_montecarlo")]), cwd=folder,
                               env={**os.environ, **x.env()}, stdin=subprocess.DEVNULL)
    try:
        while not os.path.exists(log) or os.path.getsize(log) < PERIOD_LINES * 51:
            if process.poll() is not None:
                raise RuntimeError("pi_montecarlo ended early")
            time.sleep(0.002)
        return time.monotonic() - start
    finally:
        process.kill()
        process.wait()
        x.close()
        os.remove(log)
        os.rmdir(folder)


def cpu_ns(pid):
    """The processor time the thread `pid` has used so far (exact while it sleeps)."""
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        return int(f.read().split()[0])


class KeyPresser:
    """A second X client on the display: it presses a key with XTest, as xdotool does, and is sent that key
    press too.  The server sends a key press to the window's own client first, then to the others, so
    the moment the request is out and the moment this client has the event bracket the program's."""

    def __init__(self, display, window):
        xlib = self.xlib = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        xlib.XStringToKeysym.restype = ctypes.c_ulong
        xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        for name in ("XPending", "XFlush", "XCloseDisplay"):
            getattr(xlib, name).argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = xlib.XOpenDisplay(display.encode())
        self.keycode = xlib.XKeysymToKeycode(self.display, xlib.XStringToKeysym(b"a"))
        xlib.XSelectInput(self.display, window, 1)  # KeyPressMask
        xlib.XSync(self.display, 0)
        self.event = (ctypes.c_long * 24)()

    def key(self, down):
        self.xtst.XTestFakeKeyEvent(self.display, self.keycode, int(down), 0)
        self.xlib.XFlush(self.display)

    def heard(self):
        """Whether the key press has come (does not wait)."""
        while self.xlib.XPending(self.display) > 0:
            self.xlib.XNextEvent(self.display, self.event)
            if ctypes.cast(self.event, ctypes.POINTER(ctypes.c_int))[0] == 2:  # KeyPress
                return True
        return False

    def close(self):
        self.key(False)
        self.xlib.XSync(self.display, 0)
        self.xlib.XCloseDisplay(self.display)


def watch_key(x, window, pid):
    """Presses a key and watches the program's main thread meanwhile, in one loop of looks.  Returns the
    moment the key request went out, the look that had the key press and the look before it, and the same
    two looks at the stop."""
    x.run("xdotool", "windowfocus", "--sync", str(window))
    presser = KeyPresser(x.display, window)
    stat = os.open(f"/proc/{pid}/task/{pid}/stat", os.O_RDONLY)
    try:
        presser.key(True)
        sent = before = time.monotonic()
        heard = None
        sleeps = []  # each time the thread fell asleep: the two looks, its processor time then
        running = True
        watch_end = None
        while watch_end is None or before < watch_end:
            now = time.monotonic()
            if now - sent > KEY_DEADLINE:
                raise RuntimeError("no key press at the second client, or no stop of the sampling")
            text = os.pread(stat, 512, 0)
            now_running = text[text.rindex(b")") + 2:][:1] == b"R"
            if heard is None and presser.heard():
                heard = (now, before)
            if running and not now_running:
                sleeps.append(((now, before), cpu_ns(pid)))
            running = now_running
            if watch_end is None and heard and not running:
                watch_end = now + WATCH_SECONDS
            before = now
            time.sleep(20e-6)  # leaves the processor to the X server and the program
    finally:
        os.close(stat)
        presser.close()
    final_cpu = cpu_ns(pid)
    stop = next((looks for looks, cpu in sleeps if final_cpu - cpu < STOPPED_CPU_NS), None)
    if stop is None:
        raise RuntimeError("the sampling did not stop")
    return sent, heard, stop


def key_delay(x, build, cores):
    """One run: the key's moments (see watch_key), once the program samples at full speed."""
    folder = tempfile.mkdtemp(prefix="pi-montecarlo-key-")
    log = os.path.join(folder, "ipi.dat")
    process = subprocess.Popen(pinned(cores, [os.path.join(build, "montecarlo", "pi_montecarlo")]), cwd=folder,
                               env={**os.environ, **x.env()}, stdin=subprocess.DEVNULL)
    try:
        window = x.find_window("pi_montecarlo")
        while not os.path.exists(log) or os.path.getsize(log) < STEADY_LINES * 51:
            if process.poll() is not None:
                raise RuntimeError("pi_montecarlo ended early")
            time.sleep(0.01)
        moments = watch_key(x, window, process.pid)
        x.key(window, "b")
        if process.wait(timeout=20) != 0:
            raise RuntimeError(f"pi_montecarlo ended with {process.returncode}")
        return moments
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        if os.path.exists(log):
            os.remove(log)
        os.rmdir(folder)


def summary(name, ms):
    ms = sorted(ms)
    return (f"{name}: worst {ms[-1]:.3f} ms, median {statistics.median(ms):.3f} ms, best {ms[0]:.3f} ms\n"
            f"  all, sorted: " + " ".join(f"{d:.3f}" for d in ms))


def key_delays(build, runs, cores):
    # The loop's naps of 20 us, as short as asked: the kernel may stretch a nap by its timer slack (50 us).
    ctypes.CDLL(None).prctl(29, 1, 0, 0, 0)  # PR_SET_TIMERSLACK, 1 ns
    x = XServer()
    stops, hears, gaps = [], [], []
    try:
        if cores:
            subprocess.run(["taskset", "-pc", cores, str(x.process.pid)], check=True, stdout=subprocess.DEVNULL)
        for run in range(runs):
            sent, heard, stop = key_delay(x, build, cores)
            stops.append((stop[0] - sent) * 1e3)
            hears.append((heard[0] - sent) * 1e3)
            gaps.append(max(heard[0] - heard[1], stop[0] - stop[1]) * 1e3)
            print(f"key {run + 1:2}: the sampling stopped {stops[-1]:6.3f} ms after the key went to the server "
                  f"(the second client had it after {hears[-1]:6.3f} ms; looks {gaps[-1]:.3f} ms apart)", flush=True)
    finally:
        x.close()
    print(f"pi_montecarlo on cores {cores or 'as the bench'}, {runs} keys:")
    print(summary("the stop after the key went to the server", stops))
    print(summary("the key at the second client", hears))
    print(f"each to within {max(gaps):.3f} ms (the widest gap between two looks)")


def main():
    parser = argparse.ArgumentParser(description="pi_montecarlo in a window under Xvfb")
    parser.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "build", "release"))
    parser.add_argument("--key-delay", type=int, metavar="RUNS", help="measure the delay of a key instead")
    parser.add_argument("--cores", help="run the program and the X server under taskset -c CORES")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if args.key_delay:
        key_delays(build, args.key_delay, args.cores)
        return
    scalar = scalar_rate(build, args.cores)
    seconds = window_run(build, args.cores)
    program = PERIOD_SAMPLES / seconds
    print(f"plain loop (a):               {scalar / 1e6:8.1f} M samples/s")
    print(f"pi_montecarlo in a window:    {program / 1e6:8.1f} M samples/s, the period in {seconds:.2f} s "
          f"(from the start of the program)")
    print(f"ratio:                        {program / scalar:8.2f}")


if __name__ == "__main__":
    main()
