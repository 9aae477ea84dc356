#include "pascal/source/IncludeTexts.h"

#include "log/KvError.h"
#include "pascal/source/TextFile.h"

namespace korvane {

std::string_view TkvIncludeTexts::Text(const std::string& aPath) {
  std::lock_guard<std::mutex> hold(FLock);
  auto found = FTexts.find(aPath);
  if (found != FTexts.end()) return found->second;
  std::string converted;
  std::string_view text = MarkedText(ReadWholeFile(aPath, FArena), converted);
  if (text.data() == converted.data()) text = {FArena.Store(converted), converted.size()};
  FTexts.emplace(aPath, text);
  return text;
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
