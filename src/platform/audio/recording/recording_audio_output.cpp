// The recording output: the inner output pulls as usual, and every frame it
// receives is copied into a single-producer ring that a writer thread drains
// into the WAV file, so the audio thread never touches the file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/wav_file/audio_output_wav_file.h"

namespace orva {

namespace {

// 2^19 samples: about 6 seconds of stereo at 44.1 kHz.
constexpr size_t RING_SAMPLES = size_t{1} << 19;

class RecordingAudioOutput final : public AudioOutput, private AudioSource {
 public:
  RecordingAudioOutput(std::unique_ptr<AudioOutput> inner, std::unique_ptr<WavFileWriter> file)
      : inner_(std::move(inner)), file_(std::move(file)), ring_(RING_SAMPLES) {}
  ~RecordingAudioOutput() override { stop(); }

  bool start(AudioSource& source) override {
    if (running_) return true;
    source_ = &source;
    stopping_.store(false);
    writer_ = std::thread([this] { write_loop(); });
    running_ = true;
    if (inner_->start(*this)) return true;
    stop();
    return false;
  }

  void stop() override {
    if (!running_) return;
    inner_->stop();
    stopping_.store(true);
    writer_.join();
    file_->finish();
    running_ = false;
  }

  uint32_t sample_rate() const override { return inner_->sample_rate(); }
  bool realtime() const override { return inner_->realtime(); }
  std::string error() const override { return inner_->error(); }
  void pump(uint32_t frames) override { inner_->pump(frames); }

  void drain() override {
    inner_->drain();
    while (running_ && written_.load(std::memory_order_acquire) != head_.load(std::memory_order_acquire))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  // Called by the inner output's thread.
  void render(float* out, uint32_t frames) override {
    source_->render(out, frames);
    const size_t n = size_t{frames} * AUDIO_CHANNELS;
    const bool may_wait = !inner_->realtime();
    size_t done = 0;
    while (done < n) {
      const size_t head = head_.load(std::memory_order_relaxed);
      const size_t free = RING_SAMPLES - (head - tail_.load(std::memory_order_acquire));
      if (free == 0) {
        // A device thread never waits: what does not fit is lost.
        if (!may_wait) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      const size_t k = std::min(free, n - done);
      for (size_t i = 0; i < k; ++i) ring_[(head + i) & (RING_SAMPLES - 1)] = out[done + i];
      head_.store(head + k, std::memory_order_release);
      done += k;
    }
  }

  void write_loop() {
    for (;;) {
      const bool last = stopping_.load(std::memory_order_acquire);
      const size_t head = head_.load(std::memory_order_acquire);
      size_t tail = tail_.load(std::memory_order_relaxed);
      while (tail != head) {
        const size_t at = tail & (RING_SAMPLES - 1);
        const size_t k = std::min(head - tail, RING_SAMPLES - at);
        file_->write(&ring_[at], k);
        tail += k;
        tail_.store(tail, std::memory_order_release);
      }
      written_.store(tail, std::memory_order_release);
      if (last) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::unique_ptr<AudioOutput> inner_;
  std::unique_ptr<WavFileWriter> file_;
  AudioSource* source_ = nullptr;
  std::vector<float> ring_;
  std::atomic<size_t> head_{0};     // samples put in (producer)
  std::atomic<size_t> tail_{0};     // samples taken out (writer)
  std::atomic<size_t> written_{0};  // samples on their way to the file
  std::atomic<bool> stopping_{false};
  std::thread writer_;
  bool running_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> make_recording_audio_output(std::unique_ptr<AudioOutput> inner, const std::string& path,
                                                         std::string* error) {
  auto file = std::make_unique<WavFileWriter>();
  if (!file->open(path, inner->sample_rate(), AUDIO_CHANNELS)) {
    if (error) *error = "cannot create " + path;
    return nullptr;
  }
  return std::make_unique<RecordingAudioOutput>(std::move(inner), std::move(file));
}

}  // namespace orva
