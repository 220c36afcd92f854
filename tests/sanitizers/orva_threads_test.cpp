// The orva program run whole on the paths where its threads meet: a piece
// played to its end while the SoundFont loads beside the game, and ends forced
// by a signal while the load or the music is under way. Each run must end
// as it should (status 0, or by the signal once the game has ended) and
// without a sanitizer's report (a sanitizer build makes its report the
// child's exit status and its standard error).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../audio/audio_test_files.h"
#include "../shell/orva_process.h"
#include "audio/audio_options.h"

namespace orva::test {
namespace {

using std::chrono::milliseconds;

// Plays MUSIC/THEME.MID at once and quits when it has ended.
constexpr const char* MUSIC_GAME = R"(
.version 5, 0
.default_entry idle
.entry EV_INIT, on_init
.entry EV_MUSIC_END, on_end
on_init:
    li.d r3c, t_music
    li.b ref, 0
    svc SVC_PLAY_MUSIC
    li.d r3c, t_playing
    dlog
idle:
    li.w r8e, 0
    halt
on_end:
    li.d r3c, t_ended
    dlog
    quit
    li.w r8e, 0
    halt
t_music: .asciz "theme"
t_playing: .asciz "game: playing"
t_ended: .asciz "game: music ended"
)";

// One note of `beats` beats at 120 a minute.
Bytes piece_of(uint32_t beats) {
  MidiTrack t;
  t.note(0, 0, 60, 100);
  t.off(480 * beats, 0, 60);
  t.end();
  return make_midi(0, 480, {t});
}

struct ThreadedRun {
  const char* what;
  uint32_t beats;
  int signal_after_ms;  // -1: no signal, the game quits at the music's end
};

TEST(OrvaThreads, MusicAndForcedEndsFinishCleanly) {
  const std::string sf2 = choose_soundfont(AudioOptions{}, nullptr);
  if (sf2.empty()) GTEST_SKIP() << "no SoundFont installed";
  const ThreadedRun runs[] = {
      {"a piece played to its end", 1, -1},
      {"a signal while the SoundFont loads", 120, 0},
      {"a signal while the music plays", 120, 1500},
  };
  for (const ThreadedRun& r : runs) {
    SCOPED_TRACE(r.what);
    GameFolder game(MUSIC_GAME);
    std::filesystem::create_directories(game.game() + "/MUSIC");
    const Bytes midi = piece_of(r.beats);
    std::ofstream(game.game() + "/MUSIC/THEME.MID", std::ios::binary)
        .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
    // Recorded, so that the SoundFont loads although nothing is heard.
    OrvaProcess orva(game, {"--headless", "--soundfont", sf2, "--audio-out", game.file("out.wav")});
    ASSERT_TRUE(orva.wait_for_stderr("game: playing", milliseconds(30000))) << orva.stderr_text();
    if (r.signal_after_ms >= 0) {
      std::this_thread::sleep_for(milliseconds(r.signal_after_ms));
      orva.signal(SIGTERM);
    }
    EXPECT_EQ(orva.wait(milliseconds(60000)), r.signal_after_ms < 0 ? 0 : 128 + SIGTERM) << orva.stderr_text();
    const std::string err = orva.stderr_text();
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    if (r.signal_after_ms < 0) {
      EXPECT_NE(err.find("game: music ended"), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace orva::test
