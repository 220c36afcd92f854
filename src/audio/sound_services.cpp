#include "audio/sound_services.h"

#include <algorithm>

#include "files/path_limits.h"
#include "audio/music_player.h"
#include "audio/sound_player.h"
#include "dispatch/memory_args.h"
#include "dispatch/service_numbers.h"
#include "runtime/runtime.h"

namespace orva {

namespace {

constexpr uint64_t MAX_NAME_BYTES = MAX_NAME_LENGTH;

// Service 64, by B[EF]: 0..2 play a sound file named far (B[EF], D[3C]);
// 6 gives the length of the sound named SEG0:D[3C] in D[40]; any other
// selector plays the WAV image of D[38] bytes at far (B[EF] - 3, D[3C]),
// B[F0] being the signed no-interrupt flag.
void sound_service(Runtime& rt) {
  Machine& m = rt.machine;
  const uint8_t selector = m.regs.b(0xEF);
  if (selector <= 2) {
    play_sound_file(rt, bytes_string(far_bytes(m, 0xEF, 0x3C), MAX_NAME_BYTES));
  } else if (selector == 6) {
    m.regs.set_d(0x40, get_sound_length(rt, bytes_string(seg0_bytes(m, 0x3C), MAX_NAME_BYTES)));
  } else {
    const uint32_t seg = selector - 3u;
    // Selectors past SEG2 name no memory: the image is empty.
    const HostBytes bytes = seg <= 2 ? block_bytes(m, m.regs.d(seg * 4), m.regs.d(0x3C)) : HostBytes{};
    const int64_t asked = static_cast<int32_t>(m.regs.d(0x38));
    // The length is cut to the bytes inside the block.
    const int64_t length = std::min<int64_t>(asked, static_cast<int64_t>(bytes.size));
    const bool no_interrupt = static_cast<int8_t>(m.regs.b(0xF0)) != 0;
    play_sound_memory(rt, bytes.data, length, no_interrupt);
  }
}

void play_music_service(Runtime& rt) {
  play_music(rt, bytes_string(far_bytes(rt.machine, 0xEF, 0x3C), MAX_NAME_BYTES));
}

void stop_music_service(Runtime& rt) { stop_music(rt); }

void is_music_playing_service(Runtime& rt) { rt.machine.regs.set_w(0x8E, is_music_playing(rt)); }

}  // namespace

void register_sound_services(ServiceTable& table) {
  table.set(SVC_SOUND, sound_service);
  table.set(SVC_PLAY_MUSIC, play_music_service);
  table.set(SVC_STOP_MUSIC, stop_music_service);
  table.set(SVC_IS_MUSIC_PLAYING, is_music_playing_service);
}

}  // namespace orva
