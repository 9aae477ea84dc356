#include "pascal/model/Symbols.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "log/CaseText.h"
#include "pascal/model/SharedText.h"

namespace korvane {

namespace {

// Never destroyed: lists may still be searched while statics are torn down
// at exit.
struct TkvSymbolTable {
  std::mutex lock;
  // Symbol n names *texts[n - 1], the first spelling met, kept as a shared
  // text: declared names are shared texts already, and shared texts stay
  // where they are, so the index's views stay valid.
  std::vector<const std::string*> texts;
  absl::flat_hash_map<std::string_view, TkvSymbol, TkvCaseBlindHash, TkvCaseBlindEqual> index;
  std::atomic<uint32_t> count{0};
};

TkvSymbolTable& Table() {
  static auto* table = new TkvSymbolTable;
  return *table;
}

// Names come in runs (a file's own identifiers, the members of one class): a
// small cache per thread answers most without the lock.
struct TkvRecentSymbol {
  const std::string* text = nullptr;
  TkvSymbol symbol = 0;
};
constexpr size_t kRecentSlots = 1024;

TkvRecentSymbol& RecentSlot(size_t aHash) {
  thread_local TkvRecentSymbol recent[kRecentSlots];
  return recent[aHash & (kRecentSlots - 1)];
}

TkvSymbol Lookup(std::string_view aText, bool aMake) {
  if (aText.empty()) return 0;
  const size_t hash = CaseBlindHash(aText);
  TkvRecentSymbol& slot = RecentSlot(hash);
  if (slot.text && SameText(*slot.text, aText)) return slot.symbol;
  TkvSymbolTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.index.find(aText, hash);
  if (found != table.index.end()) {
    slot = {table.texts[found->second - 1], found->second};
    return found->second;
  }
  if (!aMake) return 0;
  const std::string& made = TkvSharedText(aText).str();
  table.texts.push_back(&made);
  const auto symbol = static_cast<TkvSymbol>(table.texts.size());
  table.index.emplace(std::string_view(made), symbol);
  table.count.store(symbol, std::memory_order_release);
  slot = {&made, symbol};
  return symbol;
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

TkvSymbol TkvLookupName::Symbol() const {
  if (FSymbol) return FSymbol;
  const uint32_t count = TkvSymbols::Count();
  if (count == FMissedAt) return 0;
  FSymbol = TkvSymbols::Find(FText);
  if (!FSymbol) FMissedAt = count;
  return FSymbol;
}

}  // namespace korvane
