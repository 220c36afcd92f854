// Music: the end after the longest track plus one beat, replacement,
// stopping, and refused files. The pieces are rendered offline through the
// mixer, far faster than they would play.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "music_test_pieces.h"
#include "support/case_names.h"

namespace orva::test {
namespace {

class Music : public ::testing::Test {
 protected:
  AudioRuntime a;
  LogCapture log;  // after the start-up's own lines
};

struct EndCase {
  const char* what;
  uint32_t tempo;
  double end_seconds;  // when beat 7 is reached
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }

class MusicEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(MusicEnd, EndsOnTheFirstTickPastTheLongestTrackPlusOneBeat) {
  AudioRuntime a;
  LogCapture log;  // after the start-up's own lines
  a.resources.write("Music/Theme.mid", two_channel_piece(GetParam().tempo));
  play_music(a.rt, "theme");
  ASSERT_EQ(is_music_playing(a.rt), 1);
  const uint64_t end_frame = static_cast<uint64_t>(std::ceil(GetParam().end_seconds * RATE));
  const uint64_t got = frames_until_end(a, end_frame * 2);
  EXPECT_GE(got, end_frame);
  EXPECT_LT(got, end_frame + STEP);
  EXPECT_EQ(is_music_playing(a.rt), 0);
  // Posted once: later ticks post nothing more.
  a.audio().pump(RATE);
  check_music_end(a.rt);
  EXPECT_EQ(music_end_events(a.rt), 1u);
  EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicEnd,
                         ::testing::Values(EndCase{"120 a minute", 500000, 3.5}, EndCase{"60 a minute", 1000000, 7.0},
                                           EndCase{"200 a minute", 300000, 2.1}),
                         orva::test::WhatName{});

TEST_F(Music, TempoChangeInsideThePieceIsFollowed) {
  // 1 s a beat for 2 beats, then 0.25 s a beat: beat 7 at 2 + 5 x 0.25 s.
  MidiTrack conductor, notes;
  conductor.tempo(0, 1000000);
  conductor.tempo(960, 250000);
  conductor.end();
  notes.note(0, 5, 60, 100);
  notes.off(2880, 5, 60);
  notes.end();
  a.resources.write("MUSIC/change.MID", make_midi(1, 480, {conductor, notes}));
  play_music(a.rt, "change");
  const uint64_t got = frames_until_end(a, 10 * RATE);
  EXPECT_GE(got, static_cast<uint64_t>(3.25 * RATE));
  EXPECT_LT(got, static_cast<uint64_t>(3.25 * RATE) + STEP);
}

TEST_F(Music, PlayWhilePlayingRestartsWithoutAnEndEvent) {
  a.resources.write("music/one.mid", two_channel_piece());
  a.resources.write("music/two.mid", two_channel_piece());
  play_music(a.rt, "one");
  a.audio().pump(3 * RATE);  // beat 6 of 7
  check_music_end(a.rt);
  play_music(a.rt, "two");
  EXPECT_EQ(music_end_events(a.rt), 0u);
  EXPECT_NEAR(music_position_beats(a.rt), 0.0, 1e-9);
  // The new piece runs its whole length from position 0.
  const uint64_t got = frames_until_end(a, 10 * RATE);
  EXPECT_GE(got, static_cast<uint64_t>(3.5 * RATE));
  EXPECT_EQ(music_end_events(a.rt), 1u);
}

TEST_F(Music, StopEndsThePieceWithoutAnEvent) {
  a.resources.write("Music/theme.mid", two_channel_piece());
  stop_music(a.rt);  // nothing plays: only clears the flag
  EXPECT_EQ(is_music_playing(a.rt), 0);
  play_music(a.rt, "theme");
  a.audio().pump(RATE);
  stop_music(a.rt);
  EXPECT_EQ(is_music_playing(a.rt), 0);
  a.audio().pump(5 * RATE);
  check_music_end(a.rt);
  EXPECT_EQ(music_end_events(a.rt), 0u);
}

TEST_F(Music, MissingFileLeavesTheMusicStopped) {
  play_music(a.rt, "nowhere");
  EXPECT_EQ(is_music_playing(a.rt), 0);
  EXPECT_EQ(log.lines().size(), 1u);
  a.audio().pump(RATE);
  check_music_end(a.rt);
  EXPECT_EQ(music_end_events(a.rt), 0u);
}

TEST_F(Music, FileWithoutTracksEndsAfterOneBeat) {
  MidiTrack t;
  t.end();
  a.resources.write("Music/empty.mid", make_midi(0, 480, {t}));
  play_music(a.rt, "empty");
  ASSERT_EQ(is_music_playing(a.rt), 1);
  const uint64_t got = frames_until_end(a, 2 * RATE);
  EXPECT_GE(got, RATE / 2u);
  EXPECT_LT(got, RATE / 2u + STEP);
}

// Files the synthesiser cannot play as well as absurd ones: the music stays
// stopped and no end event ever comes.
TEST_F(Music, RefusedFileStopsThePreviousPieceAndLogsOneLine) {
  a.resources.write("Music/good.mid", two_channel_piece());
  auto changed = [](auto change) {
    Bytes b = two_channel_piece();
    change(b);
    return b;
  };
  const size_t first_track = 14;
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"division 0", changed([](Bytes& b) { b[12] = 0, b[13] = 0; })},
      {"header of length 10", changed([](Bytes& b) {
         b[7] = 10;
         b.insert(b.begin() + first_track, 4, 0);
       })},
      {"chunk other than a track", changed([](Bytes& b) {
         const Bytes other = {'X', 'F', 'I', 'H', 0, 0, 0, 1, 0};
         b.insert(b.begin() + first_track, other.begin(), other.end());
       })},
      {"sysex escape", changed([](Bytes& b) {
         // In place of the conductor's tempo event (delta 0, FF 51 03 and
         // three bytes): an escape of four bytes.
         const Bytes escape = {0xF7, 0x04, 0x01, 0x02, 0x03, 0x04};
         std::copy(escape.begin(), escape.end(), b.begin() + first_track + 9);
       })},
  };
  for (const auto& c : cases) {
    a.resources.write("Music/bad.mid", c.bytes);
    const size_t lines = log.lines().size();
    play_music(a.rt, "good");
    play_music(a.rt, "bad");
    EXPECT_EQ(is_music_playing(a.rt), 0) << c.what;
    EXPECT_EQ(log.lines().size(), lines + 1) << c.what;
    a.audio().pump(5 * RATE);
    check_music_end(a.rt);
    EXPECT_EQ(music_end_events(a.rt), 0u) << c.what;
  }
}

