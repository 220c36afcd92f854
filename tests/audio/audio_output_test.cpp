// The outputs that run by themselves: the clock keeps music time without a
// device, a device that cannot be opened falls back to it, and a recording
// works over it. No test opens a real audio device.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_system.h"
#include "audio/mixer.h"
#include "audio/music_player.h"
#include "audio_test_files.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/wav_file/audio_output_wav_file.h"
#include "shell/owned_runtime.h"
#include "vm/event_codes.h"

namespace orva::test {
namespace {

using Clock = std::chrono::steady_clock;

// A piece with no tracks at 0.1 s a beat: it ends at beat 1, after 0.1 s.
Bytes short_piece() {
  MidiTrack t;
  t.tempo(0, 100000);
  t.end();
  return make_midi(0, 480, {t});
}

// Checks for the music's end every 5 ms, as the tick does, until the end
// event arrives or `limit` passes; returns the time it took (or limit).
Clock::duration wait_for_end(Runtime& rt, Clock::duration limit) {
  const auto t0 = Clock::now();
  while (Clock::now() - t0 < limit) {
    check_music_end(rt);
    if (rt.vm.queue.count() > 0 && rt.vm.queue.at(0).code == EV_MUSIC_END) return Clock::now() - t0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return limit;
}

struct Headless {
  explicit Headless(AudioDriver driver, std::string record = {}) {
    AudioOptions o;
    o.driver = driver;
    o.soundfont = "";
    o.record_path = std::move(record);
    start_audio(rt, o);
    rt.files.folders.resource_folder = res.path();
    res.write("Music/short.mid", short_piece());
  }
  ~Headless() { end_audio(rt); }
  TempFolder res;
  OwnedRuntime rt;
};

TEST(ClockOutput, MusicTimePassesInRealTimeWithoutADevice) {
  Headless h(AudioDriver::Clock);
  EXPECT_EQ(h.rt.audio.system->output_name(), "clock");
  const auto t0 = Clock::now();
  play_music(h.rt, "short");
  ASSERT_EQ(is_music_playing(h.rt), 1);
  const auto took = wait_for_end(h.rt, std::chrono::seconds(10));
  EXPECT_LT(took, std::chrono::seconds(10)) << "the piece never ended";
  // Paced by the clock, not rendered as fast as it can be: about the piece's
  // own 100 ms. The clock renders in 5 ms steps, each covering the time since
  // the last, so a piece started between two steps (or while a busy machine
  // holds the pump thread back) gets that whole stretch at once and may end
  // a little early.
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(80));
  EXPECT_EQ(is_music_playing(h.rt), 0);
}

// A source whose idleness the test sets, counting what is pulled.
struct IdleSource final : AudioSource {
  void render(float* out, uint32_t frames) override {
    std::fill(out, out + 2 * size_t{frames}, 0.0f);
    pulled.fetch_add(frames);
  }
  bool idle() override { return is_idle.load(); }
  void set_wake(std::function<void()> w) override {
    std::lock_guard<std::mutex> g(lock);
    wake = std::move(w);
  }
  void start_playing() {
    is_idle.store(false);
    std::lock_guard<std::mutex> g(lock);
    if (wake) wake();
  }
  bool has_wake() {
    std::lock_guard<std::mutex> g(lock);
    return static_cast<bool>(wake);
  }
  std::atomic<bool> is_idle{true};
  std::atomic<uint64_t> pulled{0};
  std::mutex lock;
  std::function<void()> wake;
};

// Whether `pulled` grows within `limit`.
bool pulls_within(IdleSource& s, Clock::duration limit) {
  const uint64_t before = s.pulled.load();
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (s.pulled.load() != before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Nothing to pace while nothing plays: the clock sleeps until a sound or the
// music starts, then keeps time again from that moment.
TEST(ClockOutput, SleepsWhileTheSourceIsIdleAndWakesWhenSomethingPlays) {
  IdleSource source;
  auto out = make_audio_output(AudioOutputVariant::clock, 44100);
  ASSERT_TRUE(out->start(source));
  EXPECT_TRUE(source.has_wake());
  EXPECT_FALSE(pulls_within(source, std::chrono::milliseconds(60)));
  source.start_playing();
  EXPECT_TRUE(pulls_within(source, std::chrono::seconds(5)));
  // Back to idle: it stops pulling once it has seen that.
  source.is_idle.store(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(pulls_within(source, std::chrono::milliseconds(60)));
  out->stop();
  EXPECT_FALSE(source.has_wake());
}

// The mixer is idle exactly while neither a sound nor the music plays, and
// wakes its output when either starts.
TEST(MixerIdle, IdleWhileNothingPlays) {
  Mixer m(44100);
  int wakes = 0;
  m.set_wake([&wakes] { ++wakes; });
  ASSERT_TRUE(m.install_synth(nullptr));
  EXPECT_TRUE(m.idle());
  auto sound = std::make_unique<SoundBuffer>();
  sound->samples.assign(2 * 100, 0.25f);
  m.replace_sound(std::move(sound));
  EXPECT_FALSE(m.idle());
  EXPECT_EQ(wakes, 1);
  std::vector<float> buf(2 * 256);
  m.render(buf.data(), 256);  // past the sound's end
  EXPECT_TRUE(m.idle());
  m.replace_sound(nullptr);  // no sound: nothing to wake for
  EXPECT_EQ(wakes, 1);
  const std::vector<uint8_t> midi = short_piece();
  ASSERT_TRUE(m.start_music(midi));
  EXPECT_FALSE(m.idle());
  EXPECT_EQ(wakes, 2);
  m.stop_music();
  EXPECT_TRUE(m.idle()) << "without a synthesiser no reverberation follows";
}

TEST(ClockOutput, DeviceThatCannotBeOpenedFallsBackToTheClockWithOneLine) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  ::setenv("SDL_AUDIODRIVER", "orva-no-such-driver", 1);
  {
    AudioOptions o;
    o.driver = AudioDriver::Device;
    o.soundfont = "";
    OwnedRuntime rt;
    LogCapture log;
    start_audio(rt, o);
    // The device is opened on a thread of its own, which the end waits for.
    end_audio(rt);
    ASSERT_EQ(log.lines().size(), 2u);  // no SoundFont, no device
    EXPECT_NE(log.lines()[1].find("no audio device"), std::string::npos);
  }
  if (old)
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    ::unsetenv("SDL_AUDIODRIVER");
}

// SDL's dummy driver: the device path itself, with no sound card touched.
TEST(DeviceOutput, DummyDevicePullsTheMixerInRealTime) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempFolder out;
  const std::string path = out.path() + "device.wav";
  {
    Headless h(AudioDriver::Device, path);
    EXPECT_EQ(h.rt.audio.system->output_name(), "device + recording");
    play_music(h.rt, "short");
    const auto took = wait_for_end(h.rt, std::chrono::seconds(10));
    EXPECT_LT(took, std::chrono::seconds(10)) << "the piece never ended";
  }
  EXPECT_GT(read_bytes(path).size(), 44u + 4410u * 4);
  if (old)
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST(ClockOutput, RecordingOverTheClockIsACompleteWavFile) {
  TempFolder out;
  const std::string path = out.path() + "headless.wav";
  {
    Headless h(AudioDriver::Clock, path);
    EXPECT_EQ(h.rt.audio.system->output_name(), "clock + recording");
    play_music(h.rt, "short");
    wait_for_end(h.rt, std::chrono::seconds(10));
  }
  const Bytes file = read_bytes(path);
  ASSERT_GT(file.size(), 44u);
  auto u32 = [&](size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t{file[at + 3]} << 24;
  };
  EXPECT_EQ(u32(4), file.size() - 8);
  EXPECT_EQ(u32(40), file.size() - 44);
  EXPECT_EQ(u32(24), 44100u);
  // At least the piece's 0.1 s went through.
  EXPECT_GE(u32(40), 4410u * 4);
}

TEST(ClockOutput, UnwritableRecordingIsSkippedWithOneLine) {
  LogCapture log;
  Headless h(AudioDriver::Manual, "/nonexistent-folder/x.wav");
  EXPECT_EQ(h.rt.audio.system->output_name(), "manual");
  ASSERT_EQ(log.lines().size(), 2u);  // no SoundFont, no recording
  EXPECT_NE(log.lines()[1].find("not recorded"), std::string::npos);
}

// Every write of the WAV file is checked: on a full disk the first failure
// is said once, naming the file, whether it shows at a write of samples, at
// the header's rewrite or at the close.
TEST(WavFileWriter, AFullDiskIsReportedOnce) {
  struct Case {
    const char* what;
    size_t samples;
  };
  const Case cases[] = {{"more samples than a buffer holds", size_t{1} << 16}, {"a few samples", 8}, {"none", 0}};
  const std::vector<float> samples(size_t{1} << 16, 0.25f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WavFileWriter wav;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(wav.open("/dev/full", 44100, 2));
    wav.write(samples.data(), c.samples);
    wav.write(samples.data(), c.samples);
    wav.finish();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(wav.failed());
    EXPECT_EQ(said.rfind("orva: cannot write the audio output /dev/full: No space left on device\n", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

}  // namespace
}  // namespace orva::test
