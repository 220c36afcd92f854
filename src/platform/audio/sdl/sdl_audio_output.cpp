// The SDL audio device: SDL's audio thread calls the source for every buffer.
#include <SDL.h>

#include "platform/audio/sdl/sdl_audio_output.h"

namespace orva {

namespace {

class SdlAudioOutput final : public AudioOutput {
 public:
  explicit SdlAudioOutput(uint32_t rate) : rate_(rate) {}
  ~SdlAudioOutput() override { stop(); }

  bool start(AudioSource& source) override {
    if (device_ != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate_);
    want.format = AUDIO_F32SYS;
    want.channels = AUDIO_CHANNELS;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::callback;
    want.userdata = &source;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to the hardware's format, so the
    // mixer always works at the rate it was made for.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      error_ = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void stop() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  uint32_t sample_rate() const override { return rate_; }
  std::string error() const override { return error_; }
  void release_thread_state() override { SDL_TLSCleanup(); }

 private:
  static void SDLCALL callback(void* userdata, Uint8* stream, int len) {
    auto* source = static_cast<AudioSource*>(userdata);
    const uint32_t frames = static_cast<uint32_t>(len) / (AUDIO_CHANNELS * sizeof(float));
    source->render(reinterpret_cast<float*>(stream), frames);
  }

  uint32_t rate_;
  SDL_AudioDeviceID device_ = 0;
  std::string error_;
};

}  // namespace

std::unique_ptr<AudioOutput> make_sdl_audio_output(uint32_t rate) { return std::make_unique<SdlAudioOutput>(rate); }

}  // namespace orva
