// The speaker of a program in a browser: a square wave through Web Audio,
// which the page may sound only after the user's first key or click.
#include "platform/web/speaker.hpp"

#include "platform/web/host.hpp"

namespace {

class WebSpeaker final : public Speaker {
 public:
  bool tone_on(double hz) override { return web_host::tone_on(hz); }
  void tone_off() override { web_host::tone_off(); }
  void close() override { web_host::tone_off(); }
};

}  // namespace

Speaker& web_speaker() {
  static WebSpeaker speaker;
  return speaker;
}
