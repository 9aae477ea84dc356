#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

extern const std::string_view SystemTypeNames[39];
extern const std::string_view ReservedWords[64];
extern const std::string_view DirectiveWords[59];

// Letter-case-blind comparison of ASCII text.
inline char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
bool SameText(std::string_view a, std::string_view b);

// Trims blanks and control characters from both ends.
std::string_view TrimView(std::string_view s);
std::string Trim(std::string_view s);

bool IsReservedWord(std::string_view s);
// The same for text known to have no surrounding blanks.
bool IsReservedWordExact(std::string_view s);
bool IsDirectiveWord(std::string_view s);
bool IsSystemTypeName(std::string_view s);
bool IsIdentifier(std::string_view s);

}  // namespace korvane
