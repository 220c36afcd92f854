// Opening the sound device beside the game: nobody waits for it, nothing is
// pulled until it is open, a device that cannot be opened leaves the clock
// in its place, and a run that cannot be heard opens none.
#include "audio/device_opening.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "audio/audio_system.h"
#include "shell/owned_runtime.h"

namespace orva::test {
namespace {

using namespace std::chrono_literals;

struct CountingSource final : AudioSource {
  void render(float*, uint32_t) override { ++renders; }
  std::atomic<int> renders{0};
};

// An output whose start waits until `opens` is set, then succeeds or fails.
struct FakeOutput final : AudioOutput {
  FakeOutput(std::atomic<bool>& opens, bool works, std::atomic<AudioSource*>& started, std::atomic<int>& stops)
      : opens_(opens), works_(works), started_(started), stops_(stops) {}
  bool start(AudioSource& source) override {
    while (!opens_.load()) std::this_thread::sleep_for(1ms);
    if (works_) started_.store(&source);
    return works_;
  }
  void stop() override { ++stops_; }
  uint32_t sample_rate() const override { return 44100; }
  std::atomic<bool>& opens_;
  bool works_;
  std::atomic<AudioSource*>& started_;
  std::atomic<int>& stops_;
};

struct Outcome {
  AudioSource* device_started = nullptr;
  AudioSource* fallback_started = nullptr;
  int device_stops = 0, fallback_stops = 0;
};

// Starts the output with a device that takes its time to open (and works
// or not), checks that start did not wait and nothing ran meanwhile.
Outcome open_slowly(bool device_works, CountingSource& source) {
  std::atomic<bool> opens{false}, always{true};
  std::atomic<AudioSource*> device_started{nullptr}, fallback_started{nullptr};
  std::atomic<int> device_stops{0}, fallback_stops{0};
  {
    auto out = make_device_opening_output(
        44100, [&] { return std::make_unique<FakeOutput>(opens, device_works, device_started, device_stops); },
        [&] { return std::make_unique<FakeOutput>(always, true, fallback_started, fallback_stops); });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(out->start(source));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);  // start does not wait for the device
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(device_started.load(), nullptr);
    EXPECT_EQ(fallback_started.load(), nullptr);
    opens.store(true);
    out->stop();
    out->stop();  // stopping twice is harmless
  }
  return {device_started.load(), fallback_started.load(), device_stops.load(), fallback_stops.load()};
}

TEST(DeviceOpening, TheDeviceOpensBesideTheGameAndTakesTheSource) {
  CountingSource source;
  const Outcome o = open_slowly(true, source);
  EXPECT_EQ(o.device_started, &source);
  EXPECT_EQ(o.fallback_started, nullptr);
  EXPECT_EQ(o.device_stops, 1);
  EXPECT_EQ(source.renders.load(), 0);  // nothing pulled the source before the device
}

TEST(DeviceOpening, ADeviceThatCannotOpenLeavesTheFallbackPulling) {
  CountingSource source;
  const Outcome o = open_slowly(false, source);
  EXPECT_EQ(o.device_started, nullptr);
  EXPECT_EQ(o.fallback_started, &source);
  EXPECT_EQ(o.fallback_stops, 1);
}

// Muted or at volume 0 nothing is heard: no device is opened at all.
TEST(DeviceOpening, ARunThatCannotBeHeardOpensNoDevice) {
  const struct {
    bool mute;
    int volume;
    const char* output;
  } cases[] = {{true, 100, "clock"}, {false, 0, "clock"}, {true, 0, "clock"}};
  for (const auto& c : cases) {
    AudioOptions o;
    o.driver = AudioDriver::Device;
    o.soundfont = "";
    o.mute = c.mute;
    o.volume = c.volume;
    OwnedRuntime rt;
    start_audio(rt, o);
    EXPECT_EQ(rt.audio.system->output_name(), c.output) << c.mute << " " << c.volume;
    end_audio(rt);
  }
}

}  // namespace
}  // namespace orva::test
