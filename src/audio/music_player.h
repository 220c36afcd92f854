// Background music from the game's MIDI files: at most one piece at a time,
// ended by the tick's check once it has run past its longest track. All four
// take music_lock; play and stop run on the VM thread, the end check and the
// stop at termination on the main thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace orva {

struct Runtime;

// Stops the current piece, then starts "MUSIC/" + name + ".MID" from the
// resource folder at position 0. A missing, malformed or refused file leaves
// the music stopped (logging one line).
void play_music(Runtime& rt, std::string_view name);
void stop_music(Runtime& rt);
uint16_t is_music_playing(Runtime& rt);
// Every tick: once the position reaches the end beat, stops the music and
// then posts EV_MUSIC_END (once per piece).
void check_music_end(Runtime& rt);

// The current position in beats, from the frames rendered since the start
// (0 when nothing plays).
double music_position_beats(Runtime& rt);

}  // namespace orva
