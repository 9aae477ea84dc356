/*
 * Turns the tokens of class, object, record, interface and dispinterface declarations into model
 * objects, and marks the tokens it reads as belonging to the declared type's name token. An entry
 * method checks the keyword, creates the structure under the declared type, reads the heading, and
 * only then starts a body loop at the token after the heading. The loop handles `end` and the rows
 * special to its kind, and class and record bodies pass the rest to one shared dispatcher.
 * Whatever a member parser returns goes through `Resume`, which picks the token the next round
 * continues after. A null result means the tokens ran out, and errors raised on the way are caught
 * in the entry methods and logged.
 */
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

// Null is no name, so the result of a token search can be passed in unchecked. Words count as well
// as identifiers, because a heading may name a type by a word.
bool IsName(const TkvPasToken* t) {
  return t && (t->TType == tt::Ident || t->TType == tt::Word);
}

}  // namespace

// A directive word such as `message` or `name` is a field name when a colon
// or comma follows: records of outside interfaces name fields so.
bool TkvStructuredTypeParser::StartsField(TkvPasToken* t) {
  // Only identifier tokens qualify. In `message: string;` the colon makes `message` a field, and
  // in `name, title: string;` the comma does, while `message WM_X;` after a method stays a
  // directive.
  if (t->TType != tt::Ident) return false;
  TkvPasToken* next = NextSig(t);
  return next && (next->TType == tt::Colon || next->TType == tt::Comma);
}

