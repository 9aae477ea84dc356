#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pascal/lex/Keywords.h"
#include "pascal/lex/TokenTypes.h"

namespace korvane {

class TkvPasLine;
class TkvPasBaseObject;

// Reserved words that have their own test, Is_<name>; they match only as
// reserved words (type 2).
#define KV_RESERVED_WORD_TESTS(X)                                                             \
  X(and, "AND") X(Array, "ARRAY") X(as, "AS") X(Asm, "ASM") X(Begin, "BEGIN") X(Case, "CASE")  \
  X(Class, "CLASS") X(Const, "CONST") X(Constructor, "CONSTRUCTOR")                            \
  X(Destructor, "DESTRUCTOR") X(End, "END") X(except, "EXCEPT") X(file, "FILE")                 \
  X(finalization, "FINALIZATION") X(Function, "FUNCTION") X(if, "IF")                          \
  X(Implementation, "IMPLEMENTATION") X(initialization, "INITIALIZATION")                      \
  X(Interface, "INTERFACE") X(label, "LABEL") X(DispInterface, "DISPINTERFACE")                \
  X(Library, "LIBRARY") X(object, "OBJECT") X(of, "OF") X(Procedure, "PROCEDURE")              \
  X(Record, "RECORD") X(Repeat, "REPEAT") X(ResourceString, "RESOURCESTRING")                  \
  X(string, "STRING") X(Try, "TRY") X(Type, "TYPE") X(Unit, "UNIT") X(Program, "PROGRAM")      \
  X(property, "PROPERTY") X(Until, "UNTIL") X(Uses, "USES") X(Var, "VAR") X(While, "WHILE")    \
  X(with, "WITH") X(Packed, "PACKED")                                                          \
  /* reserved words tested by the extended rule, which reduces to the same */                 \
  X(div, "DIV") X(do, "DO") X(downto, "DOWNTO") X(else, "ELSE") X(exports, "EXPORTS")          \
  X(finally, "FINALLY") X(for, "FOR") X(goto, "GOTO") X(in, "IN") X(inherited, "INHERITED")    \
  X(inline, "INLINE") X(is, "IS") X(mod, "MOD") X(nil, "NIL") X(not, "NOT") X(or, "OR")        \
  X(raise, "RAISE") X(set, "SET") X(shr, "SHR") X(then, "THEN") X(threadvar, "THREADVAR")      \
  X(to, "TO") X(xor, "XOR")

// Directive words that have their own test; they match as reserved word or
// identifier.
#define KV_DIRECTIVE_WORD_TESTS(X)                                                                \
  X(absolute, "ABSOLUTE")                                                                         \
  X(abstract, "ABSTRACT")                                                                         \
  X(assembler, "ASSEMBLER")                                                                       \
  X(automated, "AUTOMATED")                                                                       \
  X(cdecl, "CDECL")                                                                               \
  X(contains, "CONTAINS") X(default, "DEFAULT") X(delayed, "DELAYED") X(Dependency, "DEPENDENCY") \
      X(deprecated, "DEPRECATED") X(dispid, "DISPID") X(dynamic, "DYNAMIC") X(                    \
          experimental, "EXPERIMENTAL") X(export, "EXPORT") X(external, "EXTERNAL") X(far, "FAR") \
          X(final, "FINAL") X(forward, "FORWARD") X(helper, "HELPER") X(implements, "IMPLEMENTS") \
              X(index, "INDEX") X(local, "LOCAL") X(message, "MESSAGE") X(name, "NAME")           \
                  X(near, "NEAR") X(nodefault, "NODEFAULT") X(operator, "OPERATOR") X(out, "OUT") \
                      X(overload, "OVERLOAD") X(override, "OVERRIDE") X(Package, "PACKAGE")       \
                          X(pascal, "PASCAL") X(platform, "PLATFORM") X(Pointer, "POINTER") X(    \
                              private, "PRIVATE") X(protected, "PROTECTED") X(public, "PUBLIC")   \
                              X(published, "PUBLISHED") X(read, "READ") X(readonly, "READONLY")   \
                                  X(reference, "REFERENCE") X(register, "REGISTER")               \
                                      X(reintroduce, "REINTRODUCE") X(requires, "REQUIRES")       \
                                          X(resident, "RESIDENT") X(safecall, "SAFECALL")         \
                                              X(sealed, "SEALED") X(static, "STATIC")             \
                                                  X(stdcall, "STDCALL") X(stored, "STORED") X(    \
                                                      strict, "STRICT") X(unsafe, "UNSAFE")       \
                                                      X(varargs, "VARARGS") X(virtual, "VIRTUAL") \
                                                          X(winapi, "WINAPI") X(write, "WRITE")   \
                                                              X(writeonly, "WRITEONLY")

// One token of a source line. Its text is a slice of the line's text and
// its index follows from its place in the line, so a token is 32 bytes and
// costs no allocation of its own; tokens of a line sit in one array, which
// gives O(1) steps to the neighbours.
class TkvPasToken {
 public:
  TkvPasToken()
      : FIgnore(false), FAccess(true), isParent(false), FOwnText(false), FEndAside(false) {}
  TkvPasToken(std::string_view aText, int32_t aType);
  ~TkvPasToken();
  TkvPasToken(const TkvPasToken&) = delete;
  TkvPasToken& operator=(const TkvPasToken&) = delete;

