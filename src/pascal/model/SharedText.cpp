#include "pascal/model/SharedText.h"

#include <deque>
#include <mutex>
#include <ostream>

#include "absl/container/flat_hash_map.h"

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
  TkvTextTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.index.find(aText);
  if (found != table.index.end()) return found->second;
  const std::string& made = table.texts.emplace_back(aText);
  table.index.emplace(std::string_view(made), &made);
  return &made;
}

std::ostream& operator<<(std::ostream& aOut, const TkvSharedText& aText) {
  return aOut << aText.str();
}

}  // namespace korvane
