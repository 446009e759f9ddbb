// A program of a build without SDL: no audio device, so the console rings the
// terminal's bell for every tone.  Such a build has no window either, and
// no pi_montecarlo, the one program that asks for one.
#include "platform/host.hpp"

namespace {

class SpeakerWithoutDevice final : public Speaker {
 public:
  bool tone_on(double) override { return false; }
  void tone_off() override {}
  void close() override {}
};

}  // namespace

Speaker& host_speaker() {
  static SpeakerWithoutDevice speaker;
  return speaker;
}
