#include "pascal/model/SharedText.h"

#include <deque>
#include <mutex>
#include <ostream>

#include "absl/container/flat_hash_map.h"
#include "absl/hash/hash.h"

namespace korvane {

namespace {

// Never destroyed: objects may still read their texts while statics are torn
// down at exit.
struct TkvTextTable {
  std::mutex lock;
  // A deque keeps each string where it was made, so the keys, which view
  // the strings, stay valid.
  std::deque<std::string> texts;
  absl::flat_hash_map<std::string_view, const std::string*> index;
};

TkvTextTable& Table() {
  static auto* table = new TkvTextTable;
  return *table;
}

}  // namespace

const std::string& TkvSharedText::Empty() {
  static const std::string* empty = new std::string;
  return *empty;
}

const std::string* TkvSharedText::Intern(std::string_view aText) {
  if (aText.empty()) return &Empty();
  const size_t hash = absl::Hash<std::string_view>{}(aText);
  // Objects are named by the million, mostly with names met a moment ago
  // (a file's own identifiers, reserved words): a cache per thread answers
  // most of them without the lock or the table's cache misses.
  thread_local const std::string* recent[4096] = {};
  const std::string*& slot = recent[hash & 4095];
  if (slot && *slot == aText) return slot;
  TkvTextTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.index.find(aText, hash);
  if (found != table.index.end()) return slot = found->second;
  const std::string& made = table.texts.emplace_back(aText);
  table.index.emplace(std::string_view(made), &made);
  return slot = &made;
}

std::ostream& operator<<(std::ostream& aOut, const TkvSharedText& aText) {
  return aOut << aText.str();
}

}  // namespace korvane
