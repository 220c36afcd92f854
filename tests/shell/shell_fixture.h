// A runtime on the headless platform with the window services in its table:
// every main-thread step runs at once (the test is the main thread), and the
// events posted are read back from the queue.
#pragma once

#include <ostream>
#include <vector>

#include "platform/window/headless/headless_platform.h"
#include "shell/window_services.h"
#include "support/runtime_fixture.h"
#include "vm/event_queue.h"

namespace orva::test {

class ShellFixture : public RuntimeFixture {
 protected:
  ShellFixture() : platform_(1920, 1080) {
    runtime().platform = &platform_;
    runtime().services.add(window_service_rows());
  }
  ~ShellFixture() override { runtime().platform = nullptr; }

  HeadlessPlatform& platform() { return platform_; }

  // The events queued so far, oldest first; empties the queue.
  std::vector<EventEntry> take_events() {
    EventQueue& q = runtime().vm.queue;
    std::vector<EventEntry> out;
    for (uint32_t i = 0; i < q.count(); ++i) out.push_back(q.at(i));
    q.clear();
    return out;
  }

 private:
  HeadlessPlatform platform_;
};

}  // namespace orva::test

namespace orva {

inline bool operator==(const EventEntry& a, const EventEntry& b) {
  return a.code == b.code && a.p1 == b.p1 && a.p2 == b.p2 && a.p3 == b.p3;
}

inline void PrintTo(const EventEntry& e, std::ostream* os) {
  *os << "{" << e.code << ", " << e.p1 << ", " << e.p2 << ", " << e.p3 << "}";
}

}  // namespace orva
