// The texts a user reads, in the user's language.
//
// The programs are written in Polish, and their Polish texts, byte for byte
// (the PC character set: pi is 0xE3), are the keys of the translations.  A
// text is marked where it is defined, polish_text("..."), or where it is
// used, translated("..."); xgettext finds both by these names (po/, the
// check tests/check_catalog.py).  A text defined with polish_text is
// translated where it is used: translated(text).
//
// The back end says how a text is translated (platform/host.hpp:
// host_translation, glibc's gettext on Linux); until a program sets it, and
// in the unit tests, every text stays as it is written.
#pragma once

// Marks a text for the catalog; the text itself is unchanged.
constexpr const char* polish_text(const char* text) { return text; }

// Gives the text in the user's language for its Polish text: the same
// pointer when there is no translation.  It must stay valid to the program's
// end.
using Translation = const char* (*)(const char* polish);

// The identity: the Polish texts.
const char* untranslated(const char* polish);

// The program's translation, set once at its start.
void set_translation(Translation translation);

// `polish` in the user's language.
const char* translated(const char* polish);
