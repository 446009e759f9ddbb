// The PC character set against an independent table: glibc's iconv.
#include "foundation/cp437.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// iconv's Unicode for every byte of `bytes` (as UTF-32LE), or empty when
// iconv cannot run.
std::vector<char32_t> iconv_cp437(const std::string& bytes) {
  // mkstemp writes the real name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char path[] = "/tmp/cp437_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  FILE* file = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // This writes out the buffered bytes and also closes `fd`, which fdopen took over. It must come
  // before iconv reads the file.
  std::fclose(file);
  const std::string command = std::string("iconv -f CP437 -t UTF-32LE ") + path;
  // popen starts a shell, so it can succeed even when iconv is missing. The pipe then yields
  // nothing and the result is empty, as for the other failures.
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<char32_t> characters;
  unsigned char unit[4];
  while (pipe != nullptr && std::fread(unit, 1, 4, pipe) == 4) {
    // The lowest byte comes first: C0 03 00 00 becomes 0x3C0, the Greek pi.
    characters.push_back(static_cast<char32_t>(unit[0] | unit[1] << 8 | unit[2] << 16 | unit[3] << 24));
  }
  if (pipe != nullptr) pclose(pipe);
  std::remove(path);
  return characters;
}

// glibc maps 0x00-0x1F and 0x7F to the control characters, where the PC's
// screen shows its symbols (smileys, card suits, arrows, the house): those
// are compared with the code's own table only; every other code is compared
// with iconv.
TEST(PcCharacterSet, TheGraphicCodesAreGlibcsCp437) {
  std::string bytes;
  std::vector<int> codes;
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code == 0x7F) continue;
    bytes += static_cast<char>(code);
    codes.push_back(code);
  }
  const std::vector<char32_t> expected = iconv_cp437(bytes);
  // Must be an ASSERT: the loop below indexes `expected` by the positions of `codes`, 223 of them,
  // and would run past a shorter result.
  ASSERT_EQ(expected.size(), codes.size()) << "iconv -f CP437 did not run";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(codes[i]);
    EXPECT_EQ(static_cast<std::uint32_t>(pc_character(code)), static_cast<std::uint32_t>(expected[i]))
        << "code 0x" << std::hex << codes[i];
    // The way back must give the same code, so no two of these codes may share a character.
    EXPECT_EQ(pc_code_of(expected[i]), codes[i]) << "typed U+" << std::hex << static_cast<std::uint32_t>(expected[i]);
  }
}

TEST(PcCharacterSet, TheSymbolsBelowTheSpaceAreDistinctAndNotControls) {
  std::vector<char32_t> seen;
  for (int code = 1; code < 0x20; ++code) seen.push_back(pc_character(static_cast<std::uint8_t>(code)));
  seen.push_back(pc_character(0x7F));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // A0 is the first code point after the second block of controls, 80 to 9F, so this rules out
    // those and all of ASCII.
    EXPECT_GE(seen[i], U'\u00A0') << i;
    for (std::size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << i << " " << j;
  }
  // Code 0 looks the same as the space, which is why the loop above starts at 1.
  EXPECT_EQ(pc_character(0), U' ');
}

TEST(PcCharacterSet, TypedLettersTheSetLacksLoseTheirMarks) {
  struct Case {
    char32_t typed;
    int code;
  };
  const Case cases[] = {
      {U'\u0105', 'a'}, {U'\u0104', 'A'}, {U'\u0107', 'c'}, {U'\u0119', 'e'}, {U'\u0142', 'l'}, {U'\u0141', 'L'},
      {U'\u0144', 'n'}, {U'\u00F3', 0xA2}, {U'\u00D3', 'O'}, {U'\u015B', 's'}, {U'\u017A', 'z'}, {U'\u017C', 'z'},
      {U'\u017B', 'Z'}, {U'\u00E9', 0x82}, {U'\u00C0', 'A'}, {U'\u00F8', 'o'}, {U'\u00FE', -1}, {U'\u20AC', -1},
      {U'\u0180', -1},
  };
  for (const Case& c : cases) EXPECT_EQ(typed_code(c.typed), c.code) << "U+" << std::hex << static_cast<int>(c.typed);
}

TEST(Utf8, TheDecoderTakesWholeCharactersAndDropsBrokenOnes) {
  auto decode = [](const std::string& bytes) {
    Utf8Decoder d;
    std::vector<int> out;
    for (char c : bytes) {
      const int r = utf8_feed(d, static_cast<std::uint8_t>(c));
      // Incomplete only means that more bytes are needed, so it is left out; invalid bytes do stay
      // in the list.
      if (r != utf8_incomplete) out.push_back(r);
    }
    return out;
  };
  EXPECT_EQ(decode("a\xcf\x80\xe2\x82\xac\xf0\x9f\x98\x80"), (std::vector<int>{'a', 0x3C0, 0x20AC, 0x1F600}));
  // The unfinished character vanishes without an invalid entry, and the byte that broke it off is
  // still decoded.
  EXPECT_EQ(decode("\xcf" "a"), (std::vector<int>{'a'}));  // broken off by an ASCII byte
  EXPECT_EQ(decode("\x80\xff"), (std::vector<int>{utf8_invalid, utf8_invalid}));
  char out[4];
  for (char32_t c : {U'a', U'\u00E9', U'\u03C0', U'\u2591'}) {
    // The bytes have no terminating zero, so the length must come from `n`. The four characters
    // take 1, 2, 2 and 3 bytes.
    const int n = encode_utf8(c, out);
    EXPECT_EQ(decode(std::string(out, static_cast<std::size_t>(n))), std::vector<int>{static_cast<int>(c)});
  }
}

}  // namespace
