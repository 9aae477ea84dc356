#include "pascal/model/SharedText.h"

#include <cstdint>
#include <ostream>

#include "log/CaseText.h"
#include "pascal/model/HeldText.h"
#include "pascal/model/ReadMostlyTable.h"

namespace korvane {

namespace {

// Never destroyed: objects may still read their texts while statics are torn
// down at exit. Workers name objects too: the texts are split by hash into
// tables of their own, so that threads seldom wait for one another's
// additions.
using TkvTextTable = TkvReadMostlyTable<std::string, TkvTextHash>;
constexpr int kShardBits = 4;

TkvTextTable& Table(size_t aHash) {
  static auto* tables = new TkvTextTable[size_t(1) << kShardBits];
  return tables[uint64_t(aHash) >> (64 - kShardBits)];
}

// A text handed out lately, with a copy when it is short.
struct TkvRecentText {
  const std::string* text = nullptr;
  TkvHeldText<23> copy;

  bool Holds(std::string_view aText) const {
    return copy.Holds(aText, text, [](std::string_view a, std::string_view b) { return a == b; });
  }
  const std::string* Keep(const std::string* aText) {
    text = aText;
    copy.Keep(*aText);
    return aText;
  }
};
static_assert(sizeof(TkvRecentText) == 32);

}  // namespace

const std::string& TkvSharedText::Empty() {
  static const std::string* empty = new std::string;
  return *empty;
}

const std::string* TkvSharedText::Intern(std::string_view aText) {
  if (aText.empty()) return &Empty();
  const size_t hash = TextHash(aText);
  // Objects are named by the million, mostly with names met a moment ago
  // (a file's own identifiers, reserved words): a cache per thread answers
  // most of them without the table's cache misses.
  thread_local TkvRecentText recent[4096];
  TkvRecentText& slot = recent[hash & 4095];
  if (slot.Holds(aText)) return slot.text;
  return slot.Keep(&Table(hash).FindOrAdd(
      hash, [aText](const std::string& aEntry) { return aEntry == aText; },
      [aText] { return std::string(aText); }));
}

std::ostream& operator<<(std::ostream& aOut, const TkvSharedText& aText) {
  return aOut << aText.str();
}

}  // namespace korvane
