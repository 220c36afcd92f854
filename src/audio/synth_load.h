// Making the music synthesiser and loading its SoundFont takes tens of
// milliseconds and megabytes, so it happens on a thread of its own: start-up
// never waits for it, and neither does the end of the audio system. The
// loading thread owns everything it works on; only the finished synth is
// handed over, to whoever has not cancelled by then.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "audio/music_synth.h"

namespace orva {

class SynthLoad {
 public:
  // Receives the finished synth (null when none could be made or the
  // SoundFont did not load; the reason is logged first). Runs on the loading
  // thread.
  using Deliver = std::function<void(std::unique_ptr<MusicSynth>)>;

  // Starts loading `soundfont` for a synth at `rate`. `hold`, when set, runs
  // on the loading thread after the load and before the hand-over (tests hold
  // a load open with it).
  static std::shared_ptr<SynthLoad> start(uint32_t rate, std::string soundfont, Deliver deliver,
                                          std::function<void()> hold = {});

  // After it returns, `deliver` is not running and never will; a synth that
  // arrives later is freed by the loading thread. Waits at most for a
  // hand-over under way, never for the load.
  void cancel();
  // Waits until the load has ended, handed over or cancelled.
  void wait();

  // Loading threads still running in this process.
  static int under_way();

 private:
  SynthLoad() = default;
  static void run(std::shared_ptr<SynthLoad> self, uint32_t rate, std::string soundfont);

  std::mutex lock_;
  std::condition_variable ended_signal_;
  // Under lock_.
  Deliver deliver_;
  bool ended_ = false;
  // Used by the loading thread only.
  std::function<void()> hold_;
};

}  // namespace orva
