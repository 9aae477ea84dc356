/*
 * Classifies words for the tokenizer without regard to case, and checks the spelling of
 * identifiers. The questions about reserved and directive words go through KeywordOf, which finds
 * an id in a table laid out at compile time; the id then decides the answer. System type names
 * have a set of their own, filled on the first question. Both tables share one hash function and
 * probe forward from its slot, so neither may ever fill up.
 */
#include "pascal/lex/Keywords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace korvane {

// The bound must match the number of names: a spare entry would be an empty view, and WordSet
// would hash it by reading its first letter.
const std::string_view SystemTypeNames[39] = {
    "Boolean",     "ShortInt",   "SmallInt",   "Integer",      "Byte",     "Word",     "Cardinal",
    "Int64",       "UInt64",     "Single",     "Double",       "Extended", "Currency", "Real",
    "ShortString", "OpenString", "File",       "Text",         "ByteBool", "WordBool", "LongBool",
    "Real48",      "Extended80", "Pointer",    "Char",         "PChar",    "AnsiChar", "PAnsiChar",
    "WideChar",    "PWideChar",  "Variant",    "OleVariant",   "LongInt",  "LongWord", "TextFile",
    "String",      "AnsiString", "WideString", "UnicodeString"};

const std::string_view ReservedWords[64] = {"AND",
                                            "END",
                                            "INTERFACE",
                                            "RECORD",
                                            "VAR",
                                            "ARRAY",
                                            "EXCEPT",
                                            "IS",
                                            "REPEAT",
                                            "WHILE",
                                            "AS",
                                            "EXPORTS",
                                            "LABEL",
                                            "RESOURCESTRING",
                                            "WITH",
                                            "ASM",
                                            "FILE",
                                            "LIBRARY",
                                            "SET",
                                            "XOR",
                                            "BEGIN",
                                            "FINALIZATION",
                                            "MOD",
                                            "SHL",
                                            "CASE",
                                            "FINALLY",
                                            "NIL",
                                            "SHR",
                                            "CLASS",
                                            "FOR",
                                            "NOT",
                                            "STRING",
                                            "CONST",
                                            "FUNCTION",
                                            "OBJECT",
                                            "THEN",
                                            "CONSTRUCTOR",
                                            "GOTO",
                                            "OF",
                                            "THREADVAR",
                                            "DESTRUCTOR",
                                            "IF",
                                            "OR",
                                            "TO",
                                            "DISPINTERFACE",
                                            "IMPLEMENTATION",
                                            "PACKED",
                                            "TRY",
                                            "DIV",
                                            "IN",
                                            "PROCEDURE",
                                            "TYPE",
                                            "DO",
                                            "INHERITED",
                                            "PROGRAM",
                                            "UNIT",
                                            "DOWNTO",
                                            "INITIALIZATION",
                                            "PROPERTY",
                                            "UNTIL",
                                            "ELSE",
                                            "INLINE",
                                            "RAISE",
                                            "USES"};

// INLINE and LIBRARY stand in ReservedWords as well, so the two lists overlap. The tests further
// down go by the ids of kKeywordTexts, not by these arrays; a word added here alone changes none
// of their answers.
const std::string_view DirectiveWords[59] = {
    "ABSOLUTE", "EXPORT",     "NAME",      "PUBLIC",     "STDCALL",      "ABSTRACT",    "EXTERNAL",
    "NEAR",     "PUBLISHED",  "STRICT",    "ASSEMBLER",  "FAR",          "NODEFAULT",   "READ",
    "STORED",   "AUTOMATED",  "FINAL",     "OPERATOR",   "READONLY",     "UNSAFE",      "CDECL",
    "FORWARD",  "OUT",        "REFERENCE", "VARARGS",    "CONTAINS",     "HELPER",      "OVERLOAD",
    "REGISTER", "VIRTUAL",    "DEFAULT",   "IMPLEMENTS", "OVERRIDE",     "REINTRODUCE", "WINAPI",
    "DELAYED",  "INDEX",      "PACKAGE",   "REQUIRES",   "WRITE",        "DEPRECATED",  "INLINE",
    "PASCAL",   "RESIDENT",   "WRITEONLY", "DISPID",     "LIBRARY",      "PLATFORM",    "SAFECALL",
    "DYNAMIC",  "LOCAL",      "PRIVATE",   "SEALED",     "EXPERIMENTAL", "MESSAGE",     "PROTECTED",
    "STATIC",   "DEPENDENCY", "POINTER"};

