"""What `cmake --install` puts on a machine: the file list in a DESTDIR, the manual pages as man, lexgrog and
mandoc read them, the desktop entry and its icon."""
import filecmp
import gzip
import os
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = os.environ.get("PI_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build", "release"))
SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# A build without SDL has no pi_montecarlo, nor its desktop entry and icon.
WITH_SDL = os.environ.get("PI_WITH_SDL", "ON").upper() not in ("OFF", "0", "FALSE", "NO")
PROGRAMS = ["pi_bounds", "pi_montecarlo", "pi_polygon", "pi_quadrature"] if WITH_SDL else \
    ["pi_bounds", "pi_polygon", "pi_quadrature"]
INSTALLED = sorted(
    [f"bin/{name}" for name in PROGRAMS]
    + [f"share/man/man1/{name}.1.gz" for name in PROGRAMS + ["pi_plot"]]
    + (["share/applications/pi_montecarlo.desktop",
        "share/icons/hicolor/48x48/apps/pi_montecarlo.png",
        "share/icons/hicolor/scalable/apps/pi_montecarlo.svg"] if WITH_SDL else [])
    + ["bin/pi_plot", "share/locale/en/LC_MESSAGES/pi-suite.mo"]
    + [f"share/pi_suite/plot/{module}.py" for module in ("pi_plot", "outputs", "runs", "figures")])


def install(prefix, destdir):
    subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], check=True, capture_output=True,
                   env=dict(os.environ, DESTDIR=destdir))


def files_below(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, _, names in os.walk(folder) for name in names)


class InstallIntoADestdir(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.TemporaryDirectory(prefix="pi-install-")
        install("/usr/local", cls.destdir.name)
        cls.root = os.path.join(cls.destdir.name, "usr", "local")

    @classmethod
    def tearDownClass(cls):
        cls.destdir.cleanup()

    def test_the_file_list_below_the_prefix_and_nothing_elsewhere(self):
        self.assertEqual(files_below(self.root), INSTALLED)
        self.assertEqual(files_below(self.destdir.name), [os.path.join("usr", "local", f) for f in INSTALLED])

    def test_the_programs_are_executable_and_run_from_there(self):
        for name in PROGRAMS:
            path = os.path.join(self.root, "bin", name)
            self.assertTrue(os.access(path, os.X_OK), name)
            result = subprocess.run([path, "--version"], stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
            self.assertEqual((result.returncode, result.stdout.split()[0]), (0, name.encode()), name)

    def test_another_prefix(self):
        with tempfile.TemporaryDirectory(prefix="pi-install-") as destdir:
            install("/opt/pi", destdir)
            self.assertEqual(files_below(os.path.join(destdir, "opt", "pi")), INSTALLED)
            # The programs find the catalogs beside them, wherever the prefix is.
            for name in PROGRAMS:
                result = subprocess.run([os.path.join(destdir, "opt", "pi", "bin", name), "--help"],
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                                        env={"PATH": "/usr/bin:/bin", "LANG": "en_US.UTF-8"})
                self.assertEqual(result.returncode, 0, name)
                self.assertIn(b"\nOptions:\n", result.stdout, name)

    def test_the_manual_pages_pass_mandoc_lexgrog_and_man(self):
        for name in PROGRAMS + ["pi_plot"]:
            with self.subTest(name):
                page = os.path.join(self.root, "share", "man", "man1", name + ".1.gz")
                with gzip.open(page, "rb") as f:
                    source = f.read()
                with tempfile.NamedTemporaryFile(suffix=".1") as plain:
                    plain.write(source)
                    plain.flush()
                    lint = subprocess.run(["mandoc", "-T", "lint", "-W", "style", plain.name], capture_output=True,
                                          text=True)
                self.assertEqual((lint.returncode, lint.stdout + lint.stderr), (0, ""))
                names = subprocess.run(["lexgrog", page], capture_output=True, text=True)
                self.assertEqual(names.returncode, 0, names.stdout + names.stderr)
                self.assertRegex(names.stdout, rf': "{name} - \w')
                shown = subprocess.run(["man", "--warnings=w", "-l", page], capture_output=True, text=True,
                                       env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8"))
                self.assertEqual((shown.returncode, shown.stderr), (0, ""))
                self.assertIn(name.upper() + "(1)", shown.stdout)
                self.assertNotIn("@PROJECT_VERSION@", shown.stdout)
                for section in ("SYNOPSIS", "OPTIONS", "EXIT STATUS", "DIAGNOSTICS"):
                    self.assertIn("\n" + section + "\n", shown.stdout)

    @unittest.skipUnless(WITH_SDL, "a build without SDL has no pi_montecarlo")
    def test_the_desktop_entry_and_its_icon(self):
        entry = os.path.join(self.root, "share", "applications", "pi_montecarlo.desktop")
        check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        with open(entry) as f:
            lines = f.read().splitlines()
        self.assertIn("Exec=pi_montecarlo", lines)
        self.assertIn("Icon=pi_montecarlo", lines)

    @unittest.skipUnless(WITH_SDL, "a build without SDL has no pi_montecarlo")
    def test_the_icon_is_the_one_its_script_draws(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "dist", "draw_icon.py"), folder], check=True)
            icons = os.path.join(self.root, "share", "icons", "hicolor")
            self.assertTrue(filecmp.cmp(os.path.join(folder, "pi_montecarlo.png"),
                                        os.path.join(icons, "48x48", "apps", "pi_montecarlo.png"), shallow=False))
            self.assertTrue(filecmp.cmp(os.path.join(folder, "pi_montecarlo.svg"),
                                        os.path.join(icons, "scalable", "apps", "pi_montecarlo.svg"), shallow=False))


if __name__ == "__main__":
    unittest.main()
