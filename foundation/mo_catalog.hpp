// A compiled message catalog in GNU gettext's .mo form, as msgfmt writes
// it: a header, then two tables of (length, offset) pairs, the keys (the
// texts as the programs write them) sorted byte by byte and their
// translations in the same order, each
// text ending with a zero byte.  Where the C library's own gettext cannot
// read the catalog, the program looks its texts up here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct MoCatalog {
  std::string bytes;       // the whole file
  bool swapped = false;    // written in the other byte order
  std::uint32_t count = 0;
  std::uint32_t keys = 0, translations = 0;  // the tables' offsets
};

// Takes the bytes of a .mo file.  False, leaving `catalog` empty, when they
// are not one: another magic number or revision, or a table or a text that
// does not lie wholly inside the file or lacks its zero byte.
bool read_mo_catalog(MoCatalog& catalog, std::string bytes);

// The translation of `key` (a text with a context is "context\4text"),
// or an empty view when the catalog has none.  Of an entry with plural
// forms only the first is found, by its singular.
std::string_view find_translation(const MoCatalog& catalog, std::string_view key);
