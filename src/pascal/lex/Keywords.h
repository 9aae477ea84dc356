#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "log/CaseText.h"

namespace korvane {

extern const std::string_view SystemTypeNames[39];
extern const std::string_view ReservedWords[64];
extern const std::string_view DirectiveWords[59];

// Every reserved word and every directive word, each once: the reserved
// words, then the two that are both (INLINE, LIBRARY), then the directive
// words, so that either kind is a range of ids. A token learns the id of its
// text when it is made, so that the parser's keyword tests compare one byte
// instead of text.
// clang-format off
#define KV_RESERVED_ONLY_WORDS(X)                                                                \
  X(And, "AND") X(Array, "ARRAY") X(As, "AS") X(Asm, "ASM") X(Begin, "BEGIN")                    \
  X(Case, "CASE") X(Class, "CLASS") X(Const, "CONST") X(Constructor, "CONSTRUCTOR")              \
  X(Destructor, "DESTRUCTOR") X(DispInterface, "DISPINTERFACE") X(Div, "DIV") X(Do, "DO")        \
  X(Downto, "DOWNTO") X(Else, "ELSE") X(End, "END") X(Except, "EXCEPT")                          \
  X(Exports, "EXPORTS") X(File, "FILE") X(Finalization, "FINALIZATION")                          \
  X(Finally, "FINALLY") X(For, "FOR") X(Function, "FUNCTION") X(Goto, "GOTO") X(If, "IF")        \
  X(Implementation, "IMPLEMENTATION") X(In, "IN") X(Inherited, "INHERITED")                      \
  X(Initialization, "INITIALIZATION") X(Interface, "INTERFACE") X(Is, "IS")                      \
  X(Label, "LABEL") X(Mod, "MOD") X(Nil, "NIL") X(Not, "NOT") X(Object, "OBJECT")                \
  X(Of, "OF") X(Or, "OR") X(Packed, "PACKED") X(Procedure, "PROCEDURE")                          \
  X(Program, "PROGRAM") X(Property, "PROPERTY") X(Raise, "RAISE") X(Record, "RECORD")            \
  X(Repeat, "REPEAT") X(ResourceString, "RESOURCESTRING") X(Set, "SET") X(Shl, "SHL")            \
  X(Shr, "SHR") X(String, "STRING") X(Then, "THEN") X(Threadvar, "THREADVAR") X(To, "TO")        \
  X(Try, "TRY") X(Type, "TYPE") X(Unit, "UNIT") X(Until, "UNTIL") X(Uses, "USES")                \
  X(Var, "VAR") X(While, "WHILE") X(With, "WITH") X(Xor, "XOR")
#define KV_RESERVED_DIRECTIVE_WORDS(X) X(Inline, "INLINE") X(Library, "LIBRARY")
#define KV_DIRECTIVE_ONLY_WORDS(X)                                                               \
  X(Absolute, "ABSOLUTE") X(Abstract, "ABSTRACT") X(Assembler, "ASSEMBLER")                      \
  X(Automated, "AUTOMATED") X(Cdecl, "CDECL") X(Contains, "CONTAINS") X(Default, "DEFAULT")      \
  X(Delayed, "DELAYED") X(Dependency, "DEPENDENCY") X(Deprecated, "DEPRECATED")                  \
  X(Dispid, "DISPID") X(Dynamic, "DYNAMIC") X(Experimental, "EXPERIMENTAL")                      \
  X(Export, "EXPORT") X(External, "EXTERNAL") X(Far, "FAR") X(Final, "FINAL")                    \
  X(Forward, "FORWARD") X(Helper, "HELPER") X(Implements, "IMPLEMENTS") X(Index, "INDEX")        \
  X(Local, "LOCAL") X(Message, "MESSAGE") X(Name, "NAME") X(Near, "NEAR")                        \
  X(Nodefault, "NODEFAULT") X(Operator, "OPERATOR") X(Out, "OUT") X(Overload, "OVERLOAD")        \
  X(Override, "OVERRIDE") X(Package, "PACKAGE") X(Pascal, "PASCAL") X(Platform, "PLATFORM")      \
  X(Pointer, "POINTER") X(Private, "PRIVATE") X(Protected, "PROTECTED") X(Public, "PUBLIC")      \
  X(Published, "PUBLISHED") X(Read, "READ") X(Readonly, "READONLY")                              \
  X(Reference, "REFERENCE") X(Register, "REGISTER") X(Reintroduce, "REINTRODUCE")                \
  X(Requires, "REQUIRES") X(Resident, "RESIDENT") X(Safecall, "SAFECALL")                        \
  X(Sealed, "SEALED") X(Static, "STATIC") X(Stdcall, "STDCALL") X(Stored, "STORED")              \
  X(Strict, "STRICT") X(Unsafe, "UNSAFE") X(Varargs, "VARARGS") X(Virtual, "VIRTUAL")            \
  X(Winapi, "WINAPI") X(Write, "WRITE") X(Writeonly, "WRITEONLY")
#define KV_KEYWORDS(X) \
  KV_RESERVED_ONLY_WORDS(X) KV_RESERVED_DIRECTIVE_WORDS(X) KV_DIRECTIVE_ONLY_WORDS(X)
// clang-format on

enum class TkvKeyword : uint8_t {
  NotKeyword,
#define KV_KEYWORD_ID(name, text) name,
  KV_KEYWORDS(KV_KEYWORD_ID)
#undef KV_KEYWORD_ID
  // "End." as one token, which only a token given its text by hand can be.
  EndDot,
};

// The id of `s`, compared whole with letter case ignored; NotKeyword for
// any other text.
TkvKeyword KeywordOf(std::string_view s);

// Sizes of the three groups of keywords, which give the two ranges.
#define KV_COUNT_KEYWORD(name, text) +1
inline constexpr uint8_t kReservedOnlyWords = 0 KV_RESERVED_ONLY_WORDS(KV_COUNT_KEYWORD);
inline constexpr uint8_t kReservedDirectiveWords = 0 KV_RESERVED_DIRECTIVE_WORDS(KV_COUNT_KEYWORD);
inline constexpr uint8_t kDirectiveOnlyWords = 0 KV_DIRECTIVE_ONLY_WORDS(KV_COUNT_KEYWORD);
#undef KV_COUNT_KEYWORD

inline bool IsReservedKeyword(TkvKeyword k) {
  return uint8_t(k) >= 1 && uint8_t(k) <= kReservedOnlyWords + kReservedDirectiveWords;
}
inline bool IsDirectiveKeyword(TkvKeyword k) {
  return uint8_t(k) > kReservedOnlyWords &&
         uint8_t(k) <= kReservedOnlyWords + kReservedDirectiveWords + kDirectiveOnlyWords;
}

bool IsReservedWord(std::string_view s);
// The same for text known to have no surrounding blanks.
bool IsReservedWordExact(std::string_view s);
bool IsDirectiveWord(std::string_view s);
bool IsSystemTypeName(std::string_view s);
bool IsIdentifier(std::string_view s);

}  // namespace korvane
