/*
 * Answers, without regard to letter case, whether a piece of text is a Pascal reserved word, a
 * directive, a built-in type name or a well-formed identifier, and supplies the trimming and
 * comparison this needs. The three public tables are the source: each word query builds a hash set
 * from its table on its first call and keeps it until the program ends. A lookup works on a stack
 * buffer and allocates nothing.
 */
#include "pascal/Keywords.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace korvane {

// The extents are repeated in the header, so a new word means changing both numbers. A word may
// sit in two tables: "String" and "File" are reserved words too, and "Pointer" is also a
// directive.
const std::string_view SystemTypeNames[39] = {
    "Boolean",   "ShortInt",  "SmallInt",    "Integer",    "Byte",       "Word",
    "Cardinal",  "Int64",     "UInt64",      "Single",     "Double",     "Extended",
    "Currency",  "Real",      "ShortString", "OpenString", "File",       "Text",
    "ByteBool",  "WordBool",  "LongBool",    "Real48",     "Extended80", "Pointer",
    "Char",      "PChar",     "AnsiChar",    "PAnsiChar",  "WideChar",   "PWideChar",
    "Variant",   "OleVariant", "LongInt",    "LongWord",   "TextFile",   "String",
    "AnsiString", "WideString", "UnicodeString"};

const std::string_view ReservedWords[64] = {
    "AND",       "END",          "INTERFACE", "RECORD",         "VAR",      "ARRAY",
    "EXCEPT",    "IS",           "REPEAT",    "WHILE",          "AS",       "EXPORTS",
    "LABEL",     "RESOURCESTRING", "WITH",    "ASM",            "FILE",     "LIBRARY",
    "SET",       "XOR",          "BEGIN",     "FINALIZATION",   "MOD",      "SHL",
    "CASE",      "FINALLY",      "NIL",       "SHR",            "CLASS",    "FOR",
    "NOT",       "STRING",       "CONST",     "FUNCTION",       "OBJECT",   "THEN",
    "CONSTRUCTOR", "GOTO",       "OF",        "THREADVAR",      "DESTRUCTOR", "IF",
    "OR",        "TO",           "DISPINTERFACE", "IMPLEMENTATION", "PACKED", "TRY",
    "DIV",       "IN",           "PROCEDURE", "TYPE",           "DO",       "INHERITED",
    "PROGRAM",   "UNIT",         "DOWNTO",    "INITIALIZATION", "PROPERTY", "UNTIL",
    "ELSE",      "INLINE",       "RAISE",     "USES"};

const std::string_view DirectiveWords[59] = {
    "ABSOLUTE",   "EXPORT",    "NAME",      "PUBLIC",      "STDCALL",  "ABSTRACT",
    "EXTERNAL",   "NEAR",      "PUBLISHED", "STRICT",      "ASSEMBLER", "FAR",
    "NODEFAULT",  "READ",      "STORED",    "AUTOMATED",   "FINAL",    "OPERATOR",
    "READONLY",   "UNSAFE",    "CDECL",     "FORWARD",     "OUT",      "REFERENCE",
    "VARARGS",    "CONTAINS",  "HELPER",    "OVERLOAD",    "REGISTER", "VIRTUAL",
    "DEFAULT",    "IMPLEMENTS", "OVERRIDE", "REINTRODUCE", "WINAPI",   "DELAYED",
    "INDEX",      "PACKAGE",   "REQUIRES",  "WRITE",       "DEPRECATED", "INLINE",
    "PASCAL",     "RESIDENT",  "WRITEONLY", "DISPID",      "LIBRARY",  "PLATFORM",
    "SAFECALL",   "DYNAMIC",   "LOCAL",     "PRIVATE",     "SEALED",   "EXPERIMENTAL",
    "MESSAGE",    "PROTECTED", "STATIC",    "DEPENDENCY",  "POINTER"};

namespace {

// The tokenizer asks for every word whether it is reserved, so the tables
// are looked up through a small open-addressing hash of the upper-cased text.
class WordSet {
 public:
  // Probing ends at an empty slot, so a table must stay smaller than kSlots; 64 words in 256 slots
  // leave plenty. Table words must also be shorter than kMaxLen, or Upper would run past buf.
  template <size_t N>
  explicit WordSet(const std::string_view (&words)[N]) {
    for (auto w : words) {
      char buf[kMaxLen];
      std::string_view up = Upper(w, buf);
      size_t slot = Hash(up) & kMask;
      while (!slots_[slot].empty()) slot = (slot + 1) & kMask;
      slots_[slot] = w;  // table entries are upper case already or compared blind
    }
  }

  bool Contains(std::string_view s) const {
    char buf[kMaxLen];
    // Keeps Upper inside buf; a 30-character name is turned down here without being hashed.
    if (s.empty() || s.size() >= kMaxLen) return false;
    std::string_view up = Upper(s, buf);
    size_t slot = Hash(up) & kMask;
    while (!slots_[slot].empty()) {
      // Different words can share a slot, so the text decides. The slot keeps the table's
      // spelling: "integer" is hashed as "INTEGER" and then matches "Integer".
      if (SameText(slots_[slot], up)) return true;
      slot = (slot + 1) & kMask;
    }
    return false;
  }

 private:
  static constexpr size_t kMaxLen = 24;
  static constexpr size_t kSlots = 256;
  static constexpr size_t kMask = kSlots - 1;

  static std::string_view Upper(std::string_view s, char* buf) {
    for (size_t i = 0; i < s.size(); ++i) buf[i] = AsciiUpper(s[i]);
    return {buf, s.size()};
  }
  // The cast stops bytes above 127 from being sign-extended where char is signed. The shift folds
  // higher bits into the low eight, which are all that kMask keeps.
  static size_t Hash(std::string_view up) {
    uint32_t h = 2166136261u;
    for (char c : up) h = (h ^ uint8_t(c)) * 16777619u;
    return h ^ (h >> 13);
  }

  std::array<std::string_view, kSlots> slots_{};
};

// Without the cast, bytes from 0x80 up would be negative where char is signed and would be trimmed
// as blanks, cutting into UTF-8 text.
bool IsBlank(char c) { return uint8_t(c) <= ' '; }

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '&';
}
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// The result points into the caller's buffer and is valid only as long as that is. Text of nothing
// but blanks gives an empty view.
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

bool IsReservedWord(std::string_view s) {
  static const WordSet set(ReservedWords);
  return set.Contains(TrimView(s));
}

bool IsDirectiveWord(std::string_view s) {
  static const WordSet set(DirectiveWords);
  return set.Contains(TrimView(s));
}

// Does not trim, unlike the two queries above: " Integer" gives false.
bool IsSystemTypeName(std::string_view s) {
  static const WordSet set(SystemTypeNames);
  return set.Contains(s);
}

// Checks the form only, so "begin" passes as well, while "2nd" and empty text do not.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (char c : s.substr(1))
    if (!IsIdentChar(c)) return false;
  return true;
}

}  // namespace korvane
