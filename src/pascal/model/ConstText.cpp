#include "pascal/model/ConstText.h"

#include <mutex>
#include <ostream>
#include <stdexcept>

#include "pascal/model/SharedText.h"

namespace korvane {

namespace {

constexpr size_t kMaxTexts = 4096;

// Entries are written before their id is handed out and never change, so
// reading one needs no lock.
std::string_view gTexts[kMaxTexts];
size_t gCount = 1;

std::mutex& TableLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

uint16_t FindOrAdd(std::string_view aText) {
  std::lock_guard<std::mutex> hold(TableLock());
  for (size_t i = 1; i < gCount; ++i)
    if (gTexts[i] == aText) return uint16_t(i);
  if (gCount == kMaxTexts) throw std::length_error("too many constant texts");
  // Shared texts live as long as the process.
  gTexts[gCount] = TkvSharedText(aText);
  return uint16_t(gCount++);
}

struct TkvCachedText {
  const char* data = nullptr;
  uint16_t id = 0;
};

}  // namespace

uint16_t TkvConstText::Intern(std::string_view aText) {
  if (aText.empty()) return 0;
  // Objects are made by the million from a few literals: a cache by address
  // saves the search. The text is compared too, as an address may be reused
  // for another text.
  thread_local TkvCachedText cache[64];
  TkvCachedText& slot = cache[(reinterpret_cast<uintptr_t>(aText.data()) >> 3) & 63];
  if (slot.data == aText.data() && gTexts[slot.id] == aText) return slot.id;
  const uint16_t id = FindOrAdd(aText);
  slot = {aText.data(), id};
  return id;
}

std::string_view TkvConstText::View() const {
  return gTexts[FId];
}

std::ostream& operator<<(std::ostream& aOut, TkvConstText aText) {
  return aOut << aText.View();
}

}  // namespace korvane
