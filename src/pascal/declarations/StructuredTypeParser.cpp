#include "pascal/declarations/StructuredTypeParser.h"

#include <memory>

#include "pascal/model/PasObjects.h"

namespace korvane {

namespace {

// Words after `class` that make it a member prefix or a class reference,
// not a body.
bool EndsClassHeading(const TkvPasToken* t) {
  return !t || t->TType == tt::Semicolon || t->Is_of() || t->Is_Procedure() || t->Is_Function() ||
         t->Is_Constructor() || t->Is_Destructor() || t->Is_operator() || t->Is_Var() ||
         t->Is_threadvar() || t->Is_property() || t->Is_Const() || t->Is_Type();
}

// Words that cannot stand in a type body: a body that meets one is cut off.
bool EndsUnitPart(const TkvPasToken* t) {
  return t->Is_Implementation() || t->Is_initialization() || t->Is_finalization() ||
         t->Is_Begin() || t->Is_End_Unit();
}

}  // namespace

TkvPasToken* TkvStructuredTypeParser::HelperHeading(TkvPasToken* token, TkvPasToken** aLast) {
  *aLast = token;
  TkvPasToken* helper = NextSig(token);
  if (!helper || !helper->Is_helper()) return token;
  Trace("Helper");
  TkvPasToken* last = helper;
  TkvPasToken* next = NextSig(helper);
  if (next && next->TType == tt::OpenBraket) {
    while (next && next->TType != tt::CloseBraket) next = NextSig(next);
    if (!next) return token;
    last = next;
    next = NextSig(next);
  }
  if (next && next->Is_for()) {
    last = next;
    TkvPasToken* helped = NextSig(next);
    if (helped && helped->TType == tt::Ident) last = helped;
  }
  *aLast = last;
  return last;
}

TkvPasToken* TkvStructuredTypeParser::HeaderOnlyEnd(TkvPasToken* token, TkvPasToken* tOwner) {
  TkvPasToken* next = token->TType == tt::Semicolon ? token : NextSig(token);
  if (next && next->TType == tt::OpenBraket) {
    TkvPasToken* close = next;
    int depth = 0;
    for (; close; close = NextSig(close)) {
      if (close->TType == tt::OpenBraket) ++depth;
      if (close->TType == tt::CloseBraket && --depth == 0) break;
    }
    next = close ? NextSig(close) : nullptr;
  }
  if (!next || next->TType != tt::Semicolon) return nullptr;
  OwnToken_UntilToken(token, tOwner, next, true);
  tOwner->SetEndToken(next);
  return next;
}

TkvPasToken* TkvStructuredTypeParser::PassBody(TkvPasToken* aFrom, TkvPasToken* tOwner) {
  int depth = 1;
  TkvPasToken* prev = aFrom;
  TkvPasToken* last = aFrom;
  for (TkvPasToken* t = NextSig(aFrom); t && !IsHalted(); prev = t, t = NextSig(t)) {
    if (EndsUnitPart(t)) break;
    last = t;
    if (t->Is_End()) {
      if (--depth == 0) break;
    } else if (t->Is_Record()) {
      ++depth;
    } else if (t->Is_object()) {
      if (!prev->Is_of()) ++depth;
    } else if (t->Is_Class() || t->Is_Interface() || t->Is_DispInterface()) {
      TkvPasToken* next = NextSig(t);
      bool opensBody = !EndsClassHeading(next);
      if (opensBody && next->TType == tt::OpenBraket) {
        // `class(TBase);` has no body.
        TkvPasToken* close = next;
        while (close && close->TType != tt::CloseBraket) close = NextSig(close);
        TkvPasToken* after = close ? NextSig(close) : nullptr;
        opensBody = !(after && after->TType == tt::Semicolon);
      }
      if (opensBody) ++depth;
    }
  }
  if (depth == 0) {
    TkvPasToken* semicolon = NextSig(last);
    if (semicolon && semicolon->TType == tt::Semicolon) last = semicolon;
  }
  OwnToken_UntilToken(aFrom, tOwner, last, true);
  tOwner->SetEndToken(last);
  return last;
}

TkvPasToken* TkvStructuredTypeParser::ParseType_Class(TkvPasToken* token, TkvPasToken* tOwner) {
  if (IsHalted()) return token;
  Trace("Parse_TypeClass");
  TkvPasToken* current = token;
  try {
    if (!token || !(token->Is_Class() || token->Is_object())) Fail("Invalid Class Type");
    TkvPasType* type = DeclaredType(tOwner, "Invalid Class Type");
    type->FType = "Class";
    token->SetOwner(tOwner);
    auto* structure = type->NewObject<TkvPasClass>(type, &FFile);
    structure->FName = type->FName;
    TkvPasToken* next = NextSig(token);
    if (next && next->Is_of()) {
      TkvPasToken* semicolon = OwnToken(token, tOwner, tt::Semicolon, true);
      if (!semicolon) Fail("Invalid Class Type");
      tOwner->SetEndToken(semicolon);
      structure->FHeaderOnly = true;
      type->FullTypeDef = GetText(token, semicolon, false);
      return semicolon;
    }
    TkvPasToken* last = token;
    current = HelperHeading(token, &last);
    if (last != token) type->FullTypeDef = GetText(token, last, true);
    if (TkvPasToken* end = HeaderOnlyEnd(current, tOwner)) {
      structure->FHeaderOnly = true;
      return end;
    }
    current = PassBody(current, tOwner);
    Trace("ParseType_Class: Out of Class");
    return current;
  } catch (const std::exception& e) {
    Warn(current, "ParseType_Class: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

TkvPasToken* TkvStructuredTypeParser::ParseType_Record(TkvPasToken* token, TkvPasToken* tOwner) {
  if (IsHalted()) return token;
  Trace("ParseType_Record");
  TkvPasToken* current = token;
  try {
    if (!token || !token->Is_Record()) Fail("Syntax Error: Expecting Record");
    TkvPasType* type = DeclaredType(tOwner, "Syntax Error: Expecting Record");
    type->FType = "Record";
    if (token != tOwner) token->SetOwner(tOwner);
    auto* structure = type->NewObject<TkvPasRecord>(type, &FFile);
    structure->FName = type->FName;
    TkvPasToken* last = token;
    current = HelperHeading(token, &last);
    if (last != token) type->FullTypeDef = GetText(token, last, true);
    current = PassBody(current, tOwner);
    Trace("ParseType_Record: Out of Record");
    return current;
  } catch (const std::exception& e) {
    Warn(current, "ParseType_Record: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

TkvPasToken* TkvStructuredTypeParser::ParseType_Interface(TkvPasToken* token, TkvPasToken* tOwner) {
  if (IsHalted()) return token;
  Trace("ParseType_Interface");
  TkvPasToken* current = token;
  try {
    if (!token || !(token->Is_Interface() || token->Is_DispInterface()))
      Fail("Syntax Error: Expecting Type Interface\\DispInterface");
    bool dispatch = token->Is_DispInterface();
    TkvPasType* type =
        DeclaredType(tOwner, "Syntax Error: Expecting Type Interface\\DispInterface");
    type->FType = dispatch ? "DISPINTERFACE" : "INTERFACE";
    token->SetOwner(tOwner);
    auto* structure = type->NewObject<TkvPasTypeInterface>(type, &FFile);
    structure->FName = type->FName;
    structure->FDispInterface = dispatch;
    TkvPasToken* next = NextSig(token);
    if (next && next->TType == tt::OpenBraket) {
      for (TkvPasToken* t = NextSig(next); t && t->TType != tt::CloseBraket; t = NextSig(t)) {
        if (t->TType == tt::Word || t->TType == tt::Ident) structure->ParentObject += t->Text();
      }
    }
    if (TkvPasToken* end = HeaderOnlyEnd(token, tOwner)) {
      structure->FHeaderOnly = true;
      return end;
    }
    current = PassBody(token, tOwner);
    return current;
  } catch (const std::exception& e) {
    Warn(current, "ParseType_Interface: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

TkvPasToken* TkvStructuredTypeParser::ParseType_DispInterface(TkvPasToken* token,
                                                              TkvPasToken* tOwner) {
  if (IsHalted()) return nullptr;
  Trace("ParseType_DispInterface");
  return ParseType_Interface(token, tOwner);
}

}  // namespace korvane
