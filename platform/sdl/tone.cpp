/*
 * Sounds a square wave that SDL's audio thread computes in fill, while the speaker's methods only
 * change the frequency it reads. The first tone opens the device, which then runs on between
 * tones, fed with silence, until it is closed.
 */
#include "platform/sdl/tone.hpp"

#include <SDL.h>

#include "platform/posix/quiet_stderr.hpp"

namespace {

constexpr int sample_rate = 44100;
constexpr float volume = 0.15f;

enum class Device { untried, open, missing };
Device device_state = Device::untried;
SDL_AudioDeviceID device = 0;

// Shared with the audio thread under the device lock.
double frequency = 0.0;
double phase = 0.0;

void fill(void*, Uint8* stream, int length) {
  auto* samples = reinterpret_cast<float*>(stream);
  int count = length / static_cast<int>(sizeof(float));
  for (int i = 0; i < count; ++i) {
    if (frequency <= 0.0) {
      samples[i] = 0.0f;
      continue;
    }
    samples[i] = phase < 0.5 ? volume : -volume;
    // Phase is the position within one period, 0 to 1. At 441 Hz it grows by 0.01 a sample: about
    // 50 samples high, then 50 low. Keeping the remainder carries the wave on smoothly across
    // buffers.
    phase += frequency / sample_rate;
    if (phase >= 1.0) phase -= 1.0;
  }
}

// Audio back ends write their complaints to standard error, which is the
// screen: keep them off it while the device is looked for.
bool open_device() {
  QuietStandardError quiet;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = sample_rate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  wanted.callback = fill;
  // With no changes allowed, SDL converts for the hardware, so fill can count on mono floats at
  // sample_rate.
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) return false;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

class SdlSpeaker final : public Speaker {
 public:
  bool tone_on(double hz) override {
    if (device_state == Device::untried) device_state = open_device() ? Device::open : Device::missing;
    if (device_state != Device::open) return false;
    SDL_LockAudioDevice(device);
    frequency = hz;
    SDL_UnlockAudioDevice(device);
    return true;
  }

  void tone_off() override {
    if (device_state != Device::open) return;
    SDL_LockAudioDevice(device);
    frequency = 0.0;
    SDL_UnlockAudioDevice(device);
  }

  void close() override {
    if (device_state != Device::open) return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Not untried: a later tone_on returns false instead of opening the device again.
    device_state = Device::missing;
  }
};

}  // namespace

Speaker& sdl_speaker() {
  static SdlSpeaker speaker;
  return speaker;
}
