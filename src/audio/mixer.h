// The mixer: the current sound plus the music, scaled by the volume and
// clipped, rendered for whichever output pulls it. The control side (the VM
// thread and the main thread) changes what plays only through short steps
// under the mixer lock, and frees what it replaced after releasing it; the
// render side neither allocates nor frees nor touches a file. While no music
// plays the synthesiser is not run, but for the reverberation of a stopped
// piece dying away (at most MUSIC_TAIL_SECONDS).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "audio/music_synth.h"
#include "audio/sound_buffer.h"
#include "platform/audio/audio_output.h"

namespace orva {

class Mixer final : public AudioSource {
 public:
  // The synth arrives later, through install_synth(); until then music
  // waits at its start.
  explicit Mixer(uint32_t rate);

  uint32_t sample_rate() const { return rate_; }

  // Makes `next` (which may be null) the current sound from its first frame
  // on and returns the previous one, for the caller to free.
  std::unique_ptr<SoundBuffer> replace_sound(std::unique_ptr<SoundBuffer> next);
  // True while the current sound has frames left to play.
  bool sound_playing() const { return sound_playing_.load(std::memory_order_acquire); }

  // Starts the music on the file's bytes from position 0; false when the
  // synth refuses the file (the music then does not start). With no synth,
  // only the music clock runs. While the synth is still to come, the music
  // waits at position 0 and starts when it arrives; `midi` must then stay
  // unchanged until stop_music() or install_synth().
  bool start_music(const std::vector<uint8_t>& midi);
  void stop_music();
  // Frames rendered since the music started.
  uint64_t music_frames() const { return music_frames_.load(std::memory_order_acquire); }

  // Where the synthesiser's player is: the MIDI tick it last moved on to,
  // the music frame at which that was seen, and the music frames rendered
  // by now. Absent while no player plays (no synth: only the music clock
  // runs).
  struct PlayerClock {
    uint32_t tick = 0;
    uint64_t tick_frames = 0;
    uint64_t frames = 0;
  };
  std::optional<PlayerClock> player_clock() const;

  // Hands over the synth (null: there is none; music time still passes)
  // and starts the music waiting for it. False when the synth refuses that
  // music, which is then stopped. Called once.
  bool install_synth(MusicSynth* synth);
  // Frames the synthesiser has rendered, in all.
  uint64_t synthesised_frames() const { return synthesised_frames_.load(std::memory_order_acquire); }

  void set_volume(int percent);  // 0..100
  void set_mute(bool mute);

  void render(float* out, uint32_t frames) override;
  bool idle() override;
  void set_wake(std::function<void()> wake) override;

  static constexpr uint32_t MUSIC_TAIL_SECONDS = 3;

 private:
  bool start_synth_locked(const std::vector<uint8_t>& midi);
  // Tells the output that something plays (called without lock_ held).
  void wake_output();
  void render_chunk(float* out, uint32_t frames);
  // Notes the player's tick after the synth rendered up to `frames`.
  void note_player_tick(uint64_t frames);

  const uint32_t rate_;
  std::mutex lock_;
  // Under lock_.
  MusicSynth* synth_ = nullptr;
  bool synth_to_come_ = true;
  const std::vector<uint8_t>* waiting_music_ = nullptr;  // started when the synth comes
  std::unique_ptr<SoundBuffer> sound_;
  uint32_t sound_pos_ = 0;
  bool music_on_ = false;
  uint64_t tail_left_ = 0;  // frames the synth may still render after a stop
  float preroll_[2 * MusicSynth::BLOCK_FRAMES] = {};
  uint32_t preroll_left_ = 0;
  std::function<void()> wake_;
  // Readable without the lock.
  std::atomic<bool> sound_playing_{false};
  std::atomic<uint64_t> music_frames_{0};
  // The player's tick (high 32 bits) and the low 32 bits of the music frame
  // it was seen at, in one word so that a reader never pairs a tick with
  // another tick's frame; NO_PLAYER_CLOCK while no player plays.
  static constexpr uint64_t NO_PLAYER_CLOCK = ~uint64_t{0};
  std::atomic<uint64_t> player_clock_{NO_PLAYER_CLOCK};
  std::atomic<uint64_t> synthesised_frames_{0};
  std::atomic<int> volume_{100};
  std::atomic<bool> mute_{false};
};

}  // namespace orva
