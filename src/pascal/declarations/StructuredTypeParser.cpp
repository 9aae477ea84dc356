#include "pascal/declarations/StructuredTypeParser.h"

#include <memory>

#include "log/CaseText.h"
#include "pascal/declarations/ConstVarParser.h"
#include "pascal/declarations/MemberParser.h"
#include "pascal/declarations/RoutineHeadingParser.h"
#include "pascal/declarations/TypeParser.h"
#include "pascal/model/PasObjects.h"

namespace korvane {

namespace {

bool IsName(const TkvPasToken* t) {
  return t && (t->TType == tt::Ident || t->TType == tt::Word);
}

bool IsIgnorable(const TkvPasToken* t) {
  return t->IsWhiteSpace() || t->IsComment() || t->TType == tt::Semicolon;
}

// The access a visibility word gives, with its trace text; false for any
// other token.
bool VisibilityWord(const TkvPasToken* t, TAccessType* aAccess, const char** aTrace) {
  if (t->Is_private()) {
    *aAccess = TAccessType::atPrivate;
    *aTrace = "AccessType: Private";
  } else if (t->Is_public()) {
    *aAccess = TAccessType::atPublic;
    *aTrace = "AccessType: Public";
  } else if (t->Is_protected()) {
    *aAccess = TAccessType::atProtected;
    *aTrace = "AccessType: Protected";
  } else if (t->Is_published()) {
    *aAccess = TAccessType::atPublished;
    *aTrace = "AccessType: Published";
  } else if (t->Is_automated()) {
    *aAccess = TAccessType::atAutomated;
    *aTrace = "AccessType: Automated";
  } else {
    return false;
  }
  return true;
}

}  // namespace

TkvPasToken* TkvStructuredTypeParser::UnitEnd() {
  return FFile.FUnit && FFile.FUnit->token ? FFile.FUnit->token->EndToken() : nullptr;
}

TkvPasToken* TkvStructuredTypeParser::Resume(TkvPasToken* aCurrent, TkvPasToken* aReturned) {
  // A parser that ran to the end of the file leaves nothing to read.
  if (!aReturned) return nullptr;
  if (aReturned->Index() <= aCurrent->Index()) return aCurrent;
  if (aReturned->IsClassSegment() || EndsUnitPart(aReturned) ||
      aReturned->TType == tt::OpenSquareBraket)
    return PrevAnyToken(aReturned);
  return aReturned;
}

TkvPasToken* TkvStructuredTypeParser::SemicolonAhead(TkvPasToken* t) {
  while (t && t->TType != tt::Semicolon && !EndsUnitPart(t)) t = NextSig(t);
  return t && t->TType == tt::Semicolon ? t : nullptr;
}

TkvPasToken* TkvStructuredTypeParser::SkipBrackets(TkvPasToken* aOpen, TkvPasToken* tOwner,
                                                   const char* aTrace) {
  Trace(aTrace);
  TkvPasToken* close = OwnToken(aOpen, tOwner, tt::CloseSquareBraket, true);
  return close ? close : aOpen;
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
    current = ReadClassHeading(token, tOwner, type, structure);
    TkvPasToken* semicolon = current->TType == tt::Semicolon ? current : NextSig(current);
    if (semicolon && semicolon->TType == tt::Semicolon) {
      OwnToken_UntilToken(current, tOwner, semicolon, true);
      structure->FHeaderOnly = true;
      tOwner->SetEndToken(semicolon);
      return semicolon;
    }
    if (structure->Ancestors.Count() == 0) {
      auto* root = structure->Ancestors.Add(std::make_unique<TkvPasBaseObject>(structure, &FFile));
      root->FName = "TObject";
    }
    current = ReadClassBody(current, tOwner, structure);
    Trace("ParseType_Class: Out of Class");
    return current;
  } catch (const std::exception& e) {
    Warn(current, "ParseType_Class: ", e);
    return NextSig(current);
  }
}

