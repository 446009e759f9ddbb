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
import time

BIN_DIR = os.environ.get("PI_BIN_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build", "release"))
FOLDERS = {"pi_polygon": "polygon", "pi_quadrature": "quadrature", "pi_bounds": "bounds", "pi_montecarlo": "montecarlo"}


def program(name):
    return os.path.abspath(os.path.join(BIN_DIR, FOLDERS[name], name))


def base_env(**more):
    """A small environment for a program under test: the path, a UTF-8 locale, and the sanitizers' options of
    the build under test."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8", "SDL_AUDIODRIVER": "none"}
    env.update({key: value for key, value in os.environ.items() if key.endswith("SAN_OPTIONS")})
    env.update(more)
    return env


def run_piped(name, stdin_bytes, env=None, cwd=None, timeout=120):
    """Runs a program with standard input and output on pipes."""
    full_env = base_env(**(env or {}))
    result = subprocess.run([program(name)], input=stdin_bytes, capture_output=True, env=full_env, cwd=cwd,
                            timeout=timeout)
    return result.returncode, result.stdout


class Terminal:
    def __init__(self, command, width=80, height=25, env=None, stdin_from=None, interactive=False):
        """With `interactive`, the command is typed at the prompt of an interactive shell, which has job
        control (Ctrl-Z), as a user's shell does; the program is the shell's job itself, and the test types
        `fg` and then record_exit()."""
        self.dir = tempfile.mkdtemp(prefix="pi-e2e-")
        self.socket = os.path.join(self.dir, "tmux.sock")
        config = os.path.join(self.dir, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\nset -g default-terminal screen\nset -g history-limit 0\n")
        inner = command + (" < " + shlex.quote(stdin_from) if stdin_from else "")
        script = f"cd {shlex.quote(self.dir)}; stty -g > modes.before; {inner}; echo $? > exit.code; stty -g > modes.after"
        # No audio device for the tests (SDL's own setting): tones are the terminal's bell.
        environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "PS1": "$ ", "SDL_AUDIODRIVER": "none"}
        environment.update(env or {})
        args = ["tmux", "-S", self.socket, "-f", config, "new-session", "-d", "-x", str(width), "-y", str(height)]
        for key, value in environment.items():
            args += ["-e", f"{key}={value}"]
        if interactive:
            args += ["bash", "--norc", "--noprofile", "-i"]
            subprocess.run(args, check=True)
            self.type(f"cd {shlex.quote(self.dir)}; stty -g > modes.before; {inner}")
            self.send("Enter")
        else:
            args += ["bash", "--norc", "--noprofile", "-c", script + "; exec sleep 3600"]
            subprocess.run(args, check=True)

    def record_exit(self):
        """At the prompt of an interactive shell: brings the stopped program back and records its end."""
        self.type("fg; echo $? > exit.code; stty -g > modes.after")
        self.send("Enter")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), check=True, capture_output=True,
                              text=True).stdout

    def send(self, *keys):
        self.tmux("send-keys", *keys)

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

    def wait_for(self, condition, timeout=10.0, what="the screen"):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if condition(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; screen:\n" + "\n".join(screen))
            time.sleep(0.02)

    def wait_for_text(self, text, timeout=10.0):
        return self.wait_for(lambda screen: any(text in line for line in screen), timeout, repr(text))

    def wait_for_row(self, n, text, timeout=10.0):
        return self.wait_for(lambda screen: len(screen) >= n and screen[n - 1] == text, timeout,
                             f"row {n} to be {text!r}")

    def exit_code(self, timeout=10.0):
        path = os.path.join(self.dir, "exit.code")
        deadline = time.monotonic() + timeout
        while not (os.path.exists(path) and os.path.getsize(path) > 0):
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end; screen:\n" + "\n".join(self.screen()))
            time.sleep(0.02)
        time.sleep(0.05)
        with open(path) as f:
            return int(f.read())

    def modes_restored(self):
        with open(os.path.join(self.dir, "modes.before")) as f:
            before = f.read()
        deadline = time.monotonic() + 5
        after_path = os.path.join(self.dir, "modes.after")
        while not os.path.exists(after_path) or os.path.getsize(after_path) == 0:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.02)
        with open(after_path) as f:
            return f.read() == before

    def program_pid(self, name):
        """The process of the program `name` among the pane's processes, or None."""
        waiting = [self.value("pane_pid")]
        while waiting:
            pid = waiting.pop()
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if f.read().split(b"\0")[0].decode() == program(name):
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
