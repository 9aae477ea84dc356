#include "pascal/model/Symbols.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "log/CaseText.h"
#include "pascal/model/HeldText.h"
#include "pascal/model/SharedText.h"

namespace korvane {

namespace {

// A name in the index with its case-blind hash, so that growing the index
// hashes nothing again and reads no name.
struct TkvHashedName {
  const std::string* text;
  size_t hash;
};
struct TkvHashedNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view aText) const { return CaseBlindHash(aText); }
  size_t operator()(const TkvHashedName& aName) const { return aName.hash; }
};
struct TkvHashedNameEqual {
  using is_transparent = void;
  static std::string_view View(std::string_view aText) { return aText; }
  static std::string_view View(const TkvHashedName& aName) { return *aName.text; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return SameText(View(a), View(b));
  }
};

// A part of the table: names are split by hash, so that threads seldom wait
// for one another's look-ups. Each name is kept as the shared text of its
// first spelling met: declared names are shared texts already, and shared
// texts stay where they are.
struct TkvSymbolShard {
  std::mutex lock;
  absl::flat_hash_map<TkvHashedName, TkvSymbol, TkvHashedNameHash, TkvHashedNameEqual> index;
};

constexpr int kShardBits = 4;

// Never destroyed: lists may still be searched while statics are torn down
// at exit.
struct TkvSymbolTable {
  TkvSymbolShard shards[size_t(1) << kShardBits];
  std::atomic<uint32_t> count{0};
  TkvSymbolShard& ShardOf(size_t aHash) { return shards[uint64_t(aHash) >> (64 - kShardBits)]; }
};

TkvSymbolTable& Table() {
  static auto* table = new TkvSymbolTable;
  return *table;
}

// Names come in runs (a file's own identifiers, the members of one class): a
// small cache per thread answers most without the lock, and most without
// reading the name, from a copy of it when it is short.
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
  TkvSymbolShard& shard = table.ShardOf(hash);
  std::lock_guard<std::mutex> hold(shard.lock);
  auto found = shard.index.find(aText, hash);
  if (found != shard.index.end()) return slot.Keep(found->first.text, found->second);
  if (!aMake) return 0;
  const std::string& made = TkvSharedText(aText).str();
  // Numbered in the order made, across the shards; 0 stays no symbol.
  const auto symbol = table.count.fetch_add(1, std::memory_order_acq_rel) + 1;
  shard.index.emplace(TkvHashedName{&made, hash}, symbol);
  return slot.Keep(&made, symbol);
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
