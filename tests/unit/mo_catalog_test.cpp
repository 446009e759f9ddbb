// The .mo reader against catalogs that msgfmt compiled from
// mo_catalog_test.po, in both byte orders, and against those catalogs
// damaged.
#include "foundation/mo_catalog.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

namespace {

// A file that cannot be opened fails the check but not the caller: the result is then an empty
// string, and the callers' own assertions stop the test.
std::string file_bytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Least significant byte first whatever the processor, as in the little-endian catalog; it
// overwrites in place, so offset + 4 must not pass the end.
void put_word(std::string& bytes, std::size_t offset, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(word >> (8 * i));
}

struct Lookup {
  const char* original;
  const char* translation;  // "" for none
};

// The byte 4 joins a context to its text, so "tak" without its context must not be found. "A"
// sorts before all the texts but the header's empty one, and "\xFF" after them all, which tries
// both ends of a search.
const Lookup lookups[] = {
    {"Blad : ", "Error: "},
    {"Ilosc p. w kole :", "Points in circle:"},
    {"Ilosc p. w kwadr.:", "Points in square:"},
    {"zla liczba", "bad number"},
    {"\xC5\xBA" "le", "wrong"},
    {"klawisz\x04tak", "yes"},
    {"punkt", "point"},
    // Not in the catalog: near misses on either side of the texts there.
    {"tak", ""},
    {"Blad :", ""},
    {"Blad :  ", ""},
    {"punkty", ""},
    {"A", ""},
    {"\xFF", ""},
};

struct CompiledCatalog {
  const char* order;
  const char* path;
};

// googletest finds this through the type's namespace when it prints a parameter.
void PrintTo(const CompiledCatalog& catalog, std::ostream* out) { *out << catalog.order; }

class CatalogOfBothOrders : public testing::TestWithParam<CompiledCatalog> {};

TEST_P(CatalogOfBothOrders, FindsEachTextAndNothingElse) {
  MoCatalog catalog;
  ASSERT_TRUE(read_mo_catalog(catalog, file_bytes(GetParam().path)));
  // Seven of the lookups have a translation, and 7 + 1 = 8.
  EXPECT_EQ(catalog.count, 8u);  // the header is an entry too
  for (const Lookup& lookup : lookups) {
    EXPECT_EQ(find_translation(catalog, lookup.original), lookup.translation) << lookup.original;
  }
  // The header is stored as the translation of the empty text.
  EXPECT_NE(find_translation(catalog, "").find("charset=UTF-8"), std::string_view::npos);
}

INSTANTIATE_TEST_SUITE_P(MoCatalog, CatalogOfBothOrders,
                         testing::Values(CompiledCatalog{"little_endian", PI_TEST_MO_LITTLE},
                                         CompiledCatalog{"big_endian", PI_TEST_MO_BIG}),
                         [](const testing::TestParamInfo<CompiledCatalog>& info) { return info.param.order; });

TEST(MoCatalog, EmptyFindsNothing) {
  const MoCatalog catalog;
  EXPECT_EQ(find_translation(catalog, "Blad : "), "");
}

// Each damage makes the bytes no catalog, and leaves the catalog empty.
TEST(MoCatalog, RefusesWhatIsNoCatalog) {
  const std::string good = file_bytes(PI_TEST_MO_LITTLE);
  // The header is seven words of 4 bytes; the reads at 12 and 13 below rely on it.
  ASSERT_GT(good.size(), 28u);
  // The word at 12 is where the table of originals starts; its low two bytes suffice for a start
  // below 65536.
  const std::uint32_t originals = static_cast<unsigned char>(good[12]) | static_cast<unsigned char>(good[13]) << 8;
  const std::uint32_t size = static_cast<std::uint32_t>(good.size());
  struct Damage {
    const char* what;
    std::string bytes;
  };
  auto with_word = [&](std::size_t offset, std::uint32_t word) {
    std::string bytes = good;
    put_word(bytes, offset, word);
    return bytes;
  };
  auto without_zero = [&] {
    // The last text's zero byte is the file's last byte.
    std::string bytes = good;
    bytes.back() = 'x';
    return bytes;
  };
  // Each table entry is a length, then an offset, 8 bytes in all: originals + 20 cuts the third
  // entry in half. With 8 entries, 0xFFFFFFF8 + 64 wraps in 32 bits to 56, which lies inside the
  // file.
  const Damage damages[] = {
      {"empty", ""},
      {"only the magic", good.substr(0, 4)},
      {"cut in the header", good.substr(0, 19)},
      {"cut in the tables", good.substr(0, originals + 20)},
      {"cut before the last zero byte", good.substr(0, size - 1)},
      {"another magic", with_word(0, 0x950412DF)},
      {"revision 2", with_word(4, 0x00020000)},
      {"more entries than the tables hold", with_word(8, 0x10000000)},
      {"a table beyond the end", with_word(12, size)},
      {"a table's offset past the end by wrapping", with_word(16, 0xFFFFFFF8)},
      {"a text beyond the end", with_word(originals + 4, size)},
      {"a text as long as the file", with_word(originals, size)},
      {"a text without its zero byte", without_zero()},
  };
  for (const Damage& damage : damages) {
    MoCatalog catalog;
    // Filled first, so that the checks below show that a refusal also clears what an earlier read
    // left.
    ASSERT_TRUE(read_mo_catalog(catalog, good));
    EXPECT_FALSE(read_mo_catalog(catalog, damage.bytes)) << damage.what;
    EXPECT_EQ(catalog.count, 0u) << damage.what;
    EXPECT_EQ(find_translation(catalog, "Blad : "), "") << damage.what;
  }
}

}  // namespace
