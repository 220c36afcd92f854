#include "audio/mixer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orva {

Mixer::Mixer(uint32_t rate) : rate_(rate) {}

std::unique_ptr<SoundBuffer> Mixer::replace_sound(std::unique_ptr<SoundBuffer> next) {
  {
    std::lock_guard<std::mutex> g(lock_);
    std::swap(sound_, next);
    sound_pos_ = 0;
    sound_playing_.store(sound_ && sound_->frames() > 0, std::memory_order_release);
  }
  if (sound_playing()) wake_output();
  // After the swap this is the previous buffer, handed back so that it is not freed while the lock
  // is held.
  return next;
}

bool Mixer::idle() {
  std::lock_guard<std::mutex> g(lock_);
  const bool sound = sound_ && sound_pos_ < sound_->frames();
  // A stopped piece's reverberation plays on only through a synthesiser.
  const bool tail = synth_ && tail_left_ > 0;
  // Music counts as activity even without a synth, because rendering is what moves its clock.
  return !sound && !music_on_ && !tail && preroll_left_ == 0;
}

void Mixer::set_wake(std::function<void()> wake) {
  std::lock_guard<std::mutex> g(lock_);
  wake_ = std::move(wake);
}

void Mixer::wake_output() {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Copied so that the callback runs without the lock and may itself call into the mixer.
    wake = wake_;
  }
  if (wake) wake();
}

bool Mixer::start_synth_locked(const std::vector<uint8_t>& midi) {
  preroll_left_ = 0;
  tail_left_ = 0;
  player_clock_.store(NO_PLAYER_CLOCK, std::memory_order_release);
  music_frames_.store(0, std::memory_order_release);
  if (synth_) {
    if (!synth_->start(midi, preroll_, MusicSynth::BLOCK_FRAMES)) {
      music_on_ = false;
      return false;
    }
    preroll_left_ = MusicSynth::BLOCK_FRAMES;
    // The player moved to its first tick at the start of the preroll, music
    // frame 0 (it moves on at the start of each block it renders).
    note_player_tick(0);
  }
  music_on_ = true;
  return true;
}

void Mixer::note_player_tick(uint64_t frames) {
  const int64_t tick = synth_->player_tick();
  if (tick < 0) return;
  const uint64_t packed = static_cast<uint64_t>(tick) << 32 | (frames & 0xFFFFFFFFu);
  const uint64_t before = player_clock_.load(std::memory_order_relaxed);
  // The frame is that of the first render that saw the tick.
  if (before != NO_PLAYER_CLOCK && before >> 32 == static_cast<uint64_t>(tick)) return;
  player_clock_.store(packed, std::memory_order_release);
}

std::optional<Mixer::PlayerClock> Mixer::player_clock() const {
  // The clock first: a frame count read after it is never older than the
  // frame it holds.
  const uint64_t packed = player_clock_.load(std::memory_order_acquire);
  const uint64_t frames = music_frames();
  if (packed == NO_PLAYER_CLOCK) return std::nullopt;
  PlayerClock c;
  c.tick = static_cast<uint32_t>(packed >> 32);
  c.frames = frames;
  // Frames since the tick, from the low 32 bits of both counts; a tick noted
  // ahead of the frames counted (never expected) counts as seen just now.
  const uint32_t since = static_cast<uint32_t>(frames) - static_cast<uint32_t>(packed);
  c.tick_frames = since > UINT32_MAX / 2 ? frames : frames - since;
  return c;
}

bool Mixer::start_music(const std::vector<uint8_t>& midi) {
  bool started;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (synth_to_come_) {
      // Position 0 until the synth is there: the music clock does not run.
      music_on_ = false;
      preroll_left_ = 0;
      // Only the address is kept, so the caller's vector must stay alive and in place until
      // install_synth or stop_music clears it.
      waiting_music_ = &midi;
      music_frames_.store(0, std::memory_order_release);
      return true;
    }
    started = start_synth_locked(midi);
  }
  if (started) wake_output();
  return started;
}

void Mixer::stop_music() {
  std::lock_guard<std::mutex> g(lock_);
  if (synth_) synth_->stop();
  player_clock_.store(NO_PLAYER_CLOCK, std::memory_order_release);
  if (music_on_) tail_left_ = uint64_t{MUSIC_TAIL_SECONDS} * rate_;
  waiting_music_ = nullptr;
  music_on_ = false;
  preroll_left_ = 0;
}

bool Mixer::install_synth(MusicSynth* synth) {
  bool started = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    synth_ = synth;
    synth_to_come_ = false;
    const std::vector<uint8_t>* waiting = waiting_music_;
    waiting_music_ = nullptr;
    // Nothing was waiting, so nothing could be refused: false is kept for a waiting piece that the
    // synth would not start.
    if (!waiting) return true;
    started = start_synth_locked(*waiting);
  }
  if (started) wake_output();
  return started;
}

void Mixer::set_volume(int percent) { volume_.store(std::clamp(percent, 0, 100)); }

void Mixer::set_mute(bool mute) { mute_.store(mute); }

void Mixer::render(float* out, uint32_t frames) {
  std::lock_guard<std::mutex> g(lock_);
  render_chunk(out, frames);
}

void Mixer::render_chunk(float* out, uint32_t frames) {
  const size_t n = size_t{frames} * 2;
  // Music first: it writes the buffer, the sound adds to it. A stopped
  // piece's voices are silenced at once, and its reverberation is rendered
  // until it has died away; after that the synth is not run.
  uint32_t done = 0;
  bool music_written = false;
  if (music_on_ && preroll_left_ > 0) {
    const uint32_t k = std::min(preroll_left_, frames);
    const uint32_t from = MusicSynth::BLOCK_FRAMES - preroll_left_;
    std::memcpy(out, preroll_ + 2 * from, sizeof(float) * 2 * k);
    preroll_left_ -= k;
    done = k;
    music_written = true;
  }
  if (done < frames) {
    if (synth_ && (music_on_ || tail_left_ > 0)) {
      float* music = out + 2 * size_t{done};
      synth_->render(music, frames - done);
      synthesised_frames_.fetch_add(frames - done, std::memory_order_acq_rel);
      music_written = true;
      if (!music_on_) {
        const bool silent = std::all_of(music, out + n, [](float s) { return s == 0.0f; });
        tail_left_ = silent ? 0 : tail_left_ - std::min<uint64_t>(tail_left_, frames - done);
      }
    } else {
      std::fill(out + 2 * size_t{done}, out + n, 0.0f);
    }
  }
  if (music_on_) {
    const uint64_t now = music_frames_.fetch_add(frames, std::memory_order_acq_rel) + frames;
    if (synth_ && done < frames) note_player_tick(now);
  }

  const bool sound = sound_ && sound_pos_ < sound_->frames();
  if (sound) {
    const uint32_t k = std::min(frames, sound_->frames() - sound_pos_);
    const float* s = sound_->samples.data() + 2 * size_t{sound_pos_};
    for (size_t i = 0; i < 2 * size_t{k}; ++i) out[i] += s[i];
    sound_pos_ += k;
    if (sound_pos_ >= sound_->frames()) sound_playing_.store(false, std::memory_order_release);
  }
  if (!music_written && !sound) return;  // silence stays silence at any volume

  const float gain = mute_.load(std::memory_order_relaxed) ? 0.0f : volume_.load(std::memory_order_relaxed) / 100.0f;
  for (size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i] * gain, -1.0f, 1.0f);
}

}  // namespace orva
