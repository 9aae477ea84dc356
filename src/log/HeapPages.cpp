#include "log/HeapPages.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>

#ifdef KORVANE_MIMALLOC
#include <mimalloc.h>
#endif

namespace korvane {

namespace {

#ifdef KORVANE_MIMALLOC
// The heap takes its memory from this range, in blocks it claims in
// address order; claiming a block writes its first page.
constexpr uint64_t kHeapRangeBytes = uint64_t(64) << 30;
constexpr uint64_t kBlockBytes = uint64_t(32) << 20;
// The first huge page of a block is left to the heap, so that whether the
// heap has claimed the block can be told by its residency.
constexpr uint64_t kSentinelBytes = uint64_t(2) << 20;
// How many blocks past the populated ones are looked at for a claim: a
// large object takes several blocks at once.
constexpr uint64_t kScanBlocks = 8;

struct TkvHeapRange {
  char* start = nullptr;
  uint64_t blocks = 0;
  // What one helper at a time knows of the range, kept from run to run.
  std::mutex helping;
  // The highest block the heap has claimed, and how far the range is
  // populated from its start.
  uint64_t frontier = 0;
  uint64_t populated = 0;
};

// Made once a process, at start or on first need: the heap cannot give a
// range back.
TkvHeapRange& HeapRange() {
  static TkvHeapRange* range = [] {
    auto* made = new TkvHeapRange;
    const uint64_t bytes = kHeapRangeBytes + kBlockBytes;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return made;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    char* aligned = reinterpret_cast<char*>((at + kBlockBytes - 1) & ~(kBlockBytes - 1));
    ::madvise(aligned, kHeapRangeBytes, MADV_HUGEPAGE);
    // Populating needs a kernel from 5.14 on; the range is only handed to
    // the heap when it works.
    if (::madvise(aligned + kSentinelBytes, 4096, MADV_POPULATE_WRITE) != 0 ||
        !mi_manage_os_memory(aligned, kHeapRangeBytes, true, false, true, -1)) {
      ::munmap(p, bytes);
      return made;
    }
    made->start = aligned;
    made->blocks = kHeapRangeBytes / kBlockBytes;
    return made;
  }();
  return *range;
}

bool Claimed(const TkvHeapRange& aRange, uint64_t aBlock) {
  unsigned char resident = 0;
  return ::mincore(aRange.start + aBlock * kBlockBytes, 4096, &resident) == 0 && (resident & 1);
}
#endif

}  // namespace

void UseLargeHeapPages() {
#ifdef KORVANE_MIMALLOC
  mi_option_enable(mi_option_large_os_pages);
  HeapRange();
#endif
}

TkvHeapPrefault::TkvHeapPrefault() {
#ifdef KORVANE_MIMALLOC
  if (!HeapRange().start) return;
  FHelper = std::thread([this] { Work(); });
#endif
}

TkvHeapPrefault::~TkvHeapPrefault() {
  if (!FHelper.joinable()) return;
  {
    std::lock_guard hold(FLock);
    FStopping = true;
  }
  FWake.notify_all();
  FHelper.join();
}

void TkvHeapPrefault::Work() {
#ifdef KORVANE_MIMALLOC
  using Clock = std::chrono::steady_clock;
  TkvHeapRange& range = HeapRange();
  const uint64_t rangeBytes = range.blocks * kBlockBytes;
  std::unique_lock helping(range.helping, std::try_to_lock);
  // When the last block was claimed and how long the one before it lasted.
  Clock::time_point claimed = Clock::now();
  double lastBlockSeconds = 0;
  std::unique_lock hold(FLock);
  while (!FStopping) {
    hold.unlock();
    if (helping) {
      // Blocks are claimed in address order, though a large object's later
      // blocks show no sign of it: the highest claimed block near the front.
      const uint64_t reach = std::min(range.blocks, range.populated / kBlockBytes + kScanBlocks);
      for (uint64_t b = range.frontier + 1; b < reach; ++b) {
        if (!Claimed(range, b)) continue;
        const Clock::time_point now = Clock::now();
        lastBlockSeconds =
            std::chrono::duration<double>(now - claimed).count() / double(b - range.frontier);
        claimed = now;
        range.frontier = b;
      }
      // Where in its last block the heap has got to, judged by how fast it
      // went through the one before (until that is known, its start); the
      // pages ahead of that are made ready.
      double share = 0;
      if (lastBlockSeconds > 0)
        share = std::min(
            1.0, std::chrono::duration<double>(Clock::now() - claimed).count() / lastBlockSeconds);
      const uint64_t reached = range.frontier * kBlockBytes + uint64_t(share * double(kBlockBytes));
      const uint64_t wanted = std::min(rangeBytes, reached + kAheadBytes);
      // Populating writes no byte: pages the heap already uses keep what
      // they hold.
      for (; range.populated < wanted; range.populated += kSentinelBytes)
        if (range.populated % kBlockBytes != 0)
          ::madvise(range.start + range.populated, kSentinelBytes, MADV_POPULATE_WRITE);
    }
    hold.lock();
    FWake.wait_for(hold, std::chrono::milliseconds(2));
  }
#endif
}

}  // namespace korvane
