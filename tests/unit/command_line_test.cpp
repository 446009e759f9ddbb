/*
 * Checks how argument words become a list of options or a single fault, how the usage, help and
 * version texts are laid out, and how the program leaves after them. The parsing tests feed an
 * argv built by Arguments to the parser and compare the outcome as text. The translation is shared
 * by the whole process, so a test that changes it has to put it back. The paths that end the
 * program run in a child process.
 */
#include "foundation/command_line.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "foundation/runtime_error.hpp"
#include "foundation/translation.hpp"

namespace {

// A null value name marks an option that takes no value. "variant" and "version" share their first
// letter on purpose of the cases below: --v is ambiguous, while --var and --vers are unique.
constexpr OptionSpec options[] = {
    {"variant", "A|B|C", "the formulas"},
    {"printer", "FILE", "a copy"},
    {"help", nullptr, "this text"},
    {"version", nullptr, "name and version"},
};

// An argv that getopt_long may permute and write to, as a real one.
struct Arguments {
  // Owns the characters that `pointers` refers to, so the words must not change once the
  // constructor is done, and a copy of the object would still point into the first one.
  std::vector<std::string> words;
  std::vector<char*> pointers;
  explicit Arguments(std::initializer_list<const char*> given) : words{"pi_test"} {
    words.insert(words.end(), given.begin(), given.end());
    // Pointers are taken only when all words are in place: an insertion can reallocate the vector
    // and move the strings.
    for (std::string& word : words) pointers.push_back(word.data());
    // A real argv ends with a null pointer that argc does not count; parse() therefore passes the
    // size of `words`, not of `pointers`.
    pointers.push_back(nullptr);
  }
  ParsedCommandLine parse() { return parse_command_line(options, static_cast<int>(words.size()), pointers.data()); }
};

// Puts names, values, order and repeats into one comparable string. An option without a value and
// one with an empty value look alike: "help=;" and "printer=;".
std::string found(const ParsedCommandLine& parsed) {
  std::string text;
  for (const OptionFound& option : parsed.options) text += option.name + "=" + option.value + ";";
  return text;
}

TEST(CommandLine, TheOptionsFoundInOrder) {
  struct Case {
    std::initializer_list<const char*> arguments;
    const char* options;
  };
  // The value name is only a label for the help: "b" is accepted for A|B|C and kept as typed. A
  // repeated option stays in the list each time, so choosing between the values is left to the
  // caller.
  const Case cases[] = {
      {{}, ""},
      {{"--variant", "A"}, "variant=A;"},
      {{"--variant=b", "--printer", "/dev/lp0"}, "variant=b;printer=/dev/lp0;"},
      {{"--printer=", "--variant", "C", "--variant=A"}, "printer=;variant=C;variant=A;"},
      {{"--var", "B", "--p=x"}, "variant=B;printer=x;"},  // a unique beginning names the option
      {{"--printer", "--help"}, "printer=--help;"},       // a value may begin with dashes
      {{"--help"}, "help=;"},
      {{"--vers"}, "version=;"},
      {{"--"}, ""},
  };
  for (const Case& c : cases) {
    Arguments arguments(c.arguments);
    const ParsedCommandLine parsed = arguments.parse();
    EXPECT_EQ(parsed.fault, CommandLineFault::none) << c.options;
    EXPECT_EQ(found(parsed), c.options);
  }
}

TEST(CommandLine, TheFirstFaultAndTheWordItIsAbout) {
  struct Case {
    std::initializer_list<const char*> arguments;
    CommandLineFault fault;
    const char* word;
  };
  // The reported word is the option without its value, so --colour=red gives --colour. A lone "-"
  // is an argument, and so is anything after "--", even --help.
  const Case cases[] = {
      {{"--colour"}, CommandLineFault::unknown_option, "--colour"},
      {{"--colour=red"}, CommandLineFault::unknown_option, "--colour"},
      {{"-x"}, CommandLineFault::unknown_option, "-x"},
      {{"--v"}, CommandLineFault::unknown_option, "--v"},  // --variant or --version
      {{"--variant=A", "--printer"}, CommandLineFault::missing_value, "--printer"},
      {{"--help=yes"}, CommandLineFault::unwanted_value, "--help"},
      {{"extra"}, CommandLineFault::argument, "extra"},
      {{"extra", "--variant", "A"}, CommandLineFault::argument, "extra"},  // the options end at an argument
      {{"--", "--help"}, CommandLineFault::argument, "--help"},
      {{"--variant", "A", "-"}, CommandLineFault::argument, "-"},
  };
  for (const Case& c : cases) {
    Arguments arguments(c.arguments);
    const ParsedCommandLine parsed = arguments.parse();
    EXPECT_EQ(parsed.fault, c.fault) << c.word;
    EXPECT_EQ(parsed.word, c.word);
  }
}

// getopt_long keeps its position in global variables, so a reading that stopped at a fault could
// make the next one in the same process start at the wrong word.
TEST(CommandLine, ASecondReadingStartsAfresh) {
  Arguments first({"--colour"});
  EXPECT_EQ(first.parse().fault, CommandLineFault::unknown_option);
  Arguments second({"--variant", "B"});
  const ParsedCommandLine parsed = second.parse();
  EXPECT_EQ(parsed.fault, CommandLineFault::none);
  EXPECT_EQ(found(parsed), "variant=B;");
}

TEST(CommandLine, UsageHelpAndVersion) {
  // --help and --version are not listed here, yet they are expected in the texts: the page adds
  // them after the program's own options.
  const OptionSpec own[] = {{"variant", "A|B|C", "wzory"}, {"printer", "PLIK", "kopia tabeli"}};
  const char* const summary[] = {"Opis programu."};
  const char* const details[] = {"Kody wyjscia:", "  0  koniec"};
  const ProgramAbout about{"pi_test", own, summary, details};
  EXPECT_EQ(usage_line(about), "uzycie: pi_test [--variant A|B|C] [--printer PLIK] [--help] [--version]");
  // The descriptions start two spaces after the longest option: "--variant A|B|C" has 15
  // characters, so the 14 of "--printer PLIK" are followed by three spaces.
  EXPECT_EQ(help_page(about),
            "uzycie: pi_test [--variant A|B|C] [--printer PLIK] [--help] [--version]\n"
            "Opis programu.\n"
            "\n"
            "Opcje:\n"
            "  --variant A|B|C  wzory\n"
            "  --printer PLIK   kopia tabeli\n"
            "  --help           ten opis\n"
            "  --version        nazwa i wersja programu\n"
            "\n"
            "Kody wyjscia:\n"
            "  0  koniec\n");
  EXPECT_EQ(help_page(ProgramAbout{"pi_test", {}, summary, {}}),
            "uzycie: pi_test [--help] [--version]\n"
            "Opis programu.\n"
            "\n"
            "Opcje:\n"
            "  --help     ten opis\n"
            "  --version  nazwa i wersja programu\n");
  // Only the beginning is compared, so the test does not depend on the version that follows.
  EXPECT_TRUE(version_line(about).starts_with("pi_test (pi suite) ")) << version_line(about);
}

// A language whose texts are longer: its value names widen the column of
// the options, and the empty lines stay empty (no catalog's header).
const char* longer(const char* polish) {
  // Static, so that the returned pointers stay valid after the call.
  static const std::string texts[][2] = {
      {"PLIK", "FILE NAME"}, {"uzycie: ", "usage: "}, {"Opcje:", "Options:"}, {"wzory", "the formulas"},
      {"kopia tabeli", "a copy of the table"}, {"ten opis", "this text"}, {"nazwa i wersja programu", "name, version"},
      {"Opis programu.", "What it does."}, {"Kody wyjscia:", "Exit codes:"}, {"  0  koniec", "  0  the end"},
  };
  for (const auto& text : texts) {
    if (text[0] == polish) return text[1].c_str();
  }
  // Makes a text missing from the table visible: "A|B|C" shows up as UNTRANSLATED, and so would an
  // empty line if it were passed to the translation.
  return "UNTRANSLATED";
}

TEST(CommandLine, TheHelpInAnotherLanguage) {
  const OptionSpec own[] = {{"variant", "A|B|C", "wzory"}, {"printer", "PLIK", "kopia tabeli"}};
  const char* const summary[] = {"Opis programu."};
  const char* const details[] = {"Kody wyjscia:", "", "  0  koniec"};
  set_translation(longer);
  const std::string help = help_page(ProgramAbout{"pi_test", own, summary, details});
  const std::string usage = usage_line(ProgramAbout{"pi_test", own, summary, details});
  // Restored before the comparisons; both texts are already built, and the tests that follow
  // expect Polish.
  set_translation(untranslated);
  EXPECT_EQ(usage, "usage: pi_test [--variant UNTRANSLATED] [--printer FILE NAME] [--help] [--version]");
  EXPECT_EQ(help,
            usage + "\n"
            "What it does.\n"
            "\n"
            "Options:\n"
            "  --variant UNTRANSLATED  the formulas\n"
            "  --printer FILE NAME     a copy of the table\n"
            "  --help                  this text\n"
            "  --version               name, version\n"
            "\n"
            "Exit codes:\n"
            "\n"
            "  0  the end\n");
}

// A usage error and --help end the program as every end does: through the
// exit a back end may set (the browser's tells the page).
TEST(CommandLine, AUsageErrorAndTheHelpLeaveThroughTheProgramsExit) {
  const ProgramAbout about{"pi_test", options, {}, {}};
  for (const char* word : {"--colour", "--help"}) {
    const ChildResult result = run_in_child([&] {
      // 42 is neither of the codes the program passes, so it proves that this function ended the
      // child. Had take_command_line returned, the child would have exited with 0.
      set_program_exit([](int code) {
        std::printf("left with %d\n", code);
        // _exit does not flush the stdio buffers, so without this the line could be missing from
        // the pipe.
        std::fflush(stdout);
        _exit(42);
      });
      Arguments arguments{word};
      take_command_line(about, arguments.parse());
    });
    EXPECT_EQ(result.exit_code, 42) << word;
    // The character after the two dashes tells the cases apart: 'h' of --help expects code 0, 'c'
    // of --colour code 2. The line is searched for, since other text may be in the output too.
    EXPECT_NE(result.output.find(word[2] == 'h' ? "left with 0" : "left with 2"), std::string::npos) << result.output;
  }
}

}  // namespace
