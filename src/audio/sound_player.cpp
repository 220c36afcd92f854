/*
 * Turns a WAV file or memory image into decoded samples and hands them to the mixer, which holds
 * one current sound. The hand-over goes through make_current, and a failed decode arrives there as
 * null, so the old sound ends either way. Without an audio system the decoding still runs at a
 * stand-by rate of 44100 and errors are still logged; only the hand-over is left out. The length
 * query reads just a file's head and needs no mixer.
 */
#include "audio/sound_player.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_log.h"
#include "audio/audio_resources.h"
#include "audio/audio_state.h"
#include "audio/audio_system.h"
#include "audio/wav_decoder.h"
#include "audio/wav_length.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

// Makes `sound` the current one; the replaced sound is freed here, on the
// calling thread, after the mixer has let go of it.
void make_current(AudioSystem& a, std::unique_ptr<SoundBuffer> sound) {
  std::unique_ptr<SoundBuffer> previous = a.mixer().replace_sound(std::move(sound));
  previous.reset();
}

}  // namespace

void play_sound_file(Runtime& rt, std::string_view name) {
  AudioSystem* a = rt.audio.system.get();
  const std::string relative = std::string(name) + ".WAV";
  std::string error;
  std::unique_ptr<SoundBuffer> sound;
  const auto path = audio_resource_path(rt, relative);
  if (path) {
    if (const auto bytes = read_audio_file(*path, MAX_WAV_BYTES, &error))
      sound = decode_wav(bytes->data(), bytes->size(), a ? a->sample_rate() : 44100, &error);
  } else {
    error = "no sound resource " + relative;
  }
  // A file that cannot be played is said once, under the name it was found by.
  if (!sound && rt.audio.unplayable_sounds.insert(path ? *path : relative).second)
    audio_log("sound " + relative + ": " + error);
  if (a) make_current(*a, std::move(sound));
}

void play_sound_memory(Runtime& rt, const uint8_t* data, int64_t length, bool no_interrupt) {
  AudioSystem* a = rt.audio.system.get();
  if (a && a->mixer().sound_playing()) {
    if (no_interrupt) return;
    // Done before the decoding, so that the old sound does not play on while the new one is
    // prepared.
    make_current(*a, nullptr);
  }
  std::string error;
  std::unique_ptr<SoundBuffer> sound =
      decode_wav(data, length > 0 ? static_cast<size_t>(length) : 0, a ? a->sample_rate() : 44100, &error);
  if (!sound) audio_log("sound from memory: " + error);
  if (a) make_current(*a, std::move(sound));
}

uint32_t get_sound_length(Runtime& rt, std::string_view name) {
  const auto path = sound_readable_path(rt, name);
  if (!path) return 0;
  const auto head = read_audio_file_head(*path, SOUND_HEADER_BYTES);
  if (!head) return 0;
  // With 176400 data bytes of 16-bit stereo at 44100 Hz there are 44100 frames, so the result is
  // 1000 + 200 = 1200.
  return wav_length_ms(head->data(), head->size());
}

bool sound_is_playing(Runtime& rt) { return rt.audio.system && rt.audio.system->mixer().sound_playing(); }

}  // namespace orva
