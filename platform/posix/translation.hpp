// The user's language, as GNU gettext chooses it from LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG, and the catalogs of the text domain "pi-suite".
#pragma once

#include <functional>
#include <string_view>

#include "foundation/translation.hpp"

// The text domain of the suite's catalogs (po/).
constexpr const char* text_domain = "pi-suite";

// Whether the programs speak their own language, Polish, rather than a
// catalog's.  The choice is gettext's (the first entry of LANGUAGE that has
// a catalog, else the locale of messages; Polish, C and POSIX are the
// programs' own), with two exceptions: a Polish entry in LANGUAGE wins over
// the entries after it (LANGUAGE=pl:en is Polish, where gettext, finding no
// Polish catalog, would take the English one), and LANGUAGE counts under the
// C and POSIX locales too (where gettext ignores it), so that LANGUAGE=en
// alone gives English.  `language_list` is LANGUAGE, `messages_locale` the
// locale of messages in effect (C when the one named is not installed),
// `has_catalog` whether there is a catalog for a name ("en", "en_GB").
bool speaks_polish(std::string_view language_list, std::string_view messages_locale,
                   const std::function<bool(std::string_view)>& has_catalog);

// Chooses the language from the environment and, for a catalog's, binds
// the text domain to the catalogs found beside the program (<prefix>/bin/..
// /share/locale, in the build tree <build>/share/locale) in the PC character
// set.  Returns the translation: gettext's, or `untranslated`.
Translation posix_translation();
