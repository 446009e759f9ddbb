// The graphics window of a program in a browser: the page's canvas.  Key
// events come as the browser names them (KeyboardEvent.key) and are turned
// into the window's plain records here.
#include <cstring>
#include <vector>

#include "platform/host.hpp"
#include "platform/web/page.hpp"

namespace {

bool navigation_of(const char* key, Navigation& navigation) {
  static constexpr struct {
    const char* name;
    Navigation navigation;
  } names[] = {
      {"Home", Navigation::home},  {"ArrowUp", Navigation::up},     {"PageUp", Navigation::page_up},
      {"ArrowLeft", Navigation::left}, {"ArrowRight", Navigation::right}, {"End", Navigation::end},
      {"ArrowDown", Navigation::down}, {"PageDown", Navigation::page_down}, {"Insert", Navigation::insert},
      {"Delete", Navigation::del},
  };
  for (const auto& entry : names) {
    if (std::strcmp(key, entry.name) == 0) {
      navigation = entry.navigation;
      return true;
    }
  }
  return false;
}

// One character, as the browser names a key that types it.
bool is_one_character(const char* key) {
  const auto first = static_cast<unsigned char>(key[0]);
  if (first == 0) return false;
  const int length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
  return static_cast<int>(std::strlen(key)) == length;
}

WindowKeyEvent key_event(const web_page::KeyEvent& in) {
  using Kind = WindowKeyEvent::Kind;
  WindowKeyEvent e;
  e.shift = in.shift;
  e.ctrl = in.ctrl;
  e.alt = in.alt;
  const char* key = in.key;
  if (is_one_character(key)) {
    char c = key[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      e.kind = Kind::character;
      e.character = c;
    }
  } else if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9' && (key[2] == 0 || (key[2] >= '0' && key[2] <= '9' && key[3] == 0))) {
    const int n = key[2] == 0 ? key[1] - '0' : 10 * (key[1] - '0') + (key[2] - '0');
    if (n <= 12) {
      e.kind = Kind::function;
      e.function = n;
    }
  } else if (navigation_of(key, e.navigation)) {
    e.kind = Kind::navigation;
  } else if (std::strcmp(key, "Escape") == 0) {
    e.kind = Kind::escape;
  } else if (std::strcmp(key, "Enter") == 0) {
    e.kind = Kind::enter;
  } else if (std::strcmp(key, "Backspace") == 0) {
    e.kind = Kind::backspace;
  } else if (std::strcmp(key, "Tab") == 0) {
    e.kind = Kind::tab;
  }
  return e;
}

class WebWindow final : public Window {
 public:
  bool start() override { return true; }

  bool open(const char*, int width, int height) override {
    width_ = width;
    height_ = height;
    return true;
  }

  // The page draws at the display's rate; the frame is offered as often.
  std::int64_t refresh_interval_ns() override {
    return static_cast<std::int64_t>(web_page::frame_interval_ms() * 1000000.0);
  }

  // The picture in the canvas's own pixels, which the page draws at its next
  // display refresh; the program goes on after a moment in which the page
  // draws and takes keys.
  void show(const std::uint8_t* indices, const std::uint32_t* palette) override {
    std::uint32_t pixel_of[16];
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t rgb = palette[i];
      // Red, green, blue, alpha in memory: a little-endian 0xAABBGGRR.
      pixel_of[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
    picture_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (std::size_t i = 0; i < picture_.size(); ++i) picture_[i] = pixel_of[indices[i] & 15];
    web_page::present(reinterpret_cast<const std::uint8_t*>(picture_.data()), width_, height_);
    web_page::yield();
  }

  bool next_event(WindowEvent& event, int timeout_ms) override {
    if (text_waiting_) {
      text_waiting_ = false;
      event = WindowEvent{};
      event.kind = WindowEvent::Kind::text;
      std::memcpy(event.text, text_, sizeof text_);
      return true;
    }
    web_page::KeyEvent key;
    if (!web_page::take_window_event(key)) {
      if (timeout_ms <= 0) return false;
      web_page::wait_for_window_event(timeout_ms);
      if (!web_page::take_window_event(key)) return false;
    }
    event = WindowEvent{};
    event.kind = WindowEvent::Kind::key;
    event.key = key_event(key);
    // A key that types a character brings its text after it, as a desktop
    // window's text input does; with Ctrl or Alt it types nothing.
    if (is_one_character(key.key) && !key.ctrl && !key.alt) {
      std::memcpy(text_, key.key, sizeof key.key < sizeof text_ ? sizeof key.key : sizeof text_);
      text_[sizeof text_ - 1] = 0;
      text_waiting_ = true;
    }
    return true;
  }

  void close() override {}

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> picture_;
  char text_[24] = {};
  bool text_waiting_ = false;
};

}  // namespace

Window& host_window() {
  static WebWindow window;
  return window;
}
