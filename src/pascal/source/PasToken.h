#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "pascal/lex/Keywords.h"
#include "pascal/lex/TokenTypes.h"
#include "pascal/source/BulkMemory.h"

namespace korvane {

class TkvPasLine;
class TkvPasToken;
class TkvPasBaseObject;

// A reference held in 32 bits to a line or token, which live in bulk memory
// (BulkRef). One made elsewhere (a free-standing line, a token made by
// hand) is named by its place in a table of such addresses instead, marked
// by the top bit; they are rare.
template <class T>
class TkvBulkPointer {
 public:
  TkvBulkPointer() = default;
  // So that `aToken ? aToken->Line : nullptr` reads as it would with a pointer.
  TkvBulkPointer(std::nullptr_t) {}
  TkvBulkPointer(T* aTarget) { *this = aTarget; }
  TkvBulkPointer(const TkvBulkPointer&) = default;
  TkvBulkPointer& operator=(const TkvBulkPointer&) = default;
  TkvBulkPointer& operator=(T* aTarget) {
    // Objects in arrays of bulk memory then sit on 16-byte steps.
    static_assert(sizeof(T) % 16 == 0);
    FRef = Encode(aTarget);
    return *this;
  }
  operator T*() const {
    if (FRef == 0) return nullptr;
    return static_cast<T*>(FRef & kLoose ? LooseAddress(FRef & ~kLoose) : BulkAt(FRef));
  }
  T* operator->() const { return *this; }
  // The 32-bit name itself, 0 for null.
  uint32_t Ref() const { return FRef; }
  // The 32-bit name `aTarget` gets.
  static uint32_t RefOf(const T* aTarget) { return Encode(aTarget); }
  static T* FromRef(uint32_t aRef) {
    TkvBulkPointer named;
    named.FRef = aRef;
    return named;
  }

 private:
  static constexpr uint32_t kLoose = uint32_t(1) << 31;
  static uint32_t Encode(const void* aTarget) {
    if (!aTarget) return 0;
    const uint32_t ref = BulkRef(aTarget);
    return ref ? ref : kLoose | LooseSlot(aTarget);
  }
  uint32_t FRef = 0;
};

// The object a token stands for. Less than one token in ten has one, so it
// is kept in a table beside the tokens (TkvTokenAside) and the token holds
// only whether it has one.
class TkvTokenObject {
 public:
  TkvTokenObject() = default;
  TkvTokenObject(const TkvTokenObject&) = delete;
  TkvTokenObject& operator=(const TkvTokenObject& aOther) {
    return *this = static_cast<TkvPasBaseObject*>(aOther);
  }
  TkvTokenObject& operator=(TkvPasBaseObject* aObject);
  operator TkvPasBaseObject*() const { return FHas ? Find() : nullptr; }
  TkvPasBaseObject* operator->() const { return *this; }
  // Whether there is an object, without looking it up.
  bool Has() const { return FHas; }

 private:
  TkvPasBaseObject* Find() const;
  // The token this is a member of.
  const TkvPasToken* Token() const;
  bool FHas = false;
};

// Reserved words that have their own test, Is_<name>, with their keyword id;
// they match only as reserved words (type 2).
// clang-format off
#define KV_RESERVED_WORD_TESTS(X)                                                                \
  X(and, And) X(Array, Array) X(as, As) X(Asm, Asm) X(Begin, Begin) X(Case, Case)                \
  X(Class, Class) X(Const, Const) X(Constructor, Constructor) X(Destructor, Destructor)          \
  X(End, End) X(except, Except) X(file, File) X(finalization, Finalization)                      \
  X(Function, Function) X(if, If) X(Implementation, Implementation)                              \
  X(initialization, Initialization) X(Interface, Interface) X(label, Label)                      \
  X(DispInterface, DispInterface) X(Library, Library) X(object, Object) X(of, Of)                \
  X(Procedure, Procedure) X(Record, Record) X(Repeat, Repeat)                                    \
  X(ResourceString, ResourceString) X(string, String) X(Try, Try) X(Type, Type)                  \
  X(Unit, Unit) X(Program, Program) X(property, Property) X(Until, Until) X(Uses, Uses)          \
  X(Var, Var) X(While, While) X(with, With) X(Packed, Packed)                                    \
  /* reserved words tested by the extended rule, which reduces to the same */                    \
  X(div, Div) X(do, Do) X(downto, Downto) X(else, Else) X(exports, Exports)                      \
  X(finally, Finally) X(for, For) X(goto, Goto) X(in, In) X(inherited, Inherited)                \
  X(inline, Inline) X(is, Is) X(mod, Mod) X(nil, Nil) X(not, Not) X(or, Or) X(raise, Raise)      \
  X(set, Set) X(shr, Shr) X(then, Then) X(threadvar, Threadvar) X(to, To) X(xor, Xor)
// clang-format on

// Directive words that have their own test, with their keyword id; they
// match as reserved word or identifier.
// clang-format off
#define KV_DIRECTIVE_WORD_TESTS(X)                                                               \
  X(absolute, Absolute) X(abstract, Abstract) X(assembler, Assembler)                            \
  X(automated, Automated) X(cdecl, Cdecl) X(contains, Contains) X(default, Default)              \
  X(delayed, Delayed) X(Dependency, Dependency) X(deprecated, Deprecated) X(dispid, Dispid)      \
  X(dynamic, Dynamic) X(experimental, Experimental) X(export, Export) X(external, External)      \
  X(far, Far) X(final, Final) X(forward, Forward) X(helper, Helper)                              \
  X(implements, Implements) X(index, Index) X(local, Local) X(message, Message)                  \
  X(name, Name) X(near, Near) X(nodefault, Nodefault) X(operator, Operator) X(out, Out)          \
  X(overload, Overload) X(override, Override) X(Package, Package) X(pascal, Pascal)              \
  X(platform, Platform) X(Pointer, Pointer) X(private, Private) X(protected, Protected)          \
  X(public, Public) X(published, Published) X(read, Read) X(readonly, Readonly)                  \
  X(reference, Reference) X(register, Register) X(reintroduce, Reintroduce)                      \
  X(requires, Requires) X(resident, Resident) X(safecall, Safecall) X(sealed, Sealed)            \
  X(static, Static) X(stdcall, Stdcall) X(stored, Stored) X(strict, Strict)                      \
  X(unsafe, Unsafe) X(varargs, Varargs) X(virtual, Virtual) X(winapi, Winapi)                    \
  X(write, Write) X(writeonly, Writeonly)
// clang-format on

// One token of a source line. Its text is a slice of the line's text and
// its index follows from its place in the line; its line and owner are
// named in 32 bits and its object is held aside, so a token is 16 bytes and
// costs no allocation of its own; tokens of a line sit in one array, which
// gives O(1) steps to the neighbours.
class TkvPasToken {
 public:
  TkvPasToken()
      : FIgnore(false), FAccess(true), isParent(false), FOwnText(false), FEndAside(false) {}
  TkvPasToken(std::string_view aText, int32_t aType);
  // Files drop tokens by the million, nearly all with nothing held aside for
  // them alone: those cost a test, not a call.
  ~TkvPasToken() {
    if (FOwnText || !Line) ReleaseAside();
  }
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
  TkvPasBaseObject* Object() const { return FObject; }
  // Walks give every token of a span its owner: inline.
  void SetOwner(TkvPasToken* aOwner) {
    if (FAccess)
      FOwner = aOwner;
    else
      DenyOwner();
  }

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
  // Whether navigation stops here: a valid token of `aTokenType` (0: any),
  // and no blank or comment when `aIgnoreSpace`. Asked of nearly every
  // token a walk passes.
  bool Qualifies(int32_t aTokenType, bool aIgnoreSpace) const {
    if (FIgnore) return false;
    if (aIgnoreSpace && tt::IsBlankOrComment(TType)) return false;
    return aTokenType == 0 || TType == aTokenType;
  }

