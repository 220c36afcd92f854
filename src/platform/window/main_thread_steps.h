// The main thread's queue of steps handed over by other threads.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace orva {

using MainThreadSteps = std::deque<std::function<void()>>;

// Runs the steps queued in `steps` (guarded by `lock`) in order, including
// the ones queued while they run. No step runs with the lock held, so a step
// may queue further steps.
inline void run_queued_steps(std::mutex& lock, MainThreadSteps& steps) {
  for (;;) {
    std::function<void()> step;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (steps.empty()) return;
      step = std::move(steps.front());
      steps.pop_front();
    }
    step();
  }
}

}  // namespace orva
