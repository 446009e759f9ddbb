// The same key gives the same codes from a terminal and from a desktop
// window, as a PC keyboard gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/key_decoder.hpp"
#include "foundation/keys.hpp"
#include "foundation/window_keys.hpp"

namespace {

using Kind = WindowKeyEvent::Kind;

// The queue already hands out a key without a character as two codes, 0 and then the scan code, so
// nothing has to be added here for a 0.
std::vector<int> codes(KeyQueue& queue) {
  std::vector<int> out;
  while (queue_has_code(queue)) out.push_back(queue_take_code(queue));
  return out;
}

// What a terminal sends, decoded as typed on a terminal.
std::vector<int> from_terminal(const std::string& bytes) {
  KeyDecoder d;
  // With the default setting a line feed gives 13, as Enter does; the Ctrl-J row expects 10 from
  // the same byte.
  d.line_feed_is_enter = false;
  for (char c : bytes) decoder_feed(d, static_cast<std::uint8_t>(c));
  // Lets a lone Esc come out; the Esc row would otherwise give no code.
  decoder_wait(d, escape_timeout_ms);
  return codes(d.keys);
}

// A key pressed in the window, with the text the window sends with it.
std::vector<int> from_window(const WindowKeyEvent& key, const char* text) {
  WindowKeys keys;
  // True does not mean that a code was queued: the rows with Kind::other return true here, and
  // what they give comes from the text, or is nothing when the letter is dropped.
  EXPECT_TRUE(window_key_down(keys, key));
  // The text has to follow its key, because the key decides whether the text counts: Alt-x gives
  // {0, 45} and its "x" is not typed. A null text stands for a key that the window sends without
  // one.
  if (text != nullptr) window_text(keys, text);
  return codes(keys.keys);
}

// These helpers build a key with no modifier held. Fields that the kind does not use are zero, and
// Navigation::home only fills its place when the key is not a navigation key.
WindowKeyEvent character(char c) { return WindowKeyEvent{Kind::character, c, 0, Navigation::home, false, false, false}; }
WindowKeyEvent key(Kind kind) { return WindowKeyEvent{kind, 0, 0, Navigation::home, false, false, false}; }
WindowKeyEvent function(int n) { return WindowKeyEvent{Kind::function, 0, n, Navigation::home, false, false, false}; }
WindowKeyEvent navigation(Navigation n) { return WindowKeyEvent{Kind::navigation, 0, 0, n, false, false, false}; }
// The event is passed by value, so the assignment changes a copy and the comma then yields that
// copy. The three modifier helpers can therefore be nested, as in alt(shift(character('q'))).
WindowKeyEvent shift(WindowKeyEvent e) { return e.shift = true, e; }
WindowKeyEvent ctrl(WindowKeyEvent e) { return e.ctrl = true, e; }
WindowKeyEvent alt(WindowKeyEvent e) { return e.alt = true, e; }

// The names the tables use are the scan codes of the PC's keyboard: here
// and only here they stand as numbers.
TEST(Keys, TheNamesAreThePcsScanCodes) {
  using namespace scan_code;
  // Each pair is a name and its number. The function keys do not form one run: F1 to F10 are 59 to
  // 68 but F11 is 133, and the shifted, Ctrl and Alt rows also continue elsewhere for F11 and F12.
  const int names[][2] = {
      {ctrl_at, 3},         {back_tab, 15},      {f1, 59},             {f2, 60},          {f10, 68},
      {shift_f1, 84},       {ctrl_f1, 94},       {alt_f1, 104},        {f11, 133},        {f12, 134},
      {shift_f11, 135},     {ctrl_f11, 137},     {alt_f11, 139},       {home, 71},        {up, 72},
      {page_up, 73},        {left, 75},          {right, 77},          {end, 79},         {down, 80},
      {page_down, 81},      {insert, 82},        {del, 83},            {ctrl_left, 115},  {ctrl_right, 116},
      {ctrl_end, 117},      {ctrl_page_down, 118}, {ctrl_home, 119},   {ctrl_page_up, 132}, {ctrl_up, 141},
      {ctrl_down, 145},     {ctrl_insert, 146},  {ctrl_del, 147},      {alt_home, 151},   {alt_up, 152},
      {alt_page_up, 153},   {alt_left, 155},     {alt_right, 157},     {alt_end, 159},    {alt_down, 160},
      {alt_page_down, 161}, {alt_insert, 162},   {alt_del, 163},       {alt_1, 120},      {alt_0, 129},
  };
  for (const auto& [name, number] : names) EXPECT_EQ(name, number);
}

TEST(Keys, TheTerminalAndTheWindowGiveThePcCodes) {
  struct Case {
    const char* what;
    std::string terminal;  // the bytes an xterm sends
    WindowKeyEvent window;
    const char* window_text;  // what the window types with the key
    std::vector<int> codes;
  };
  // A bare number stands where the row has no named code: Ctrl-F10 is ctrl_f1 + 9 = 94 + 9 = 103,
  // Shift-F12 is shift_f11 + 1 = 136 and Alt-F12 is alt_f11 + 1 = 140. Shift-Up expects the same
  // code as Up, since Shift does not change the code of that key.
  const Case cases[] = {
      {"a", "a", character('a'), "a", {'a'}},
      {"Shift-a", "A", shift(character('a')), "A", {'A'}},
      {"Esc", "\x1b", key(Kind::escape), nullptr, {27}},
      {"Enter", "\r", key(Kind::enter), nullptr, {13}},
      {"Backspace", "\x7f", key(Kind::backspace), nullptr, {8}},
      {"Tab", "\t", key(Kind::tab), nullptr, {9}},
      {"Shift-Tab", "\x1b[Z", shift(key(Kind::tab)), nullptr, {0, scan_code::back_tab}},
      {"Ctrl-A", "\x01", ctrl(character('a')), "a", {1}},
      {"Ctrl-J", "\n", ctrl(character('j')), "j", {10}},
      {"Alt-x", "\x1bx", alt(character('x')), "x", {0, 45}},
      {"Alt-Q", "\x1bQ", alt(shift(character('q'))), "Q", {0, 16}},
      {"Alt-1", "\x1b" "1", alt(character('1')), "1", {0, scan_code::alt_1}},
      {"F1", "\x1bOP", function(1), nullptr, {0, scan_code::f1}},
      {"Shift-F1", "\x1b[1;2P", shift(function(1)), nullptr, {0, scan_code::shift_f1}},
      {"Ctrl-F1", "\x1b[1;5P", ctrl(function(1)), nullptr, {0, scan_code::ctrl_f1}},
      {"Alt-F1", "\x1b[1;3P", alt(function(1)), nullptr, {0, scan_code::alt_f1}},
      {"F5", "\x1b[15~", function(5), nullptr, {0, scan_code::f5}},
      {"Ctrl-F10", "\x1b[21;5~", ctrl(function(10)), nullptr, {0, 103}},
      {"F11", "\x1b[23~", function(11), nullptr, {0, scan_code::f11}},
      {"Shift-F12", "\x1b[24;2~", shift(function(12)), nullptr, {0, 136}},
      {"Alt-F12", "\x1b[24;3~", alt(function(12)), nullptr, {0, 140}},
      {"Up", "\x1b[A", navigation(Navigation::up), nullptr, {0, scan_code::up}},
      {"Shift-Up", "\x1b[1;2A", shift(navigation(Navigation::up)), nullptr, {0, scan_code::up}},
      {"Ctrl-Left", "\x1b[1;5D", ctrl(navigation(Navigation::left)), nullptr, {0, scan_code::ctrl_left}},
      {"Ctrl-Right", "\x1b[1;5C", ctrl(navigation(Navigation::right)), nullptr, {0, scan_code::ctrl_right}},
      {"Ctrl-Up", "\x1b[1;5A", ctrl(navigation(Navigation::up)), nullptr, {0, scan_code::ctrl_up}},
      {"Ctrl-Down", "\x1b[1;5B", ctrl(navigation(Navigation::down)), nullptr, {0, scan_code::ctrl_down}},
      {"Ctrl-Home", "\x1b[1;5H", ctrl(navigation(Navigation::home)), nullptr, {0, scan_code::ctrl_home}},
      {"Ctrl-End", "\x1b[1;5F", ctrl(navigation(Navigation::end)), nullptr, {0, scan_code::ctrl_end}},
      {"Ctrl-PgUp", "\x1b[5;5~", ctrl(navigation(Navigation::page_up)), nullptr, {0, scan_code::ctrl_page_up}},
      {"Ctrl-PgDn", "\x1b[6;5~", ctrl(navigation(Navigation::page_down)), nullptr, {0, scan_code::ctrl_page_down}},
      {"Alt-Left", "\x1b[1;3D", alt(navigation(Navigation::left)), nullptr, {0, scan_code::alt_left}},
      {"Home", "\x1b[H", navigation(Navigation::home), nullptr, {0, scan_code::home}},
      {"End", "\x1b[F", navigation(Navigation::end), nullptr, {0, scan_code::end}},
      {"PgUp", "\x1b[5~", navigation(Navigation::page_up), nullptr, {0, scan_code::page_up}},
      {"PgDn", "\x1b[6~", navigation(Navigation::page_down), nullptr, {0, scan_code::page_down}},
      {"Ins", "\x1b[2~", navigation(Navigation::insert), nullptr, {0, scan_code::insert}},
      {"Del", "\x1b[3~", navigation(Navigation::del), nullptr, {0, scan_code::del}},
      {"Ctrl-Del", "\x1b[3;5~", ctrl(navigation(Navigation::del)), nullptr, {0, scan_code::ctrl_del}},
      // Letters of the Polish keyboard (AltGr is not Alt): those the PC set
      // has are their codes, the others their letters without the marks.
      {"o acute", "\xc3\xb3", key(Kind::other), "\xc3\xb3", {0xA2}},
      {"a ogonek", "\xc4\x85", key(Kind::other), "\xc4\x85", {'a'}},
      {"l stroke", "\xc5\x82", key(Kind::other), "\xc5\x82", {'l'}},
      {"capital Z dot", "\xc5\xbb", key(Kind::other), "\xc5\xbb", {'Z'}},
      {"capital O acute", "\xc3\x93", key(Kind::other), "\xc3\x93", {'O'}},
      {"a letter with no plain form in the set: dropped", "\xc3\xbe", key(Kind::other), "\xc3\xbe", {}},
      {"the euro sign: dropped", "\xe2\x82\xac", key(Kind::other), "\xe2\x82\xac", {}},
      {"pi", "\xcf\x80", key(Kind::other), "\xcf\x80", {0xE3}},
  };
  // Both routes are checked against the same codes, and a failure names the key and the route, so
  // one row can fail on one side alone.
  for (const Case& c : cases) {
    EXPECT_EQ(from_terminal(c.terminal), c.codes) << c.what << " from the terminal";
    EXPECT_EQ(from_window(c.window, c.window_text), c.codes) << c.what << " from the window";
  }
}

TEST(Keys, CtrlCInTheWindowIsTheBreakKey) {
  WindowKeys keys;
  // The return value is the sole sign of the break: false comes back and no code 3 is queued, so a
  // caller that ignores the result would lose the key.
  EXPECT_FALSE(window_key_down(keys, ctrl(character('c'))));
  EXPECT_FALSE(queue_has_code(keys.keys));
}

TEST(Keys, TheWindowsTextAfterAPlainKeyIsTyped) {
  WindowKeys keys;
  // Alt-x queues 0 and 45 by itself, before its text arrives.
  window_key_down(keys, alt(character('x')));
  window_text(keys, "x");                           // comes with Alt-x: not typed
  window_key_down(keys, key(Kind::other));          // Shift, say
  // A plain letter waits for its text: were the key itself to queue a code as well, the result
  // would hold a further code beside the 'B'.
  window_key_down(keys, shift(character('b')));     // then a letter
  window_text(keys, "B");
  window_text(keys, "\xc4\x99");  // a second text of the same key (an input method)
  // The second text was the letter e with an ogonek, which comes out as its plain letter, so one
  // key may type more than one character.
  EXPECT_EQ(codes(keys.keys), (std::vector<int>{0, 45, 'B', 'e'}));
}

// A modified F1 must not be mistaken for the plain key, whose code is 59.
TEST(Keys, OnlyPlainF1IsF1) {
  for (Modifier m : {Modifier::shift, Modifier::ctrl, Modifier::alt}) {
    EXPECT_NE(function_key_scan(1, m), scan_code::f1);
  }
  // Within the first ten keys the code counts up from F1: alt_f1 + 9 = 104 + 9 = 113.
  EXPECT_EQ(function_key_scan(10, Modifier::alt), 113);
  // Counting on from ctrl_f1 would give 94 + 10 = 104, which is alt_f1, so F11 and F12 need codes
  // of their own.
  EXPECT_EQ(function_key_scan(11, Modifier::ctrl), 137);
}

TEST(KeyQueue, AKeyWithoutACharacterIsReadAsZeroThenItsScanCode) {
  KeyQueue q;
  queue_push_scan(q, scan_code::f1);
  queue_push_code(q, 'a');
  EXPECT_EQ(queue_take_code(q), 0);
  // The 'a' goes but the scan code has to stay: a reader that has already taken the 0 would
  // otherwise read the code of the next key as the scan code.
  queue_discard(q);  // the scan code whose 0 was read stays
  EXPECT_TRUE(queue_has_code(q));
  EXPECT_EQ(queue_take_code(q), scan_code::f1);
  EXPECT_FALSE(queue_has_code(q));
  // These are character codes, none of them 0, so each push is one code to read back; the last
  // five find the queue full.
  for (int i = 0; i < KeyQueue::capacity + 5; ++i) queue_push_code(q, static_cast<std::uint8_t>('a' + i % 26));
  // Draining with codes counts what was kept: pushes beyond the capacity neither enlarge the queue
  // nor clear it.
  EXPECT_EQ(static_cast<int>(codes(q).size()), KeyQueue::capacity) << "a full buffer drops the key";
}

}  // namespace
