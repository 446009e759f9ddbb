"""A run-time error's reason: after the report on standard output, which stays as it was, one line on standard
error with the program's name and the reason in words."""
import os
import subprocess
import tempfile
import unittest

from common import RUNTIME_ERROR_LINE, SPACE
from terminal import BUILT, Terminal, base_env, command, command_line, needs_montecarlo
from waiting import DEADLINE, file_text, wait_until

COUNT_RULE = "liczba czesci musi byc liczba calkowita od -32768 do 32767"
NO_ROOM = "brak miejsca (pelny dysk albo limit rozmiaru pliku)"
GONE = "odbiorca odszedl (zamkniety potok albo odlaczone urzadzenie)"
SHARED = "katalogu wspolnym (sticky)"
NOBODY = 65534  # another user, whom only root can make own a file


class RuntimeErrorReasons(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="pi-reasons-")
        self.addCleanup(folder.cleanup)
        self.dir = folder.name

    def run_program(self, name, arguments=(), stdin=b""):
        # pi_montecarlo's window on SDL's driver without a screen: the log is created after the window starts.
        return subprocess.run(command(name, *arguments), input=stdin, capture_output=True, cwd=self.dir,
                              env=base_env(SDL_VIDEODRIVER="dummy"), timeout=60)

    def check(self, result, code, reason):
        self.assertEqual(result.returncode, code)
        lines = result.stdout.split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        report = RUNTIME_ERROR_LINE.match(lines[-2] + b"\r\n")
        self.assertIsNotNone(report, result.stdout)
        self.assertEqual(int(report.group(1)), code)
        self.assertEqual(result.stderr.decode(), reason + "\n")

    def test_the_count_of_pi_quadrature(self):
        for answers, code, reason in ((b"12abc\n", 106, COUNT_RULE), (b"40000\n", 201, COUNT_RULE),
                                      (b"-$8001\n", 201, COUNT_RULE),
                                      (b"0\nt\nt\n", 207, "niedozwolona operacja zmiennoprzecinkowa "
                                                          "(0 / 0 albo pierwiastek z liczby ujemnej)")):
            with self.subTest(answers=answers):
                self.check(self.run_program("pi_quadrature", stdin=answers), code, "pi_quadrature: " + reason)

    def test_a_printer_that_cannot_be_opened(self):
        os.mkdir(os.path.join(self.dir, "folder"))
        with open(os.path.join(self.dir, "file"), "w"):
            pass
        cases = (("/nonexistent/dir/p.txt", 3, "nie ma takiego katalogu"),
                 ("file/p.txt", 3, "nie ma takiego katalogu"),
                 ("folder", 5, "brak dostepu"))
        for path, code, reason in cases:
            with self.subTest(path):
                result = self.run_program("pi_bounds", ["--printer", path], stdin=b"\x1b")
                self.check(result, code, f"pi_bounds: nie mozna otworzyc drukarki {path}: {reason}")
                self.assertEqual(result.stdout[:-len(b"Runtime error 003 at 0000:0000.\r\n")], b"")

    def test_a_printer_that_takes_no_more(self):
        result = self.run_program("pi_bounds", ["--printer", "/dev/full"], stdin=b" ")
        self.check(result, 159, "pi_bounds: nie mozna pisac na drukarke: brak papieru "
                                "(drukarka albo plik nie przyjmuje wiecej)")

    def test_a_full_standard_output_ends_every_program_with_101(self):
        cases = (("pi_quadrature", [], b"3\nt\nn\n", NO_ROOM), ("pi_polygon", [], b"   \x1b", NO_ROOM),
                 ("pi_bounds", [], b"  \x1b", NO_ROOM), ("pi_bounds", ["--help"], b"", None),
                 ("pi_montecarlo", ["--version"], b"", None))
        for name, arguments, stdin, kind in (case for case in cases if case[0] in BUILT):
            with self.subTest(name, arguments=arguments), open("/dev/full", "wb") as full:
                result = subprocess.run(command(name, *arguments), input=stdin, stdout=full, stderr=subprocess.PIPE,
                                        cwd=self.dir, env=base_env(SDL_VIDEODRIVER="dummy"), timeout=60)
                self.assertEqual(result.returncode, 101)
                reason = "nie mozna pisac na standardowe wyjscie" + (f": {kind}" if kind else "")
                self.assertEqual(result.stderr.decode(), f"{name}: {reason}\n")

    def test_a_reader_that_leaves_ends_the_program_and_the_terminal_is_restored(self):
        # Keys from the terminal, the table into a pipe whose reader takes one byte and leaves: a later
        # step's row cannot be written.
        term = Terminal(f"{{ {command_line('pi_polygon')} 2> reason.txt; echo $? > polygon.code; }} | head -c 1 "
                        "> /dev/null")
        self.addCleanup(term.close)
        code = os.path.join(term.dir, "polygon.code")

        def ended():
            if file_text(code) is None:
                term.send(SPACE)
            return file_text(code)
        self.assertEqual(int(wait_until(ended, what="pi_polygon to end", poll=0.3)), 101)
        self.assertTrue(term.modes_restored())
        with open(os.path.join(term.dir, "reason.txt")) as f:
            self.assertEqual(f.read(), f"pi_polygon: nie mozna pisac na standardowe wyjscie: {GONE}\n")

    @needs_montecarlo
    def test_a_log_that_is_a_fifo_has_reasons_of_its_own(self):
        log = os.path.join(self.dir, "ipi.dat")
        os.mkfifo(log)
        self.check(self.run_program("pi_montecarlo"), 152,
                   "pi_montecarlo: nie mozna utworzyc ipi.dat: plik nie jest gotowy "
                   "(potok bez czytelnika albo nieobecne urzadzenie)")
        # A reader that takes some lines and leaves.
        reader = os.open(log, os.O_RDONLY | os.O_NONBLOCK)
        program = subprocess.Popen(command("pi_montecarlo"), cwd=self.dir, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=base_env(SDL_VIDEODRIVER="dummy"))
        self.addCleanup(lambda: program.poll() is None and program.kill())

        def some_lines():
            try:
                return os.read(reader, 102)
            except BlockingIOError:
                return None
        wait_until(some_lines, what="pi_montecarlo's first lines")
        os.close(reader)
        stdout, stderr = program.communicate(timeout=DEADLINE)
        self.assertEqual(program.returncode, 101)
        self.assertIsNotNone(RUNTIME_ERROR_LINE.match(stdout), stdout)
        self.assertEqual(stderr.decode(), f"pi_montecarlo: nie mozna pisac do ipi.dat: {GONE}\n")

    def shared_folder(self, owner=0):
        """A folder as /tmp is: everyone may write to it, only an entry's owner may remove the entry."""
        folder = os.path.join(self.dir, "shared")
        os.mkdir(folder)
        os.chown(folder, owner, owner)
        os.chmod(folder, 0o1777)
        victim = os.path.join(self.dir, "victim")
        with open(victim, "w") as f:
            f.write("root's own file\n")
        return folder, victim

    def plant(self, path, victim, owner):
        os.symlink(victim, path)
        os.lchown(path, owner, owner)

    @needs_montecarlo
    @unittest.skipUnless(os.geteuid() == 0, "giving a link or a file to another user needs root")
    def test_another_users_link_or_file_in_a_shared_folder_is_refused(self):
        folder, victim = self.shared_folder()
        self.plant(os.path.join(folder, "ipi.dat"), victim, NOBODY)
        self.plant(os.path.join(folder, "link.txt"), victim, NOBODY)
        planted = os.path.join(folder, "copy.txt")
        with open(planted, "w") as f:
            f.write("planted\n")
        os.chown(planted, NOBODY, NOBODY)
        result = subprocess.run(command("pi_montecarlo"), capture_output=True, cwd=folder,
                                env=base_env(SDL_VIDEODRIVER="dummy"), timeout=60)
        self.check(result, 5, f"pi_montecarlo: nie mozna utworzyc ipi.dat: brak dostepu: dowiazanie innego "
                              f"uzytkownika w {SHARED}")
        for name, what in (("link.txt", "dowiazanie"), ("copy.txt", "plik")):
            with self.subTest(what):
                printer = os.path.join(folder, name)
                self.check(self.run_program("pi_bounds", ["--printer", printer], stdin=b"\x1b"), 5,
                           f"pi_bounds: nie mozna otworzyc drukarki {printer}: brak dostepu: {what} innego "
                           f"uzytkownika w {SHARED}")
        for path, text in ((victim, "root's own file\n"), (planted, "planted\n")):
            with open(path) as f:
                self.assertEqual(f.read(), text)

    @unittest.skipUnless(os.geteuid() == 0, "a folder of another user needs root")
    def test_links_of_the_user_of_the_folders_owner_and_elsewhere_are_followed(self):
        for place, folder_owner, link_owner in (("shared", 0, 0), ("shared", NOBODY, NOBODY),
                                                ("plain", 0, NOBODY)):
            with self.subTest(place=place, folder_owner=folder_owner, link_owner=link_owner):
                folder, victim = self.shared_folder(folder_owner)
                if place == "plain":
                    os.chmod(folder, 0o777)
                self.plant(os.path.join(folder, "copy.txt"), victim, link_owner)
                result = self.run_program("pi_bounds", ["--printer", os.path.join(folder, "copy.txt")],
                                          stdin=b"\x1b")
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                with open(victim, "rb") as f:
                    self.assertIn(b"Wariant = C\r\n", f.read())
                os.remove(os.path.join(folder, "copy.txt"))
                os.remove(victim)
                os.rmdir(folder)

    @needs_montecarlo
    def test_a_log_that_cannot_be_created(self):
        os.mkdir(os.path.join(self.dir, "ipi.dat"))
        result = self.run_program("pi_montecarlo")
        self.check(result, 5, "pi_montecarlo: nie mozna utworzyc ipi.dat: brak dostepu")
        self.assertEqual(len(result.stdout), len(b"Runtime error 005 at 0000:0000.\r\n"))


if __name__ == "__main__":
    unittest.main()
