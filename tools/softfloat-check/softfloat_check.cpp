// softfloat-check: compares the software single-precision routines with the
// host's binary32 arithmetic (and the machine's NaN rules) over every square
// root operand and over N biased random operand pairs per two-operand
// routine, on all cores, and prints the mismatches per routine.
//
//   softfloat-check [--pairs N] [--threads T] [--seed S] [--no-sqrt]
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "softfloat-check/float_oracle.h"

namespace {

using namespace orva::softfloat_check;

// Totals for one routine, shared by its worker threads. The counters are atomic, while printed may
// only be touched under print_lock.
struct Tally {
  std::atomic<uint64_t> checked{0};
  std::atomic<uint64_t> mismatches{0};
  std::mutex print_lock;
  int printed = 0;

  void report(Routine r, uint32_t a, uint32_t b, uint32_t got, uint32_t want) {
    std::lock_guard<std::mutex> hold(print_lock);
    // Only the first five mismatches of a routine are printed; the workers still count the rest.
    if (printed++ < 5) {
      std::printf("  mismatch %s(0x%08X, 0x%08X) = 0x%08X, expected 0x%08X\n", routine_name(r), a, b, got, want);
    }
  }
};

// Tests every pattern in [begin, end). The counter has 64 bits because the end of the full range,
// 2^32, does not fit in 32; a narrower one would wrap to 0 and never finish.
uint64_t check_range(Routine r, uint64_t begin, uint64_t end, Tally& t) {
  uint64_t bad = 0;
  for (uint64_t x = begin; x < end; ++x) {
    const uint32_t a = static_cast<uint32_t>(x);
    const uint32_t want = expected_result(r, a, 0);
    const uint32_t got = run_soft(r, a, 0);
    if (got != want) {
      ++bad;
      t.report(r, a, 0, got, want);
    }
  }
  return bad;
}

// The partner is drawn from the same generator and depends on a, so the order of the two draws
// matters. Equal seeds and counts give equal pairs.
uint64_t check_random(Routine r, uint64_t count, uint64_t seed, Tally& t) {
  PatternGenerator gen(seed);
  uint64_t bad = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t a = gen.operand();
    const uint32_t b = gen.partner(r, a);
    const uint32_t want = expected_result(r, a, b);
    const uint32_t got = run_soft(r, a, b);
    if (got != want) {
      ++bad;
      t.report(r, a, b, got, want);
    }
  }
  return bad;
}

// Splits [0, total) into one contiguous part per thread. Multiplying before dividing leaves no
// gaps: 10 items on 4 threads give 0-2, 2-5, 5-7 and 7-10, each end exclusive. The product total *
// threads must fit in 64 bits.
template <typename Work>
void run_parallel(unsigned threads, uint64_t total, Tally& t, Work work) {
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) {
    const uint64_t begin = total * i / threads;
    const uint64_t end = total * (i + 1) / threads;
    // i, begin and end are copied because they change with each pass of the loop. The references
    // to t and work stay valid because every thread is joined before the return.
    pool.emplace_back([&, i, begin, end] {
      t.mismatches += work(i, begin, end);
      t.checked += end - begin;
    });
  }
  for (auto& th : pool) th.join();
}

void usage() {
  std::fprintf(stderr, "usage: softfloat-check [--pairs N] [--threads T] [--seed S] [--no-sqrt]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t pairs = 1'000'000'000;
  unsigned threads = std::thread::hardware_concurrency();
  uint64_t seed = 1;
  bool sqrt_all = true;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    // An option given last without its value fails has_value and ends up in usage().
    if (!std::strcmp(argv[i], "--pairs") && has_value) {
      pairs = std::strtoull(argv[++i], nullptr, 10);
    } else if (!std::strcmp(argv[i], "--threads") && has_value) {
      threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (!std::strcmp(argv[i], "--seed") && has_value) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (!std::strcmp(argv[i], "--no-sqrt")) {
      sqrt_all = false;
    } else {
      usage();
    }
  }
  // hardware_concurrency may return 0 when the count is unknown, and "--threads 0" or a word
  // instead of a number gives 0 too.
  if (threads == 0) threads = 1;

  // The host is the reference only if it keeps subnormals and rounds to
  // nearest even.
  if (run_host(Routine::Mul, 0x00000001u, 0x3F800000u) != 0x00000001u ||
      run_host(Routine::Add, 0x3F800001u, 0x33800000u) != 0x3F800002u) {
    // The first probe multiplies the smallest subnormal by 1.0, which must return it unchanged.
    // The second adds 2^-24 to 1 + 2^-23, exactly halfway between two floats, and must go up to
    // the even pattern 0x3F800002.
    std::fprintf(stderr, "softfloat-check: the host flushes subnormals or does not round to nearest even\n");
    return 2;
  }

  uint64_t total_bad = 0;
  auto finish = [&](const char* name, Tally& t, std::chrono::steady_clock::time_point start) {
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-5s %llu checked, %llu mismatches (%.1f s)\n", name,
                static_cast<unsigned long long>(t.checked.load()), static_cast<unsigned long long>(t.mismatches.load()),
                secs);
    std::fflush(stdout);
    total_bad += t.mismatches;
  };

  std::printf("softfloat-check: %u threads, %llu random pairs per routine, seed %llu%s\n", threads,
              static_cast<unsigned long long>(pairs), static_cast<unsigned long long>(seed),
              sqrt_all ? ", all 2^32 square roots" : "");
  std::fflush(stdout);

  if (sqrt_all) {
    Tally t;
    const auto start = std::chrono::steady_clock::now();
    run_parallel(threads, uint64_t{1} << 32, t,
                 [&](unsigned, uint64_t b, uint64_t e) { return check_range(Routine::Sqrt, b, e, t); });
    finish("sqrt", t, start);
  }
  for (Routine r : {Routine::Add, Routine::Sub, Routine::Mul, Routine::Div}) {
    Tally t;
    const auto start = std::chrono::steady_clock::now();
    run_parallel(threads, pairs, t, [&](unsigned i, uint64_t b, uint64_t e) {
      // Each thread and routine gets its own seed. As i is part of it, repeating a run takes the
      // same --threads and --pairs as well as the same --seed.
      const uint64_t s = seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(r) * 1000003u + i;
      return check_random(r, e - b, s, t);
    });
    finish(routine_name(r), t, start);
  }
  return total_bad == 0 ? 0 : 1;
}
