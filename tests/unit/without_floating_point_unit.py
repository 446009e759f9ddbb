"""Runs pi_bounds as if the machine had no floating-point unit, in a terminal
of its own: it writes its one line and ends with exit code 255, before any
output of its screen.

    python3 without_floating_point_unit.py [runner ...] pi_bounds_without_unit
"""
import os
import pty
import select
import sys
import time


def run_in_terminal(command, deadline_seconds=20):
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    output = b""
    deadline = time.monotonic() + deadline_seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], deadline - time.monotonic())
        if not ready:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the terminal closes when the program has ended
            break
        if not chunk:
            break
        output += chunk
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), output


def main():
    code, output = run_in_terminal(sys.argv[1:])
    # The terminal turns the program's CR LF into CR CR LF (its output
    # processing adds a CR before every LF).
    expected = b"Numeric co-processor required\r\r\n"
    if code != 255 or output != expected:
        print(f"exit code {code}, output {output!r}; expected 255 and {expected!r}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