// With a General MIDI SoundFont the piece is heard while it plays, and the
// stop silences it.
TEST(MusicSound, PieceIsHeardAndStopSilencesIt) {
  const std::string sf2 = choose_soundfont(AudioOptions{}, nullptr);
  if (sf2.empty()) GTEST_SKIP() << "no SoundFont installed";
  TempFolder out;
  const std::string path = out.path() + "music.wav";
  {
    AudioRuntime a(path, sf2);
    ASSERT_TRUE(a.audio().wait_for_soundfont());
    a.resources.write("Music/theme.mid", two_channel_piece());
    play_music(a.rt, "theme");
    a.audio().pump(RATE);
    stop_music(a.rt);
    a.audio().pump(RATE);
    a.audio().drain();
  }
  const Bytes file = read_bytes(path);
  ASSERT_EQ(file.size(), 44u + 2 * RATE * 4);
  auto peak = [&](size_t from, size_t to) {
    int p = 0;
    for (size_t f = from; f < to; ++f) {
      const int16_t s = static_cast<int16_t>(file[44 + f * 4] | file[45 + f * 4] << 8);
      p = std::max(p, std::abs(static_cast<int>(s)));
    }
    return p;
  };
  const int playing = peak(0, RATE);
  EXPECT_GT(playing, 1000);
  // What remains after the stop is at most the fading reverberation.
  EXPECT_LT(peak(RATE + RATE / 2, 2 * RATE), playing / 20);
}

// With the synthesiser there, the position is the player's from the piece's
// first frame on, whether the piece started on a loaded synth or waited for
// the SoundFont: 0 before anything is rendered, then the time rendered.
TEST(MusicSound, ThePlayersPositionStartsAtZero) {
  const std::string sf2 = choose_soundfont(AudioOptions{}, nullptr);
  if (sf2.empty()) GTEST_SKIP() << "no SoundFont installed";
  for (const bool loaded_first : {true, false}) {
    SCOPED_TRACE(loaded_first ? "loaded first" : "played first");
    TempFolder out;
    AudioRuntime a(out.path() + "music.wav", sf2);
    a.resources.write("Music/theme.mid", two_channel_piece());
    if (loaded_first) {
      ASSERT_TRUE(a.audio().wait_for_soundfont());
    }
    play_music(a.rt, "theme");
    if (!loaded_first) {
      ASSERT_TRUE(a.audio().wait_for_soundfont());
    }
    EXPECT_NEAR(music_position_beats(a.rt), 0.0, 0.01);
    check_music_end(a.rt);
    EXPECT_EQ(music_end_events(a.rt), 0u);
    a.audio().pump(RATE / 2);  // one beat at 120 a minute
    EXPECT_NEAR(music_position_beats(a.rt), 1.0, 0.02);
  }
}

