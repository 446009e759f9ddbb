"""Runs a program in a real terminal emulator (tmux) and reads its screen.

Each Terminal has its own tmux server, so tests can run side by side.  The
program runs under bash, which records the terminal's modes before and after
it and its exit code, then waits, so that the screen it left stays readable.
"""
import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

from common import ENTER, Key
from waiting import DEADLINE, file_text, wait_until

BIN_DIR = os.environ.get("PI_BIN_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build", "release"))
FOLDERS = {"pi_polygon": "polygon", "pi_quadrature": "quadrature", "pi_bounds": "bounds", "pi_montecarlo": "montecarlo"}
# A build without SDL (PI_WITH_SDL=OFF) has no audio device and no pi_montecarlo.
WITH_SDL = os.environ.get("PI_WITH_SDL", "ON").upper() not in ("OFF", "0", "FALSE", "NO")
BUILT = tuple(name for name in FOLDERS if WITH_SDL or name != "pi_montecarlo")
needs_montecarlo = unittest.skipUnless(WITH_SDL, "a build without SDL has no pi_montecarlo")
needs_sdl_audio = unittest.skipUnless(WITH_SDL, "a build without SDL has no audio device: its tones are the "
                                                "terminal's bell")
# An emulator that loses a program's threads on a signal (PI_RUNNER_SIGNAL_FAULT, set by the build: qemu-i386
# gives the thread that ran a signal handler another thread's thread pointer, so that joining that thread
# fails) cannot run the tests of signals that reach pi_montecarlo, whose threads they stop.
needs_signals_in_threads = unittest.skipIf(bool(os.environ.get("PI_RUNNER_SIGNAL_FAULT")),
                                           "the emulator loses a program's threads on a signal")


# The locale the programs run in: C.UTF-8, or another the suite is run in (PI_TEST_LOCALE: pl_PL.UTF-8, where
# every output must be the same).  LANGUAGE is empty, whatever the tests' own environment has.  The shell of a
# Terminal speaks C.UTF-8 all the same, so that its own words ("Stopped") are the ones the tests read.
SHELL_LOCALE = "C.UTF-8"
LOCALE = os.environ.get("PI_TEST_LOCALE", SHELL_LOCALE)


# What the programs are started through, if anything: for a build for another processor, its emulator
# ("qemu-aarch64 -L /").
RUNNER = shlex.split(os.environ.get("PI_RUNNER", ""))


def program(name):
    return os.path.abspath(os.path.join(BIN_DIR, FOLDERS[name], name))


def command(name, *arguments):
    """The arguments that start the program `name`, as a list for subprocess."""
    return RUNNER + [program(name)] + list(arguments)


def command_line(name, *arguments):
    """The same as a shell's command line, in LOCALE."""
    in_locale = [] if LOCALE == SHELL_LOCALE else ["env", f"LANG={LOCALE}", f"LC_ALL={LOCALE}"]
    return shlex.join(in_locale + command(name, *arguments))


