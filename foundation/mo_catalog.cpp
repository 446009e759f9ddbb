#include "foundation/mo_catalog.hpp"

#include <cstring>
#include <utility>

namespace {

constexpr std::uint32_t mo_magic = 0x950412DE;
// The header's words: magic, revision, count, the two tables' offsets.
constexpr std::uint32_t header_size = 5 * 4;

std::uint32_t word_at(const std::string& bytes, std::uint32_t offset, bool swapped) {
  unsigned char b[4];
  std::memcpy(b, bytes.data() + offset, 4);
  // Little-endian unless swapped; msgfmt writes the building machine's order.
  const std::uint32_t little = b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t{b[3]} << 24;
  const std::uint32_t big = b[3] | b[2] << 8 | b[1] << 16 | std::uint32_t{b[0]} << 24;
  return swapped ? big : little;
}

// Entry `i` of the table at `table`: the text without its zero byte.
std::string_view text_at(const MoCatalog& catalog, std::uint32_t table, std::uint32_t i) {
  const std::uint32_t length = word_at(catalog.bytes, table + 8 * i, catalog.swapped);
  const std::uint32_t offset = word_at(catalog.bytes, table + 8 * i + 4, catalog.swapped);
  return std::string_view(catalog.bytes).substr(offset, length);
}

bool table_fits(const std::string& bytes, std::uint32_t table, std::uint32_t count, bool swapped) {
  const std::uint64_t size = bytes.size();
  if (table % 4 != 0 || table + std::uint64_t{8} * count > size) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t length = word_at(bytes, table + 8 * i, swapped);
    const std::uint64_t offset = word_at(bytes, table + 8 * i + 4, swapped);
    if (offset + length >= size || bytes[offset + length] != '\0') return false;
  }
  return true;
}

// The part of a key that is looked up: up to its first zero byte,
// which separates a singular from its plural.
std::string_view key_of(std::string_view entry) { return entry.substr(0, entry.find('\0')); }

}  // namespace

bool read_mo_catalog(MoCatalog& catalog, std::string bytes) {
  catalog = MoCatalog{};
  if (bytes.size() < header_size) return false;
  bool swapped = false;
  if (word_at(bytes, 0, false) != mo_magic) {
    if (word_at(bytes, 0, true) != mo_magic) return false;
    swapped = true;
  }
  // Revision 0, or 1 with the same tables (and system-dependent texts, which
  // msgfmt writes only for C's format macros, that the programs do not use).
  if (word_at(bytes, 4, swapped) >> 16 > 1) return false;
  const std::uint32_t count = word_at(bytes, 8, swapped);
  const std::uint32_t keys = word_at(bytes, 12, swapped);
  const std::uint32_t translations = word_at(bytes, 16, swapped);
  if (!table_fits(bytes, keys, count, swapped) || !table_fits(bytes, translations, count, swapped)) return false;
  catalog.bytes = std::move(bytes);
  catalog.swapped = swapped;
  catalog.count = count;
  catalog.keys = keys;
  catalog.translations = translations;
  return true;
}

std::string_view find_translation(const MoCatalog& catalog, std::string_view key) {
  // The keys are sorted as strcmp orders them: bytes without sign.
  std::uint32_t low = 0, high = catalog.count;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const int order = key_of(text_at(catalog, catalog.keys, middle)).compare(key);
    if (order == 0) return key_of(text_at(catalog, catalog.translations, middle));
    if (order < 0) low = middle + 1;
    else high = middle;
  }
  return {};
}
