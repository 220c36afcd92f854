/*
 * Connects the sound and music services to the two players. A handler takes its arguments from the
 * machine through ServiceParam descriptors, calls the player, and writes back a result where the
 * service has one. The same descriptors go into the service table, so the described parameters and
 * the ones the code reads share one definition. The handlers keep no state of their own; what
 * plays is known to the players and the mixer.
 */
#include "audio/sound_services.h"

#include <algorithm>

#include "audio/music_player.h"
#include "audio/sound_player.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "dispatch/service_row.h"
#include "files/path_limits.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

using namespace cell;

constexpr uint64_t MAX_NAME_BYTES = MAX_NAME_LENGTH;

// Lies just past the memory forms 3..5, while 7 and up share their branch, so svc_sound has to
// test for it before falling through to that branch.
constexpr uint32_t SOUND_LENGTH_SELECTOR = 6;

namespace sound_regs {
// The value picks the form and the segment at once: 1 plays the file named in segment 1, while 4
// plays the image in segment 4 - 3 = 1.
constexpr ServiceParam SELECTOR = arg(BEF, "form and selector",
                                      "0..2 play the file named far (B[EF], D[3C]); 3..5 play the WAV image at far "
                                      "(B[EF] - 3, D[3C]); 6 give the length of the file named SEG0:D[3C]");
constexpr ServiceParam NAME = far_arg(BEF, D3C, "sound name (0..2)", "the file name.wav");
// D[3C] also carries the name offset of the other forms, so only the selector tells which reading
// applies.
constexpr ServiceParam DATA_OFFSET = arg(D3C, "WAV image offset (3..5)", "into the block of segment B[EF] - 3");
constexpr ServiceParam DATA_LENGTH = sarg(D38, "WAV image length (3..5)", "cut to the bytes inside the block");
constexpr ServiceParam NO_INTERRUPT =
    sarg(BF0, "no-interrupt flag (3..5)", "nonzero: ignored while the current sound still plays");
constexpr ServiceParam LENGTH_NAME = seg0_arg(D3C, "sound name (6)");
// Set for selector 6 alone; the other forms do not write D[40].
constexpr ServiceParam LENGTH_MS =
    result(D40, "length in milliseconds (6 only)", "the playing time + 200; 0 for a missing or unreadable file");
constexpr ServiceParams PARAMS{SELECTOR, NAME, DATA_OFFSET, DATA_LENGTH, NO_INTERRUPT, LENGTH_NAME, LENGTH_MS};
}  // namespace sound_regs

void svc_sound(Runtime& rt) {
  using namespace sound_regs;
  const ServiceCall c(rt.machine);
  const uint32_t selector = c.get(SELECTOR);
  // Taking 0..2 first also keeps the subtraction of 3 in the last branch from wrapping below zero.
  if (selector <= 2) {
    play_sound_file(rt, c.text(NAME, MAX_NAME_BYTES));
  } else if (selector == SOUND_LENGTH_SELECTOR) {
    c.set(LENGTH_MS, get_sound_length(rt, c.text(LENGTH_NAME, MAX_NAME_BYTES)));
  } else {
    // Selectors past SEG2 name no memory: the image is empty.
    const HostBytes bytes = segment_bytes(rt.machine, selector - 3u, c.get(DATA_OFFSET));
    // The length is cut to the bytes inside the block.
    const int64_t length = std::min<int64_t>(c.get_signed(DATA_LENGTH), static_cast<int64_t>(bytes.size));
    // With 1200 bytes left in the block, a requested 5000 arrives as 1200, while -1 stays -1 and
    // counts as an empty image. The flag is tested against zero, so a negative value also means no
    // interruption.
    play_sound_memory(rt, bytes.data, length, c.get_signed(NO_INTERRUPT) != 0);
  }
}

namespace music_regs {
constexpr ServiceParam NAME = far_arg(BEF, D3C, "music name", "the file Music/name.mid");
// Written only when svc_is_music_playing runs; starting or stopping a piece does not touch this
// cell, so a program has to ask again.
constexpr ServiceParam PLAYING = result(W8E, "music flag", "1 after a start that worked, 0 after it ended or stopped");
constexpr ServiceParams PLAY_PARAMS{NAME};
constexpr ServiceParams PLAYING_PARAMS{PLAYING};
}  // namespace music_regs

void svc_play_music(Runtime& rt) {
  using namespace music_regs;
  play_music(rt, ServiceCall(rt.machine).text(NAME, MAX_NAME_BYTES));
}

// No EV_MUSIC_END follows, because the tick's end check is what posts it and that check returns
// early once the flag is 0.
void svc_stop_music(Runtime& rt) { stop_music(rt); }

void svc_is_music_playing(Runtime& rt) {
  using namespace music_regs;
  ServiceCall(rt.machine).set(PLAYING, is_music_playing(rt));
}

// Designated initialisers must follow the order in which ServiceRow declares its fields. A row
// without parameters or edge cases leaves those fields at their defaults.
constexpr ServiceRow ROWS[] = {
    {.number = SVC_SOUND,
     .handler = svc_sound,
     .params = sound_regs::PARAMS,
     .summary = "Plays a WAV sound effect from a file or from memory, or tells a sound file's length; one sound "
                "plays at a time and a new one ends the previous one. Returns without waiting.",
     .edges = "A missing or unreadable sound plays nothing and is only logged. Selector 6 gives 0 for any file it "
              "cannot read, also for a chunk other than fact between fmt and data. Selectors 7..255 play an empty "
              "image (nothing)."},
    {.number = SVC_PLAY_MUSIC,
     .handler = svc_play_music,
     .params = music_regs::PLAY_PARAMS,
     .summary = "Plays a MIDI file as background music from its start, stopping the piece that plays; "
                "EV_MUSIC_END comes once it has played past its longest track.",
     .edges = "A missing file plays nothing and posts no event; ask service 67."},
    {.number = SVC_STOP_MUSIC,
     .handler = svc_stop_music,
     .summary = "Stops the music, without an EV_MUSIC_END.",
     .edges = "With nothing playing it only clears the music flag."},
    {.number = SVC_IS_MUSIC_PLAYING,
     .handler = svc_is_music_playing,
     .params = music_regs::PLAYING_PARAMS,
     .summary = "Tells whether music plays."},
};

}  // namespace

ServiceRows sound_service_rows() { return ROWS; }

}  // namespace orva