// The end follows the synthesiser's player, whose ticks run apart from the
// file's tempo map at every tempo change: a piece of 960 tempo changes, one
// a tick, silent until one short note at its end. The end event comes one
// beat (at the last tempo) after that note is heard, within a tick and the
// 5 ms of the end check.
TEST(MusicSound, TheEndFollowsThePlayerThroughDenseTempoChanges) {
  const std::string sf2 = choose_soundfont(AudioOptions{}, nullptr);
  if (sf2.empty()) GTEST_SKIP() << "no SoundFont installed";
  constexpr uint16_t DIVISION = 96;
  constexpr uint32_t CHANGES = 960;
  constexpr uint32_t LAST_TEMPO = 400000;  // microseconds a beat
  MidiTrack conductor, notes;
  for (uint32_t i = 0; i < CHANGES; ++i) conductor.tempo(i == 0 ? 0 : 1, i % 2 == 0 ? 100000 : LAST_TEMPO);
  conductor.end();
  notes.note(CHANGES, 0, 72, 127);
  notes.off(1, 0, 72);
  notes.end();
  TempFolder out;
  const std::string path = out.path() + "music.wav";
  uint64_t end_frame = 0;
  {
    AudioRuntime a(path, sf2);
    ASSERT_TRUE(a.audio().wait_for_soundfont());
    a.resources.write("Music/dense.mid", make_midi(1, DIVISION, {conductor, notes}));
    play_music(a.rt, "dense");
    ASSERT_EQ(is_music_playing(a.rt), 1);
    end_frame = frames_until_end(a, 20 * RATE);
    a.audio().drain();
  }
  ASSERT_GT(end_frame, 0u);
  const Bytes file = read_bytes(path);
  // The first sound in the recording is the note's start.
  uint64_t heard = 0;
  for (uint64_t f = 0; 44 + 4 * f + 1 < file.size(); ++f) {
    const int16_t s = static_cast<int16_t>(file[44 + f * 4] | file[45 + f * 4] << 8);
    if (std::abs(static_cast<int>(s)) > 300) {
      heard = f;
      break;
    }
  }
  ASSERT_GT(heard, 0u);
  const double beat = LAST_TEMPO / 1e6;
  const double tick = beat / DIVISION;
  const double after_note = static_cast<double>(end_frame - heard) / RATE;
  EXPECT_GT(after_note, beat - 2 * tick) << "end " << end_frame << ", note " << heard;
  EXPECT_LT(after_note, beat + 2 * tick + static_cast<double>(STEP) / RATE)
      << "end " << end_frame << ", note " << heard;
}

TEST(SoundFontChoice, OptionThenEnvironmentThenTheSearchFolder) {
  TempFolder dir;
  dir.write("b-other.sf2", {1});
  dir.write("a-plain.sf2", {1});
  dir.write("z-GM.SF2", {1});
  dir.write("readme.txt", {1});
  AudioOptions o;
  EXPECT_EQ(choose_soundfont(o, nullptr, dir.path()), dir.path() + "/z-GM.SF2");
  EXPECT_EQ(choose_soundfont(o, "/x/env.sf2", dir.path()), "/x/env.sf2");
  o.soundfont = "/x/option.sf2";
  EXPECT_EQ(choose_soundfont(o, "/x/env.sf2", dir.path()), "/x/option.sf2");
  o.soundfont = "";
  EXPECT_EQ(choose_soundfont(o, "/x/env.sf2", dir.path()), "");
  TempFolder empty;
  EXPECT_EQ(choose_soundfont(AudioOptions{}, nullptr, empty.path()), "");
  // The system's choice wins over the names, followed through its link; a
  // link that leads nowhere does not count.
  std::filesystem::create_symlink(dir.path() + "/b-other.sf2", dir.path() + "/default-GM.sf2");
  EXPECT_EQ(choose_soundfont(AudioOptions{}, nullptr, dir.path()), dir.path() + "/default-GM.sf2");
  std::filesystem::remove(dir.path() + "/b-other.sf2");
  EXPECT_EQ(choose_soundfont(AudioOptions{}, nullptr, dir.path()), dir.path() + "/z-GM.SF2");
}

}  // namespace
}  // namespace orva::test
