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

namespace {

uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
uint64_t Load4(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// Eight bytes at a step, the last step overlapping the one before it, so
// that no call copies a short tail; `kFold` is or-ed into every word.
template <uint64_t kFold>
size_t HashWords(std::string_view s) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  const char* p = s.data();
  const size_t n = s.size();
  uint64_t h = n * kMix;
  auto mix = [&h](uint64_t w) {
    h = (h ^ (w | kFold)) * kMix;
    h ^= h >> 29;
  };
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) mix(Load8(p + i));
    mix(Load8(p + n - 8));
  } else if (n >= 4) {
    mix(Load4(p) << 32 | Load4(p + n - 4));
  } else if (n > 0) {
    mix(uint64_t(uint8_t(p[0])) << 16 | uint64_t(uint8_t(p[n / 2])) << 8 | uint8_t(p[n - 1]));
  }
  // Tables take their slot from the low bits and a tag from the high ones.
  h ^= h >> 32;
  h *= kMix;
  return size_t(h ^ (h >> 29));
}

}  // namespace

size_t CaseBlindHash(std::string_view s) {
  // Setting bit 5 of each byte gives a letter's two cases one value and
  // leaves every other byte as it is or maps it onto a neighbour, so
  // equal names under SameText fold alike.
  return HashWords<0x2020202020202020ull>(s);
}

size_t TextHash(std::string_view s) {
  return HashWords<0>(s);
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
