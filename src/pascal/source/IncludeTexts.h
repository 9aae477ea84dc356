#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "pascal/source/TokenStore.h"

namespace korvane {

// The include files a run has read, each read once: a settings file that
// hundreds of units include is held once, and the lines every inclusion
// makes view the same text. Units are read on several threads, so it is
// locked. The texts live until Clear, which comes only after every file
// whose lines view them is gone.
class TkvIncludeTexts {
 public:
  // The text of the include file at `aPath` (a byte-order mark dropped,
  // UTF-16 made UTF-8), read on its first request. Throws KvError when the
  // file cannot be read; a failed read is tried again on the next request.
  std::string_view Text(const std::string& aPath);
  // The text as Text gives it, or nothing when the file cannot be read; the
  // failure is kept for the run, for a file every unit asks for.
  std::optional<std::string_view> TextOnce(const std::string& aPath);
  void Clear();

 private:
  std::mutex FLock;
  std::unordered_map<std::string, std::string_view> FTexts;
  std::unordered_set<std::string> FUnreadable;
  TextArena FArena;
};

}  // namespace korvane
