// The user's language, as GNU gettext chooses it from LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG, and the catalogs of the text domain "pi-suite".
#pragma once

#include "foundation/translation.hpp"
#include "platform/posix/language.hpp"

// The text domain of the suite's catalogs (po/).
constexpr const char* text_domain = "pi-suite";

// Chooses the language from the environment and, for a catalog's, binds
// the text domain to the catalogs found beside the program (<prefix>/bin/..
// /share/locale, in the build tree <build>/share/locale) in the PC character
// set.  Returns the translation: gettext's, or `untranslated`.
Translation posix_translation();