namespace {

// The tokenizer asks for every word whether it is a keyword, so the tables
// are looked up through a small open-addressing hash over the length and
// three letters, folded to upper case; a full blind compare confirms.
constexpr size_t Hash(std::string_view s) {
  // Needs a non-empty word. IF and if both give 2 * 37 + 73 * 11 + 70 * 5 + 70 = 1297, F being the
  // last and the middle letter; masked to 512 or to 1024 slots, that is slot 273.
  size_t n = s.size();
  return n * 37 + size_t(uint8_t(AsciiUpper(s[0]))) * 11 +
         size_t(uint8_t(AsciiUpper(s[n - 1]))) * 5 + size_t(uint8_t(AsciiUpper(s[n / 2])));
}

// Holds views into the given array, not copies, so the array's text must outlive the set. An empty
// view marks a free slot, so no word may be empty.
class WordSet {
 public:
  template <size_t N>
  explicit WordSet(const std::string_view (&words)[N]) {
    for (auto w : words) {
      size_t slot = Hash(w) & kMask;
      while (!slots_[slot].empty()) slot = (slot + 1) & kMask;
      slots_[slot] = w;
      maxLen_ = std::max(maxLen_, w.size());
    }
  }

  bool Contains(std::string_view s) const {
    // Hash reads the first and last letter, so empty input must stop here. Words longer than the
    // longest entry, 13 letters for SystemTypeNames, leave before any hashing.
    if (s.empty() || s.size() > maxLen_) return false;
    size_t slot = Hash(s) & kMask;
    // A word sits at its hash slot or after it with no gap between, since nothing is ever removed;
    // the first free slot therefore proves it absent.
    while (!slots_[slot].empty()) {
      if (SameText(slots_[slot], s)) return true;
      slot = (slot + 1) & kMask;
    }
    return false;
  }

 private:
  static constexpr size_t kSlots = 512;
  // Wraps the probe from slot 511 to 0, which works only while kSlots is a power of two.
  static constexpr size_t kMask = kSlots - 1;

  std::array<std::string_view, kSlots> slots_{};
  size_t maxLen_ = 0;
};

// Keyword texts by id; id 0 stands for no keyword.
// clang-format off
constexpr std::string_view kKeywordTexts[] = {
    "",
#define KV_KEYWORD_TEXT(name, text) text,
    KV_KEYWORDS(KV_KEYWORD_TEXT)
#undef KV_KEYWORD_TEXT
    "END.",
};
// clang-format on

// Keyword ids by text: the same hash over a table of one-byte ids, small
// enough to stay in cache while the tokenizer asks about every word. Built
// by the compiler, so a look-up has no start-up check to pass.
class KeywordTable {
 public:
  constexpr KeywordTable() {
    // Id 0 is left out because a zero byte marks a free slot.
    for (size_t id = 1; id < kCount; ++id) {
      size_t slot = Hash(kKeywordTexts[id]) & kMask;
      while (slots_[slot]) slot = (slot + 1) & kMask;
      // Ids must stay below 256: a larger one would be cut to a byte, and 256 itself would read as
      // a free slot.
      slots_[slot] = uint8_t(id);
      maxLen_ = std::max(maxLen_, kKeywordTexts[id].size());
    }
  }

  TkvKeyword Find(std::string_view s) const {
    if (s.empty() || s.size() > maxLen_) return TkvKeyword::NotKeyword;
    // The dot counts as part of the word: END. hashes to 1205 and starts at slot 181, while END
    // hashes to 1288 and starts at slot 264.
    size_t slot = Hash(s) & kMask;
    while (uint8_t id = slots_[slot]) {
      // The index of a text is taken as its enum value, so kKeywordTexts and TkvKeyword must keep
      // the same order.
      if (SameText(kKeywordTexts[id], s)) return TkvKeyword(id);
      slot = (slot + 1) & kMask;
    }
    return TkvKeyword::NotKeyword;
  }

 private:
  static constexpr size_t kCount = std::size(kKeywordTexts);
  // Compares the count only; two texts swapped would still pass and return each other's ids.
  static_assert(kCount == size_t(TkvKeyword::EndDot) + 1);
  // Mostly empty, so that a word that is no keyword meets an empty slot soon.
  static constexpr size_t kSlots = 1024;
  static constexpr size_t kMask = kSlots - 1;

  std::array<uint8_t, kSlots> slots_{};
  size_t maxLen_ = 0;
};

constexpr KeywordTable kKeywordTable;

bool IsIdentStart(char c) {
  // The ampersand is let in because Pascal source can put it before a keyword used as a name, as
  // in &Type. Letters outside ASCII are refused.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '&';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}

}  // namespace

TkvKeyword KeywordOf(std::string_view s) {
  return kKeywordTable.Find(s);
}

// Exact refers to blanks, which are not trimmed here; case is still ignored.
bool IsReservedWordExact(std::string_view s) {
  return IsReservedKeyword(KeywordOf(s));
}

bool IsReservedWord(std::string_view s) {
  return IsReservedWordExact(TrimView(s));
}

bool IsDirectiveWord(std::string_view s) {
  return IsDirectiveKeyword(KeywordOf(TrimView(s)));
}

bool IsSystemTypeName(std::string_view s) {
  // The language guards the set-up of a local static, so several threads may make the first call
  // at once.
  static const WordSet set(SystemTypeNames);
  return set.Contains(s);
}

// Tests spelling only, so begin passes although it is reserved; a1 passes too, while 1a, a.b and
// empty text do not.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (char c : s.substr(1))
    if (!IsIdentChar(c)) return false;
  return true;
}

}  // namespace korvane
