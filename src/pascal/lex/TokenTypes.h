#pragma once

#include <cstdint>
#include <string_view>

namespace korvane {

// Token type numbers. The parser refers to types by number, so these are
// plain constants rather than an enumeration.
namespace tt {
constexpr int32_t Ignore = -5;
constexpr int32_t Tab = -4;
constexpr int32_t EmptyLine = -3;
constexpr int32_t Null = -2;
constexpr int32_t Unknown = -1;
constexpr int32_t Start = 0;
constexpr int32_t Space = 1;
constexpr int32_t Word = 2;
constexpr int32_t Assign = 3;
constexpr int32_t Quote = 4;
constexpr int32_t Semicolon = 5;
constexpr int32_t RemarkBrace = 6;
constexpr int32_t RemarkParen = 7;
constexpr int32_t RemarkLine = 8;
constexpr int32_t Comma = 9;
constexpr int32_t Ident = 10;
constexpr int32_t Equal = 11;
constexpr int32_t Dot = 12;
constexpr int32_t OpenBraket = 13;
constexpr int32_t CloseBraket = 14;
constexpr int32_t OpenSquareBraket = 15;
constexpr int32_t CloseSquareBraket = 16;
constexpr int32_t Colon = 17;
constexpr int32_t Symbol = 18;
constexpr int32_t DotRange = 19;
constexpr int32_t BiggerEqual = 20;
constexpr int32_t SmallerEqual = 21;
constexpr int32_t NotEqual = 22;
constexpr int32_t Number = 23;
constexpr int32_t Hex = 24;
constexpr int32_t Hash = 25;
constexpr int32_t Addr = 26;
constexpr int32_t Ampersand = 27;
constexpr int32_t Pointer = 28;
constexpr int32_t Directive = 29;
constexpr int32_t Plus = 30;
constexpr int32_t Minus = 31;
constexpr int32_t Asterisk = 32;
constexpr int32_t Slash = 33;
constexpr int32_t Smaller = 34;
constexpr int32_t Bigger = 35;
constexpr int32_t Directive2 = 36;

constexpr int32_t First = Ignore;
constexpr int32_t Last = Directive2;

// Blanks (tabs, empty lines, the line end, spaces) and comments, which
// walks pass over, in one mask test.
constexpr uint64_t TypeBit(int32_t aType) {
  return uint64_t(1) << (aType - First);
}
static_assert(Last - First < 64);
constexpr uint64_t kBlankOrComment = TypeBit(EmptyLine) | TypeBit(Null) | TypeBit(Space) |
                                     TypeBit(Tab) | TypeBit(RemarkBrace) | TypeBit(RemarkParen) |
                                     TypeBit(RemarkLine);
constexpr bool IsBlankOrComment(int32_t aType) {
  const auto bit = uint32_t(aType - First);
  return bit < 64 && ((kBlankOrComment >> bit) & 1);
}
}  // namespace tt

// Names of the token types, indexed by type + 5.
extern const std::string_view TokenTypeNames[42];

// The name of a token type, or "" outside the known range.
std::string_view TokenTypeName(int32_t type);

}  // namespace korvane
