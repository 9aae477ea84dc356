#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// Names in Pascal code and file names compare blind to ASCII letter case;
// these are the one place that says how.

constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b);
// A hash under which texts that SameText finds equal hash alike; it reads
// eight bytes at a step, for tables that hash names by the million.
size_t CaseBlindHash(std::string_view s);
// The same kind of hash of the exact bytes.
size_t TextHash(std::string_view s);

// Hash and equality for tables keyed by names blind to case; both take
// views, so a look-up builds no string.
struct TkvCaseBlindHash {
  using is_transparent = void;
  size_t operator()(std::string_view aText) const { return CaseBlindHash(aText); }
};
struct TkvCaseBlindEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};
// TextHash for tables keyed by exact texts.
struct TkvTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view aText) const { return TextHash(aText); }
};

// Lower-cased ASCII text, for keys that compare blind to case.
std::string FoldCase(std::string_view s);
std::string UpperCase(std::string_view s);

// Trims blanks and control characters from both ends.
std::string_view TrimView(std::string_view s);
std::string Trim(std::string_view s);

}  // namespace korvane
