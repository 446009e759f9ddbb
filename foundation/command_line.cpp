/*
 * Turns a program's description and the parser's findings into either a list of its own options or
 * the end of the program. Usage line, help page and fault messages all draw on one table, the
 * program's options followed by the common ones, so a new row appears in each. take_command_line
 * is the point of decision: it reports a fault first, then answers a help or version request, and
 * otherwise hands the options back in the order found.
 */
#include "foundation/command_line.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/output_file.hpp"
#include "foundation/runtime_error.hpp"
#include "foundation/translation.hpp"

#ifndef PI_SUITE_VERSION
#error "the build gives the suite's version"
#endif

namespace {

constexpr OptionSpec common_options[] = {
    {"help", nullptr, polish_text("ten opis")},
    {"version", nullptr, polish_text("nazwa i wersja programu")},
};

// Both the usage line and the help page's left column use this text, and the column width is
// measured on it after translation.
std::string option_with_value(const OptionSpec& option) {
  std::string text = std::string("--") + option.name;
  if (option.value_name != nullptr) text += std::string(" ") + translated(option.value_name);
  return text;
}

// "--v" where both --variant and --version begin so.
bool is_ambiguous(std::string_view word, const std::vector<OptionSpec>& options) {
  // With nothing after the two dashes, the empty beginning would match every option.
  if (word.size() <= 2) return false;
  const std::string_view start = word.substr(2);
  int matches = 0;
  for (const OptionSpec& option : options) {
    // For "--v" the beginning "v" matches variant and version, so matches is 2 and the word is
    // ambiguous; "--va" matches one.
    if (std::string_view(option.name).substr(0, start.size()) == start) ++matches;
  }
  return matches > 1;
}

std::string fault_text(const ParsedCommandLine& parsed, const std::vector<OptionSpec>& options) {
  switch (parsed.fault) {
    case CommandLineFault::unknown_option:
      return translated(is_ambiguous(parsed.word, options) ? polish_text("niejednoznaczna opcja ") : polish_text("nieznana opcja ")) +
             parsed.word;
    case CommandLineFault::missing_value: return translated("brak wartosci opcji ") + parsed.word;
    case CommandLineFault::unwanted_value:
      return translated("opcja ") + parsed.word + translated(" nie ma wartosci");
    case CommandLineFault::argument: return translated("zbedny argument ") + parsed.word;
    case CommandLineFault::none: break;
  }
  return "";
}

}  // namespace

std::vector<OptionSpec> command_line_options(const ProgramAbout& about) {
  std::vector<OptionSpec> options(about.options.begin(), about.options.end());
  options.insert(options.end(), std::begin(common_options), std::end(common_options));
  return options;
}

std::string usage_line(const ProgramAbout& about) {
  std::string text = std::string(translated("uzycie: ")) + about.name;
  for (const OptionSpec& option : command_line_options(about)) text += " [" + option_with_value(option) + "]";
  return text;
}

std::string help_page(const ProgramAbout& about) {
  const std::vector<OptionSpec> options = command_line_options(about);
  std::size_t width = 0;
  // The widest left column sets the width, so the subtraction in the padding below cannot go under
  // zero. With a widest entry of 15 characters, "--help" gets 15 - 6 + 2 = 11 spaces.
  for (const OptionSpec& option : options) width = std::max(width, option_with_value(option).size());

  std::string text = usage_line(about) + "\n";
  for (const char* line : about.summary) text += std::string(translated(line)) + "\n";
  text += std::string("\n") + translated("Opcje:") + "\n";
  for (const OptionSpec& option : options) {
    const std::string left = option_with_value(option);
    text += "  " + left + std::string(width - left.size() + 2, ' ') + translated(option.description) + "\n";
  }
  if (!about.details.empty()) text += "\n";
  for (const char* line : about.details) text += std::string(translated(line)) + "\n";
  return text;
}

std::string version_line(const ProgramAbout& about) { return std::string(about.name) + " (pi suite) " PI_SUITE_VERSION; }

void usage_error(const ProgramAbout& about, std::string_view what) {
  // A string_view need not end in a null character, so its length is passed as the precision.
  std::fprintf(stderr, "%s: %.*s; %s\n", about.name, static_cast<int>(what.size()), what.data(),
               usage_line(about).c_str());
  end_program(2);
}

std::vector<OptionFound> take_command_line(const ProgramAbout& about, ParsedCommandLine parsed) {
  set_program_name(about.name);
  const std::vector<OptionSpec> options = command_line_options(about);
  // Checked before the loop, so a faulty command line ends with exit code 2 even if --help stands
  // on it.
  if (parsed.fault != CommandLineFault::none) usage_error(about, fault_text(parsed, options));
  std::vector<OptionFound> own;
  for (OptionFound& found : parsed.options) {
    if (found.name == "help" || found.name == "version") {
      const std::string text = found.name == "help" ? help_page(about) : version_line(about) + "\n";
      std::fputs(text.c_str(), stdout);
      // Output may still sit in the buffer; flushing here lets a failed write be reported instead
      // of ending with exit code 0.
      if (std::fflush(stdout) != 0) raise_runtime_error(standard_output_error, standard_output_failure(write_done));
      end_program(0);
    }
    // parsed was taken by value, so its strings can be moved out.
    own.push_back(std::move(found));
  }
  return own;
}
