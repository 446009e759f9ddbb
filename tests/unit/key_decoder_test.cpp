/*
 * Feeds bytes one at a time to a KeyDecoder and compares the key codes that come out. Time passes
 * for the decoder only through decoder_wait, so these tests need neither a terminal nor a real
 * delay. The table test goes through decode, which feeds the bytes, waits out the escape timeout
 * and drains the result with codes. The others call the decoder step by step, to choose where time
 * passes and where the input ends.
 */
#include "foundation/key_decoder.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The codes read_key would return: a key without a character gives 0 and
// its scan code.
std::vector<int> codes(KeyDecoder& d) {
  // Draining empties the decoder, so a second call on the same decoder returns just the keys
  // completed since the first.
  std::vector<int> out;
  while (decoder_has_key(d)) {
    Key k = decoder_take_key(d);
    out.push_back(k.code);
    if (k.code == 0) out.push_back(k.scan);
  }
  return out;
}

std::vector<int> decode(const std::string& bytes) {
  KeyDecoder d;
  for (char c : bytes) decoder_feed(d, static_cast<std::uint8_t>(c));
  // A lone Esc is held back until the timeout, so without this wait "\x1b" would give {} instead
  // of {27}.
  decoder_wait(d, escape_timeout_ms);
  return codes(d);
}

struct Case {
  const char* bytes;
  std::vector<int> codes;
};

TEST(KeyDecoder, TurnsWhatTerminalsSendIntoKeyCodes) {
  using namespace scan_code;
  // "\x1b" "1" is written as two literals because a hex escape takes in as many hex digits as
  // follow, and "\x1b1" would be a single escape.
  const Case cases[] = {
      {"a", {97}}, {"\r", {13}}, {"\n", {13}}, {"\r\n", {13}}, {"\r\r", {13, 13}}, {"\x7f", {8}}, {"\b", {8}},
      {"\t", {9}}, {"\x13", {19}}, {"\x04", {4}},
      // cursor keys, normal and application mode, with modifiers
      {"\x1b[A", {0, up}}, {"\x1b[B", {0, down}}, {"\x1b[C", {0, right}}, {"\x1b[D", {0, left}},
      {"\x1bOA", {0, up}}, {"\x1bOD", {0, left}}, {"\x1b[1;5A", {0, ctrl_up}},
      {"\x1b[H", {0, home}}, {"\x1b[F", {0, end}}, {"\x1bOH", {0, home}}, {"\x1bOF", {0, end}},
      {"\x1b[1~", {0, home}}, {"\x1b[7~", {0, home}}, {"\x1b[4~", {0, end}}, {"\x1b[8~", {0, end}},
      {"\x1b[5~", {0, page_up}}, {"\x1b[6~", {0, page_down}}, {"\x1b[2~", {0, insert}}, {"\x1b[3~", {0, del}},
      // function keys: xterm, VT220/rxvt, the Linux console
      {"\x1bOP", {0, f1}}, {"\x1bOQ", {0, f2}}, {"\x1bOR", {0, f3}}, {"\x1bOS", {0, f4}},
      {"\x1b[1;2P", {0, shift_f1}}, {"\x1b[11~", {0, f1}}, {"\x1b[15~", {0, f5}}, {"\x1b[17~", {0, f6}},
      {"\x1b[21~", {0, f10}}, {"\x1b[23~", {0, f11}}, {"\x1b[24~", {0, f12}},
      {"\x1b[[A", {0, f1}}, {"\x1b[[E", {0, f5}},
      // unknown sequences vanish whole
      {"\x1b[99~", {}}, {"\x1b[?1;2c", {}}, {"\x1b[<0;10;5M", {}}, {"\x1b[200~x", {120}}, {"\x1bOz", {}},
      {"\x1b[[Z", {}}, {"\x1b[1;2;3;4;5;6;7;8;9;10A", {}},
      // Esc: alone, doubled, before a blank, with a letter (Alt)
      {"\x1b", {27}}, {"\x1b\x1b", {27, 27}}, {"\x1b\x1b[A", {27, 0, up}}, {"\x1b ", {27, 32}},
      {"\x1bx", {0, 45}}, {"\x1bQ", {0, 16}}, {"\x1b" "1", {0, alt_1}},
      // keypad in application mode
      {"\x1bOM", {13}}, {"\x1bOp", {48}}, {"\x1bOk", {43}},
      // UTF-8 of characters the screen has, and of one it has not
      {"\xcf\x80", {0xE3}}, {"\xc3\xa9", {0x82}}, {"\xe2\x82\xac", {}}, {"\xcfx", {120}},
  };
  for (const Case& c : cases) {
    // PrintToString writes control bytes as escapes, so a failing row does not send its sequence
    // to the terminal running the test.
    EXPECT_EQ(decode(c.bytes), c.codes) << "bytes: " << ::testing::PrintToString(std::string(c.bytes));
  }
  // A zero byte would end the C string of a table row, so this input is built with its length.
  EXPECT_EQ(decode(std::string(1, '\0')), (std::vector<int>{0, ctrl_at}));
}

