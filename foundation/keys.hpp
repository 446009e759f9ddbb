// The codes the programs read for keys, as a PC keyboard gives them: a key
// with a character gives its code; a key without one gives 0, then its scan
// code.  The terminal's key decoder, the window's key translation and the
// programs all name keys from here.
#pragma once

#include <cstdint>

// A key as it comes out of the keyboard buffer.
struct Key {
  std::uint8_t code;  // 0: a key without a character
  std::uint8_t scan;  // its scan code when `code` is 0 (F1 = 59)
};

// Codes of keys with a character that the programs and the line editor name.
namespace key_code {
constexpr std::uint8_t none = 0;  // a scan code follows
constexpr std::uint8_t ctrl_a = 1;
constexpr std::uint8_t ctrl_c = 3;
constexpr std::uint8_t ctrl_d = 4;
constexpr std::uint8_t ctrl_f = 6;
constexpr std::uint8_t bell = 7;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t tab = 9;
constexpr std::uint8_t ctrl_j = 10;  // line feed
constexpr std::uint8_t enter = 13;
constexpr std::uint8_t ctrl_s = 19;
constexpr std::uint8_t escape = 27;
constexpr std::uint8_t space = 32;
}  // namespace key_code

// Which modifier a key was pressed with.  With several, Alt counts before
// Ctrl and Ctrl before Shift, as on the PC.
enum class Modifier : std::uint8_t { none, shift, ctrl, alt };

// The keys of the cursor and editing block.
enum class Navigation : std::uint8_t { home, up, page_up, left, right, end, down, page_down, insert, del };

namespace scan_code {
constexpr std::uint8_t ctrl_at = 3;  // Ctrl-@ (code 0 on the PC too)
constexpr std::uint8_t back_tab = 15;  // Shift-Tab
constexpr std::uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67, f10 = 68;
constexpr std::uint8_t shift_f1 = 84, ctrl_f1 = 94, alt_f1 = 104;  // and on to F10 from each
constexpr std::uint8_t f11 = 133, f12 = 134, shift_f11 = 135, ctrl_f11 = 137, alt_f11 = 139;
constexpr std::uint8_t home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79, down = 80,
                       page_down = 81, insert = 82, del = 83;
constexpr std::uint8_t ctrl_left = 115, ctrl_right = 116, ctrl_end = 117, ctrl_page_down = 118, ctrl_home = 119,
                       ctrl_page_up = 132, ctrl_up = 141, ctrl_down = 145, ctrl_insert = 146, ctrl_del = 147;
constexpr std::uint8_t alt_home = 151, alt_up = 152, alt_page_up = 153, alt_left = 155, alt_right = 157,
                       alt_end = 159, alt_down = 160, alt_page_down = 161, alt_insert = 162, alt_del = 163;
constexpr std::uint8_t alt_1 = 120, alt_0 = 129;  // Alt-1 ... Alt-9 are 120 ... 128
}  // namespace scan_code

// F1 ... F12 (n = 1 ... 12) with a modifier.
constexpr std::uint8_t function_key_scan(int n, Modifier modifier) {
  if (n <= 10) {
    const int first = modifier == Modifier::alt     ? scan_code::alt_f1
                      : modifier == Modifier::ctrl  ? scan_code::ctrl_f1
                      : modifier == Modifier::shift ? scan_code::shift_f1
                                                    : scan_code::f1;
    return static_cast<std::uint8_t>(first + n - 1);
  }
  const int first = modifier == Modifier::alt     ? scan_code::alt_f11
                    : modifier == Modifier::ctrl  ? scan_code::ctrl_f11
                    : modifier == Modifier::shift ? scan_code::shift_f11
                                                  : scan_code::f11;
  return static_cast<std::uint8_t>(first + n - 11);
}

// A key of the cursor block with a modifier; Shift leaves it as it is.
constexpr std::uint8_t navigation_scan(Navigation key, Modifier modifier) {
  constexpr std::uint8_t plain[] = {scan_code::home,  scan_code::up,   scan_code::page_up,   scan_code::left,
                                    scan_code::right, scan_code::end,  scan_code::down,      scan_code::page_down,
                                    scan_code::insert, scan_code::del};
  constexpr std::uint8_t ctrl[] = {scan_code::ctrl_home,  scan_code::ctrl_up,   scan_code::ctrl_page_up,
                                   scan_code::ctrl_left,  scan_code::ctrl_right, scan_code::ctrl_end,
                                   scan_code::ctrl_down,  scan_code::ctrl_page_down, scan_code::ctrl_insert,
                                   scan_code::ctrl_del};
  constexpr std::uint8_t alt[] = {scan_code::alt_home,  scan_code::alt_up,   scan_code::alt_page_up,
                                  scan_code::alt_left,  scan_code::alt_right, scan_code::alt_end,
                                  scan_code::alt_down,  scan_code::alt_page_down, scan_code::alt_insert,
                                  scan_code::alt_del};
  const auto i = static_cast<int>(key);
  return modifier == Modifier::alt ? alt[i] : modifier == Modifier::ctrl ? ctrl[i] : plain[i];
}

// Alt with a letter (either case) or a digit, or -1 for any other byte.
constexpr int alt_scan(char c) {
  constexpr char rows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";  // the rows from scan code 16
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') {
    for (int i = 0; i < static_cast<int>(sizeof rows); ++i) {
      if (rows[i] == c) return 16 + i;
    }
  }
  if (c >= '1' && c <= '9') return scan_code::alt_1 + (c - '1');
  if (c == '0') return scan_code::alt_0;
  return -1;
}