  // Keyword tests by the id the token got with its text: a reserved word
  // matches only as one (type Word), a directive word as reserved word or
  // identifier; an ignored token matches neither.
  TkvKeyword Keyword() const { return FKeyword; }
  bool IsReserved(TkvKeyword aWord) const {
    return FKeyword == aWord && TType == tt::Word && !FIgnore;
  }
  bool IsDirective(TkvKeyword aWord) const {
    return FKeyword == aWord && (TType == tt::Word || TType == tt::Ident) && !FIgnore;
  }

#define KV_DECLARE_RESERVED_TEST(name, id) \
  bool Is_##name() const {                 \
    return IsReserved(TkvKeyword::id);     \
  }
  KV_RESERVED_WORD_TESTS(KV_DECLARE_RESERVED_TEST)
#undef KV_DECLARE_RESERVED_TEST

#define KV_DECLARE_DIRECTIVE_TEST(name, id) \
  bool Is_##name() const {                  \
    return IsDirective(TkvKeyword::id);     \
  }
  KV_DIRECTIVE_WORD_TESTS(KV_DECLARE_DIRECTIVE_TEST)
#undef KV_DECLARE_DIRECTIVE_TEST

  // `end.` or `end` followed by a dot; walks ask it of every token, so
  // other words are told at once.
  bool Is_End_Unit() const {
    return (FKeyword == TkvKeyword::EndDot || FKeyword == TkvKeyword::End) && IsUnitEnd();
  }

  bool IsSegmentWord() const;
  bool IsClassSegment() const;
  bool IsClassDirective() const;
  bool IsProcedureDirective() const;
  bool IsTypeInterfaceSegment() const;

  TkvBulkPointer<TkvPasLine> Line;
  TkvBulkPointer<TkvPasToken> FOwner;
  // Start of the text in the line's text; it runs to the next token's start.
  uint32_t FTextOffset = 0;
  int8_t TType = tt::Start;
  // The keyword the text is, kept in step with the text.
  TkvKeyword FKeyword = TkvKeyword::NotKeyword;
  bool FIgnore : 1;
  bool FAccess : 1;
  bool isParent : 1;
  // The text is held aside: a token outside any line.
  bool FOwnText : 1;
  // The end token is held aside; only parents have one, so it is not a field.
  bool FEndAside : 1;
  TkvTokenObject FObject;

 private:
  TkvPasToken* AsideEndToken() const;
  // What a loose token or one with a text of its own holds aside.
  void ReleaseAside();
  bool IsUnitEnd() const;
  // Logs that this token's owner is not to be changed.
  void DenyOwner();
};

// Files hold millions of tokens.
static_assert(sizeof(TkvPasToken) == 16);
// TkvTokenObject finds its token by its own offset in it.
static_assert(std::is_standard_layout_v<TkvPasToken>);

inline const TkvPasToken* TkvTokenObject::Token() const {
  return reinterpret_cast<const TkvPasToken*>(reinterpret_cast<const char*>(this) -
                                              offsetof(TkvPasToken, FObject));
}

}  // namespace korvane

// The inline text accessors need the line; this include comes last so that
// either header may be included first.
#include "pascal/source/PasLine.h"
