// The date and time services, the millisecond clock and the pause with its
// hand-over to the presentation.
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "dispatch/service_numbers.h"
#include "services/clock_services.h"
#include "support/runtime_fixture.h"
#include "vm/event_codes.h"

namespace orva {
namespace {

// Builds a tm from everyday numbers: 2024, 3, 2 becomes tm_year 124, tm_mon 2, tm_mday 2. Nothing
// is normalised, so impossible values such as month 1000000 reach the formatter as given.
std::tm calendar(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// The last case is cut in the middle of the hour: 10 digits of year, 7 of month and 7 of day with
// three separators make 27 bytes, which leaves 4 of the hour's 7 digits.
TEST(FormatDateTimeText, ZeroPaddedFieldsAtMost31Bytes) {
  const struct {
    std::tm when;
    const char* expected;
  } cases[] = {
      {calendar(2024, 3, 2, 9, 5, 3), "2024-03-02 09:05:03"},
      {calendar(1999, 12, 31, 23, 59, 59), "1999-12-31 23:59:59"},
      {calendar(987, 1, 1, 0, 0, 0), "0987-01-01 00:00:00"},
      {calendar(12345, 10, 10, 10, 10, 10), "12345-10-10 10:10:10"},
      // Values no calendar produces still give at most 31 bytes.
      {calendar(2000000000, 1000000, 1000000, 1000000, 1000000, 1000000), "2000000000-1000000-1000000 1000"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_date_time_text(c.when), c.expected);
}

class ClockServicesTest : public test::RuntimeFixture {};

// The components of the current local moment, read around the call so that
// a second boundary in between is detected and the check retried.
TEST_F(ClockServicesTest, GetDateTimeGivesTheLocalCalendarComponents) {
  // A pass that stays within one second returns from inside the loop, so the failure after it is
  // reached only when all five passes crossed a boundary.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t before = std::time(nullptr);
    call(SVC_GET_DATE_TIME);
    if (std::time(nullptr) != before) continue;
    std::tm t{};
    ASSERT_NE(localtime_r(&before, &t), nullptr);
    // The six 16-bit cells run downwards from the year at 0x8E to the seconds at 0x84. The year is
    // the full number and the month starts at 1, unlike in tm.
    EXPECT_EQ(regs().w(0x8E), t.tm_year + 1900);
    EXPECT_EQ(regs().w(0x8C), t.tm_mon + 1);
    EXPECT_EQ(regs().w(0x8A), t.tm_mday);
    EXPECT_EQ(regs().w(0x88), t.tm_hour);
    EXPECT_EQ(regs().w(0x86), t.tm_min);
    EXPECT_EQ(regs().w(0x84), t.tm_sec);
    return;
  }
  FAIL() << "the second changed during every attempt";
}

TEST_F(ClockServicesTest, FormatDateTimeWritesAtTheFarAddress) {
  const uint32_t b = new_block(64, '.');
  regs().set_d(reg::SEG2, b);
  // The selector byte 0xEF picks SEG2 and 0x3C gives the offset, so the text starts at byte 4 of
  // the block.
  regs().set_b(0xEF, 2);
  regs().set_d(0x3C, 4);
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t before = std::time(nullptr);
    call(SVC_FORMAT_DATE_TIME);
    if (std::time(nullptr) != before) continue;
    std::tm t{};
    ASSERT_NE(localtime_r(&before, &t), nullptr);
    const std::string expected = format_date_time_text(t);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block(b)) + 4), expected);
    EXPECT_EQ(expected.size(), 19u);
    EXPECT_EQ(block(b)[3], '.');
    // The 19 characters fill bytes 4 to 22 and the closing zero byte 23, so byte 24 is the first
    // that must keep its filler.
    EXPECT_EQ(block(b)[4 + 20], '.');
    return;
  }
  FAIL() << "the second changed during every attempt";
}

TEST_F(ClockServicesTest, FormatDateTimeIntoASmallBlockIsCut) {
  const uint32_t b = new_block(5, '.');
  regs().set_d(reg::SEG0, b);
  regs().set_b(0xEF, 0);
  regs().set_d(0x3C, 0);
  call(SVC_FORMAT_DATE_TIME);
  // Five bytes hold four characters and the zero. This check also comes before strlen, which needs
  // a zero inside the block.
  EXPECT_EQ(block(b)[4], 0);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(block(b))), 4u);
}

