// The SoundFont: the header check that keeps other files from the
// synthesiser, its load on a thread of its own (music started before the
// load ends waits for it; the end of the audio system does not), no load
// where music cannot be heard, and no synthesis while no music plays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "audio/audio_log.h"
#include "audio/sound_player.h"
#include "audio/soundfont_file.h"
#include "audio/synth_load.h"
#include "music_test_pieces.h"
#include "support/case_names.h"

namespace orva::test {
namespace {

using namespace std::chrono_literals;

// A RIFF file of form `form` whose header declares `declared` bytes after
// the first 8 and that holds `body` bytes after its 12-byte header.
Bytes riff(const char* form, uint32_t declared, size_t body) {
  Bytes b;
  put_id(b, "RIFF");
  put_le(b, declared, 4);
  put_id(b, form);
  b.resize(b.size() + body, 0);
  return b;
}

std::string installed_soundfont() { return choose_soundfont(AudioOptions{}, nullptr); }

// Holds a SoundFont load open (on the loading thread) until opened.
class LoadGate {
 public:
  std::function<void()> hold() {
    return [this] {
      std::unique_lock<std::mutex> g(lock_);
      reached_ = true;
      changed_.notify_all();
      changed_.wait(g, [this] { return open_; });
    };
  }
  bool wait_until_reached() {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, 10s, [this] { return reached_; });
  }
  void open() {
    std::lock_guard<std::mutex> g(lock_);
    open_ = true;
    changed_.notify_all();
  }
  bool reached() {
    std::lock_guard<std::mutex> g(lock_);
    return reached_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool reached_ = false, open_ = false;
};

bool wait_for_no_load_under_way() {
  for (int i = 0; i < 1000 && SynthLoad::under_way() > 0; ++i) std::this_thread::sleep_for(10ms);
  return SynthLoad::under_way() == 0;
}

// Whatever goes to standard error (fd 2) while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    std::FILE* f = std::tmpfile();
    file_ = f;
    ::dup2(::fileno(f), 2);
  }
  ~StderrCapture() { restore(); }
  std::string text() {
    restore();
    std::string s;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) s += static_cast<char>(c);
    return s;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};

struct HeaderCase {
  const char* what;
  Bytes bytes;
  bool missing;
  const char* problem;  // a part of the reason; nullptr: passes
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.what; }

class SoundFontHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SoundFontHeader, OnlyACompleteRiffSfbkFilePasses) {
  const HeaderCase& c = GetParam();
  TempFolder dir;
  const std::string path = c.missing ? dir.path() + "none.sf2" : dir.write("font.sf2", c.bytes);
  const std::string problem = soundfont_file_problem(path);
  if (!c.problem) {
    EXPECT_EQ(problem, "");
    return;
  }
  EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  EXPECT_NE(problem.find(path), std::string::npos) << "the reason names the file: " << problem;
  EXPECT_EQ(problem.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundFontHeader,
    ::testing::Values(HeaderCase{"missing", {}, true, "No such file"},
                      HeaderCase{"empty", {}, false, "not a SoundFont"},
                      HeaderCase{"shorter than a RIFF header", {'R', 'I', 'F', 'F', 4, 0}, false, "not a SoundFont"},
                      HeaderCase{"RIFF but WAVE", riff("WAVE", 4 + 100, 100), false, "not a SoundFont"},
                      HeaderCase{"RIFF sfbk declaring more than the file holds", riff("sfbk", 4 + 5000, 100), false,
                                 "cut short"},
                      HeaderCase{"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'}, false,
                                 "not a SoundFont"},
                      HeaderCase{"complete RIFF sfbk", riff("sfbk", 4 + 100, 100), false, nullptr},
                      HeaderCase{"complete RIFF sfbk with bytes after it", riff("sfbk", 4 + 50, 100), false, nullptr}),
    orva::test::WhatName{});

TEST(SoundFontHeader, FolderIsNotASoundFont) {
  TempFolder dir;
  EXPECT_NE(soundfont_file_problem(dir.path()).find("not a SoundFont"), std::string::npos);
}

struct RefusedCase {
  const char* what;
  Bytes bytes;
  const char* reason;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class RefusedSoundFont : public ::testing::TestWithParam<RefusedCase> {};

// A file that is not a SoundFont never reaches FluidSynth, and what its
// loaders say of one that fails inside stays off standard error: one line in
// the audio log, nothing else.
TEST_P(RefusedSoundFont, IsOneLogLineAndNothingOnStandardError) {
  TempFolder dir;
  const std::string path = dir.write("notes.sf2", GetParam().bytes);
  LogCapture log;
  StderrCapture err;
  {
    AudioRuntime a(AudioRuntime::offline_options({}, path));
    EXPECT_FALSE(a.audio().wait_for_soundfont());
  }
  EXPECT_EQ(err.text(), "");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find(path), std::string::npos);
  EXPECT_NE(log.lines()[0].find(GetParam().reason), std::string::npos) << log.lines()[0];
}

// A RIFF sfbk file whose only chunk is an unknown list.
Bytes sfbk_with_nothing_inside() {
  Bytes b = riff("sfbk", 4 + 8 + 100, 0);
  put_id(b, "LIST");
  put_le(b, 100, 4);
  b.resize(b.size() + 100, 'x');
  return b;
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSoundFont,
                         ::testing::Values(RefusedCase{"text", Bytes(4096, 'x'), "not a SoundFont"},
                                           RefusedCase{"RIFF sfbk with nothing inside", sfbk_with_nothing_inside(),
                                                       "cannot load the SoundFont"}),
                         orva::test::WhatName{});

struct WhereCase {
  const char* what;
  AudioDriver driver;
  bool mute;
  bool record;
  bool loads;
};
void PrintTo(const WhereCase& c, std::ostream* os) { *os << c.what; }

class SoundFontWhere : public ::testing::TestWithParam<WhereCase> {};

// Only where music can be heard is a SoundFont loaded (and a missing one
// reported).
TEST_P(SoundFontWhere, LoadedOnlyWhereMusicCanBeHeard) {
  const WhereCase& c = GetParam();
  TempFolder dir;
  AudioOptions o = AudioRuntime::offline_options(c.record ? dir.path() + "out.wav" : "", dir.path() + "none.sf2");
  o.driver = c.driver;
  o.mute = c.mute;
  bool loaded = false;
  o.soundfont_load_hold = [&loaded] { loaded = true; };
  LogCapture log;
  {
    AudioRuntime a(o);
    a.audio().wait_for_soundfont();
  }
  ASSERT_TRUE(wait_for_no_load_under_way());
  EXPECT_EQ(loaded, c.loads);
  // The missing file is reported exactly where it would have been loaded.
  EXPECT_EQ(log.lines().size(), c.loads ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundFontWhere,
                         ::testing::Values(WhereCase{"offline", AudioDriver::Manual, false, false, true},
                                           WhereCase{"offline muted", AudioDriver::Manual, true, false, false},
                                           WhereCase{"headless", AudioDriver::Clock, false, false, false},
                                           WhereCase{"headless recorded", AudioDriver::Clock, false, true, true},
                                           WhereCase{"headless recorded muted", AudioDriver::Clock, true, true, false}),
                         orva::test::WhatName{});

TEST(SoundFontLoad, EndingTheAudioDuringALoadDoesNotWaitForIt) {
  TempFolder dir;
  const std::string path = dir.write("notes.sf2", Bytes(64, 'x'));
  LoadGate gate;
  {
    AudioOptions o = AudioRuntime::offline_options({}, path);
    o.soundfont_load_hold = gate.hold();
    AudioRuntime a(o);
    a.resources.write("Music/theme.mid", two_channel_piece());
    play_music(a.rt, "theme");  // waits for the load
    ASSERT_TRUE(gate.wait_until_reached());
    auto ended = std::async(std::launch::async, [&a] { end_audio(a.rt); });
    const bool in_time = ended.wait_for(10s) == std::future_status::ready;
    gate.open();  // whatever happened, let the load go
    EXPECT_TRUE(in_time) << "the end of the audio waited for the SoundFont load";
    EXPECT_FALSE(a.rt.audio.system);
  }
  // The load ends by itself, handing nothing to the audio system that is gone.
  EXPECT_TRUE(wait_for_no_load_under_way());
}

// Audio systems ended one after another while their real SoundFont loads are
// under way (and the next one's load starts beside the last one's): each
// load ends by itself and frees its synth, and none reaches a system that is
// gone (the sanitizer builds watch the frees).
TEST(SoundFontLoad, SystemsEndedDuringRealLoadsLeaveNothingBehind) {
  const std::string sf2 = choose_soundfont(AudioOptions{}, nullptr);
  if (sf2.empty()) GTEST_SKIP() << "no SoundFont installed";
  LogCapture log;
  for (int i = 0; i < 5; ++i) {
    TempFolder dir;
    AudioRuntime a(dir.path() + "out.wav", sf2);
    a.resources.write("Music/theme.mid", two_channel_piece());
    play_music(a.rt, "theme");
    a.audio().pump(MusicSynth::BLOCK_FRAMES);
  }
  EXPECT_TRUE(wait_for_no_load_under_way());
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// A piece's recording, from the frame it starts on, until its end event.
struct Rendition {
  uint64_t frames_to_end = 0;
  Bytes samples;
};

// How a piece comes to be played; each must sound exactly as when it is
// played at once on a loaded synthesiser.
enum class Before { Nothing, Silence, HeldLoad, Sound };
struct RenditionCase {
  const char* what;
  Before before;
};
void PrintTo(const RenditionCase& c, std::ostream* os) { *os << c.what; }

Rendition render_piece(const std::string& soundfont, Before before) {
  TempFolder out;
  const std::string path = out.path() + "music.wav";
  LoadGate gate;
  uint64_t lead = 0;  // frames recorded before the piece starts
  Rendition r;
  {
    AudioOptions o = AudioRuntime::offline_options(path, soundfont);
    if (before == Before::HeldLoad) o.soundfont_load_hold = gate.hold();
    AudioRuntime a(o);
    a.resources.write("Music/theme.mid", two_channel_piece());
    if (before != Before::HeldLoad) {
      EXPECT_TRUE(a.audio().wait_for_soundfont());
    }
    switch (before) {
      case Before::Nothing: break;
      case Before::Silence:
        a.audio().pump(RATE);
        lead = RATE;
        break;
      case Before::Sound: {
        const Bytes wav = make_wav(1, RATE, 16, pcm16(std::vector<int16_t>(RATE / 2, 3000)));
        play_sound_memory(a.rt, wav.data(), static_cast<int64_t>(wav.size()), false);
        a.audio().pump(RATE);
        lead = RATE;
        break;
      }
      case Before::HeldLoad: EXPECT_TRUE(gate.wait_until_reached()); break;
    }
    // Whatever came before synthesised nothing.
    EXPECT_EQ(a.audio().mixer().synthesised_frames(), 0u);
    play_music(a.rt, "theme");
    EXPECT_EQ(is_music_playing(a.rt), 1);
    if (before == Before::HeldLoad) {
      // Until the load ends the piece waits at its start: no time passes,
      // nothing is synthesised and no end comes, however long that takes.
      a.audio().pump(10 * RATE);
      check_music_end(a.rt);
      EXPECT_EQ(music_end_events(a.rt), 0u);
      EXPECT_EQ(music_position_beats(a.rt), 0.0);
      EXPECT_EQ(is_music_playing(a.rt), 1);
      EXPECT_EQ(a.audio().mixer().synthesised_frames(), 0u);
      lead = 10 * RATE;
      gate.open();
      EXPECT_TRUE(a.audio().wait_for_soundfont());
    }
    r.frames_to_end = frames_until_end(a, 10 * RATE);
    a.audio().drain();
  }
  const Bytes file = read_bytes(path);
  const size_t from = 44 + lead * 4;
  if (file.size() > from) {
    r.samples.assign(file.begin() + static_cast<std::ptrdiff_t>(from), file.end());
  }
  return r;
}

class PieceRendition : public ::testing::TestWithParam<RenditionCase> {};

TEST_P(PieceRendition, SoundsExactlyAsWhenPlayedAtOnce) {
  const std::string sf2 = installed_soundfont();
  if (sf2.empty()) GTEST_SKIP() << "no SoundFont installed";
  static const Rendition reference = render_piece(sf2, Before::Nothing);
  ASSERT_GT(reference.frames_to_end, 0u);
  ASSERT_GT(reference.samples.size(), 4u * RATE);
  const Rendition r = render_piece(sf2, GetParam().before);
  EXPECT_EQ(r.frames_to_end, reference.frames_to_end);
  ASSERT_EQ(r.samples.size(), reference.samples.size());
  size_t first_difference = 0;
  while (first_difference < r.samples.size() && r.samples[first_difference] == reference.samples[first_difference])
    ++first_difference;
  EXPECT_EQ(first_difference, r.samples.size()) << "the samples differ from frame " << first_difference / 4;
}

INSTANTIATE_TEST_SUITE_P(Cases, PieceRendition,
                         ::testing::Values(RenditionCase{"after a second of silence", Before::Silence},
                                           RenditionCase{"started while the SoundFont loads", Before::HeldLoad},
                                           RenditionCase{"after a sound", Before::Sound}),
                         orva::test::WhatName{});

// After a stop the synthesiser runs only while the piece's reverberation dies
// away, and then no more: an image that stopped its music costs no synthesis.
TEST(MusicSynthesis, StopsOnceAStoppedPieceHasDiedAway) {
  const std::string sf2 = installed_soundfont();
  if (sf2.empty()) GTEST_SKIP() << "no SoundFont installed";
  AudioRuntime a(AudioRuntime::offline_options({}, sf2));
  ASSERT_TRUE(a.audio().wait_for_soundfont());
  const Mixer& mixer = a.audio().mixer();
  a.resources.write("Music/theme.mid", two_channel_piece());
  play_music(a.rt, "theme");
  a.audio().pump(RATE);
  stop_music(a.rt);
  const uint64_t at_stop = mixer.synthesised_frames();
  EXPECT_GE(at_stop, RATE - MusicSynth::BLOCK_FRAMES);
  a.audio().pump((Mixer::MUSIC_TAIL_SECONDS + 1) * RATE);
  const uint64_t died_away = mixer.synthesised_frames();
  EXPECT_LE(died_away - at_stop, uint64_t{Mixer::MUSIC_TAIL_SECONDS} * RATE);
  a.audio().pump(10 * RATE);
  EXPECT_EQ(mixer.synthesised_frames(), died_away);
  // A new piece synthesises again.
  play_music(a.rt, "theme");
  a.audio().pump(RATE);
  EXPECT_GT(mixer.synthesised_frames(), died_away);
}

}  // namespace
}  // namespace orva::test
