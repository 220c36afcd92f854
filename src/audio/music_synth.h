// The synthesiser behind the music: a FluidSynth synth with one MIDI file
// player at a time, driven only by the samples the mixer renders (the
// player's timing source is the sample count), so that the piece advances
// exactly with what was rendered. Not thread-safe: the mixer serialises
// every call under its lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orva {

class MusicSynth {
 public:
  // The synth renders silence when no SoundFont is given or it cannot be
  // loaded; `warning` then says why. Returns nullptr only when FluidSynth
  // itself cannot be set up.
  static std::unique_ptr<MusicSynth> create(uint32_t rate, const std::string& soundfont, std::string* warning);
  ~MusicSynth();
  MusicSynth(const MusicSynth&) = delete;
  MusicSynth& operator=(const MusicSynth&) = delete;

  bool has_soundfont() const { return soundfont_id_ >= 0; }

  // Starts a new player on the file's bytes (ending the current one). The
  // player reads the file while it renders its first block, so start()
  // renders that block here, away from the audio thread; the mixer plays
  // those `preroll` frames first. False when the player cannot read the
  // file (it then plays nothing).
  bool start(const std::vector<uint8_t>& midi, float* preroll, uint32_t preroll_frames);
  // The player's position in MIDI ticks, as it last moved on while
  // rendering; -1 without a player.
  int64_t player_tick() const;
  // Ends the player and silences every voice at once.
  void stop();
  // Writes `frames` stereo frames (interleaved) to `out`.
  void render(float* out, uint32_t frames);

  static constexpr uint32_t BLOCK_FRAMES = 64;

 private:
  MusicSynth() = default;
  void* settings_ = nullptr;
  void* synth_ = nullptr;
  void* player_ = nullptr;
  int soundfont_id_ = -1;
  static constexpr uint32_t SCRATCH_FRAMES = 1024;
  float left_[SCRATCH_FRAMES] = {};
  float right_[SCRATCH_FRAMES] = {};
};

}  // namespace orva
