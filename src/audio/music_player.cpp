#include "audio/music_player.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_log.h"
#include "audio/audio_resources.h"
#include "audio/audio_state.h"
#include "audio/audio_system.h"
#include "audio/midi_file.h"
#include "runtime/runtime.h"
#include "vm/event_codes.h"

namespace orva {

namespace {

// The position follows the synthesiser's player where there is one: its
// tick, plus the time rendered since it moved there. Its tick runs apart
// from the file's tempo map (it moves on in whole ticks and restarts its
// count at every tempo change), so the map alone would put the end of a
// piece with many tempo changes seconds away from its last sound. Without a
// player the map turns the rendered time into beats.
double position_locked(AudioSystem& a) {
  const MusicState& m = a.music();
  if (!m.music_playing) return 0.0;
  const double rate = a.sample_rate();
  if (const std::optional<Mixer::PlayerClock> c = a.mixer().player_clock()) {
    const double since = static_cast<double>(c->frames - c->tick_frames) / rate;
    return m.tempo.beats_at_seconds(m.tempo.seconds_at_tick(c->tick) + since);
  }
  return m.tempo.beats_at_seconds(static_cast<double>(a.mixer().music_frames()) / rate);
}

void stop_locked(AudioSystem& a) {
  MusicState& m = a.music();
  if (m.music_playing) {
    // The mixer may still point at m.file while it waits for the synth, so it must let go before
    // the bytes are freed.
    a.mixer().stop_music();
    m.file.clear();
    m.file.shrink_to_fit();
  }
  m.music_playing = 0;
}

}  // namespace

void play_music(Runtime& rt, std::string_view name) {
  AudioSystem* a = rt.audio.system.get();
  const std::string relative = "MUSIC/" + std::string(name) + ".MID";
  if (!a) {
    audio_log("music " + relative + ": no audio");
    return;
  }
  // The file is read and checked before the lock is taken, so that the
  // tick's end check never waits for the disk.
  std::string error;
  std::optional<std::vector<uint8_t>> bytes;
  std::optional<MidiSummary> summary;
  if (const auto path = audio_resource_path(rt, relative)) {
    bytes = read_audio_file(*path, MAX_MIDI_BYTES, &error);
    if (bytes) summary = read_midi_summary(bytes->data(), bytes->size(), &error);
  } else {
    error = "no music resource";
  }

  MusicState& m = a->music();
  std::lock_guard<std::mutex> g(m.music_lock);
  stop_locked(*a);
  if (!summary) {
    audio_log("music " + relative + ": " + error);
    return;
  }
  m.track_count = static_cast<uint32_t>(summary->track_beats.size());
  m.music_end_beat = longest_track_beats(*summary) + 1.0;
  m.tempo = TempoMap(summary->division, summary->tempo);
  // Kept in the state, not in a local, because the mixer may read these bytes after this function
  // returns.
  m.file = std::move(*bytes);
  if (!a->mixer().start_music(m.file)) {
    audio_log("music " + relative + ": the synthesiser refused the file");
    m.file.clear();
    return;
  }
  m.music_playing = 1;
}

void stop_music(Runtime& rt) {
  AudioSystem* a = rt.audio.system.get();
  if (!a) return;
  std::lock_guard<std::mutex> g(a->music().music_lock);
  stop_locked(*a);
}

uint16_t is_music_playing(Runtime& rt) {
  AudioSystem* a = rt.audio.system.get();
  if (!a) return 0;
  std::lock_guard<std::mutex> g(a->music().music_lock);
  return a->music().music_playing;
}

void check_music_end(Runtime& rt) {
  AudioSystem* a = rt.audio.system.get();
  if (!a) return;
  {
    std::lock_guard<std::mutex> g(a->music().music_lock);
    if (!a->music().music_playing) return;
    // A longest track of 32 beats gives an end beat of 33, so position 32.5 returns here.
    if (position_locked(*a) < a->music().music_end_beat) return;
    stop_locked(*a);
  }
  // The flag is already 0, so the next tick returns early and the event is not posted twice; the
  // block above has released music_lock.
  rt.vm.queue.post(EV_MUSIC_END, 0, 0, 0);
}

double music_position_beats(Runtime& rt) {
  AudioSystem* a = rt.audio.system.get();
  if (!a) return 0.0;
  std::lock_guard<std::mutex> g(a->music().music_lock);
  return position_locked(*a);
}

}  // namespace orva
