// Which catalog the environment asks a program's texts from: the choice of
// the Linux build (translation.cpp, with glibc's gettext) and of the
// browser's (platform/web/translation.cpp, with its own reader), made the
// same way.
#pragma once

#include <functional>
#include <string_view>

// "en_GB.UTF-8@euro" -> "en".
std::string_view language_of(std::string_view name);
bool is_c_locale(std::string_view name);

// The name of the catalog the texts come from, as gettext chooses it: the
// first entry of `language_list` (LANGUAGE) that has a catalog, under its
// own name or its language's ("en_GB", "en"); without LANGUAGE, the
// messages' locale (C when the one named is not installed) under its own
// name, without its character set and modifier, or its language's.  Empty
// when the texts stay Polish: under C, POSIX and a Polish locale, when a
// Polish entry of LANGUAGE comes first (LANGUAGE=pl:en is Polish, where
// gettext, finding no Polish catalog, would take the English one), and when
// no catalog is there.  LANGUAGE counts under the C and POSIX locales too
// (where gettext ignores it), so that LANGUAGE=en alone gives English.
// `has_catalog` tells whether there is a catalog of a name.
std::string_view chosen_catalog(std::string_view language_list, std::string_view messages_locale,
                                const std::function<bool(std::string_view)>& has_catalog);

// Whether the programs speak their own language, Polish, rather than a
// catalog's.
bool speaks_polish(std::string_view language_list, std::string_view messages_locale,
                   const std::function<bool(std::string_view)>& has_catalog);
