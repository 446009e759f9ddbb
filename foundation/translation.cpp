#include "foundation/translation.hpp"

namespace {

// The program's language: how its Polish texts are translated.
struct Language {
  Translation translation = untranslated;
};
Language language;

}  // namespace

const char* untranslated(const char* polish) { return polish; }

void set_translation(Translation translation) { language.translation = translation != nullptr ? translation : untranslated; }

// The empty text is no message: gettext's catalogs hold their header under it.
const char* translated(const char* polish) { return polish[0] == '\0' ? polish : language.translation(polish); }