TkvPasToken* TkvStructuredTypeParser::ReadClassHeading(TkvPasToken* token, TkvPasToken* tOwner,
                                                       TkvPasType* aType, TkvPasClass* aClass) {
  TkvPasToken* last = token;
  TkvPasToken* next = NextSig(token);
  if (next && next->Is_helper()) {
    Trace("Helper");
    last = next;
    TkvPasToken* after = NextSig(next);
    if (after && after->TType == tt::OpenBraket) {
      TkvPasToken* resumed = ParseClass_Ancestor(after, tOwner);
      last = resumed ? PrevAnyToken(resumed) : after;
      after = NextSig(last);
    }
    if (after && after->Is_for()) {
      last = after;
      TkvPasToken* helped = NextSig(after);
      if (helped && helped->TType == tt::Ident) last = helped;
    }
    aType->FullTypeDef = GetText(token, last, true);
    OwnToken_UntilToken(token, tOwner, last, true);
  } else if (next && (next->Is_abstract() || next->Is_sealed())) {
    if (next->Is_abstract())
      aClass->FAbstract = true;
    else
      aClass->FSealed = true;
    OwnToken_UntilToken(token, tOwner, next, true);
    last = next;
  }
  TkvPasToken* open = NextSig(last);
  if (open && open->TType == tt::OpenBraket) {
    OwnToken_UntilToken(last, tOwner, open, true);
    TkvPasToken* resumed = ParseClass_Ancestor(open, tOwner);
    last = resumed ? PrevAnyToken(resumed) : open;
  }
  return last;
}

TkvPasToken* TkvStructuredTypeParser::ParseClass_Ancestor(TkvPasToken* token, TkvPasToken* tOwner) {
  if (IsHalted()) return token;
  Trace("ParseClass_Ancestor");
  TkvPasToken* current = token;
  try {
    TkvPasType* type = DeclaredType(tOwner, "Invalid Token!");
    if (!type->FObject || type->FObject->Kind() != TkvObjectKind::Class) Fail("Invalid Token!");
    auto* aClass = static_cast<TkvPasClass*>(type->FObject.get());
    TkvPasToken* open = token && token->TType == tt::OpenBraket ? token : NextSig(token);
    if (!open || open->TType != tt::OpenBraket) return token;
    OwnToken_UntilToken(token, tOwner, open, true);
    current = open;
    // An unclosed list stops before the `;` that ends the declaration.
    auto endsList = [this](const TkvPasToken* t) {
      return t->TType == tt::Semicolon || EndsUnitPart(t);
    };
    for (TkvPasToken* t = NextAnyToken(open); t && !IsHalted(); t = NextAnyToken(current)) {
      if (endsList(t)) return t;
      current = t;
      t->SetOwner(tOwner);
      if (t->TType == tt::CloseBraket) return NextAnyToken(t);
      if (!IsName(t)) continue;
      auto* ancestor = aClass->Ancestors.Add(std::make_unique<TkvPasBaseObject>(aClass, &FFile));
      ancestor->FName = std::string(t->Text());
      ancestor->token = t;
      t->FObject = ancestor;
      for (TkvPasToken* n = NextSig(current);
           n && n->TType != tt::Comma && n->TType != tt::CloseBraket && !endsList(n);
           n = NextSig(current)) {
        ancestor->FName += n->Text();
        OwnToken_UntilToken(NextAnyToken(current), tOwner, n, true);
        current = n;
      }
    }
    return nullptr;
  } catch (const std::exception& e) {
    Warn(current, "ParseClass_Ancestor: ", e);
    return NextSig(current);
  }
}

TAccessType TkvStructuredTypeParser::ReadStrict(TkvPasToken** aCurrent, TkvPasToken* tOwner,
                                                TAccessType aAccess) {
  TkvPasToken* word = NextSig(*aCurrent);
  if (!word) return aAccess;
  TAccessType access = aAccess;
  if (word->Is_private()) {
    Trace("AccessType: Strict Private");
    access = TAccessType::atStrictPrivate;
  } else if (word->Is_protected()) {
    Trace("AccessType: Strict Protected");
    access = TAccessType::atStrictProtected;
  } else if (LogPasses(DISPLAY_TYPE::dsWarning)) {
    Log(word, "Syntax Error: Expecting Private or Protected Token", DISPLAY_TYPE::dsWarning);
  }
  OwnToken_UntilToken(*aCurrent, tOwner, word, true);
  *aCurrent = word;
  return access;
}

