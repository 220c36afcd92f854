/*
 * Wraps two output makers in one output whose start() hands the opening to a thread and whose
 * stop() joins that thread before stopping whatever it opened.
 */
#include "audio/device_opening.h"

#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "audio/audio_log.h"

namespace orva {
namespace {

class DeviceOpening final : public AudioOutput {
 public:
  DeviceOpening(uint32_t rate, AudioOutputMaker device, AudioOutputMaker fallback)
      : rate_(rate), device_(std::move(device)), fallback_(std::move(fallback)) {}
  ~DeviceOpening() override { stop(); }

  bool start(AudioSource& source) override {
    // Still joinable means started and not yet stopped, so a second start() changes nothing; after
    // stop() has joined, a new start() opens afresh.
    if (opener_.joinable()) return true;
    // `source` is captured by reference and must outlive the opening, which may still be running
    // after start() returns.
    opener_ = std::thread([this, &source] {
      std::unique_ptr<AudioOutput> out = device_();
      const bool opened = out->start(source);
      out->release_thread_state();
      if (!opened) {
        audio_log("no audio device (" + out->error() + "): sound is silent");
        out = fallback_();
        out->start(source);
      }
      std::lock_guard<std::mutex> guard(lock_);
      open_ = std::move(out);
    });
    // True says only that opening has begun; a failed device shows up in the log, not here.
    return true;
  }

  void stop() override {
    // Joined before lock_ is taken: the opener needs that lock to store its output, so joining
    // under it would deadlock.
    if (opener_.joinable()) opener_.join();
    std::lock_guard<std::mutex> guard(lock_);
    if (open_) open_->stop();
    open_.reset();
  }

  uint32_t sample_rate() const override { return rate_; }

 private:
  uint32_t rate_;
  AudioOutputMaker device_, fallback_;
  std::thread opener_;
  std::mutex lock_;
  std::unique_ptr<AudioOutput> open_;  // once opened
};

}  // namespace

std::unique_ptr<AudioOutput> make_device_opening_output(uint32_t rate, AudioOutputMaker device,
                                                        AudioOutputMaker fallback) {
  return std::make_unique<DeviceOpening>(rate, std::move(device), std::move(fallback));
}

}  // namespace orva