def base_env(**more):
    """A small environment for a program under test: the path, a UTF-8 locale (LOCALE), and the sanitizers' options of
    the build under test, with the renderer it asks SDL for (under ThreadSanitizer SDL's own, without
    OpenGL, so that no threads of the OpenGL library, which is not built for it, run in the program)."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": LOCALE, "SDL_AUDIODRIVER": "none"}
    env.update({key: value for key, value in os.environ.items()
                if key.endswith("SAN_OPTIONS") or key in ("SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION")})
    env.update(more)
    return env


def run_piped(name, stdin_bytes, env=None, cwd=None, timeout=120):
    """Runs a program with standard input and output on pipes."""
    full_env = base_env(**(env or {}))
    result = subprocess.run(command(name), input=stdin_bytes, capture_output=True, env=full_env, cwd=cwd,
                            timeout=timeout)
    return result.returncode, result.stdout


class Terminal:
    def __init__(self, command, width=80, height=25, env=None, stdin_from=None, interactive=False):
        """With `interactive`, the command is typed at the prompt of an interactive shell, which has job
        control (Ctrl-Z), as a user's shell does; the program is the shell's job itself, and the test types
        `fg` and then record_exit()."""
        self.dir = tempfile.mkdtemp(prefix="pi-e2e-")
        self.socket = os.path.join(self.dir, "tmux.sock")
        self.output = os.path.join(self.dir, "output.raw")
        config = os.path.join(self.dir, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\nset -g default-terminal screen\nset -g history-limit 0\n")
        inner = command + (" < " + shlex.quote(stdin_from) if stdin_from else "")
        script = f"cd {shlex.quote(self.dir)}; stty -g > modes.before; {inner}; echo $? > exit.code; stty -g > modes.after"
        # No audio device for the tests (SDL's own setting): tones are the terminal's bell.
        environment = {"LANG": SHELL_LOCALE, "LC_ALL": SHELL_LOCALE, "LANGUAGE": "", "PS1": "$ ",
                       "SDL_AUDIODRIVER": "none"}
        environment.update(env or {})
        args = ["tmux", "-S", self.socket, "-f", config, "new-session", "-d", "-x", str(width), "-y", str(height)]
        for key, value in environment.items():
            args += ["-e", f"{key}={value}"]
        if interactive:
            args += ["bash", "--norc", "--noprofile", "-i"]
        else:
            args += ["bash", "--norc", "--noprofile", "-c", script + "; exec sleep 3600"]
        # Everything the pane receives is kept, from its first byte: the pipe is set up by the same command
        # as the pane, before tmux reads from it.
        args += [";", "pipe-pane", "cat > " + shlex.quote(self.output)]
        subprocess.run(args, check=True)
        if interactive:
            self.wait_for_prompt()
            self.type(f"cd {shlex.quote(self.dir)}; stty -g > modes.before; {inner}")
            self.send(ENTER)

    def wait_for_prompt(self):
        """Waits for the shell's prompt "$ " with the cursor after it."""
        def at_prompt(screen):
            column, row = self.cursor()
            return column == 3 and row <= len(screen) and screen[row - 1] == "$"
        self.wait_for(at_prompt, what="the shell's prompt")

    def record_exit(self):
        """At the prompt of an interactive shell: brings the stopped program back and records its end."""
        self.wait_for_prompt()
        self.type("fg; echo $? > exit.code; stty -g > modes.after")
        self.send(ENTER)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), check=True, capture_output=True,
                              text=True).stdout

    def send(self, *keys):
        """Presses keys: Keys or tmux's key names."""
        self.tmux("send-keys", *[key.tmux if isinstance(key, Key) else key for key in keys])

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def screen(self):
        lines = self.tmux("capture-pane", "-p").split("\n")
        lines = lines[:-1] if lines and lines[-1] == "" else lines
        return [line.rstrip() for line in lines]

    def row(self, n):
        """Screen row n (1-based), without trailing blanks."""
        rows = self.screen()
        return rows[n - 1] if n <= len(rows) else ""

    def value(self, name):
        return self.tmux("display-message", "-p", "#{" + name + "}").strip()

    def cursor(self):
        """The cursor's column and row, 1-based."""
        return int(self.value("cursor_x")) + 1, int(self.value("cursor_y")) + 1

    def describe(self):
        return "screen:\n" + "\n".join(self.screen())

    def wait_for(self, condition, timeout=DEADLINE, what="the screen"):
        """Waits until condition(screen) holds; returns that screen."""
        seen = []

        def holds():
            seen[:] = [self.screen()]
            return condition(seen[0])

        wait_until(holds, timeout, what, self.describe)
        return seen[0]

    def wait_for_text(self, text, timeout=DEADLINE):
        return self.wait_for(lambda screen: any(text in line for line in screen), timeout, repr(text))

    def wait_for_row(self, n, text, timeout=DEADLINE):
        return self.wait_for(lambda screen: len(screen) >= n and screen[n - 1] == text, timeout,
                             f"row {n} to be {text!r}")

    def bells(self):
        """How many times the program has rung the terminal's bell so far."""
        try:
            with open(self.output, "rb") as f:
                return f.read().count(b"\a")
        except FileNotFoundError:  # the pipe's reader has not started yet
            return 0

    def wait_for_bells(self, count, timeout=DEADLINE):
        wait_until(lambda: self.bells() >= count, timeout, f"bell number {count}",
                   lambda: f"{self.bells()} bells; " + self.describe())

    def exited(self):
        return file_text(os.path.join(self.dir, "exit.code")) is not None

    def exit_code(self, timeout=DEADLINE):
        path = os.path.join(self.dir, "exit.code")
        text = wait_until(lambda: file_text(path), timeout, "the program to end", self.describe)
        return int(text)

    def modes_restored(self):
        with open(os.path.join(self.dir, "modes.before")) as f:
            before = f.read()
        after = wait_until(lambda: file_text(os.path.join(self.dir, "modes.after")), what="the modes after the end")
        return after == before

    def program_pid(self, name):
        """The process of the program `name` among the pane's processes, or None."""
        waiting = [self.value("pane_pid")]
        while waiting:
            pid = waiting.pop()
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if f.read().decode().split("\0")[:len(command(name))] == command(name):
                        return int(pid)
            except OSError:
                continue
            waiting += subprocess.run(["pgrep", "-P", pid], capture_output=True, text=True).stdout.split()
        return None

    def terminal_modes(self):
        """The terminal's modes as stty reads them from outside."""
        return subprocess.run(["stty", "-g", "-F", self.value("pane_tty")], capture_output=True,
                              text=True).stdout.strip()

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)