namespace {

// Tokens a body loop passes without a trace text. The token must not be null.
bool IsIgnorable(const TkvPasToken* t) {
  return t->IsWhiteSpace() || t->IsComment() || t->TType == tt::Semicolon;
}

// The access a visibility word gives, with its trace text; false for any
// other token.
bool VisibilityWord(const TkvPasToken* t, TAccessType* aAccess, const char** aTrace) {
  // The outputs are written only on a match. The class body passes in its running access and
  // relies on it staying unchanged when the token is no visibility word.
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

// Trace texts of the declarations class and record bodies share; a class
// traces its sections through the parsers it calls only.
const TkvBodyTraces TkvStructuredTypeParser::kClassTraces = {nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             nullptr,
                                                             "ParseType_Class: Directive",
                                                             "ParseType_Class: Ignores [ ... ]",
                                                             "ParseType_Class: Member",
                                                             "ParseType_Class: Token Ignored"};
// Both tables are filled by position, so the texts must keep the field order of `TkvBodyTraces`; a
// swapped pair would trace one row under the name of another.
const TkvBodyTraces TkvStructuredTypeParser::kRecordTraces = {"ParseType_Record: Type",
                                                              "ParseType_Record: Const",
                                                              "ParseType_Record: Var",
                                                              "ParseType_Record: Procedure",
                                                              "ParseType_Record: Function",
                                                              "ParseType_Record: Constructor",
                                                              "ParseType_Record: Property",
                                                              "ParseType_Record: Directive",
                                                              "ParseType_Record: Ignores [ ... ]",
                                                              "ParseType_Record: Member",
                                                              "ParseType_Record: Token Ignored"};

// Null when the file has no unit yet or the unit has no token.
TkvPasToken* TkvStructuredTypeParser::UnitEnd() {
  return FFile.FUnit && FFile.FUnit->token ? FFile.FUnit->token->EndToken() : nullptr;
}

// Keeps the body loops moving forward. The loop reads the token after the one returned here, so
// the result is at or past `aCurrent` whenever it is not null.
TkvPasToken* TkvStructuredTypeParser::Resume(TkvPasToken* aCurrent, TkvPasToken* aReturned) {
  // A parser that ran to the end of the file leaves nothing to read.
  if (!aReturned) return nullptr;
  // A parser that made no progress must not pull the loop back. This also covers rows that moved
  // `aCurrent` themselves while `aReturned` stayed on the row's first token: with `strict` at
  // index 40 and `private` read at 42, the result is 42.
  if (aReturned->Index() <= aCurrent->Index()) return aCurrent;
  // The parser stopped on a token that the loop has to read itself, such as the next section word.
  // Stepping back one token makes the loop's next step land on it; returning it directly would
  // skip it.
  if (aReturned->IsClassSegment() || EndsUnitPart(aReturned) ||
      aReturned->TType == tt::OpenSquareBraket)
    return PrevAnyToken(aReturned);
  // Here the returned token is the last one of the declaration, so the loop may go on after it.
  return aReturned;
}

// `t` itself may be the `;`, in which case it is returned at once. A null `t` gives null.
TkvPasToken* TkvStructuredTypeParser::SemicolonAhead(TkvPasToken* t) {
  while (t && t->TType != tt::Semicolon && !EndsUnitPart(t)) t = NextSig(t);
  // The search also stops where a unit part ends, so that a declaration without its `;` does not
  // take one from the code after it.
  return t && t->TType == tt::Semicolon ? t : nullptr;
}

TkvPasToken* TkvStructuredTypeParser::SkipBrackets(TkvPasToken* aOpen, TkvPasToken* tOwner,
                                                   const char* aTrace) {
  Trace(aTrace);
  // Without a closing `]` the opening bracket is returned, and the body loop goes on right behind
  // it instead of losing its place.
  TkvPasToken* close = OwnToken(aOpen, tOwner, tt::CloseSquareBraket, true);
  return close ? close : aOpen;
}

// Three forms leave by different ways: `class of T;` ends at its `;`, a heading followed directly
// by `;` is a declaration without a body, and the rest is read up to `end`. The result is the last
// token of the declaration, or null when the tokens ran out inside the body.
TkvPasToken* TkvStructuredTypeParser::ParseType_Class(TkvPasToken* token, TkvPasToken* tOwner) {
  if (IsHalted()) return token;
  Trace("Parse_TypeClass");
  // Follows the reading so that the handler below can name the place of the error and go on after
  // it.
  TkvPasToken* current = token;
  try {
    if (!token || !(token->Is_Class() || token->Is_object())) Fail("Invalid Class Type");
    TkvPasType* type = DeclaredType(tOwner, "Invalid Class Type");
    type->FType = "Class";
    token->SetOwner(tOwner);
    // The structure has to exist before the heading is read, because `ParseClass_Ancestor` looks
    // it up again through the type's `FObject` and fails when no class is there.
    auto* structure = type->NewObject<TkvPasClass>(type, &FFile);
    structure->FName = type->FName;
    TkvPasToken* next = NextSig(token);
    // A class reference such as `TFooClass = class of TFoo;` has no ancestors and no body, so it
    // is finished here. Its `;` is required, as it is the only thing that ends the declaration.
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
    // `TFoo = class;` and `TFoo = class(TBase);` stop here. If the body loop ran for them, it
    // would look for an `end` that does not belong to them and read the following types as
    // members.
    if (semicolon && semicolon->TType == tt::Semicolon) {
      OwnToken_UntilToken(current, tOwner, semicolon, true);
      structure->FHeaderOnly = true;
      tOwner->SetEndToken(semicolon);
      return semicolon;
    }
    // Reached only by a class with a body. A header-only declaration has returned by now and keeps
    // an empty ancestor list if it names none. The added root gets no token, since nothing in the
    // source spells it.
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

// Reads the parts in a fixed order: helper or modifier, then the external name, then the
// ancestors. `last` is the last token accepted so far, and each optional part that is missing
// leaves it where it was.
TkvPasToken* TkvStructuredTypeParser::ReadClassHeading(TkvPasToken* token, TkvPasToken* tOwner,
                                                       TkvPasType* aType, TkvPasClass* aClass) {
  TkvPasToken* last = token;
  TkvPasToken* next = NextSig(token);
  if (next && next->Is_helper()) {
    Trace("Helper");
    last = next;
    TkvPasToken* after = NextSig(next);
    if (after && after->TType == tt::OpenBraket) {
      // `ParseClass_Ancestor` returns the token after `)`, so one step back gives the last token
      // of the list. With null the tokens ran out, and the `(` stays the last token known.
      TkvPasToken* resumed = ParseClass_Ancestor(after, tOwner);
      last = resumed ? PrevAnyToken(resumed) : after;
      after = NextSig(last);
    }
    last = EndHelperHeading(token, last, after, tOwner, aType);
  } else if (next && (next->Is_abstract() || next->Is_sealed())) {
    if (next->Is_abstract())
      aClass->FAbstract = true;
    else
      aClass->FSealed = true;
    OwnToken_UntilToken(token, tOwner, next, true);
    last = next;
  }
  // Has to come before the search for `(`, as in `class external 'java.lang' name 'Object'
  // (TBase)` the words of the external name stand between the keyword and the list.
  last = ReadExternalName(last, tOwner);
  TkvPasToken* open = NextSig(last);
  if (open && open->TType == tt::OpenBraket) {
    OwnToken_UntilToken(last, tOwner, open, true);
    TkvPasToken* resumed = ParseClass_Ancestor(open, tOwner);
    last = resumed ? PrevAnyToken(resumed) : open;
  }
  return last;
}

// Returns the token after `)`, not the `)` itself, so callers that need the end of the list step
// back by one. An unclosed list returns the token that stopped it, a missing `(` returns `token`
// unchanged, and null means the tokens ran out or the parse was halted.
TkvPasToken* TkvStructuredTypeParser::ParseClass_Ancestor(TkvPasToken* token, TkvPasToken* tOwner) {
  if (IsHalted()) return token;
  Trace("ParseClass_Ancestor");
  TkvPasToken* current = token;
  try {
    TkvPasType* type = DeclaredType(tOwner, "Invalid Token!");
    // Guards the cast below: the declared type must already hold a class, not a record or an
    // interface.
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
      // Blanks, comments and commas are owned like the rest, but start no ancestor.
      if (!IsName(t)) continue;
      auto* ancestor = aClass->Ancestors.Add(std::make_unique<TkvPasBaseObject>(aClass, &FFile));
      ancestor->FName = t->Text();
      ancestor->token = t;
      t->FObject = ancestor;
      std::string name(t->Text());
      // Collects the rest of a name made of several tokens. For `TList<Integer>` it appends `<`,
      // `Integer` and `>` to `TList`; blanks are left out of the text but still get their owner.
      // Moving `current` along keeps the outer loop from taking `Integer` for another ancestor.
      for (TkvPasToken* n = NextSig(current);
           n && n->TType != tt::Comma && n->TType != tt::CloseBraket && !endsList(n);
           n = NextSig(current)) {
        name += n->Text();
        OwnToken_UntilToken(NextAnyToken(current), tOwner, n, true);
        current = n;
      }
      ancestor->FName = name;
    }
    return nullptr;
  } catch (const std::exception& e) {
    Warn(current, "ParseClass_Ancestor: ", e);
    return NextSig(current);
  }
}

TkvPasToken* TkvStructuredTypeParser::ReadExternalName(TkvPasToken* aLast, TkvPasToken* tOwner) {
  TkvPasToken* external = NextSig(aLast);
  if (!external || !external->Is_external()) return aLast;
  Trace("External");
  TkvPasToken* last = external;
  // Accepts a run of quoted texts and the word `name` and stops at the first other token. In
  // `external 'java.lang' name 'Object' (` the last token is `'Object'`, and the bracket is left
  // to the caller.
  for (TkvPasToken* t = NextSig(last); t; t = NextSig(last)) {
    if (t->TType == tt::Quote || t->Is_name())
      last = t;
    else
      break;
  }
  OwnToken_UntilToken(aLast, tOwner, last, true);
  return last;
}

// At the end of the tokens neither the access nor `*aCurrent` changes.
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
  // The word is passed even when it was not valid. If `private` were left for the class body, its
  // next round would replace `atStrictPrivate` with `atPrivate`.
  OwnToken_UntilToken(*aCurrent, tOwner, word, true);
  *aCurrent = word;
  return access;
}

TkvPasToken* TkvStructuredTypeParser::EndClass(TkvPasToken* aEnd, TkvPasToken* tOwner) {
  TkvPasToken* after = NextAnyToken(aEnd);
  TkvPasToken* lineEnd = after ? FindLineEnd(after) : nullptr;
  // With nothing after `end`, or a line end found before it, the `end` itself closes the
  // declaration, so the end token can't lie before the body.
  if (!lineEnd || lineEnd->Index() < aEnd->Index()) lineEnd = aEnd;
  OwnToken_UntilToken(aEnd, tOwner, lineEnd, true);
  tOwner->SetEndToken(lineEnd);
  return lineEnd;
}

// Used with both class and record structures, so each of them must have all the lists named below.
// At most one row runs per token, and the order counts: keywords come first, and directive words
// are tested before plain identifiers.
template <class TStructure>
TkvPasToken* TkvStructuredTypeParser::ReadBodyDeclaration(
    TkvPasToken* t, TkvPasToken* tOwner, TStructure* aStructure, TSegmentType aSegmentType,
    TAccessType aAccessType, const TkvBodyTraces& aTraces, TkvPasToken** aCurrent) {
  auto trace = [this](const char* aText) {
    if (aText) Trace(aText);
  };
  TkvMemberParser members(FFile);
  TkvRoutineHeadingParser headings(FFile);
  TkvConstVarParser sections(FFile);
  if (t->Is_Type()) {
    trace(aTraces.type);
    // The unit's end is only the outer limit. The section parser itself has to notice where the
    // section ends inside the body, and `Resume` then gives that token back to the loop. The const
    // and var rows work the same way.
    return TkvTypeParser(FFile).ParseType(t, UnitEnd(), &aStructure->TypeList, aSegmentType,
                                          aAccessType);
  }
  if (t->Is_Const()) {
    trace(aTraces.constant);
    return sections.ParseConst(t, UnitEnd(), &aStructure->ConstList, aSegmentType, aAccessType);
  }
  if (t->Is_Var()) {
    trace(aTraces.var);
    return sections.ParseVar(t, UnitEnd(), &aStructure->VarList, aSegmentType, aAccessType);
  }
  if (t->Is_Procedure()) {
    trace(aTraces.procedure);
    return headings.ParseIntfProcedure(t, &aStructure->Procedures, aSegmentType, aAccessType);
  }
  if (t->Is_Function()) {
    trace(aTraces.function);
    return headings.ParseIntfFunction(t, &aStructure->Functions, aSegmentType, aAccessType);
  }
  if (t->Is_Constructor()) {
    trace(aTraces.constructor);
    return members.ParseClass_Constructor(t, &aStructure->ConstructorList, aSegmentType,
                                          aAccessType);
  }
  if (t->Is_property()) {
    trace(aTraces.property);
    return members.ParseClass_Property(t, &aStructure->Properties, aSegmentType, aAccessType);
  }
  // A directive word after a routine, as in `virtual;`, is only traced. One that starts a field
  // falls through to the identifier row and becomes a member.
  if (t->IsClassDirective() && !StartsField(t)) {
    trace(aTraces.directive);
  } else if (t->TType == tt::OpenSquareBraket) {
    *aCurrent = SkipBrackets(t, tOwner, aTraces.brackets);
  } else if (t->TType == tt::Ident) {
    trace(aTraces.member);
    return members.ParseClass_Member(t, &aStructure->Members, aSegmentType, aAccessType);
  } else if (!IsIgnorable(t)) {
    trace(aTraces.ignored);
  }
  // Rows that call no parser return `t`. When brackets were skipped, `*aCurrent` is already
  // further on and `Resume` keeps it.
  return t;
}

TkvPasToken* TkvStructuredTypeParser::ReadClassBody(TkvPasToken* aLast, TkvPasToken* tOwner,
                                                    TkvPasClass* aClass) {
  constexpr TSegmentType kSegment = TSegmentType::stClass;
  // Holds for members that stand before the first visibility word; each such word changes it for
  // all that follow.
  TAccessType access = TAccessType::atPublished;
  TkvPasToken* current = aLast;
  for (TkvPasToken* t = NextAnyToken(current); t; t = NextAnyToken(current)) {
    // A class without its `end` stops here. The test comes before `SetOwner`, so the token that
    // opens the next part of the unit is not claimed by this class.
    if (IsHalted() || EndsUnitPart(t)) return current;
    t->SetOwner(tOwner);
    current = t;
    // What a declaration parser read up to; the token itself when none ran.
    TkvPasToken* read = t;
    const char* trace = nullptr;
    if (t->Is_End()) return EndClass(t, tOwner);
    // The `class` of `class function` or `class var` is only passed; the token after it selects
    // the row.
    if (t->Is_Class()) {
      Trace("Class");
    } else if (t->Is_strict()) {
      access = ReadStrict(&current, tOwner, access);
    } else if (VisibilityWord(t, &access, &trace)) {
      Trace(trace);
    } else if (t->Is_Destructor()) {
      read = TkvMemberParser(FFile).ParseClass_Destructor(t, &aClass->DestructorList, kSegment,
                                                          access);
    } else {
      read = ReadBodyDeclaration(t, tOwner, aClass, kSegment, access, kClassTraces, &current);
    }
    current = Resume(current, read);
    if (!current) return nullptr;
  }
  return current;
}

// Besides plain declarations, this also reads the element type of `array of record`, where the
// `record` keyword is passed as both arguments.
TkvPasToken* TkvStructuredTypeParser::ParseType_Record(TkvPasToken* token, TkvPasToken* tOwner) {
  if (IsHalted()) return token;
  Trace("ParseType_Record");
  TkvPasToken* current = token;
  try {
    // Free Pascal's `type helper for T` is read as a record helper.
    const bool typeHelper =
        token && token->Is_Type() && NextSig(token) && NextSig(token)->Is_helper();
    if (!token || !(token->Is_Record() || typeHelper)) Fail("Syntax Error: Expecting Record");
    TkvPasType* type = DeclaredType(tOwner, "Syntax Error: Expecting Record");
    type->FType = "Record";
    // For an array's record the keyword is its own head, and it must not become its own owner.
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
    // The bracketed part of a record helper is passed over, not stored. Stopping at `;` keeps an
    // unclosed bracket from swallowing later declarations, and then `last` stays on `helper`.
    while (close && close->TType != tt::CloseBraket && close->TType != tt::Semicolon)
      close = NextSig(close);
    if (close && close->TType == tt::CloseBraket) {
      last = close;
      next = NextSig(close);
    }
  }
  return EndHelperHeading(token, last, next, tOwner, aType);
}

TkvPasToken* TkvStructuredTypeParser::EndHelperHeading(TkvPasToken* token, TkvPasToken* aLast,
                                                       TkvPasToken* aNext, TkvPasToken* tOwner,
                                                       TkvPasType* aType) {
  TkvPasToken* last = aLast;
  // Without `for` the heading ends at `aLast`. For `class helper for TFoo` it ends at `TFoo`, so
  // the body loop starts behind the name and does not read it as a field.
  if (aNext && aNext->Is_for()) {
    last = aNext;
    TkvPasToken* helped = NextSig(aNext);
    // A helper for a simple type names it by its word (`string`).
    if (helped && (helped->TType == tt::Ident || helped->TType == tt::Word)) last = helped;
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
    // Words after `end`, as in `end align 16;`, belong to the declaration up to its `;`. If none
    // comes before the unit part ends, the record ends at its `end`.
    if (TkvPasToken* semicolon = SemicolonAhead(next)) last = semicolon;
  }
  OwnToken_UntilToken(aEnd, tOwner, last, true);
  tOwner->SetEndToken(last);
  return last;
}

TkvPasToken* TkvStructuredTypeParser::ReadRecordBody(TkvPasToken* aLast, TkvPasToken* tOwner,
                                                     TkvPasRecord* aRecord) {
  constexpr TSegmentType kSegment = TSegmentType::stRecord;
  TkvMemberParser members(FFile);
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
      // The variant part goes into the `FCase` object the record already holds, which is why only
      // a plain pointer is passed.
      read = members.ParseIntf_Record_Case(t, aRecord->FCase.get(), kSegment);
    } else if (t->Is_operator()) {
      Trace("Operator");
      read = members.ParseIntf_Record_Operator(t, &aRecord->Operators, kSegment);
    } else {
      // Unlike a class body, this loop keeps no running access; each shared row gets `atPublic`.
      read = ReadBodyDeclaration(t, tOwner, aRecord, kSegment, TAccessType::atPublic, kRecordTraces,
                                 &current);
    }
    current = Resume(current, read);
    if (!current) return nullptr;
  }
  return current;
}

// Reads both kinds of interface; the keyword only decides the type text and `FDispInterface`. The
// heading must be finished first, because a `;` right after it means there is no body.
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
        // An unclosed parent list stops before the `;`, which the test for a header-only
        // declaration then finds.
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
    // After `end;` the body has already stopped on the `;`, and this returns it at once. It has
    // work to do when other words stand between `end` and `;`. A null from the body stays null.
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

// Follows the pattern of the class body, but without fields, nested sections or visibility words,
// so all members get the same access.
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
      // No check for a field name is needed here, as this body reads no fields.
      Trace("ParseType_Interface: Directive");
    } else if (t->TType == tt::OpenSquareBraket) {
      // The GUID of an interface, `['{...}']`, is owned but not stored.
      current = SkipBrackets(t, tOwner, "ParseType_Interface: Ignores [ ... ]");
    } else if (!IsIgnorable(t)) {
      Trace("ParseType_Interface: Token Ignored");
    }
    current = Resume(current, read);
    if (!current) return nullptr;
  }
  return current;
}

// Both keywords share one reader. The one difference is a halted parse, which gives null here and
// the unchanged token there.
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