TEST_F(ClockServicesTest, MillisecondsAdvanceWithTheMonotonicClock) {
  call(SVC_GET_MILLISECONDS);
  const uint32_t first = regs().d(0x3C);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  call(SVC_GET_MILLISECONDS);
  // Unsigned subtraction stays right when the counter wraps between the calls: from 0xFFFFFFF0 to
  // 0x2C gives 60.
  const uint32_t elapsed = regs().d(0x3C) - first;  // modulo 2^32
  const auto measured =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(elapsed, 59u);
  // The measured time starts after the first call and is rounded down, so the service may show
  // slightly more. The 2 ms cover both.
  EXPECT_LE(elapsed, static_cast<uint32_t>(measured) + 2);
}

// The pause is the request x 1000 microseconds; a product past 32 bits is
// held at the largest count instead of wrapping round to a short pause.
TEST(SleepDuration, IsTheRequestInMicrosecondsHeldAtThe32BitLimit) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0, 0},
      {1, 1000},
      {250, 250'000},
      {10'001, 10'001'000},
      {4294967, 4'294'967'000},
      {4294968, 0xFFFFFFFF},
      {0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (auto [requested, granted] : cases) EXPECT_EQ(sleep_duration_us(requested), granted) << requested;
}

class SleepTest : public test::RuntimeFixture {
 protected:
  // The hook below captures nothing, so it can reach only static members. These outlive a single
  // test, which is why SetUp resets the count.
  static inline int flushes = 0;
  static inline std::chrono::steady_clock::time_point flushed_at;
  void SetUp() override {
    flushes = 0;
    runtime().host_services.flush_before_sleep = [](Runtime&) {
      ++flushes;
      flushed_at = std::chrono::steady_clock::now();
    };
  }
};

TEST_F(SleepTest, ZeroNeitherWaitsNorFlushes) {
  regs().set_d(0x3C, 0);
  call(SVC_SLEEP_MS);
  EXPECT_EQ(flushes, 0);
}

TEST_F(SleepTest, FlushesBeforeThePause) {
  regs().set_d(0x3C, 30);
  call(SVC_SLEEP_MS);
  const auto returned = std::chrono::steady_clock::now();
  ASSERT_EQ(flushes, 1);
  // The gap is measured from the moment of the flush. A flush made after or during the pause would
  // leave less than 30 ms here.
  EXPECT_GE(returned - flushed_at, std::chrono::milliseconds(30));
}

// A long pause ends as soon as the queue is replaced (a quit request or
// termination) or the thread is asked to stop, whether that comes during the
// pause or earlier in the same run; the measured wait is far below the pause
// asked for.
TEST_F(SleepTest, AQuitOrAStopEndsALongPauseAtOnce) {
  const struct {
    const char* what;
    std::function<void(VmThreadState&)> interrupt;
  } cases[] = {
      {"quit request", [](VmThreadState& vm) { vm.replace_queue_pending(EV_CLOSE_REQUEST); }},
      {"termination", [](VmThreadState& vm) { vm.replace_queue_pending(EV_QUIT); }},
      {"stop", [](VmThreadState& vm) { vm.request_stop(); }},
  };
  VmThreadState& vm = runtime().vm;
  for (const auto& c : cases) {
    for (const bool before_the_pause : {false, true}) {
      vm.stop_requested.store(false);
      vm.run_generation.store(vm.generation.load());  // a run taken now
      regs().set_d(0x3C, 600'000);                    // ten minutes
      const auto start = std::chrono::steady_clock::now();
      std::thread interrupter;
      if (before_the_pause) {
        c.interrupt(vm);
      } else {
        interrupter = std::thread([&vm, &c] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          c.interrupt(vm);
        });
      }
      call(SVC_SLEEP_MS);
      if (interrupter.joinable()) interrupter.join();
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
          << c.what << (before_the_pause ? " before the pause" : " during the pause");
    }
  }
  vm.stop_requested.store(false);
}

TEST_F(SleepTest, WithoutAHookTheSleepStillHappens) {
  // An empty hook has to be skipped and not called. The count stays 0 because nothing else raises
  // it.
  runtime().host_services.flush_before_sleep = nullptr;
  regs().set_d(0x3C, 1);
  call(SVC_SLEEP_MS);
  EXPECT_EQ(flushes, 0);
}

}  // namespace
}  // namespace orva
