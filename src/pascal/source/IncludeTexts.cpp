#include "pascal/source/IncludeTexts.h"

#include "log/KvError.h"
#include "pascal/source/TextFile.h"

namespace korvane {

std::string_view TkvIncludeTexts::Text(const std::string& aPath) {
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (auto found = FTexts.find(aPath); found != FTexts.end()) return found->second;
  }
  // Read outside the lock, so that workers read include files side by side;
  // of two that read the same file, the first to store it wins.
  TextArena read;
  std::string converted;
  std::string_view text = MarkedText(ReadWholeFile(aPath, read), converted);
  if (text.data() == converted.data()) text = {read.Store(converted), converted.size()};
  std::lock_guard<std::mutex> hold(FLock);
  auto [it, added] = FTexts.emplace(aPath, text);
  if (added) FArena.Adopt(read);
  return it->second;
}

std::optional<std::string_view> TkvIncludeTexts::TextOnce(const std::string& aPath) {
  {
    std::lock_guard<std::mutex> hold(FLock);
    if (FUnreadable.count(aPath)) return std::nullopt;
  }
  try {
    return Text(aPath);
  } catch (const KvError&) {
    std::lock_guard<std::mutex> hold(FLock);
    FUnreadable.insert(aPath);
    return std::nullopt;
  }
}

void TkvIncludeTexts::Clear() {
  std::lock_guard<std::mutex> hold(FLock);
  FTexts.clear();
  FUnreadable.clear();
  FArena.Release();
}

}  // namespace korvane
