// The command line as getopt_long reads it (foundation/command_line.hpp).
#include <getopt.h>

#include <cstring>

#include "foundation/command_line.hpp"

namespace {

// getopt_long's code for option i: above every character, so that optopt
// tells an option of the table from a short option.
constexpr int first_code = 256;

std::string without_value(const char* word) {
  const char* equals = std::strchr(word, '=');
  return equals == nullptr ? std::string(word) : std::string(word, equals);
}

}  // namespace

ParsedCommandLine parse_command_line(std::span<const OptionSpec> options, int argc, char** argv) {
  std::vector<option> table;
  for (std::size_t i = 0; i < options.size(); ++i) {
    table.push_back({options[i].name, options[i].value_name != nullptr ? required_argument : no_argument, nullptr,
                     first_code + static_cast<int>(i)});
  }
  table.push_back({nullptr, 0, nullptr, 0});

  ParsedCommandLine parsed;
  // "+": the options end at the first argument, whatever POSIXLY_CORRECT
  // says; ":": a missing value is told apart from an unknown option.
  opterr = 0;
  optind = 0;  // a fresh start, also for a second reading in the same process
  for (;;) {
    const int code = getopt_long(argc, argv, "+:", table.data(), nullptr);
    if (code == -1) break;
    if (code == ':' || code == '?') {
      const bool ours = optopt >= first_code;
      if (code == ':') {
        parsed.fault = CommandLineFault::missing_value;
      } else {
        parsed.fault = ours ? CommandLineFault::unwanted_value : CommandLineFault::unknown_option;
      }
      if (ours) {
        parsed.word = std::string("--") + options[static_cast<std::size_t>(optopt - first_code)].name;
      } else if (optopt != 0) {
        parsed.word = std::string("-") + static_cast<char>(optopt);
      } else {
        parsed.word = without_value(argv[optind - 1]);
      }
      return parsed;
    }
    parsed.options.push_back({options[static_cast<std::size_t>(code - first_code)].name, optarg ? optarg : ""});
  }
  if (optind < argc) {
    parsed.fault = CommandLineFault::argument;
    parsed.word = argv[optind];
  }
  return parsed;
}

std::vector<OptionFound> read_command_line(const ProgramAbout& about, int argc, char** argv) {
  return take_command_line(about, parse_command_line(command_line_options(about), argc, argv));
}
