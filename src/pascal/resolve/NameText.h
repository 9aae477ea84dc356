#pragma once

#include <string_view>

namespace korvane {

// The parts of a name text such as "SysUtils.TStringList", "^TNode" or
// "array of Byte" that resolution needs, read the way the text would be
// tokenized as one source line but without making tokens.
struct TkvNameText {
  // The first word of the text; after a leading symbol or literal, the word
  // that follows it.
  std::string_view First;
  // Whether the first token itself is a word (identifier or reserved word).
  bool FirstIsWord = false;
  // The identifier right after "First." when the text starts that way.
  std::string_view Second;

  bool Qualified() const { return !Second.empty(); }
  static TkvNameText Of(std::string_view aText);
};

}  // namespace korvane
