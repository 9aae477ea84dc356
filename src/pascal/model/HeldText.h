#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace korvane {

// A copy of a short text kept in a per-thread cache slot beside the address
// of the text it stands for: most names are short, and comparing with the
// copy spares a cache miss on the string. A longer text is compared with the
// string itself.
template <size_t N>
struct TkvHeldText {
  static_assert(N < 0xFF);
  static constexpr uint8_t kLong = 0xFF;
  uint8_t size = 0;  // the size of a held text, kLong for a longer one
  char held[N];

  // Whether `aText` equals, by `aSame`, the text `aKept` (the slot's string)
  // whose copy this holds; `aText` is never empty.
  template <class Same>
  bool Holds(std::string_view aText, const std::string* aKept, Same aSame) const {
    if (aText.size() <= N)
      return size == aText.size() && aSame(std::string_view(held, size), aText);
    return size == kLong && aSame(std::string_view(*aKept), aText);
  }
  void Keep(std::string_view aText) {
    size = aText.size() <= N ? uint8_t(aText.size()) : kLong;
    if (size != kLong) std::memcpy(held, aText.data(), size);
  }
};

}  // namespace korvane