TkvPasToken* TkvStructuredTypeParser::EndClass(TkvPasToken* aEnd, TkvPasToken* tOwner) {
  TkvPasToken* after = NextAnyToken(aEnd);
  TkvPasToken* lineEnd = after ? FindLineEnd(after) : nullptr;
  if (!lineEnd || lineEnd->Index() < aEnd->Index()) lineEnd = aEnd;
  OwnToken_UntilToken(aEnd, tOwner, lineEnd, true);
  tOwner->SetEndToken(lineEnd);
  return lineEnd;
}

TkvPasToken* TkvStructuredTypeParser::ReadClassBody(TkvPasToken* aLast, TkvPasToken* tOwner,
                                                    TkvPasClass* aClass) {
  constexpr TSegmentType kSegment = TSegmentType::stClass;
  TAccessType access = TAccessType::atPublished;
  TkvPasToken* unitEnd = UnitEnd();
  TkvMemberParser members(FFile);
  TkvRoutineHeadingParser headings(FFile);
  TkvConstVarParser sections(FFile);
  TkvTypeParser types(FFile);
  TkvPasToken* current = aLast;
  for (TkvPasToken* t = NextAnyToken(current); t; t = NextAnyToken(current)) {
    if (IsHalted() || EndsUnitPart(t)) return current;
    t->SetOwner(tOwner);
    current = t;
    // What a declaration parser read up to; the token itself when none ran.
    TkvPasToken* read = t;
    const char* trace = nullptr;
    if (t->Is_End()) return EndClass(t, tOwner);
    if (t->Is_Class()) {
      Trace("Class");
    } else if (t->Is_strict()) {
      access = ReadStrict(&current, tOwner, access);
    } else if (VisibilityWord(t, &access, &trace)) {
      Trace(trace);
    } else if (t->Is_Type()) {
      read = types.ParseType(t, unitEnd, &aClass->TypeList, kSegment, access);
    } else if (t->Is_Const()) {
      read = sections.ParseConst(t, unitEnd, &aClass->ConstList, kSegment, access);
    } else if (t->Is_Var()) {
      read = sections.ParseVar(t, unitEnd, &aClass->VarList, kSegment, access);
    } else if (t->Is_Procedure()) {
      read = headings.ParseIntfProcedure(t, &aClass->Procedures, kSegment, access);
    } else if (t->Is_Function()) {
      read = headings.ParseIntfFunction(t, &aClass->Functions, kSegment, access);
    } else if (t->Is_Constructor()) {
      read = members.ParseClass_Constructor(t, &aClass->ConstructorList, kSegment, access);
    } else if (t->Is_Destructor()) {
      read = members.ParseClass_Destructor(t, &aClass->DestructorList, kSegment, access);
    } else if (t->Is_property()) {
      read = members.ParseClass_Property(t, &aClass->Properties, kSegment, access);
    } else if (t->IsClassDirective()) {
      Trace("ParseType_Class: Directive");
    } else if (t->TType == tt::OpenSquareBraket) {
      current = SkipBrackets(t, tOwner, "ParseType_Class: Ignores [ ... ]");
    } else if (t->TType == tt::Ident) {
      Trace("ParseType_Class: Member");
      read = members.ParseClass_Member(t, &aClass->Members, kSegment, access);
    } else if (!IsIgnorable(t)) {
      Trace("ParseType_Class: Token Ignored");
    }
    current = Resume(current, read);
    if (!current) return nullptr;
  }
  return current;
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
    current = ReadRecordHelper(token, tOwner, type);
    current = ReadRecordBody(current, tOwner, structure);
    Trace("ParseType_Record: Out of Record");
    return current;
  } catch (const std::exception& e) {
    Warn(current, "ParseType_Record: ", e);
    return NextSig(current);
  }
}

