/*
 * Takes names out of Pascal type text by scanning characters, without a full parse. Small helpers
 * step over blanks, words and other tokens by index. On them rest a split into the first two names
 * and a search for the type that a definition is built on. Another function picks the text that
 * describes an object's type, and the class reference test runs both scans over one definition.
 */
#include "pascal/resolve/NameText.h"

#include <cstddef>

#include "log/CaseText.h"
#include "pascal/model/PasObjects.h"
#include "pascal/source/PasLine.h"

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
    // An unclosed quote takes the rest of the text.
    return close == std::string_view::npos ? s.size() : close + 1;
  }
  if (s[i] >= '0' && s[i] <= '9') return WordEnd(s, i);
  return i + 1;
}

}  // namespace

// `System.Integer` gives First `System` and Second `Integer`; in `A.B.C` the third name is
// ignored. `^TNode` gives First `TNode`, without FirstIsWord and so without a Second.
TkvNameText TkvNameText::Of(std::string_view aText) {
  TkvNameText parts;
  size_t i = SkipBlanks(aText, 0);
  if (i >= aText.size()) return parts;
  if (!IsWordStart(aText[i])) {
    // Just one non-word token is passed over, so `^^TNode` yields no name.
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

namespace {

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Folding by bit 0x20 is exact for word characters: digits already have the bit, and `_` becomes
  // 0x7F, which no other word character gives.
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

}  // namespace

// `^array[0..3] of System.Byte` passes `^`, then `array`, its bounds and `of`, and returns
// `System.Byte`; `packed record` returns `record`. The result is a view into `aText`.
std::string_view CoreTypeName(std::string_view aText) {
  size_t i = SkipBlanks(aText, 0);
  std::string_view first;
  while (i < aText.size()) {
    if (aText[i] == '^') {
      i = SkipBlanks(aText, i + 1);
      continue;
    }
    if (!IsWordStart(aText[i])) break;
    size_t end = WordEnd(aText, i);
    std::string_view word = aText.substr(i, end - i);
    if (first.empty()) first = word;
    size_t next = SkipBlanks(aText, end);
    if (SameWord(word, "packed") || SameWord(word, "type")) {
      i = next;
      continue;
    }
    if (SameWord(word, "array") || SameWord(word, "set") || SameWord(word, "class") ||
        SameWord(word, "file")) {
      // Bounds first, then "of"; without "of" the word is the type itself.
      size_t of = next;
      if (of < aText.size() && aText[of] == '[') {
        size_t close = aText.find(']', of);
        // With no closing bracket `of` lands at the end of the text, so no "of" is found and the
        // word itself is returned.
        of = close == std::string_view::npos ? aText.size() : SkipBlanks(aText, close + 1);
      }
      size_t ofEnd = of < aText.size() && IsWordStart(aText[of]) ? WordEnd(aText, of) : of;
      if (ofEnd > of && SameWord(aText.substr(of, ofEnd - of), "of")) {
        i = SkipBlanks(aText, ofEnd);
        continue;
      }
      // `class(TBase)` ends here as `class`, while `class of TBase` goes on to `TBase`.
      return word;
    }
    // The name, with the units and types that qualify it.
    size_t nameEnd = end;
    while (nameEnd + 1 < aText.size() && aText[nameEnd] == '.' && IsWordStart(aText[nameEnd + 1]))
      nameEnd = WordEnd(aText, nameEnd + 1);
    return aText.substr(i, nameEnd - i);
  }
  // Reached when no type name follows: `array of (A, B)` gives `array`, and `(A, B)` alone an
  // empty view.
  return first;
}

std::string_view TypeTextOf(const TkvPasBaseObject* aPart) {
  const TkvPasBaseObject* parent = aPart->FParent;
  // When `aPart` is the structure its parent type holds, the parent's definition is the text that
  // describes it.
  if (parent && parent->Kind() == TkvObjectKind::Type && parent->FObject.get() == aPart) {
    const std::string& def = static_cast<const TkvPasType*>(parent)->FullTypeDef;
    if (!def.empty()) return def;
  }
  if (aPart->Kind() == TkvObjectKind::Type) {
    std::string_view def = TrimView(static_cast<const TkvPasType*>(aPart)->FullTypeDef);
    if (!def.empty()) return def;
  }
  // Otherwise the (dotted) name its token starts, as the parsers point a
  // type part at the name its type is built on.
  if (const TkvPasToken* t = aPart->token; t && t->Line && t->TType == tt::Ident) {
    std::string_view line = t->Line->FullTextView();
    const TkvPasToken* last = t;
    // Each round takes a dot and the name after it, so `A.B.C` moves `last` from `A` to `C` in
    // two. The bound keeps `next[1]` inside the line.
    for (const TkvPasToken* next = t + 1; next + 1 < t->Line->end(); next += 2) {
      if (next->TType != tt::Dot || next[1].TType != tt::Ident) break;
      last = next + 1;
    }
    // The cut is made where the following token starts, so text between the two stays in the
    // result.
    size_t end = last + 1 < t->Line->end() ? last[1].FTextOffset : line.size();
    return line.substr(t->FTextOffset, end - t->FTextOffset);
  }
  return aPart->Name();
}

// `aType` must be a type object, as it is cast below without a check of its kind.
bool IsClassReference(const TkvPasBaseObject* aType) {
  const TkvPasBaseObject* structure = aType->FObject.get();
  if (!structure || structure->Kind() != TkvObjectKind::Class ||
      !static_cast<const TkvPasClass*>(structure)->FHeaderOnly)
    return false;
  const std::string& def = static_cast<const TkvPasType*>(aType)->FullTypeDef;
  // `class of TBase` passes, its core being `TBase`; a bare `class` or `class(TBase)` has the core
  // `class` and fails.
  return SameText(TkvNameText::Of(def).First, "class") && !SameText(CoreTypeName(def), "class");
}

}  // namespace korvane
