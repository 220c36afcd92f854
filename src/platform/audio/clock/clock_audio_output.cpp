// Outputs without a device: the clock output renders in real time on a pump
// thread and discards the frames, and sleeps while nothing plays; the manual
// output renders only when asked.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/clock/clock_audio_output.h"

namespace orva {

namespace {

constexpr uint32_t PUMP_CHUNK_FRAMES = 1024;

class ClockAudioOutput final : public AudioOutput {
 public:
  explicit ClockAudioOutput(uint32_t rate) : rate_(rate) {}
  ~ClockAudioOutput() override { stop(); }

  bool start(AudioSource& source) override {
    if (thread_.joinable()) return true;
    {
      std::lock_guard<std::mutex> g(lock_);
      stopping_ = false;
    }
    source_ = &source;
    source.set_wake([this] {
      {
        std::lock_guard<std::mutex> g(lock_);
        started_playing_ = true;
      }
      wake_.notify_all();
    });
    thread_ = std::thread([this, &source] { run(source); });
    return true;
  }

  void stop() override {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> g(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    source_->set_wake({});
    source_ = nullptr;
  }

  uint32_t sample_rate() const override { return rate_; }

 private:
  // Renders as many frames as the clock says have passed since the start,
  // every 5 ms, in chunks of a fixed buffer. While the source is idle there
  // is nothing to pace: the thread sleeps until something starts to play,
  // and the clock starts again from then.
  void run(AudioSource& source) {
    using clock = std::chrono::steady_clock;
    std::vector<float> buffer(size_t{PUMP_CHUNK_FRAMES} * AUDIO_CHANNELS);
    auto t0 = clock::now();
    uint64_t rendered = 0;
    std::unique_lock<std::mutex> g(lock_);
    while (!stopping_) {
      if (source.idle()) {
        wake_.wait(g, [this] { return stopping_ || started_playing_; });
        started_playing_ = false;
        t0 = clock::now();
        rendered = 0;
        continue;
      }
      g.unlock();
      const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - t0);
      const uint64_t due = static_cast<uint64_t>(elapsed.count()) * rate_ / 1000000;
      while (rendered < due) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(due - rendered, PUMP_CHUNK_FRAMES));
        source.render(buffer.data(), n);
        rendered += n;
      }
      g.lock();
      wake_.wait_for(g, std::chrono::milliseconds(5), [this] { return stopping_; });
    }
  }

  uint32_t rate_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool started_playing_ = false;  // under lock_
  AudioSource* source_ = nullptr;
  std::thread thread_;
};

class ManualAudioOutput final : public AudioOutput {
 public:
  explicit ManualAudioOutput(uint32_t rate) : rate_(rate), buffer_(size_t{PUMP_CHUNK_FRAMES} * AUDIO_CHANNELS) {}

  bool start(AudioSource& source) override {
    source_ = &source;
    return true;
  }
  void stop() override { source_ = nullptr; }
  uint32_t sample_rate() const override { return rate_; }
  bool realtime() const override { return false; }

  void pump(uint32_t frames) override {
    if (!source_) return;
    while (frames > 0) {
      const uint32_t n = std::min(frames, PUMP_CHUNK_FRAMES);
      source_->render(buffer_.data(), n);
      frames -= n;
    }
  }

 private:
  uint32_t rate_;
  AudioSource* source_ = nullptr;
  std::vector<float> buffer_;
};

}  // namespace

std::unique_ptr<AudioOutput> make_clock_audio_output(uint32_t rate) { return std::make_unique<ClockAudioOutput>(rate); }

std::unique_ptr<AudioOutput> make_manual_audio_output(uint32_t rate) {
  return std::make_unique<ManualAudioOutput>(rate);
}

}  // namespace orva
