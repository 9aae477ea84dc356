#include "pascal/source/BulkMemory.h"

#include <sys/mman.h>

#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace korvane {

namespace bulk_detail {
std::atomic<char*> gRangeBase{nullptr};
}  // namespace bulk_detail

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

// Address space for the addressable regions: reserved once without memory
// behind it; a region gets memory when carved and gives it back when freed,
// and its addresses are handed out again.
class AddressRange {
 public:
  // `size` bytes of the range, huge-page aligned, or null when it is full.
  char* Take(size_t size) {
    if (!base_) Reserve();
    for (size_t i = 0; i < free_.size(); ++i) {
      if (free_[i].size < size) continue;
      char* p = free_[i].start;
      free_[i].start += size;
      free_[i].size -= size;
      if (free_[i].size == 0) free_.erase(free_.begin() + long(i));
      return Commit(p, size);
    }
    if (next_ + size > base_ + bulk_detail::kRangeBytes) return nullptr;
    char* p = next_;
    next_ += size;
    return Commit(p, size);
  }

  // Drops the memory behind `size` bytes at `p` and keeps their addresses.
  void Give(char* p, size_t size) {
    ::mmap(p, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
    free_.push_back({p, size});
  }

 private:
  struct Span {
    char* start;
    size_t size;
  };

  void Reserve() {
    const size_t mapped = bulk_detail::kRangeBytes + kHugePage;
    void* p =
        ::mmap(nullptr, mapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    auto aligned = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    base_ = reinterpret_cast<char*>(aligned);
    // The first huge page stays unused, so that no object is named 0.
    next_ = base_ + kHugePage;
    bulk_detail::gRangeBase.store(base_, std::memory_order_relaxed);
  }

  static char* Commit(char* p, size_t size) {
    if (::mprotect(p, size, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
    return p;
  }

  char* base_ = nullptr;
  char* next_ = nullptr;
  std::vector<Span> free_;
};

class BulkPool {
 public:
  explicit BulkPool(AddressRange* range) : range_(range) {}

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
    if (range_)
      range_->Give(r.start, r.size);
    else
      ::munmap(r.base, r.mapped);
    r = Region{};
    free_.push_back(block.region);
  }

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  uint32_t NewRegion(size_t size) {
    size = (size + kHugePage - 1) & ~(kHugePage - 1);
    Region r;
    if (range_) {
      r.start = range_->Take(size);
      if (!r.start) throw std::bad_alloc();
    } else {
      size_t mapped = size + kHugePage;
      void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      r.base = static_cast<char*>(p);
      r.mapped = mapped;
      uintptr_t aligned = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
      r.start = reinterpret_cast<char*>(aligned);
    }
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
    BulkBlock b{r.start + r.used, id, range_ != nullptr};
    r.used += bytes;
    ++r.live;
    return b;
  }

  AddressRange* range_;
  std::vector<Region> regions_;
  std::vector<uint32_t> free_;
  uint32_t current_ = kNone;
};

struct BulkPools {
  std::mutex lock;
  AddressRange range;
  BulkPool addressable{&range};
  BulkPool plain{nullptr};
};

// Never destroyed: files may still release their blocks while statics are
// torn down at exit.
BulkPools& Pools() {
  static BulkPools* pools = new BulkPools;
  return *pools;
}

}  // namespace

namespace {

// Entries are never removed: a slot names its address, whatever lives there
// now, so a stale one is harmless, and the table grows only with the
// distinct addresses met.
struct LooseAddresses {
  std::mutex lock;
  std::unordered_map<const void*, uint32_t> slots;
  std::vector<const void*> addresses;
};

LooseAddresses& Loose() {
  static LooseAddresses* loose = new LooseAddresses;
  return *loose;
}

// A slot and its address never change, so each thread keeps the last pair
// it met: the lines the directive pass makes on its stack for a directive's
// words name the same address time after time.
struct LastLoose {
  const void* address = nullptr;
  uint32_t slot = 0;
};

}  // namespace

uint32_t LooseSlot(const void* p) {
  thread_local LastLoose last;
  if (p && p == last.address) return last.slot;
  LooseAddresses& l = Loose();
  std::lock_guard<std::mutex> hold(l.lock);
  auto [it, added] = l.slots.try_emplace(p, uint32_t(l.addresses.size()));
  if (added) {
    if (l.addresses.size() >= (size_t(1) << 31)) throw std::bad_alloc();
    l.addresses.push_back(p);
  }
  last = {p, it->second};
  return it->second;
}

void* LooseAddress(uint32_t slot) {
  thread_local LastLoose last;
  if (last.address && slot == last.slot) return const_cast<void*>(last.address);
  LooseAddresses& l = Loose();
  std::lock_guard<std::mutex> hold(l.lock);
  last = {l.addresses[slot], slot};
  return const_cast<void*>(last.address);
}

BulkBlock AllocateBulk(size_t bytes, bool addressable) {
  BulkPools& p = Pools();
  std::lock_guard<std::mutex> hold(p.lock);
  return addressable ? p.addressable.Allocate(bytes) : p.plain.Allocate(bytes);
}

void ReleaseBulk(const BulkBlock& block) {
  BulkPools& p = Pools();
  std::lock_guard<std::mutex> hold(p.lock);
  if (block.addressable)
    p.addressable.Release(block);
  else
    p.plain.Release(block);
}

}  // namespace korvane
