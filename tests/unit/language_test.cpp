// Which catalog the environment asks for, on Linux and in the browser alike,
// by name (whether the texts stay Polish at all: platform_posix_test.cpp):
// LANGUAGE's entries in order, else the locale of messages, each under its
// most precise name that has a catalog.
#include "platform/posix/language.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Choice {
  const char* language_list;  // LANGUAGE
  const char* locale;         // the locale of messages in effect
  const char* catalogs;       // the catalogs there are, separated by spaces
  const char* chosen;         // "" for Polish
};

const Choice choices[] = {
    // The locale alone.
    {"", "C", "en", ""},
    {"", "POSIX", "en", ""},
    {"", "C.UTF-8", "en", ""},
    {"", "pl_PL.UTF-8", "en", ""},
    {"", "en_US.UTF-8", "en", "en"},
    {"", "en_GB.UTF-8@euro", "en en_GB", "en_GB"},
    {"", "en_US.UTF-8", "en_US.UTF-8 en", "en_US.UTF-8"},
    {"", "de_DE.UTF-8", "en", ""},
    // LANGUAGE, under every locale, C's too.
    {"en", "C", "en", "en"},
    {"en", "C.UTF-8", "en", "en"},
    {"en", "pl_PL.UTF-8", "en", "en"},
    {"en_GB", "C.UTF-8", "en", "en"},
    {"de:en", "C.UTF-8", "en", "en"},
    {"::en", "C.UTF-8", "en", "en"},
    {"pl", "en_US.UTF-8", "en", ""},
    {"pl:en", "en_US.UTF-8", "en", ""},
    {"pl_PL:en", "C.UTF-8", "en", ""},
    {"en:pl", "C.UTF-8", "en", "en"},
    {"C:en", "en_US.UTF-8", "en", ""},
    {"de", "en_US.UTF-8", "en", ""},
    {"en", "C.UTF-8", "", ""},
    {":", "en_US.UTF-8", "en", ""},
};

TEST(ChosenCatalog, AsTheEnvironmentAsks) {
  for (const Choice& choice : choices) {
    std::set<std::string> catalogs;
    for (std::string rest = choice.catalogs; !rest.empty();) {
      const std::size_t space = rest.find(' ');
      catalogs.insert(rest.substr(0, space));
      rest = space == std::string::npos ? "" : rest.substr(space + 1);
    }
    const auto has_catalog = [&](std::string_view name) { return catalogs.count(std::string(name)) > 0; };
    const std::string where = std::string("LANGUAGE=") + choice.language_list + " under " + choice.locale;
    EXPECT_EQ(chosen_catalog(choice.language_list, choice.locale, has_catalog), choice.chosen) << where;
  }
}

}  // namespace
