/*
 * Gives tokens the parts of their behaviour that need more than their own fields: text, end tokens
 * and objects kept in side tables, steps to neighbouring tokens, and tests on keywords. A token in
 * a line uses the tables of that line, while a loose one uses tables shared by the whole process.
 * Flags on the token record whether an entry exists, so the setters change flag and table
 * together. Steps go through the line's file, which can cross line ends, and a free-standing line
 * is searched only within itself.
 */
#include "pascal/source/PasToken.h"

#include <unordered_map>

#include "log/KvError.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// Texts of tokens that belong to no line. Rare (tokens made by hand), so a
// side table keeps the common token small.
std::unordered_map<const TkvPasToken*, std::string>& OwnTexts() {
  static std::unordered_map<const TkvPasToken*, std::string> texts;
  return texts;
}

// What tokens that belong to no line hold aside; they are made by hand.
TkvTokenAside& LooseAside() {
  static TkvTokenAside aside;
  return aside;
}

// The table follows from the token's present line, so an entry made under one line is not found
// once Line changes. Remove entries before changing Line.
TkvTokenAside& AsideOf(const TkvPasToken* token) {
  TkvPasLine* line = token->Line;
  return line ? line->Aside() : LooseAside();
}

}  // namespace

TkvPasBaseObject* TkvTokenObject::Find() const {
  const auto& objects = AsideOf(Token()).objects;
  auto it = objects.find(TkvTokenAside::KeyOf(Token()));
  return it == objects.end() ? nullptr : static_cast<TkvPasBaseObject*>(it->second);
}

TkvTokenObject& TkvTokenObject::operator=(TkvPasBaseObject* aObject) {
  // Clearing an object that was never set ends here, without a hash look-up.
  if (!aObject && !FHas) return *this;
  auto& objects = AsideOf(Token()).objects;
  // Null is stored as the absence of an entry, and a second object replaces the first.
  if (aObject)
    objects.insert_or_assign(TkvTokenAside::KeyOf(Token()), aObject);
  else
    objects.erase(TkvTokenAside::KeyOf(Token()));
  FHas = aObject != nullptr;
  return *this;
}

// The view points into the table's string, so it holds only until the token's text is set again or
// its entry is erased.
std::string_view OwnTokenText(const TkvPasToken* token) {
  auto it = OwnTexts().find(token);
  return it == OwnTexts().end() ? std::string_view() : std::string_view(it->second);
}

// SetText reads Line and FOwnText to choose where the text goes, so the delegated constructor has
// to run first. The type is set separately because SetText derives only the keyword from the text.
TkvPasToken::TkvPasToken(std::string_view aText, int32_t aType) : TkvPasToken() {
  SetText(aText);
  TType = int8_t(aType);
}

void TkvPasToken::ReleaseAside() {
  // Own texts sit in the process-wide table even when the token has a line, so this comes before
  // the test on Line.
  if (FOwnText) OwnTexts().erase(this);
  // What a line's tokens hold aside goes with its store; only loose ones
  // need care.
  if (!Line) {
    if (FEndAside) LooseAside().endTokens.erase(TkvTokenAside::KeyOf(this));
    FObject = nullptr;
  }
}

void TkvPasToken::Clear() {
  if (FOwnText) OwnTexts().erase(this);
  // The end token and the object must go while Line is still set. With Line already null, AsideOf
  // would pick the loose table and leave the entries in the line's.
  SetEndToken(nullptr);
  FOwnText = false;
  TType = tt::Start;
  FKeyword = TkvKeyword::NotKeyword;
  FObject = nullptr;
  isParent = false;
  FOwner = nullptr;
  Line = nullptr;
}

TkvPasToken* TkvPasToken::AsideEndToken() const {
  auto& ends = AsideOf(this).endTokens;
  auto it = ends.find(TkvTokenAside::KeyOf(this));
  return it == ends.end() ? nullptr : static_cast<TkvPasToken*>(it->second);
}

void TkvPasToken::SetEndToken(TkvPasToken* aEnd) {
  if (!aEnd) {
    if (FEndAside) AsideOf(this).endTokens.erase(TkvTokenAside::KeyOf(this));
    FEndAside = false;
    return;
  }
  AsideOf(this).endTokens.insert_or_assign(TkvTokenAside::KeyOf(this), aEnd);
  FEndAside = true;
}

// A token in a line is a slice of the line's text, so the line has to rewrite that text. Any other
// token gets its own copy, and one that has its own text keeps it that way until Clear.
void TkvPasToken::SetText(std::string_view aText) {
  if (Line && !FOwnText) {
    Line->ReplaceTokenText(this, aText);
    return;
  }
  FOwnText = true;
  OwnTexts()[this] = std::string(aText);
  // Keyword tests compare this id and not the text, so it must change with the text.
  FKeyword = KeywordOf(aText);
}

void TkvPasToken::DenyOwner() {
  if (Line && Line->FFile)
    Line->FFile->Log(this, "Access Denied For Token: " + std::string(Text()),
                     DISPLAY_TYPE::dsWarning);
}

