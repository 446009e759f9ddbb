"""Only platform/ talks to the machine: the foundation and the four programs
include no operating-system or SDL header.  Run by ctest with the source
directory as its argument; prints each offending line and fails."""
import pathlib
import re
import sys

# The folders that keep to the C++ standard library.
PURE = ["foundation", "polygon", "quadrature", "bounds", "montecarlo"]

# Headers of the operating system and of SDL; the C++ standard library's own
# <csignal> and <ctime> count too, since what they declare here is the
# system's (signals, clock_gettime, localtime_r).
SYSTEM = re.compile(
    r"#\s*include\s*<("
    r"SDL[^>]*|sys/[^>]*|termios\.h|signal\.h|csignal|unistd\.h|fcntl\.h|poll\.h|pthread\.h|"
    r"langinfo\.h|getopt\.h|time\.h|ctime|dirent\.h|dlfcn\.h|sched\.h|spawn\.h|pwd\.h|grp\.h|errno\.h"
    r")>")


def offending_lines(root):
    for folder in PURE:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".hpp", ".h"):
                continue
            for number, line in enumerate(path.read_text().splitlines(), 1):
                if SYSTEM.search(line):
                    yield f"{path.relative_to(root)}:{number}: {line.strip()}"


def main():
    root = pathlib.Path(sys.argv[1])
    found = list(offending_lines(root))
    for line in found:
        print(line)
    if found:
        print("system and SDL headers belong in platform/ only")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
