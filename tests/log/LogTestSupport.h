#pragma once

#include <string_view>

namespace korvane::logtest {

// Whether `text` has the given shape: '#' stands for one decimal digit, every
// other character for itself. Enough for date-time texts, without <regex>.
inline bool HasShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == '#' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

}  // namespace korvane::logtest
