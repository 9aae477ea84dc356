#include "pascal/model/Symbols.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "log/CaseText.h"
#include "pascal/model/HeldText.h"
#include "pascal/model/ReadMostlyTable.h"
#include "pascal/model/SharedText.h"

namespace korvane {

namespace {

// A name and its symbol. Each name is kept as the shared text of its first
// spelling met: declared names are shared texts already, and shared texts
// stay where they are.
struct TkvSymbolEntry {
  const std::string* text;
  TkvSymbol symbol;
};
struct TkvSymbolHash {
  size_t operator()(const TkvSymbolEntry& aEntry) const { return CaseBlindHash(*aEntry.text); }
};

constexpr int kShardBits = 4;

// Never destroyed: lists may still be searched while statics are torn down
// at exit.
struct TkvSymbolTable {
  // Names are split by hash into parts, so that threads seldom wait for one
  // another's additions; a name met before is found without a lock.
  TkvReadMostlyTable<TkvSymbolEntry, TkvSymbolHash> shards[size_t(1) << kShardBits];
  // Symbols are numbered in the order made, across the shards; `count`
  // goes up once a symbol can be found, so that a name found to have none
  // while it stays the same still has none.
  alignas(64) std::atomic<uint32_t> made{0};
  alignas(64) std::atomic<uint32_t> count{0};
  auto& ShardOf(size_t aHash) { return shards[uint64_t(aHash) >> (64 - kShardBits)]; }
};

TkvSymbolTable& Table() {
  static auto* table = new TkvSymbolTable;
  return *table;
}

// Names come in runs (a file's own identifiers, the members of one class): a
// small cache per thread answers most without a search of the table, and
// most without reading the name, from a copy of it when it is short.
struct TkvRecentSymbol {
  const std::string* text = nullptr;
  TkvSymbol symbol = 0;
  TkvHeldText<19> copy;

  bool Holds(std::string_view aText) const {
    return copy.Holds(aText, text,
                      [](std::string_view a, std::string_view b) { return SameText(a, b); });
  }
  TkvSymbol Keep(const std::string* aText, TkvSymbol aSymbol) {
    text = aText;
    symbol = aSymbol;
    copy.Keep(*aText);
    return aSymbol;
  }
};
static_assert(sizeof(TkvRecentSymbol) == 32);
constexpr size_t kRecentSlots = 1024;

TkvRecentSymbol& RecentSlot(size_t aHash) {
  thread_local TkvRecentSymbol recent[kRecentSlots];
  return recent[aHash & (kRecentSlots - 1)];
}

TkvSymbol Lookup(std::string_view aText, bool aMake) {
  if (aText.empty()) return 0;
  const size_t hash = CaseBlindHash(aText);
  TkvRecentSymbol& slot = RecentSlot(hash);
  if (slot.Holds(aText)) return slot.symbol;
  TkvSymbolTable& table = Table();
  auto& shard = table.ShardOf(hash);
  const auto same = [aText](const TkvSymbolEntry& aEntry) { return SameText(*aEntry.text, aText); };
  if (!aMake) {
    const TkvSymbolEntry* found = shard.Find(hash, same);
    return found ? slot.Keep(found->text, found->symbol) : 0;
  }
  bool added = false;
  const TkvSymbolEntry& entry = shard.FindOrAdd(
      hash, same,
      [&] {
        // 0 stays no symbol.
        return TkvSymbolEntry{&TkvSharedText(aText).str(),
                              table.made.fetch_add(1, std::memory_order_relaxed) + 1};
      },
      &added);
  if (added) table.count.fetch_add(1, std::memory_order_release);
  return slot.Keep(entry.text, entry.symbol);
}

}  // namespace

TkvSymbol TkvSymbols::Of(std::string_view aText) {
  return Lookup(aText, true);
}

TkvSymbol TkvSymbols::Find(std::string_view aText) {
  return Lookup(aText, false);
}

uint32_t TkvSymbols::Count() {
  return Table().count.load(std::memory_order_acquire);
}

bool TkvLookupName::IsPlain() const {
  if (FPlain == 0) {
    bool plain = !FText.empty();
    for (char c : FText)
      if (c == '.' || c == '<' || c == '/' || c == '\\' || c == ':') plain = false;
    FPlain = plain ? 1 : 2;
  }
  return FPlain == 1;
}

TkvSymbol TkvLookupName::Symbol() const {
  if (FSymbol) return FSymbol;
  const uint32_t count = TkvSymbols::Count();
  if (count == FMissedAt) return 0;
  FSymbol = TkvSymbols::Find(FText);
  if (!FSymbol) FMissedAt = count;
  return FSymbol;
}

}  // namespace korvane
