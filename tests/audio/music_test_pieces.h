// The music tests' piece and their tick-by-tick end check, shared by the
// tests of the music itself and of the SoundFont's loading.
#pragma once

#include <cstdint>

#include "audio/music_player.h"
#include "audio_runtime.h"
#include "vm/event_codes.h"

namespace orva::test {

inline constexpr uint32_t STEP = RATE / 200;  // one 5 ms tick

// Two channels at 480 ticks a beat: channel 0 plays 4 beats, channel 1
// plays 6, so the piece ends at beat 7. `tempo` microseconds a beat.
inline Bytes two_channel_piece(uint32_t tempo = 500000) {
  MidiTrack conductor, a, b;
  conductor.tempo(0, tempo);
  conductor.end();
  for (int i = 0; i < 4; ++i) {
    a.note(0, 0, 60, 100);
    a.off(480, 0, 60);
  }
  a.end();
  b.note(0, 1, 48, 100);
  b.off(2880, 1, 48);
  b.end();
  return make_midi(1, 480, {conductor, a, b});
}

inline uint32_t music_end_events(Runtime& rt) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < rt.vm.queue.count(); ++i) n += rt.vm.queue.at(i).code == EV_MUSIC_END;
  return n;
}

// Pumps one tick at a time, checking as the 5 ms tick does, until the end
// event is posted; returns the frames rendered (0 if it never came).
inline uint64_t frames_until_end(AudioRuntime& a, uint64_t limit) {
  for (uint64_t frames = 0; frames < limit; frames += STEP) {
    a.audio().pump(STEP);
    check_music_end(a.rt);
    if (music_end_events(a.rt) > 0) return frames + STEP;
  }
  return 0;
}

}  // namespace orva::test
