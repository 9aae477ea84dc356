#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace korvane {

// A hash table of entries that never move once added, which any thread
// searches without a lock while one thread at a time adds to it. Nothing is
// removed. A full index is replaced by one twice its size; the old one stays
// readable until the table dies, as a search may still be in it. A search
// that finds nothing may have missed an entry added meanwhile; FindOrAdd
// looks again under the lock. `THash` gives an entry's hash, the one it is
// searched by.
template <class TEntry, class THash>
class TkvReadMostlyTable {
 public:
  TkvReadMostlyTable() = default;
  TkvReadMostlyTable(const TkvReadMostlyTable&) = delete;
  TkvReadMostlyTable& operator=(const TkvReadMostlyTable&) = delete;

  // The entry with `aHash` that `aMatches`, or null.
  template <class TMatches>
  const TEntry* Find(size_t aHash, const TMatches& aMatches) const {
    const Index* index = FCurrent.load(std::memory_order_acquire);
    if (!index) return nullptr;
    const uintptr_t tag = TagOf(aHash);
    for (size_t i = aHash & index->mask;; i = (i + 1) & index->mask) {
      const uintptr_t slot = index->slots[i].load(std::memory_order_acquire);
      if (!slot) return nullptr;
      if ((slot & kTagMask) != tag) continue;
      const auto* entry = reinterpret_cast<const TEntry*>(slot & ~kTagMask);
      if (aMatches(*entry)) return entry;
    }
  }

  // The entry with `aHash` that `aMatches`; when there is none, adds the
  // one `aMake` gives, which must match, and sets `aAdded`.
  template <class TMatches, class TMake>
  const TEntry& FindOrAdd(size_t aHash, const TMatches& aMatches, const TMake& aMake,
                          bool* aAdded = nullptr) {
    if (const TEntry* found = Find(aHash, aMatches)) return *found;
    std::lock_guard<std::mutex> hold(FLock);
    if (const TEntry* found = Find(aHash, aMatches)) return *found;
    const TEntry& made = FEntries.emplace_back(aMake());
    Add(&made, aHash);
    if (aAdded) *aAdded = true;
    return made;
  }

 private:
  // Under the lock.
  void Add(const TEntry* aEntry, size_t aHash) {
    const Index* index = FCurrent.load(std::memory_order_relaxed);
    // At most two thirds full, so that a search that misses stops soon.
    if (!index || 3 * FEntries.size() > 2 * (index->mask + 1)) index = Grow(index);
    Place(*index, aEntry, aHash);
  }

  // A slot holds an entry's address with bits of its hash in the top bits,
  // which addresses leave free, so that a search reads only the entries
  // whose hash is likely theirs.
  static constexpr int kTagShift = 48;
  static constexpr uintptr_t kTagMask = ~uintptr_t(0) << kTagShift;
  static uintptr_t TagOf(size_t aHash) { return uintptr_t(aHash >> 32) << kTagShift; }

  struct Index {
    explicit Index(size_t aSize)
        : mask(aSize - 1), slots(std::make_unique<std::atomic<uintptr_t>[]>(aSize)) {}
    size_t mask;
    std::unique_ptr<std::atomic<uintptr_t>[]> slots;
  };

  static void Place(const Index& aIndex, const TEntry* aEntry, size_t aHash) {
    const auto address = reinterpret_cast<uintptr_t>(aEntry);
    if (address & kTagMask) throw std::bad_alloc();
    size_t i = aHash & aIndex.mask;
    while (aIndex.slots[i].load(std::memory_order_relaxed)) i = (i + 1) & aIndex.mask;
    aIndex.slots[i].store(address | TagOf(aHash), std::memory_order_release);
  }

  // Growing hashes every entry again: it happens a few dozen times a run.
  const Index* Grow(const Index* aOld) {
    auto grown = std::make_unique<Index>(aOld ? 2 * (aOld->mask + 1) : size_t(1024));
    if (aOld)
      for (size_t i = 0; i <= aOld->mask; ++i)
        if (const uintptr_t slot = aOld->slots[i].load(std::memory_order_relaxed)) {
          const auto* entry = reinterpret_cast<const TEntry*>(slot & ~kTagMask);
          Place(*grown, entry, THash{}(*entry));
        }
    const Index* made = grown.get();
    FIndexes.push_back(std::move(grown));
    FCurrent.store(made, std::memory_order_release);
    return made;
  }

  // Searches read only this; it has a cache line of its own, so that an
  // adder's writes to the fields below do not take it from other cores.
  alignas(64) std::atomic<const Index*> FCurrent{nullptr};
  // Held while an entry is added.
  alignas(64) std::mutex FLock;
  // A deque keeps each entry where it was made.
  std::deque<TEntry> FEntries;
  std::vector<std::unique_ptr<Index>> FIndexes;
};

}  // namespace korvane
