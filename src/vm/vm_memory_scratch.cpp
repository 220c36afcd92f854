/*
 * Keeps the memory past a mapping's own bytes closed and opens it chunk by chunk as it is touched.
 * Areas are published in a fixed table of atomic slots, which the SIGSEGV handler scans to match a
 * faulting address to its area. The handler and scratch_reset both change an area's ring of open
 * chunks, so each holds the area's busy flag meanwhile. An area needs its base and end set before
 * it is registered, and a reset to close its scratch part.
 */
#include "vm/vm_memory_scratch.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <mutex>

namespace orva {
namespace {

constexpr size_t MAX_AREAS = 64;
std::atomic<ScratchArea*> g_areas[MAX_AREAS];
struct sigaction g_previous {};
std::once_flag g_install_once;
bool g_installed = false;

constexpr char LIMIT_MESSAGE[] =
    "orva: the image used more than 64 MiB of memory beyond its own areas; its oldest pages there are dropped\n";

uint8_t* chunk_address(const ScratchArea& a, uint32_t chunk) { return a.base + uint64_t{chunk} * SCRATCH_CHUNK_BYTES; }

// Opens the chunk holding `offset`, closing the oldest open chunk when the
// budget is spent. Runs in the signal handler: system calls and plain
// memory only.
bool open_chunk(ScratchArea& a, uint64_t offset) {
  const auto chunk = static_cast<uint32_t>(offset / SCRATCH_CHUNK_BYTES);
  // A spin on an atomic flag, because a mutex may not be locked inside a signal handler.
  while (a.busy.test_and_set(std::memory_order_acquire)) {
  }
  if (a.open_count < SCRATCH_BUDGET_CHUNKS) {
    a.open_chunks[a.open_count++] = chunk;
  } else {
    // Access is removed before the pages are dropped; the other way round, another thread could
    // touch the chunk in between and make it resident again.
    uint8_t* victim = chunk_address(a, a.open_chunks[a.oldest]);
    ::mprotect(victim, SCRATCH_CHUNK_BYTES, PROT_NONE);
    ::madvise(victim, SCRATCH_CHUNK_BYTES, MADV_DONTNEED);
    a.open_chunks[a.oldest] = chunk;
    // With 1024 slots, the first chunk over budget replaces slot 0 and moves `oldest` to 1; after
    // slot 1023 it wraps to 0.
    a.oldest = (a.oldest + 1) % SCRATCH_BUDGET_CHUNKS;
    a.closed.fetch_add(1, std::memory_order_relaxed);
    if (!a.reported) {
      a.reported = true;
      [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, LIMIT_MESSAGE, sizeof LIMIT_MESSAGE - 1);
    }
  }
  const bool opened = ::mprotect(chunk_address(a, chunk), SCRATCH_CHUNK_BYTES, PROT_READ | PROT_WRITE) == 0;
  a.busy.clear(std::memory_order_release);
  return opened;
}

void pass_on(int signal, siginfo_t* info, void* context) {
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) return g_previous.sa_sigaction(signal, info, context);
  } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    return g_previous.sa_handler(signal);
  }
  // The default action: the faulting access runs again and ends the process.
  ::signal(signal, SIG_DFL);
}

void on_fault(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (std::atomic<ScratchArea*>& slot : g_areas) {
    ScratchArea* a = slot.load(std::memory_order_acquire);
    if (!a) continue;
    const auto base = reinterpret_cast<uintptr_t>(a->base);
    const uint64_t begin = a->begin.load(std::memory_order_relaxed);
    if (address < base + begin || address >= base + a->end) continue;
    // Returning reruns the faulting access, which now finds the chunk open. If opening failed, the
    // fault goes to the earlier handler instead.
    if (open_chunk(*a, address - base)) return;
    break;
  }
  pass_on(signal, info, context);
}

void install_handler() {
  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  g_installed = ::sigaction(SIGSEGV, &action, &g_previous) == 0;
}

}  // namespace

bool scratch_register(ScratchArea& area) {
  std::call_once(g_install_once, install_handler);
  if (!g_installed) return false;
  for (std::atomic<ScratchArea*>& slot : g_areas) {
    ScratchArea* expected = nullptr;
    // The exchange succeeds only on an empty slot, so two threads registering at once cannot claim
    // the same one.
    if (slot.compare_exchange_strong(expected, &area)) return true;
  }
  return false;
}

void scratch_unregister(ScratchArea& area) {
  for (std::atomic<ScratchArea*>& slot : g_areas) {
    ScratchArea* expected = &area;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

bool scratch_reset(ScratchArea& area, uint64_t begin) {
  // A begin of 100000 becomes 131072, so the bytes between stay open and never count against the
  // budget.
  begin = (begin + SCRATCH_CHUNK_BYTES - 1) / SCRATCH_CHUNK_BYTES * SCRATCH_CHUNK_BYTES;
  if (begin > area.end) begin = area.end;
  while (area.busy.test_and_set(std::memory_order_acquire)) {
  }
  bool ok = ::mprotect(area.base, begin, PROT_READ | PROT_WRITE) == 0;
  if (begin < area.end) {
    ok = ok && ::mprotect(area.base + begin, area.end - begin, PROT_NONE) == 0;
    ::madvise(area.base + begin, area.end - begin, MADV_DONTNEED);
  }
  area.begin.store(begin, std::memory_order_relaxed);
  // The chunks listed were just closed with the rest of the area, so the ring restarts empty.
  area.open_count = 0;
  area.oldest = 0;
  area.reported = false;
  area.closed.store(0, std::memory_order_relaxed);
  area.busy.clear(std::memory_order_release);
  return ok;
}

}  // namespace orva
