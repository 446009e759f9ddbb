"""Waiting for what a test expects to see, with a deadline, instead of sleeping for a guessed time.

A busy or small machine may take seconds for what a quiet one does at once, so every deadline is generous;
a program that hangs still fails, only later.
"""
import os
import time

# A program under an emulator (PI_RUNNER) runs several times slower: PI_TIMEOUT_FACTOR stretches every
# deadline by as much.
SLOWDOWN = float(os.environ.get("PI_TIMEOUT_FACTOR") or 1)
DEADLINE = 20.0 * SLOWDOWN  # seconds
POLL = 0.02  # seconds between two looks


class WaitTimeout(AssertionError):
    pass


def wait_until(condition, timeout=DEADLINE, what="the condition", describe=None, poll=POLL):
    """Calls `condition` every `poll` seconds until it gives a true value, and returns that value.  After
    `timeout` seconds it fails with `what` and, if given, what `describe()` says about the state then."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            detail = describe() if describe else ""
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}" + (f"\n{detail}" if detail else ""))
        time.sleep(poll)


def file_text(path):
    """The whole content of a file a shell writes with one line (`echo ... > file`), or None while it is not
    there or not complete."""
    try:
        with open(path) as f:
            text = f.read()
    except FileNotFoundError:
        return None
    return text if text.endswith("\n") else None


def file_size(path):
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return 0


def wait_for_size(path, at_least=1, timeout=DEADLINE):
    """Waits until the file holds at least `at_least` bytes; returns its size."""
    return wait_until(lambda: file_size(path) >= at_least and file_size(path), timeout,
                      f"{os.path.basename(path)} to hold {at_least} bytes",
                      lambda: f"it holds {file_size(path)}")


class Process:
    """What /proc tells about a running program: whether it runs, and how much processor time it used."""

    def __init__(self, pid):
        self.pid = pid

    def look(self):
        """(state letter, processor seconds), or None once the process has ended (or is a zombie)."""
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            return None
        if fields[0] in "ZX":
            return None
        return fields[0], (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def alive(self):
        return self.look() is not None

    def wait_until_signals_taken(self, timeout=DEADLINE):
        """Waits until the process has taken every signal sent to it (a signal it ignores is dropped at once),
        or has ended."""
        def pending():
            try:
                with open(f"/proc/{self.pid}/status") as f:
                    fields = dict(line.split(":", 1) for line in f if ":" in line)
            except (FileNotFoundError, ProcessLookupError):
                return 0
            return int(fields["SigPnd"], 16) | int(fields["ShdPnd"], 16)

        wait_until(lambda: pending() == 0, timeout, f"process {self.pid} to take its signals")

    def cpu_seconds(self):
        look = self.look()
        assert look is not None, f"process {self.pid} has ended"
        return look[1]

    def wait_for_cpu(self, seconds, timeout=DEADLINE, what="processor time"):
        """Waits until the process has used `seconds` more of processor time: it has been running, not
        waiting, for at least that long."""
        start = self.cpu_seconds()
        wait_until(lambda: self.cpu_seconds() - start >= seconds, timeout, what,
                   lambda: f"it used {self.cpu_seconds() - start:.2f} s")

    def wait_until_idle(self, observe=lambda: None, looks=4, span=0.3, timeout=DEADLINE,
                        what="the program to wait"):
        """Waits until the process waits for input: over `looks` looks in a row, at least `span` seconds from
        the first to the last, `observe()` (what it shows: a picture, a file's size) stays the same and the
        process uses less than a quarter of the time that passes.  Its state letter says nothing here: a
        program that wakes every few milliseconds to look for input is often caught runnable, in the queue
        for a processor, on a busy machine."""
        history = []

        def idle():
            look = self.look()
            assert look is not None, f"{what}: the program ended"
            history.append((time.monotonic(), look[1], observe()))
            # The shortest run of the latest looks that still has `looks` looks over `span` seconds.
            while len(history) > looks and history[-1][0] - history[1][0] >= span:
                del history[0]
            (start, cpu_start, seen), (end, cpu_end, _) = history[0], history[-1]
            return (len(history) >= looks and end - start >= span and all(shown == seen for _, _, shown in history)
                    and cpu_end - cpu_start < 0.25 * (end - start))

        def describe():
            (start, cpu_start, seen), (end, cpu_end, _) = history[0], history[-1]
            changed = any(shown != seen for _, _, shown in history)
            return (f"{cpu_end - cpu_start:.2f} s of processor time in {end - start:.2f} s"
                    + (", and what it shows still changes" if changed else ""))

        wait_until(idle, timeout, what, describe, poll=0.05)