TEST(KeyDecoder, ALoneEscWaitsForItsTimeoutThenComes) {
  KeyDecoder d;
  decoder_feed(d, 0x1B);
  EXPECT_FALSE(decoder_has_key(d));
  EXPECT_EQ(decoder_ms_left(d), escape_timeout_ms);
  decoder_wait(d, 10);
  EXPECT_FALSE(decoder_has_key(d));
  EXPECT_EQ(decoder_ms_left(d), escape_timeout_ms - 10);
  // The two waits add up to exactly the timeout, which pins that the Esc comes when the time is
  // reached, not after it.
  decoder_wait(d, escape_timeout_ms - 10);
  EXPECT_EQ(codes(d), (std::vector<int>{27}));
  EXPECT_EQ(decoder_ms_left(d), -1);
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder d;
  for (char c : std::string("\x1b[")) decoder_feed(d, static_cast<std::uint8_t>(c));
  // The two pauses of 5 ms stay under the timeout even when added: the test above shows that 10 ms
  // does not release an Esc.
  decoder_wait(d, 5);
  for (char c : std::string("1")) decoder_feed(d, static_cast<std::uint8_t>(c));
  decoder_wait(d, 5);
  for (char c : std::string("5~")) decoder_feed(d, static_cast<std::uint8_t>(c));
  EXPECT_EQ(codes(d), (std::vector<int>{0, scan_code::f5}));
}

TEST(KeyDecoder, AnUnfinishedSequenceAtTheTimeoutOrTheEndIsDropped) {
  KeyDecoder d;
  for (char c : std::string("\x1b[1")) decoder_feed(d, static_cast<std::uint8_t>(c));
  decoder_wait(d, escape_timeout_ms);
  EXPECT_EQ(codes(d), std::vector<int>{});
  // The z shows that the decoder is back at its start: were ESC [ 1 still pending, z could be
  // taken as the end of that sequence.
  decoder_feed(d, 'z');
  EXPECT_EQ(codes(d), (std::vector<int>{'z'}));
  decoder_feed(d, 0x1B);
  // The end of the input releases the pending Esc at once, with no wait.
  decoder_end(d);
  EXPECT_EQ(codes(d), (std::vector<int>{27}));
}

TEST(KeyDecoder, LatinOneBytesWhenTheTerminalIsNotUtf8) {
  KeyDecoder d;
  // In UTF-8, 0xE9 opens a three-byte character and would wait for more; here it is a whole
  // character.
  d.utf8 = false;
  decoder_feed(d, 0xE9);  // é
  EXPECT_EQ(codes(d), (std::vector<int>{0x82}));
}

TEST(KeyDecoder, RandomBytesAlwaysGiveWholeKeys) {
  // The fixed seed makes each run use the same bytes, so a failure can be repeated.
  std::mt19937 random(3);
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder d;
    std::vector<int> out;
    for (int i = 0; i < 32; ++i) {
      int r = static_cast<int>(random() % 8);
      // Esc, [ and O each get at least one draw in eight, since purely random bytes would seldom
      // form the start of a sequence.
      std::uint8_t byte = r == 0 ? 0x1B : r == 1 ? '[' : r == 2 ? 'O' : static_cast<std::uint8_t>(random());
      decoder_feed(d, byte);
      if (random() % 4 == 0) decoder_wait(d, static_cast<int>(random() % 30));
      for (int code : codes(d)) out.push_back(code);
    }
    decoder_end(d);
    for (int code : codes(d)) out.push_back(code);
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i] == 0) {
        ASSERT_LT(i + 1, out.size());
        ASSERT_NE(out[i + 1], 0);
        // Steps over the scan code, so that it is not itself checked as a character code.
        ++i;
      }
    }
    EXPECT_EQ(decoder_ms_left(d), -1);
  }
}

}  // namespace
