#include "pascal/resolve/NameText.h"

#include <cstddef>

namespace korvane {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsWordStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsWordChar(char c) {
  return IsWordStart(c) || (c >= '0' && c <= '9');
}

size_t SkipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i;
}

size_t WordEnd(std::string_view s, size_t i) {
  while (i < s.size() && IsWordChar(s[i])) ++i;
  return i;
}

// The end of the one non-word token at `i`: a quoted literal, a number or
// a symbol.
size_t OtherTokenEnd(std::string_view s, size_t i) {
  if (s[i] == '\'') {
    size_t close = s.find('\'', i + 1);
    return close == std::string_view::npos ? s.size() : close + 1;
  }
  if (s[i] >= '0' && s[i] <= '9') return WordEnd(s, i);
  return i + 1;
}

}  // namespace

TkvNameText TkvNameText::Of(std::string_view aText) {
  TkvNameText parts;
  size_t i = SkipBlanks(aText, 0);
  if (i >= aText.size()) return parts;
  if (!IsWordStart(aText[i])) {
    i = SkipBlanks(aText, OtherTokenEnd(aText, i));
    if (i >= aText.size() || !IsWordStart(aText[i])) return parts;
  } else {
    parts.FirstIsWord = true;
  }
  size_t end = WordEnd(aText, i);
  parts.First = aText.substr(i, end - i);
  if (parts.FirstIsWord && end + 1 < aText.size() && aText[end] == '.' &&
      IsWordStart(aText[end + 1])) {
    size_t secondEnd = WordEnd(aText, end + 1);
    parts.Second = aText.substr(end + 1, secondEnd - end - 1);
  }
  return parts;
}

}  // namespace korvane