// Returns null after a halt too, so a walk ends as if the text had run out and the caller can't
// tell the two apart.
TkvPasToken* TkvPasToken::NextToken() const {
  if (!Line || (Line->FFile && Line->FFile->IsHalted())) return nullptr;
  TkvPasToken* self = const_cast<TkvPasToken*>(this);
  try {
    if (Line->FFile) return Line->FFile->NextToken(self, 0, true, 1);
    for (TkvPasToken* t = self + 1; t != Line->end(); ++t)
      if (!t->IsWhiteSpace()) return t;
    return nullptr;
  } catch (const std::exception& e) {
    throw KvError(std::string("TkvPasToken.NextToken: ") + e.what());
  }
}

// Unlike NextToken it doesn't look at the halt flag and doesn't skip white space.
TkvPasToken* TkvPasToken::NextAnyToken() const {
  if (!Line) return nullptr;
  TkvPasToken* self = const_cast<TkvPasToken*>(this);
  try {
    if (Line->FFile) return Line->FFile->NextAnyToken(self);
    return self + 1 != Line->end() ? self + 1 : nullptr;
  } catch (const std::exception& e) {
    throw KvError(std::string("TkvPasToken.NextAnyToken: ") + e.what());
  }
}

// Needs a file: in a free-standing line the answer is null even for a token with others before it.
TkvPasToken* TkvPasToken::PrevToken() const {
  if (!Line || !Line->FFile) return nullptr;
  return Line->FFile->PrevToken(const_cast<TkvPasToken*>(this), 0, true, 1);
}

bool TkvPasToken::IsExtendedWord(std::string_view aText) const {
  if (!SameText(Text(), aText)) return false;
  return TType == tt::Word || (TType == tt::Ident && IsDirectiveWord(aText));
}

bool TkvPasToken::IsExtendedWord() const {
  return TType == tt::Word || (TType == tt::Ident && IsDirectiveWord(Text()));
}

// Accepts both forms of the closing mark: one EndDot token, or an end whose next token, white
// space skipped, is a dot, as in "end .". After a halt NextToken gives null, so the second form
// reads as false.
bool TkvPasToken::IsUnitEnd() const {
  if (IsReserved(TkvKeyword::EndDot)) return true;
  if (!Is_End()) return false;
  TkvPasToken* next = NextToken();
  return next && next->TType == tt::Dot;
}

bool TkvPasToken::IsSegmentWord() const {
  // Ignored words open no segment, whatever their keyword.
  if (TType != tt::Word || FIgnore) return false;
  try {
    switch (FKeyword) {
      case TkvKeyword::Const:
      case TkvKeyword::Label:
      case TkvKeyword::Asm:
      case TkvKeyword::Implementation:
      case TkvKeyword::Constructor:
      case TkvKeyword::Destructor:
      case TkvKeyword::Begin:
      case TkvKeyword::Var:
      case TkvKeyword::Threadvar:
      case TkvKeyword::Type:
      case TkvKeyword::Procedure:
      case TkvKeyword::Class:
      case TkvKeyword::Function:
      case TkvKeyword::ResourceString:
      case TkvKeyword::Uses:
      case TkvKeyword::Finalization:
      case TkvKeyword::Initialization:
        return true;
      default:
        return Is_End_Unit();
    }
  } catch (const std::exception& e) {
    std::string msg = std::string("IsSegmentWord: ") + e.what();
    if (Line && Line->FFile)
      Line->FFile->Log(const_cast<TkvPasToken*>(this), msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

bool TkvPasToken::IsClassSegment() const {
  return Is_Procedure() || Is_Function() || Is_Constructor() || Is_Destructor() || Is_private() ||
         Is_public() || Is_protected() || Is_published() || Is_property() || Is_Class() ||
         Is_strict() || Is_Var() || Is_Const() || Is_Type() || Is_Case() || Is_End();
}

// Shares the visibility words, class, strict and property with IsClassSegment, but takes method
// and property directives in place of routine headings, var, const, type, case and end.
bool TkvPasToken::IsClassDirective() const {
  return Is_Class() || Is_private() || Is_public() || Is_protected() || Is_published() ||
         Is_property() || Is_automated() || Is_dynamic() || Is_final() || Is_strict() ||
         Is_virtual() || Is_abstract() || Is_overload() || Is_override() || Is_reintroduce() ||
         Is_static() || Is_read() || Is_write() || Is_deprecated() || Is_writeonly() ||
         Is_message();
}

bool TkvPasToken::IsProcedureDirective() const {
  try {
    return Is_virtual() || Is_abstract() || Is_overload() || Is_override() || Is_name() ||
           Is_dynamic() || Is_stdcall() || Is_external() || Is_forward() || Is_export() ||
           Is_near() || Is_far() || Is_varargs() || Is_register() || Is_pascal() || Is_cdecl() ||
           Is_safecall() || Is_winapi() || Is_assembler() || Is_static() || Is_delayed() ||
           Is_reintroduce() || Is_inline() || Is_message() || Is_final() || Is_dispid() ||
           Is_deprecated() || Is_platform() || Is_Dependency();
  } catch (const std::exception& e) {
    std::string msg = std::string("IsProcedureDirective: ") + e.what();
    if (Line && Line->FFile)
      Line->FFile->Log(const_cast<TkvPasToken*>(this), msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

// Narrower than IsClassSegment because a Pascal interface type has no fields or visibility
// sections; end counts as it closes the body.
bool TkvPasToken::IsTypeInterfaceSegment() const {
  return Is_Procedure() || Is_Function() || Is_property() || Is_End();
}

}  // namespace korvane
