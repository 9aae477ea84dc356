#include "pascal/model/SharedText.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <ostream>

#include "absl/container/flat_hash_set.h"
#include "log/CaseText.h"
#include "pascal/model/HeldText.h"

namespace korvane {

namespace {

// The index holds each string's address with its hash, so that growing the
// index (half a million texts on a large program) hashes nothing again and
// reads no string; it is searched by text.
struct TkvTextEntry {
  const std::string* text;
  size_t hash;
};
struct TkvTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view aText) const { return TextHash(aText); }
  size_t operator()(const TkvTextEntry& aEntry) const { return aEntry.hash; }
};
struct TkvTextEqual {
  using is_transparent = void;
  static std::string_view View(std::string_view aText) { return aText; }
  static std::string_view View(const TkvTextEntry& aEntry) { return *aEntry.text; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return View(a) == View(b);
  }
};

// Never destroyed: objects may still read their texts while statics are torn
// down at exit.
struct TkvTextTable {
  std::mutex lock;
  // A deque keeps each string where it was made, so the addresses handed
  // out stay valid.
  std::deque<std::string> texts;
  absl::flat_hash_set<TkvTextEntry, TkvTextHash, TkvTextEqual> index;
};

// Workers name objects too: the table is split by hash so that threads
// seldom wait for one another's look-ups.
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
  const size_t hash = TkvTextHash{}(aText);
  // Objects are named by the million, mostly with names met a moment ago
  // (a file's own identifiers, reserved words): a cache per thread answers
  // most of them without the lock or the table's cache misses.
  thread_local TkvRecentText recent[4096];
  TkvRecentText& slot = recent[hash & 4095];
  if (slot.Holds(aText)) return slot.text;
  TkvTextTable& table = Table(hash);
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.index.find(aText, hash);
  if (found != table.index.end()) return slot.Keep(found->text);
  const std::string& made = table.texts.emplace_back(aText);
  table.index.insert({&made, hash});
  return slot.Keep(&made);
}

std::ostream& operator<<(std::ostream& aOut, const TkvSharedText& aText) {
  return aOut << aText.str();
}

}  // namespace korvane