  void Clear();

  // Empty for an ignored token.
  std::string_view Text() const { return FIgnore ? std::string_view() : FullText(); }
  void SetText(std::string_view aText);
  std::string_view FullText() const;
  std::string_view IgnoredText() const { return FIgnore ? FullText() : std::string_view(); }
  bool Valid() const { return !FIgnore; }
  // Position in the file, counted from 0 over all lines; -1 outside a line.
  int32_t Index() const;

  // For a parent token, the last token of its span.
  TkvPasToken* EndToken() const { return FEndAside ? AsideEndToken() : nullptr; }
  void SetEndToken(TkvPasToken* aEnd);

  TkvPasToken* Owner() const { return FOwner; }
  void SetOwner(TkvPasToken* aOwner);

  // Position within the line's token array.
  uint32_t PosInLine() const;

  TkvPasToken* NextToken() const;
  TkvPasToken* NextAnyToken() const;
  TkvPasToken* PrevToken() const;

  bool IsWord(std::string_view aText) const {
    return TType == tt::Word && !FIgnore && SameText(FullText(), aText);
  }
  bool IsExtendedWord(std::string_view aText) const;
  bool IsExtendedWord() const;
  bool IsWhiteSpace() const {
    return FIgnore || TType == tt::EmptyLine || TType == tt::Null || TType == tt::Space ||
           TType == tt::Tab;
  }
  bool IsComment() const {
    return TType == tt::RemarkBrace || TType == tt::RemarkParen || TType == tt::RemarkLine;
  }
  bool IsCompilerDirective() const { return TType == tt::Directive || TType == tt::Directive2; }

#define KV_DECLARE_RESERVED_TEST(name, word) \
  bool Is_##name() const {                   \
    return IsWord(word);                     \
  }
  KV_RESERVED_WORD_TESTS(KV_DECLARE_RESERVED_TEST)
#undef KV_DECLARE_RESERVED_TEST

#define KV_DECLARE_DIRECTIVE_TEST(name, word)                                                   \
  bool Is_##name() const {                                                                      \
    return (TType == tt::Word || TType == tt::Ident) && !FIgnore && SameText(FullText(), word); \
  }
  KV_DIRECTIVE_WORD_TESTS(KV_DECLARE_DIRECTIVE_TEST)
#undef KV_DECLARE_DIRECTIVE_TEST

  bool Is_End_Unit() const;

  bool IsSegmentWord() const;
  bool IsClassSegment() const;
  bool IsClassDirective() const;
  bool IsProcedureDirective() const;
  bool IsTypeInterfaceSegment() const;

  TkvPasLine* Line = nullptr;
  TkvPasToken* FOwner = nullptr;
  TkvPasBaseObject* FObject = nullptr;
  // Start of the text in the line's text; it runs to the next token's start.
  uint32_t FTextOffset = 0;
  int8_t TType = tt::Start;
  bool FIgnore : 1;
  bool FAccess : 1;
  bool isParent : 1;
  // The text is held aside: a token outside any line.
  bool FOwnText : 1;
  // The end token is held aside; only parents have one, so it is not a field.
  bool FEndAside : 1;

 private:
  TkvPasToken* AsideEndToken() const;
};

}  // namespace korvane

// The inline text accessors need the line; this include comes last so that
// either header may be included first.
#include "pascal/source/PasLine.h"