TkvPasToken* TkvStructuredTypeParser::ReadRecordHelper(TkvPasToken* token, TkvPasToken* tOwner,
                                                       TkvPasType* aType) {
  TkvPasToken* helper = NextSig(token);
  if (!helper || !helper->Is_helper()) return token;
  Trace("Helper");
  TkvPasToken* last = helper;
  TkvPasToken* next = NextSig(helper);
  if (next && next->TType == tt::OpenBraket) {
    TkvPasToken* close = next;
    while (close && close->TType != tt::CloseBraket && close->TType != tt::Semicolon)
      close = NextSig(close);
    if (close && close->TType == tt::CloseBraket) {
      last = close;
      next = NextSig(close);
    }
  }
  if (next && next->Is_for()) {
    last = next;
    TkvPasToken* helped = NextSig(next);
    if (helped && helped->TType == tt::Ident) last = helped;
  }
  aType->FullTypeDef = GetText(token, last, true);
  OwnToken_UntilToken(token, tOwner, last, true);
  return last;
}

TkvPasToken* TkvStructuredTypeParser::EndRecord(TkvPasToken* aEnd, TkvPasToken* tOwner) {
  TkvPasToken* last = aEnd;
  TkvPasToken* next = NextSig(aEnd);
  if (next && next->TType == tt::Semicolon) {
    last = next;
  } else if (next && (next->IsProcedureDirective() || SameText(next->Text(), "align"))) {
    if (TkvPasToken* semicolon = SemicolonAhead(next)) last = semicolon;
  }
  OwnToken_UntilToken(aEnd, tOwner, last, true);
  tOwner->SetEndToken(last);
  return last;
}

TkvPasToken* TkvStructuredTypeParser::ReadRecordBody(TkvPasToken* aLast, TkvPasToken* tOwner,
                                                     TkvPasRecord* aRecord) {
  constexpr TSegmentType kSegment = TSegmentType::stRecord;
  constexpr TAccessType kAccess = TAccessType::atPublic;
  TkvPasToken* unitEnd = UnitEnd();
  TkvMemberParser members(FFile);
  TkvRoutineHeadingParser headings(FFile);
  TkvConstVarParser sections(FFile);
  TkvTypeParser types(FFile);
  TkvPasToken* current = aLast;
  for (TkvPasToken* t = NextAnyToken(current); t; t = NextAnyToken(current)) {
    if (IsHalted() || EndsUnitPart(t)) return current;
    t->SetOwner(tOwner);
    current = t;
    // What a declaration parser read up to; the token itself when none ran.
    TkvPasToken* read = t;
    if (t->Is_End()) return EndRecord(t, tOwner);
    if (t->Is_Class()) {
      Trace("Class");
    } else if (t->Is_Case()) {
      Trace("Case");
      read = members.ParseIntf_Record_Case(t, aRecord->FCase.get(), kSegment);
    } else if (t->Is_operator()) {
      Trace("Operator");
      read = members.ParseIntf_Record_Operator(t, &aRecord->Operators, kSegment);
    } else if (t->Is_Type()) {
      Trace("ParseType_Record: Type");
      read = types.ParseType(t, unitEnd, &aRecord->TypeList, kSegment, kAccess);
    } else if (t->Is_Const()) {
      Trace("ParseType_Record: Const");
      read = sections.ParseConst(t, unitEnd, &aRecord->ConstList, kSegment, kAccess);
    } else if (t->Is_Var()) {
      Trace("ParseType_Record: Var");
      read = sections.ParseVar(t, unitEnd, &aRecord->VarList, kSegment, kAccess);
    } else if (t->Is_Procedure()) {
      Trace("ParseType_Record: Procedure");
      read = headings.ParseIntfProcedure(t, &aRecord->Procedures, kSegment, kAccess);
    } else if (t->Is_Function()) {
      Trace("ParseType_Record: Function");
      read = headings.ParseIntfFunction(t, &aRecord->Functions, kSegment, kAccess);
    } else if (t->Is_Constructor()) {
      Trace("ParseType_Record: Constructor");
      read = members.ParseClass_Constructor(t, &aRecord->ConstructorList, kSegment, kAccess);
    } else if (t->Is_property()) {
      Trace("ParseType_Record: Property");
      read = members.ParseClass_Property(t, &aRecord->Properties, kSegment, kAccess);
    } else if (t->IsClassDirective()) {
      Trace("ParseType_Record: Directive");
    } else if (t->TType == tt::OpenSquareBraket) {
      current = SkipBrackets(t, tOwner, "ParseType_Record: Ignores [ ... ]");
    } else if (t->TType == tt::Ident) {
      Trace("ParseType_Record: Member");
      read = members.ParseClass_Member(t, &aRecord->Members, kSegment, kAccess);
    } else if (!IsIgnorable(t)) {
      Trace("ParseType_Record: Token Ignored");
    }
    current = Resume(current, read);
    if (!current) return nullptr;
  }
  return current;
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
      OwnToken_UntilToken(token, tOwner, next, true);
      current = next;
      for (TkvPasToken* t = NextAnyToken(next); t && !IsHalted(); t = NextAnyToken(t)) {
        if (t->TType == tt::Semicolon || EndsUnitPart(t)) break;
        t->SetOwner(tOwner);
        current = t;
        if (t->TType == tt::CloseBraket) break;
        if (IsName(t)) structure->ParentObject += t->Text();
      }
    }
    next = NextSig(current);
    if (next && next->TType == tt::Semicolon) {
      OwnToken_UntilToken(current, tOwner, next, true);
      tOwner->SetEndToken(next);
      structure->FHeaderOnly = true;
      return next;
    }
    current = ReadInterfaceBody(current, tOwner, structure);
    TkvPasToken* semicolon = SemicolonAhead(current);
    if (!semicolon) return current;
    OwnToken_UntilToken(current, tOwner, semicolon, true);
    tOwner->SetEndToken(semicolon);
    return semicolon;
  } catch (const std::exception& e) {
    Warn(current, "ParseType_Interface: ", e);
    return NextSig(current);
  }
}

