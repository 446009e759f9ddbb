/*
 * Cuts locale names down step by step and asks the caller's has_catalog about each form; an empty
 * result stands for Polish. The views returned point into the caller's strings, which must outlive
 * them.
 */
#include "platform/posix/language.hpp"

namespace {

bool is_source_language(std::string_view name) {
  // Cutting first lets C.UTF-8 count as C, which is_c_locale alone would not match.
  const std::string_view language = language_of(name);
  return language == "pl" || is_c_locale(language);
}

// The first of a language's names that has a catalog, the most precise
// first; empty for none.
std::string_view catalog_of(std::string_view name, bool whole_locale,
                            const std::function<bool(std::string_view)>& has_catalog) {
  if (has_catalog(name)) return name;
  // A locale de_AT.UTF-8 is tried whole, then as de_AT, then as de; a LANGUAGE entry skips the
  // middle form.
  if (whole_locale) {
    const std::string_view without_codeset = name.substr(0, name.find_first_of(".@"));
    if (without_codeset != name && has_catalog(without_codeset)) return without_codeset;
  }
  const std::string_view language = language_of(name);
  if (language != name && has_catalog(language)) return language;
  return {};
}

}  // namespace

// Without a separator, npos makes substr keep the whole name.
std::string_view language_of(std::string_view name) { return name.substr(0, name.find_first_of("_.@")); }

bool is_c_locale(std::string_view name) { return name == "C" || name == "POSIX"; }

std::string_view chosen_catalog(std::string_view language_list, std::string_view messages_locale,
                                const std::function<bool(std::string_view)>& has_catalog) {
  if (language_list.empty()) {
    return is_source_language(messages_locale) ? std::string_view() : catalog_of(messages_locale, true, has_catalog);
  }
  while (!language_list.empty()) {
    const std::size_t colon = language_list.find(':');
    const std::string_view entry = language_list.substr(0, colon);
    // Moves on before the entry is judged, or an empty entry would loop forever at the continue.
    language_list = colon == std::string_view::npos ? std::string_view() : language_list.substr(colon + 1);
    if (entry.empty()) continue;
    if (is_source_language(entry)) return {};
    if (const std::string_view found = catalog_of(entry, false, has_catalog); !found.empty()) return found;
  }
  // A list without a match, even one of colons alone, does not fall back to messages_locale.
  return {};
}

bool speaks_polish(std::string_view language_list, std::string_view messages_locale,
                   const std::function<bool(std::string_view)>& has_catalog) {
  return chosen_catalog(language_list, messages_locale, has_catalog).empty();
}
