#include "audio/audio_system.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "audio/audio_log.h"
#include "audio/audio_state.h"
#include "audio/device_opening.h"
#include "audio/synth_load.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

std::unique_ptr<AudioOutput> plain_output(AudioDriver driver, uint32_t rate) {
  switch (driver) {
    case AudioDriver::Device:
      return make_device_opening_output(
          rate, [rate] { return make_audio_output(AudioOutputVariant::sdl, rate); },
          [rate] { return make_audio_output(AudioOutputVariant::clock, rate); });
    case AudioDriver::Clock: return make_audio_output(AudioOutputVariant::clock, rate);
    case AudioDriver::Manual: break;
  }
  return make_audio_output(AudioOutputVariant::manual, rate);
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

  bool record = !options.record_path.empty();
  // Nothing would be heard: no device is opened, the clock keeps the time.
  const AudioDriver wanted = options.driver == AudioDriver::Device && (options.mute || options.volume == 0)
                                 ? AudioDriver::Clock
                                 : options.driver;
  // Music is synthesised only where it can be heard.
  auto heard = [&](AudioDriver driver) { return !options.mute && (driver != AudioDriver::Clock || record); };
  std::string soundfont;
  if (heard(wanted)) {
    soundfont = choose_soundfont(options, std::getenv("ORVA_SOUNDFONT"));
    if (soundfont.empty()) audio_log("no SoundFont found: music plays silently");
  }
  a->mixer_ = std::make_unique<Mixer>(a->rate_);
  a->mixer_->set_volume(options.volume);
  a->mixer_->set_mute(options.mute);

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

  AudioDriver driver = wanted;
  std::unique_ptr<AudioOutput> out = build(driver);
  if (!out->start(*a->mixer_)) {
    // No sound card: go on in silence, with music time kept by the clock.
    audio_log("no audio device (" + out->error() + "): sound is silent");
    out.reset();  // completes a recording file before it is made anew
    driver = AudioDriver::Clock;
    out = build(driver);
    out->start(*a->mixer_);
  }
  a->output_ = std::move(out);

  if (!soundfont.empty() && heard(driver)) {
    AudioSystem* target = a.get();  // ~AudioSystem cancels the hand-over first
    a->load_ = SynthLoad::start(
        a->rate_, soundfont, [target](std::unique_ptr<MusicSynth> synth) { target->install_synth(std::move(synth)); },
        options.soundfont_load_hold);
  } else {
    a->mixer_->install_synth(nullptr);
  }
  return a;
}

void AudioSystem::install_synth(std::unique_ptr<MusicSynth> synth) {
  // Taken before the mixer's own lock, which the mixer's install_synth acquires inside. Code that
  // needs both must keep this order.
  std::lock_guard<std::mutex> g(music_.music_lock);
  synth_ = std::move(synth);
  has_soundfont_.store(synth_ != nullptr, std::memory_order_release);
  // False only when a piece was already waiting and the synth would not start it; the music state
  // is then cleared so that it does not show a piece as playing.
  if (!mixer_->install_synth(synth_.get())) {
    audio_log("music: the synthesiser refused the file");
    music_.music_playing = 0;
    music_.file.clear();
  }
}

bool AudioSystem::wait_for_soundfont() {
  if (load_) load_->wait();
  return has_soundfont();
}

// The order matters: the output pulls from the mixer, and the mixer holds a bare pointer to the
// synth, so each goes before what it uses.
AudioSystem::~AudioSystem() {
  // No synth is handed over from here on (the load itself is not waited
  // for); then the output stops pulling before the mixer and the synth go.
  if (load_) load_->cancel();
  if (output_) output_->stop();
  output_.reset();
  mixer_.reset();
  synth_.reset();
}

void start_audio(Runtime& rt, const AudioOptions& options) { rt.audio.system = AudioSystem::create(options); }

void end_audio(Runtime& rt) { rt.audio.system.reset(); }

}  // namespace orva
