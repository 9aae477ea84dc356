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

// The name of the type a type text is built on: "TNode" of "^TNode",
// "TItem" of "array [0..3] of TItem", "TShape" of "class of TShape",
// "TList" of "TList<Integer>", "SysUtils.TStringList" as it is. The words
// that build a type from another are passed over; what is left is the
// (possibly dotted) name, or the text's first word when no name follows.
std::string_view CoreTypeName(std::string_view aText);

class TkvPasBaseObject;

// The type text a declaration's type part stands for. A pointer, array, set
// or file part stands for its type's whole definition; a qualified name
// such as SysUtils.TStringList is kept whole, as the parsers name a part
// after the definition's first word.
std::string_view TypeTextOf(const TkvPasBaseObject* aPart);

// Whether the declared type `aType` is a class reference (`class of T`),
// which the parsers read as a class without a body.
bool IsClassReference(const TkvPasBaseObject* aType);

}  // namespace korvane
