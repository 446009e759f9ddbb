// A program's command line: its own options, and --help and --version,
// which every program has.
//
// A program describes itself in a ProgramAbout (its name, what --help says,
// a table of its options) and calls read_command_line first thing in main.
// Adding an option is one row in the table and one case where the program
// goes through the options found.  Its texts (the descriptions, the value
// names, the summary and the details) are Polish texts marked with
// polish_text (foundation/translation.hpp), written in the user's language.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct OptionSpec {
  const char* name;         // without the dashes: "variant"
  const char* value_name;   // its value in the usage ("A|B|C", "PLIK"), or nullptr for an option without one
  const char* description;  // one line
};

struct ProgramAbout {
  const char* name;                      // "pi_bounds"
  std::span<const OptionSpec> options;   // the program's own options
  std::span<const char* const> summary;  // what --help says before the options: what the program does
  std::span<const char* const> details;  // and after them: the keys, the exit codes
};

struct OptionFound {
  std::string name;   // "variant"
  std::string value;  // empty for an option without a value
};

// The options given ("--name value" or "--name=value", a unique beginning of
// a name for the name), in order.  --help and --version write their text on
// standard output and end the program with exit code 0; an unknown option, a
// missing or unwanted value, or an argument is a usage error.  The platform
// reads the words (platform/posix/command_line.cpp: parse_command_line, then
// take_command_line).
std::vector<OptionFound> read_command_line(const ProgramAbout& about, int argc, char** argv);

// One line on standard error, "pi_bounds: <what>; uzycie: ...", and exit code 2;
// `what` is in the user's language already.
[[noreturn]] void usage_error(const ProgramAbout& about, std::string_view what);

// "uzycie: pi_bounds [--variant A|B|C] [--printer PLIK] [--help] [--version]"
std::string usage_line(const ProgramAbout& about);
// The usage, the summary, the options with their descriptions, the details.
std::string help_page(const ProgramAbout& about);
// "pi_bounds (pi suite) 1.1.0"
std::string version_line(const ProgramAbout& about);

// What the platform's parser (getopt_long) found: the options in order, or
// the first thing wrong and the word it is about.
enum class CommandLineFault { none, unknown_option, missing_value, unwanted_value, argument };
struct ParsedCommandLine {
  std::vector<OptionFound> options;
  CommandLineFault fault = CommandLineFault::none;
  std::string word;  // the option as written (without a value) or the argument
};
ParsedCommandLine parse_command_line(std::span<const OptionSpec> options, int argc, char** argv);

// The program's options and then --help and --version: what the parser is given.
std::vector<OptionSpec> command_line_options(const ProgramAbout& about);

// Acts on what the parser found: --help, --version and a fault end the
// program here; the program's own options are returned.
std::vector<OptionFound> take_command_line(const ProgramAbout& about, ParsedCommandLine parsed);
