/*
 * Finds where sections and declarations end, ties type names to their model objects, and passes
 * finished objects to a resolver made for that one call. The parsers built on it ask SectionEnds
 * between tokens and DeclarationEnd within a declaration.
 */
#include "pascal/declarations/DeclarationParser.h"

#include "pascal/model/PasObjects.h"
#include "pascal/resolve/Resolver.h"

namespace korvane {

bool TkvDeclarationParser::SectionEnds(TkvPasToken* t, TSegmentType aSegmentType) {
  TkvPasToken* next = t ? NextAnyToken(t) : nullptr;
  // The end of the file is not a section end; the section loops notice it themselves when no next
  // token comes.
  if (!next) return false;
  switch (aSegmentType) {
    case TSegmentType::stInterface:
    case TSegmentType::stImplementation:
    case TSegmentType::stProc:
      return next->IsSegmentWord();
    case TSegmentType::stClass:
    case TSegmentType::stRecord:
      return next->IsClassSegment();
    default:
      return false;
  }
}

void TkvDeclarationParser::Warn(TkvPasToken* t, std::string_view aPrefix, const std::exception& e) {
  if (!LogPasses(DISPLAY_TYPE::dsWarning)) return;
  std::string text(aPrefix);
  text += e.what();
  Log(t, text, DISPLAY_TYPE::dsWarning);
}

// Null means that there is no `;` at all, or that a halt came during the second search.
TkvPasToken* TkvDeclarationParser::DeclarationEnd(TkvPasToken* t) {
  if (!t) return nullptr;
  if (TkvPasToken* end = FindLineEnd(t)) return end;
  for (TkvPasToken* s = t; s && !IsHalted(); s = NextSig(s))
    if (s->TType == tt::Semicolon) return s;
  return nullptr;
}

TkvPasType* TkvDeclarationParser::DeclaredType(TkvPasToken* tOwner, const char* aMessage) {
  auto* type = tOwner ? dynamic_cast<TkvPasType*>(tOwner->Object()) : nullptr;
  if (!type) Fail(aMessage);
  return type;
}

bool TkvDeclarationParser::LinksAtOnce(TSegmentType aSegmentType) {
  return aSegmentType == TSegmentType::stImplementation || aSegmentType == TSegmentType::stProc;
}

void TkvDeclarationParser::Link_Object(TkvPasBaseObject* aObject, TSegmentType aSegmentType) {
  TkvResolver(FFile).Link_Object(aObject, aSegmentType);
}

void TkvDeclarationParser::NameTypeToken(TkvPasBaseObject* aPart, TkvPasToken* aFirst) {
  TkvPasToken* t = aFirst;
  // For `^array[0..3] of TItem` the steps are `^`, `array`, the whole index list, `of`, and then
  // the name. The limit of 16 bounds longer chains.
  for (int i = 0; t && i < 16; ++i) {
    if (t->TType == tt::Ident) break;
    const bool builds = t->TType == tt::Pointer || t->Is_Packed() || t->Is_Array() || t->Is_of() ||
                        t->Is_set() || t->Is_Class() || t->Is_file() || t->Is_Type();
    if (t->TType == tt::OpenSquareBraket) {
      while (t && t->TType != tt::CloseSquareBraket) t = NextSig(t);
    } else if (!builds) {
      return;
    }
    t = NextSig(t);
  }
  // A name that already carries another object keeps it.
  if (!t || t->TType != tt::Ident || (t->FObject && t->FObject != aPart)) return;
  if (aFirst != t && aFirst->FObject == aPart) aFirst->FObject = nullptr;
  t->FObject = aPart;
  aPart->token = t;
}

}  // namespace korvane
