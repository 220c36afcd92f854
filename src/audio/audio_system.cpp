#include "audio/audio_system.h"

#include <cstdlib>

#include "audio/audio_log.h"
#include "audio/music_player.h"
#include "shell/runtime.h"

namespace orva {

namespace {

std::unique_ptr<AudioOutput> plain_output(AudioDriver driver, uint32_t rate) {
  switch (driver) {
    case AudioDriver::Device: return make_sdl_audio_output(rate);
    case AudioDriver::Clock: return make_clock_audio_output(rate);
    case AudioDriver::Manual: break;
  }
  return make_manual_audio_output(rate);
}

const char* driver_name(AudioDriver driver) {
  switch (driver) {
    case AudioDriver::Device: return "device";
    case AudioDriver::Clock: return "clock";
    case AudioDriver::Manual: break;
  }
  return "manual";
}

}  // namespace

std::shared_ptr<AudioSystem> AudioSystem::create(const AudioOptions& options) {
  std::shared_ptr<AudioSystem> a(new AudioSystem());
  a->rate_ = options.sample_rate == 0 ? 44100 : options.sample_rate;

  std::string warning;
  const std::string soundfont = choose_soundfont(options, std::getenv("ORVA_SOUNDFONT"));
  a->synth_ = MusicSynth::create(a->rate_, soundfont, &warning);
  if (!a->synth_) warning = "cannot set up the synthesiser: music plays silently";
  if (!warning.empty()) audio_log(warning);

  a->mixer_ = std::make_unique<Mixer>(a->rate_, a->synth_.get());
  a->mixer_->set_volume(options.volume);
  a->mixer_->set_mute(options.mute);

  bool record = !options.record_path.empty();
  auto build = [&](AudioDriver driver) {
    a->output_name_ = driver_name(driver);
    if (record) {
      std::string error;
      if (auto rec = make_recording_audio_output(plain_output(driver, a->rate_), options.record_path, &error)) {
        a->output_name_ += " + recording";
        return rec;
      }
      audio_log("audio not recorded: " + error);
      record = false;
    }
    return plain_output(driver, a->rate_);
  };

  std::unique_ptr<AudioOutput> out = build(options.driver);
  if (!out->start(*a->mixer_)) {
    // No sound card: go on in silence, with music time kept by the clock.
    audio_log("no audio device (" + out->error() + "): sound is silent");
    out.reset();  // completes a recording file before it is made anew
    out = build(AudioDriver::Clock);
    out->start(*a->mixer_);
  }
  a->output_ = std::move(out);
  return a;
}

AudioSystem::~AudioSystem() {
  // The output stops pulling before the mixer and the synth go away.
  if (output_) output_->stop();
  output_.reset();
  mixer_.reset();
  synth_.reset();
}

void start_audio(Runtime& rt, const AudioOptions& options) {
  rt.audio.system = AudioSystem::create(options);
  rt.music_end_check = check_music_end;
  rt.stop_music = stop_music;
}

void end_audio(Runtime& rt) {
  rt.music_end_check = nullptr;
  rt.stop_music = nullptr;
  rt.audio.system.reset();
}

}  // namespace orva