TkvPasToken* TkvStructuredTypeParser::ReadInterfaceBody(TkvPasToken* aLast, TkvPasToken* tOwner,
                                                        TkvPasTypeInterface* aInterface) {
  constexpr TSegmentType kSegment = TSegmentType::stTypeInterface;
  constexpr TAccessType kAccess = TAccessType::atPublic;
  TkvMemberParser members(FFile);
  TkvRoutineHeadingParser headings(FFile);
  TkvPasToken* current = aLast;
  for (TkvPasToken* t = NextAnyToken(current); t; t = NextAnyToken(current)) {
    if (IsHalted() || EndsUnitPart(t)) return current;
    t->SetOwner(tOwner);
    current = t;
    // What a declaration parser read up to; the token itself when none ran.
    TkvPasToken* read = t;
    if (t->Is_End()) {
      TkvPasToken* next = NextSig(t);
      if (next && next->TType == tt::Semicolon)
        current = OwnToken_UntilToken(t, tOwner, next, true);
      return current;
    }
    if (t->Is_Procedure()) {
      read = headings.ParseIntfProcedure(t, &aInterface->Procedures, kSegment, kAccess);
    } else if (t->Is_Function()) {
      read = headings.ParseIntfFunction(t, &aInterface->Functions, kSegment, kAccess);
    } else if (t->Is_property()) {
      read = members.ParseClass_Property(t, &aInterface->Properties, kSegment, kAccess);
    } else if (t->IsClassDirective()) {
      Trace("ParseType_Interface: Directive");
    } else if (t->TType == tt::OpenSquareBraket) {
      current = SkipBrackets(t, tOwner, "ParseType_Interface: Ignores [ ... ]");
    } else if (!IsIgnorable(t)) {
      Trace("ParseType_Interface: Token Ignored");
    }
    current = Resume(current, read);
    if (!current) return nullptr;
  }
  return current;
}

TkvPasToken* TkvStructuredTypeParser::ParseType_DispInterface(TkvPasToken* token,
                                                              TkvPasToken* tOwner) {
  if (IsHalted()) return nullptr;
  Trace("ParseType_DispInterface");
  try {
    return ParseType_Interface(token, tOwner);
  } catch (const std::exception& e) {
    Warn(token, "ParseType_DispInterface: ", e);
    return nullptr;
  }
}

}  // namespace korvane
