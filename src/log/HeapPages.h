#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace korvane {

// An analysis of a large project keeps gigabytes of small objects alive;
// a heap on large pages saves most of the page faults and TLB misses that
// would cost. Call first thing in a program's main: it gives the heap one
// reserved range on large pages for all it takes from the system, which it
// keeps and reuses instead of returning freed pages to be cleared again.
// Does nothing where the program keeps the system's allocator (the
// sanitizer builds).
void UseLargeHeapPages();

// The kernel clears a fresh page when it is first written, on the thread
// that writes it: a large analysis spends a quarter of its time there.
// While one lives, a helper thread faults in the heap's next pages ahead of
// the analysis, so that with a core to spare the analysis finds them ready.
// It stays a few megabytes ahead of where it judges the heap has got to,
// so the memory it holds unused is bounded. Does nothing where the heap or the kernel does
// not allow it.
class TkvHeapPrefault {
 public:
  TkvHeapPrefault();
  ~TkvHeapPrefault();
  TkvHeapPrefault(const TkvHeapPrefault&) = delete;
  TkvHeapPrefault& operator=(const TkvHeapPrefault&) = delete;

 private:
  // How far past the start of the block the heap took last it stays ahead.
  static constexpr uint64_t kAheadBytes = uint64_t(16) << 20;
  void Work();

  std::mutex FLock;
  std::condition_variable FWake;
  bool FStopping = false;
  std::thread FHelper;
};

}  // namespace korvane
