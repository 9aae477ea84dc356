#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace korvane {

// A hash index of entries that live elsewhere and never move, which any
// thread searches without a lock while one thread at a time (under the
// owner's lock) adds to it. Nothing is removed. A full table is replaced by
// one twice its size; the old one stays readable until the index dies, as a
// search may still be in it. A search that finds nothing may have missed an
// entry added meanwhile: a caller that must know looks again under the lock.
// `THash` gives an entry's hash, the one it is searched by.
template <class TEntry, class THash>
class TkvReadMostlyIndex {
 public:
  TkvReadMostlyIndex() = default;
  TkvReadMostlyIndex(const TkvReadMostlyIndex&) = delete;
  TkvReadMostlyIndex& operator=(const TkvReadMostlyIndex&) = delete;

  // The entry with `aHash` that `aMatches`, or null.
  template <class TMatches>
  const TEntry* Find(size_t aHash, const TMatches& aMatches) const {
    const Table* table = FCurrent.load(std::memory_order_acquire);
    if (!table) return nullptr;
    const uintptr_t tag = TagOf(aHash);
    for (size_t i = aHash & table->mask;; i = (i + 1) & table->mask) {
      const uintptr_t slot = table->slots[i].load(std::memory_order_acquire);
      if (!slot) return nullptr;
      if ((slot & kTagMask) != tag) continue;
      const auto* entry = reinterpret_cast<const TEntry*>(slot & ~kTagMask);
      if (aMatches(*entry)) return entry;
    }
  }

  // Adds `aEntry`, which has `aHash` and which no search finds yet; the
  // caller holds the lock that keeps adders apart.
  void Add(const TEntry* aEntry, size_t aHash) {
    const Table* table = FCurrent.load(std::memory_order_relaxed);
    // At most two thirds full, so that a search that misses stops soon.
    if (!table || 3 * (FCount + 1) > 2 * (table->mask + 1)) table = Grow(table);
    Place(*table, aEntry, aHash);
    ++FCount;
  }

 private:
  // A slot holds an entry's address with bits of its hash in the top bits,
  // which addresses leave free, so that a search reads only the entries
  // whose hash is likely theirs.
  static constexpr int kTagShift = 48;
  static constexpr uintptr_t kTagMask = ~uintptr_t(0) << kTagShift;
  static uintptr_t TagOf(size_t aHash) { return uintptr_t(aHash >> 32) << kTagShift; }

  struct Table {
    explicit Table(size_t aSize)
        : mask(aSize - 1), slots(std::make_unique<std::atomic<uintptr_t>[]>(aSize)) {}
    size_t mask;
    std::unique_ptr<std::atomic<uintptr_t>[]> slots;
  };

  static void Place(const Table& aTable, const TEntry* aEntry, size_t aHash) {
    const auto address = reinterpret_cast<uintptr_t>(aEntry);
    if (address & kTagMask) throw std::bad_alloc();
    size_t i = aHash & aTable.mask;
    while (aTable.slots[i].load(std::memory_order_relaxed)) i = (i + 1) & aTable.mask;
    aTable.slots[i].store(address | TagOf(aHash), std::memory_order_release);
  }

  // Growing hashes every entry again: it happens a few dozen times a run.
  const Table* Grow(const Table* aOld) {
    auto grown = std::make_unique<Table>(aOld ? 2 * (aOld->mask + 1) : size_t(1024));
    if (aOld)
      for (size_t i = 0; i <= aOld->mask; ++i)
        if (const uintptr_t slot = aOld->slots[i].load(std::memory_order_relaxed)) {
          const auto* entry = reinterpret_cast<const TEntry*>(slot & ~kTagMask);
          Place(*grown, entry, THash{}(*entry));
        }
    const Table* made = grown.get();
    FTables.push_back(std::move(grown));
    FCurrent.store(made, std::memory_order_release);
    return made;
  }

  std::atomic<const Table*> FCurrent{nullptr};
  std::vector<std::unique_ptr<Table>> FTables;
  size_t FCount = 0;
};

}  // namespace korvane
