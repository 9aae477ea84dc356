/*
 * Turns token type numbers into printable names. The numbers start below zero, so the table is
 * laid out in numeric order and a look-up shifts the type by tt::First to reach its slot. The
 * constants in the header and the rows here have to change together, as nothing but their order
 * ties a name to its number.
 */
#include "pascal/lex/TokenTypes.h"

namespace korvane {

// From -5 to 36 there are 42 numbers, hence 42 rows. A row out of order still compiles but gives
// wrong names, and a row left out would leave the last slot an empty view.
const std::string_view TokenTypeNames[42] = {"Ignore",
                                             "Tab",
                                             "EmptyLine",
                                             "Null",
                                             "Unknown",
                                             "Start",
                                             "Space",
                                             "Word",
                                             "Assign:=",
                                             "Quote",
                                             "Semicolon;",
                                             "Remark{}",
                                             "Remark(*)",
                                             "Remark//",
                                             "Comma,",
                                             "Ident",
                                             "Equal",
                                             "Dot",
                                             "OpenBraket",
                                             "CloseBraket",
                                             "OpenSquareBraket",
                                             "CloseSquareBraket",
                                             "Colon",
                                             "Symbol",
                                             "DotRange",
                                             "BiggerEqual",
                                             "SmallerEqual",
                                             "NotEqual",
                                             "Number",
                                             "Hex$",
                                             "Hash#",
                                             "Addr@",
                                             "Ampersand&",
                                             "Pointer^",
                                             "Directive",
                                             "Plus",
                                             "Minus",
                                             "Asterisk",
                                             "Slash",
                                             "Smaller",
                                             "Bigger",
                                             "Directive2"};

std::string_view TokenTypeName(int32_t type) {
  // The check has to come before the subtraction, which gives a valid index for -5 to 36 alone:
  // tt::Assign is 3 and reads slot 8, "Assign:=", while 37 would read slot 42, one past the end.
  if (type < tt::First || type > tt::Last) return {};
  return TokenTypeNames[type - tt::First];
}

}  // namespace korvane
