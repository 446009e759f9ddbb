// The language of a program in the browser page.  The page gives it in the
// program's environment (LANG, LANGUAGE), as a Linux desktop does, and the
// catalog is chosen the same way (platform/posix/language.hpp).  The
// catalogs are files of the module (share/locale, embedded when it is
// linked), in the PC character set as the programs write their texts; they
// are read with the foundation's .mo reader, since the C library here
// (musl's gettext) finds no texts in them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/mo_catalog.hpp"
#include "platform/host.hpp"
#include "platform/posix/language.hpp"

namespace {

std::string catalog_path(std::string_view name) {
  return "/share/locale/" + std::string(name) + "/LC_MESSAGES/pi-suite.mo";
}

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The locale of messages, as setlocale(LC_MESSAGES, "") names it: the
// first of LC_ALL, LC_MESSAGES and LANG that is set.
std::string_view messages_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (!variable(name).empty()) return variable(name);
  }
  return "C";
}

// The bytes of a file of the module, or none.  (C's files, not C++'s
// streams, which would bring their locales into every module.)
bool read_file(const std::string& path, std::string& bytes) {
  bytes.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, got);
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  return read;
}

// The program's one catalog, read once at its start.
MoCatalog program_catalog;

// (translated() never asks for the empty text, the catalog's header.)
const char* from_catalog(const char* polish) {
  const std::string_view text = find_translation(program_catalog, polish);
  // A text of the catalog ends with a zero byte there.
  return text.empty() ? polish : text.data();
}

}  // namespace

Translation host_translation() {
  std::string bytes;
  const auto has_catalog = [&bytes](std::string_view name) { return read_file(catalog_path(name), bytes); };
  // The name of the catalog that was read into `bytes`.
  const std::string_view name = chosen_catalog(variable("LANGUAGE"), messages_locale(), has_catalog);
  if (name.empty() || !read_mo_catalog(program_catalog, std::move(bytes))) return untranslated;
  return from_catalog;
}
