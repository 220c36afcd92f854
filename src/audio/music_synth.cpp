#include "audio/music_synth.h"

#include <fluidsynth.h>
#include <glib.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "audio/audio_log.h"
#include "audio/soundfont_file.h"

namespace orva {

namespace {

fluid_settings_t* S(void* p) { return static_cast<fluid_settings_t*>(p); }
fluid_synth_t* Y(void* p) { return static_cast<fluid_synth_t*>(p); }
fluid_player_t* P(void* p) { return static_cast<fluid_player_t*>(p); }

// FluidSynth's own messages (missing presets, player chatter, a loader's
// complaints) are not ours to show on standard error; a panic, after which
// the synth no longer works, goes to the audio log as one line.
void log_fluid_panic(int, const char* message, void*) {
  audio_log(std::string("FluidSynth: ") + (message ? message : "panic"));
}

// FluidSynth hands a file its own loader refuses to its other loaders; the
// instrument-patch library among them reports through GLib, without a log
// domain of its own. Our warning line already says the file did not load.
void drop_glib_message(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void quiet_fluid_logs() {
  static std::once_flag once;
  std::call_once(once, [] {
    fluid_set_log_function(FLUID_PANIC, log_fluid_panic, nullptr);
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                    G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
    for (const char* domain : {static_cast<const char*>(nullptr), "libInstPatch"})
      g_log_set_handler(domain, levels, drop_glib_message, nullptr);
  });
}

// What FluidSynth keeps for the whole process is shared by every synth: the
// samples of a loaded SoundFont (one cache, by file) and the instrument-patch
// loader's object types. Two audio systems in one process (one ending while
// the next one's SoundFont loads) would meet there from two threads, so synths
// are made and freed one at a time. Only a synth's making and freeing take
// this lock, never its rendering (recursive: a synth made in part is freed
// while its making holds it).
std::recursive_mutex& synth_lifetime_lock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

std::unique_ptr<MusicSynth> MusicSynth::create(uint32_t rate, const std::string& soundfont, std::string* warning) {
  std::lock_guard<std::recursive_mutex> lifetime(synth_lifetime_lock());
  quiet_fluid_logs();
  std::unique_ptr<MusicSynth> m(new MusicSynth());
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return nullptr;
  m->settings_ = settings;
  fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(rate));
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  // The mixer is the only caller and holds its own lock.
  fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  // Samples are read when a piece's instruments are chosen, not all at the
  // SoundFont's load: a large General MIDI set costs what the music uses.
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (!synth) return nullptr;
  m->synth_ = synth;
  if (soundfont.empty()) {
    if (warning) *warning = "no SoundFont found: music plays silently";
    return m;
  }
  // FluidSynth's loaders complain on standard error about a file that is not
  // a SoundFont at all, so such a file never reaches them.
  if (const std::string problem = soundfont_file_problem(soundfont); !problem.empty()) {
    if (warning) *warning = problem + ": music plays silently";
    return m;
  }
  m->soundfont_id_ = fluid_synth_sfload(synth, soundfont.c_str(), 1);
  if (m->soundfont_id_ < 0 && warning) *warning = "cannot load the SoundFont " + soundfont + ": music plays silently";
  return m;
}

MusicSynth::~MusicSynth() {
  std::lock_guard<std::recursive_mutex> lifetime(synth_lifetime_lock());
  if (player_) delete_fluid_player(P(player_));
  if (synth_) delete_fluid_synth(Y(synth_));
  if (settings_) delete_fluid_settings(S(settings_));
}

bool MusicSynth::start(const std::vector<uint8_t>& midi, float* preroll, uint32_t preroll_frames) {
  stop();
  fluid_player_t* player = new_fluid_player(Y(synth_));
  if (!player) return false;
  if (fluid_player_add_mem(player, midi.data(), midi.size()) != FLUID_OK || fluid_player_play(player) != FLUID_OK) {
    delete_fluid_player(player);
    return false;
  }
  player_ = player;
  // The player reads the file in the first block it renders; a file it
  // cannot read leaves it done at once (one it reads is playing then, even
  // when every track ends in that block).
  render(preroll, preroll_frames);
  if (fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) {
    stop();
    return false;
  }
  return true;
}

int64_t MusicSynth::player_tick() const {
  if (!player_) return -1;
  return fluid_player_get_current_tick(P(player_));
}

void MusicSynth::stop() {
  if (player_) {
    fluid_player_stop(P(player_));
    delete_fluid_player(P(player_));
    player_ = nullptr;
  }
  fluid_synth_all_sounds_off(Y(synth_), -1);
  fluid_synth_system_reset(Y(synth_));
}

void MusicSynth::render(float* out, uint32_t frames) {
  // fluid_synth_process adds into separate channel buffers (effects mixed
  // in); its interleaving sibling fluid_synth_write_float was seen to put a
  // non-finite first sample into some calls.
  while (frames > 0) {
    const uint32_t n = std::min(frames, SCRATCH_FRAMES);
    std::fill_n(left_, n, 0.0f);
    std::fill_n(right_, n, 0.0f);
    float* channels[2] = {left_, right_};
    fluid_synth_process(Y(synth_), static_cast<int>(n), 0, nullptr, 2, channels);
    for (uint32_t i = 0; i < n; ++i) {
      out[2 * i] = left_[i];
      out[2 * i + 1] = right_[i];
    }
    out += 2 * size_t{n};
    frames -= n;
  }
}

}  // namespace orva
