"""Only platform/ talks to the machine: the foundation and the four programs
include no operating-system or SDL header.  And only the arithmetic's own
files know how numbers are computed: nothing else in the product uses the
processor's long double, its instructions, its control word or cpuid, so
that every processor prints the same digits; and the foundation uses no
integer type or built-in function of the compiler that a target may lack.
Run by ctest with the source directory as its argument; prints each
offending line and fails."""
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


# Everything that is built into the programs.
PRODUCT = PURE + ["platform"]
# The software arithmetic itself.
ARITHMETIC = re.compile(r"^foundation/extended80")
HARDWARE_ARITHMETIC = re.compile(r"long\s+double|\b__asm__\b|\basm\s*(volatile\s*)?\(|cpuid|fnstcw|fldcw|fenv\.h|cfenv")


def product_sources(root, folders):
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".hpp", ".h"):
                yield path


# The compiler's own integer types and built-in functions, which not every
# target has (a 128-bit integer exists only on 64-bit processors): the
# foundation keeps to standard C++ for them.  The one built-in it needs is
# the caller's address, the place of a run-time error, which the standard
# has no tool for.
COMPILER_EXTENSION = re.compile(r"\b__int128\b|\b__extension__\b|\b__builtin_(?!return_address\b)\w+")


def compiler_extension_lines(root):
    for path in product_sources(root, ["foundation"]):
        for number, line in enumerate(path.read_text().splitlines(), 1):
            if COMPILER_EXTENSION.search(line.split("//", 1)[0]):
                yield f"{path.relative_to(root)}:{number}: {line.strip()}"


def hardware_arithmetic_lines(root):
    for path in product_sources(root, PRODUCT):
        name = str(path.relative_to(root))
        if ARITHMETIC.match(name):
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            code = line.split("//", 1)[0]
            if HARDWARE_ARITHMETIC.search(code):
                yield f"{name}:{number}: {line.strip()}"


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
    computed = list(hardware_arithmetic_lines(root))
    for line in computed:
        print(line)
    if computed:
        print("the programs compute with Extended80 only: no long double, asm, control word or cpuid")
    extensions = list(compiler_extension_lines(root))
    for line in extensions:
        print(line)
    if extensions:
        print("the foundation uses no 128-bit integer or built-in of the compiler: std::countl_zero, wide_integer.hpp")
    return 1 if found or computed or extensions else 0


if __name__ == "__main__":
    sys.exit(main())
