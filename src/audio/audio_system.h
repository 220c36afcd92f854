// The sound side of the runtime: one output (the SDL device, the clock or
// manual pumping, optionally recorded to a WAV file), the mixer it pulls,
// the music synthesiser, and the music state.
//
// The SoundFont is loaded on a thread of its own (see synth_load.h), and
// only where music can be heard: not when muted, and not headless unless the
// sound is recorded. Music started before the load ends waits at position 0
// and starts when it ends.
//
// The shell creates it at start-up with start_audio(rt, options), calls
// check_music_end on every tick and stop_music at termination (music_player.h:
// both do nothing while there is no sound system), and ends it with
// end_audio(rt) in the shutdown sweep, which also completes a recording.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "audio/audio_options.h"
#include "audio/mixer.h"
#include "audio/music_state.h"
#include "audio/music_synth.h"
#include "platform/audio/audio_output.h"

namespace orva {

struct Runtime;

class SynthLoad;

class AudioSystem {
 public:
  // Never fails: whatever cannot be set up is replaced by silence, with one
  // log line for each thing missing (no device, no SoundFont, no recording).
  static std::shared_ptr<AudioSystem> create(const AudioOptions& options);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  uint32_t sample_rate() const { return rate_; }
  Mixer& mixer() { return *mixer_; }
  MusicState& music() { return music_; }
  // True once the SoundFont has loaded.
  bool has_soundfont() const { return has_soundfont_.load(std::memory_order_acquire); }
  // Waits until a SoundFont load under way has ended; then has_soundfont().
  bool wait_for_soundfont();
  // "device", "clock" or "manual", with " + recording" when recording.
  const std::string& output_name() const { return output_name_; }

  void set_volume(int percent) { mixer_->set_volume(percent); }
  void set_mute(bool mute) { mixer_->set_mute(mute); }

  // Manual driver: renders `frames` frames now (to the recording, if any).
  void pump(uint32_t frames) { output_->pump(frames); }
  // Waits until a recording holds everything rendered so far.
  void drain() { output_->drain(); }

 private:
  AudioSystem() = default;
  // On the loading thread: the synth (or null) takes over the music.
  void install_synth(std::unique_ptr<MusicSynth> synth);

  uint32_t rate_ = 44100;
  std::shared_ptr<SynthLoad> load_;
  std::atomic<bool> has_soundfont_{false};
  std::unique_ptr<MusicSynth> synth_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<AudioOutput> output_;
  std::string output_name_;
  MusicState music_;
};

void start_audio(Runtime& rt, const AudioOptions& options);
void end_audio(Runtime& rt);

}  // namespace orva
