// The speaker of a program in a browser: a square wave through Web Audio,
// which the page may sound only after the user's first key or click.
#include "platform/host.hpp"
#include "platform/web/page.hpp"

namespace {

class WebSpeaker final : public Speaker {
 public:
  bool tone_on(double hz) override { return web_page::tone_on(hz); }
  void tone_off() override { web_page::tone_off(); }
  void close() override { web_page::tone_off(); }
};

}  // namespace

Speaker& host_speaker() {
  static WebSpeaker speaker;
  return speaker;
}
