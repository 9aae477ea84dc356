#include "log/CaseText.h"

#include <cstdint>
#include <cstring>

namespace korvane {

namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

size_t CaseBlindHash(std::string_view s) {
  // Setting bit 5 of each byte gives a letter's two cases one value and
  // leaves every other byte as it is or maps it onto a neighbour, so
  // equal names under SameText fold alike.
  constexpr uint64_t kFold = 0x2020202020202020ull;
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  uint64_t h = s.size() * kMix;
  size_t i = 0;
  auto mix = [&h](uint64_t w) {
    h = (h ^ (w | kFold)) * kMix;
    h ^= h >> 29;
  };
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    mix(w);
  }
  if (i < s.size()) {
    uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    mix(w);
  }
  return size_t(h);
}

std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) {
  return std::string(TrimView(s));
}

}  // namespace korvane
