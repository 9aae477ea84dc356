#include "pascal/source/BulkMemory.h"

#include <sys/mman.h>

#include <mutex>
#include <new>
#include <vector>

namespace korvane {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kRegionSize = size_t(64) << 20;
constexpr size_t kAlign = 64;

struct Region {
  char* base = nullptr;
  size_t mapped = 0;  // bytes mapped, including the alignment slack
  char* start = nullptr;
  size_t size = 0;
  size_t used = 0;
  size_t live = 0;
};

class BulkPool {
 public:
  BulkBlock Allocate(size_t bytes) {
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (bytes == 0) bytes = kAlign;
    if (bytes > kRegionSize / 4) return Carve(NewRegion(bytes), bytes);
    if (current_ == kNone || regions_[current_].size - regions_[current_].used < bytes)
      current_ = NewRegion(kRegionSize);
    return Carve(current_, bytes);
  }

  void Release(const BulkBlock& block) {
    if (!block.data || block.region >= regions_.size()) return;
    Region& r = regions_[block.region];
    if (--r.live > 0) return;
    if (block.region == current_) {
      r.used = 0;  // keep the current region for reuse
      return;
    }
    ::munmap(r.base, r.mapped);
    r = Region{};
    free_.push_back(block.region);
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  uint32_t NewRegion(size_t size) {
    size = (size + kHugePage - 1) & ~(kHugePage - 1);
    size_t mapped = size + kHugePage;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    Region r;
    r.base = static_cast<char*>(p);
    r.mapped = mapped;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    r.start = reinterpret_cast<char*>(aligned);
    r.size = size;
    ::madvise(r.start, r.size, MADV_HUGEPAGE);
    uint32_t id;
    if (!free_.empty()) {
      id = free_.back();
      free_.pop_back();
      regions_[id] = r;
    } else {
      id = uint32_t(regions_.size());
      regions_.push_back(r);
    }
    return id;
  }

  BulkBlock Carve(uint32_t id, size_t bytes) {
    Region& r = regions_[id];
    BulkBlock b{r.start + r.used, id};
    r.used += bytes;
    ++r.live;
    return b;
  }

  std::vector<Region> regions_;
  std::vector<uint32_t> free_;
  uint32_t current_ = kNone;
};

// Never destroyed: files may still release their blocks while statics are
// torn down at exit.
BulkPool& Pool() {
  static BulkPool* pool = new BulkPool;
  return *pool;
}

// Files are read on worker threads and freed on the analysis's thread.
std::mutex& PoolMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

}  // namespace

BulkBlock AllocateBulk(size_t bytes) {
  std::lock_guard lock(PoolMutex());
  return Pool().Allocate(bytes);
}

void ReleaseBulk(const BulkBlock& block) {
  std::lock_guard lock(PoolMutex());
  Pool().Release(block);
}

}  // namespace korvane
