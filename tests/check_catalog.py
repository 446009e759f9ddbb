"""The catalogs (po/LL.po) and the texts the sources mark for them
(polish_text, translated) never drift apart: every marked text has its
translation, and every translation belongs to a text still marked, with the
Polish key byte for byte (pi as the letter π, the PC character set's 0xE3).
A translation is written in the PC character set's printable ASCII and π,
as the screens and the printer copy take it, and is no wider than a screen
row (79 columns) unless its Polish text is.  Run by ctest with the source
directory as its argument."""
import pathlib
import re
import subprocess
import sys
import tempfile

ALLOWED = re.compile(r"^[\x20-\x7eπ]*$")


def po_strings(text):
    """The (msgid, msgstr) pairs of a po file, without its header."""
    pairs = []
    for entry in re.split(r"\n\s*\n", text):
        fields = {}
        current = None
        for line in entry.splitlines():
            start = re.match(r'^(msgid|msgstr) "(.*)"$', line)
            if start:
                current = start.group(1)
                fields[current] = start.group(2)
            elif line.startswith('"') and current:
                fields[current] += line[1:-1]
        if fields.get("msgid"):
            unescape = lambda s: s.replace('\\"', '"').replace("\\\\", "\\")
            pairs.append((unescape(fields["msgid"]), unescape(fields.get("msgstr", ""))))
    return pairs


def main():
    root = pathlib.Path(sys.argv[1])
    problems = []
    with tempfile.TemporaryDirectory() as work:
        template = pathlib.Path(work) / "pi-suite.pot"
        subprocess.run([str(root / "po" / "extract-texts"), str(template)], check=True)
        for po in sorted((root / "po").glob("*.po")):
            # Every marked text is in the catalog, and every text of the catalog is marked, exactly.
            for definitions, reference in ((po, template), (template, po)):
                result = subprocess.run(["msgcmp", "--no-fuzzy-matching", "--use-untranslated", str(definitions),
                                         str(reference)], capture_output=True, text=True)
                if result.returncode != 0:
                    problems.append(result.stderr.strip())
            for polish, translation in po_strings(po.read_text(encoding="utf-8")):
                if not ALLOWED.match(translation):
                    problems.append(f"{po.name}: not the PC character set's ASCII and π: {translation!r}")
                if len(translation) > max(79, len(polish)):
                    problems.append(f"{po.name}: wider than a screen row: {translation!r}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
