#include "platform/posix/translation.hpp"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#ifndef PI_SUITE_LOCALE_DIR
#error "the build gives the folder of the installed catalogs"
#endif

namespace {

// The catalogs beside the program: <folder of the program>/../share/locale,
// which is <prefix>/share/locale when installed and <build>/share/locale in
// the build tree; else where the build installs them.
std::string catalog_folder() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    if (slash != std::string::npos) {
      std::string folder = program.substr(0, slash) + "/../share/locale";
      if (access(folder.c_str(), R_OK | X_OK) == 0) return folder;
    }
  }
  return PI_SUITE_LOCALE_DIR;
}

bool catalog_exists(const std::string& folder, std::string_view name) {
  // The file's name as one text: built from text_domain, its eight letters
  // would be copied as an immediate, and the stripped programs would then
  // hold a broken word (lintian's spelling-error-in-binary).
  const std::string file = folder + "/" + std::string(name) + "/LC_MESSAGES/pi-suite.mo";
  return access(file.c_str(), R_OK) == 0;
}

const char* from_catalog(const char* polish) { return dgettext(text_domain, polish); }

}  // namespace

Translation posix_translation() {
  // Only the messages follow the locale: the programs write their numbers
  // themselves, and the terminal reads its character set on its own.
  const char* chosen = std::setlocale(LC_MESSAGES, "");
  const std::string messages_locale = chosen != nullptr ? chosen : "C";
  const char* language_variable = std::getenv("LANGUAGE");
  const std::string_view language_list = language_variable != nullptr ? language_variable : "";
  const std::string folder = catalog_folder();
  const auto has_catalog = [&folder](std::string_view name) { return catalog_exists(folder, name); };
  if (speaks_polish(language_list, messages_locale, has_catalog)) return untranslated;

  // gettext reads LANGUAGE only under a locale other than C.
  if (is_c_locale(language_of(messages_locale))) std::setlocale(LC_MESSAGES, "C.UTF-8");
  bindtextdomain(text_domain, folder.c_str());
  // The catalogs' texts exactly as the programs write them: in the PC
  // character set, whatever the locale's own.
  bind_textdomain_codeset(text_domain, "CP437");
  return from_catalog;
}
