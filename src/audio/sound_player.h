// Sound effects: one current sound at a time. Each call runs on the VM
// thread and returns without waiting for the sound.
#pragma once

#include <cstdint>
#include <string_view>

namespace orva {

struct Runtime;

// Plays the resource name + ".WAV". The previous sound ends whether or not
// the new one can be played.
void play_sound_file(Runtime& rt, std::string_view name);

// Plays the WAV file image of `length` bytes at `data`. While a sound plays,
// a call with `no_interrupt` does nothing; without it the sound stops first.
// A negative length counts as 0 (nothing can be played).
void play_sound_memory(Runtime& rt, const uint8_t* data, int64_t length, bool no_interrupt);

// The playing time in milliseconds plus 200 of the sound resource name +
// ".wav" (the data folder's copy first), from its first 512 bytes; 0 when it
// cannot be read or its header does not pass the checks.
uint32_t get_sound_length(Runtime& rt, std::string_view name);

// Whether the current sound still has frames to play.
bool sound_is_playing(Runtime& rt);

}  // namespace orva
