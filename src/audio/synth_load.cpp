#include "audio/synth_load.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <utility>

#include "audio/audio_log.h"

namespace orva {

namespace {

std::atomic<int> g_under_way{0};

// The load yields to the start-up it runs beside (and to the game once
// started): this thread, and the helpers it starts, run this much nicer
// than the process.
constexpr int LOAD_NICENESS_STEP = 10;

void lower_this_threads_priority() {
  const id_t self = static_cast<id_t>(::gettid());
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, self);
  if (errno != 0) return;
  ::setpriority(PRIO_PROCESS, self, std::min(now + LOAD_NICENESS_STEP, 19));  // may fail: then as it is
}

}  // namespace

std::shared_ptr<SynthLoad> SynthLoad::start(uint32_t rate, std::string soundfont, Deliver deliver,
                                            std::function<void()> hold) {
  std::shared_ptr<SynthLoad> load(new SynthLoad());
  load->deliver_ = std::move(deliver);
  load->hold_ = std::move(hold);
  g_under_way.fetch_add(1);
  std::thread(run, load, rate, std::move(soundfont)).detach();
  return load;
}

void SynthLoad::run(std::shared_ptr<SynthLoad> self, uint32_t rate, std::string soundfont) {
  lower_this_threads_priority();
  std::string warning;
  std::unique_ptr<MusicSynth> synth = MusicSynth::create(rate, soundfont, &warning);
  if (!synth) {
    warning = "cannot set up the synthesiser: music plays silently";
  } else if (!synth->has_soundfont()) {
    synth.reset();  // silence needs no synthesiser
  }
  if (self->hold_) {
    self->hold_();
    self->hold_ = nullptr;
  }
  {
    std::lock_guard<std::mutex> g(self->lock_);
    if (self->deliver_) {
      if (!warning.empty()) audio_log(warning);
      self->deliver_(std::move(synth));
      self->deliver_ = nullptr;
    }
    self->ended_ = true;
  }
  self->ended_signal_.notify_all();
  synth.reset();  // not handed over: cancelled
  g_under_way.fetch_sub(1);
}

void SynthLoad::cancel() {
  std::lock_guard<std::mutex> g(lock_);
  deliver_ = nullptr;
}

void SynthLoad::wait() {
  std::unique_lock<std::mutex> g(lock_);
  ended_signal_.wait(g, [this] { return ended_; });
}

int SynthLoad::under_way() { return g_under_way.load(); }

}  // namespace orva
