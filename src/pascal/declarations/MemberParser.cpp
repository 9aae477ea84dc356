/*
 * Reads what stands inside class and record bodies: fields, properties, constructors, destructors,
 * operators and the variant part. The public methods check their start token, add model objects to
 * the list or case object they are given, and turn a failure into a warning plus a token to resume
 * from. A field goes through ParseClass_Member, which makes the members and one type object for
 * them, and then ReadFieldType, which reads the rest by kind of type. Constructors, destructors
 * and operators share ParseRoutineMember. Parameters and nested records are left to the heading
 * and structured type parsers.
 */
#include "pascal/declarations/MemberParser.h"

#include <memory>

#include "log/CaseText.h"
#include "pascal/declarations/RoutineHeadingParser.h"
#include "pascal/declarations/StructuredTypeParser.h"
#include "pascal/model/PasObjects.h"

namespace korvane {

namespace {

bool IsName(const TkvPasToken* t) {
  return t && (t->TType == tt::Ident || t->TType == tt::Word);
}

}  // namespace

// For `packed record` the answer is `record`; `packed array` and everything else come back
// unchanged. The argument must not be null.
TkvPasToken* TkvMemberParser::PackedRecord(TkvPasToken* aTypeToken) {
  if (!aTypeToken->Is_Packed()) return aTypeToken;
  TkvPasToken* record = NextSig(aTypeToken);
  return record && record->Is_Record() ? record : aTypeToken;
}

// For `array[0..3] of packed record` the answer is `record`. An array whose element is another
// array gives null, even when records lie deeper.
TkvPasToken* TkvMemberParser::ArrayElementRecord(TkvPasToken* aTypeToken) {
  if (!aTypeToken->Is_Array()) return nullptr;
  TkvPasToken* t = NextSig(aTypeToken);
  // An index list that never closes stops at the `;`, and the test for `of` then fails.
  if (t && t->TType == tt::OpenSquareBraket) {
    while (t && t->TType != tt::CloseSquareBraket && t->TType != tt::Semicolon) t = NextSig(t);
    if (t && t->TType == tt::CloseSquareBraket) t = NextSig(t);
  }
  if (!t || !t->Is_of()) return nullptr;
  t = NextSig(t);
  if (t && t->Is_Packed()) t = NextSig(t);
  return t && t->Is_Record() ? t : nullptr;
}

// Reads one declaration of one or more fields. `token` is the first name and must already have an
// owner, because the body's head is taken from there.
TkvPasToken* TkvMemberParser::ParseClass_Member(TkvPasToken* token, TkvPasMemberList* aMemberList,
                                                TSegmentType aSegmentType,
                                                TAccessType aAccessType) {
  if (IsHalted()) return token;
  Trace("ParseClass_Member");
  TkvPasToken* current = token;
  try {
    if (!token || !aMemberList || token->TType != tt::Ident) Fail("Invalid Token!");
    TkvPasToken* head = token->Owner();
    if (!head) Fail("Invalid Token!");
    // The colon belongs to this declaration only when it comes before its
    // `;`: a stray name must not pull in the next declaration's colon.
    TkvPasToken* colon = token;
    while (colon && colon->TType != tt::Colon && colon->TType != tt::Semicolon)
      colon = NextSig(colon);
    if (!colon || colon->TType != tt::Colon) Fail("Invalid Token!");
    TkvPasToken* typeToken = NextSig(colon);
    if (!typeToken) Fail("Invalid Token!");
    std::string typeText;
    if (typeToken->TType == tt::Pointer) {
      typeToken = NextSig(typeToken);
      if (!typeToken) Fail("Invalid Token!");
      // For `^TNode` the text is put together here, and from now on the type token is `TNode`, not
      // the `^`.
      typeText.assign(1, '^');
      // A type that starts with neither a name nor a word, such as an enumeration's `(`, matches
      // no branch and leaves the type text empty.
      typeText += typeToken->Text();
    } else if (IsName(typeToken)) {
      typeToken = PackedRecord(typeToken);
      // A record field's one name is typed "Record" when the record is read;
      // its text up to the first `;` would copy the nested records' text
      // once for every level they nest.
      int names = 0;
      // Counting stops at 2, as it matters only whether there is more than one name.
      for (TkvPasToken* t = token; t && t->Index() < colon->Index() && names < 2;
           t = NextAnyToken(t))
        names += t->TType == tt::Ident;
      // With several names the text is needed after all, since only the last member is typed
      // "Record" later on; the others keep what is set here.
      if (!typeToken->Is_Record() || names > 1) {
        TkvPasToken* lineEnd = DeclarationEnd(typeToken);
        // If no end lies behind the type token, its own text has to do.
        typeText = lineEnd && lineEnd->Index() > typeToken->Index()
                       ? GetText(typeToken, lineEnd, false)
                       : std::string(typeToken->Text());
      }
    }
    // Shared by all names of the declaration: `A, B: T` gives two members that hold the same type
    // object.
    std::shared_ptr<TkvPasBaseObject> shared =
        std::make_shared<TkvPasType>(aMemberList->FParent, &FFile);
    shared->FName = std::string(typeToken->Text());
    shared->token = typeToken;

    TkvPasToken* lastName = nullptr;
    TkvPasMember* last = nullptr;
    for (TkvPasToken* t = token; t && t->Index() < colon->Index(); t = NextAnyToken(t)) {
      // Commas and blanks between the names get the body's head as owner too.
      t->SetOwner(head);
      if (t->TType != tt::Ident) continue;
      auto* member = aMemberList->Add(std::make_unique<TkvPasMember>(aMemberList->FParent, &FFile));
      member->FName = std::string(t->Text());
      member->FType = typeText;
      member->token = t;
      member->AccessType = aAccessType;
      member->FObject = shared;
      t->FObject = member;
      lastName = t;
      last = member;
    }
    if (!last) Fail("Invalid Token!");
    // Only now do the members keep the type object alive.
    typeToken->FObject = shared.get();
    // May move the mark on to the name the type is built on, so it has to run after the type token
    // was given the object.
    NameTypeToken(shared.get(), typeToken);
    OwnToken_UntilToken(colon, head, typeToken, true);
    // From here on a failure resumes behind the type token and not behind the first name.
    current = typeToken;
    return ReadFieldType(colon, typeToken, lastName, last, shared.get(), aSegmentType);
  } catch (const std::exception& e) {
    Warn(current, "ParseClass_Member: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

// Tells procedural types, arrays of records, records and plain types apart, in that order. What is
// read goes to the last name and its member: in `P, Q: procedure;` only `Q` gets the routine
// object, while `P` keeps the shared type object.
TkvPasToken* TkvMemberParser::ReadFieldType(TkvPasToken* aColon, TkvPasToken* aTypeToken,
                                            TkvPasToken* aLastName, TkvPasBaseObject* aLastMember,
                                            TkvPasBaseObject* aFieldType,
                                            TSegmentType aSegmentType) {
  if (aTypeToken->Is_Procedure() || aTypeToken->Is_Function()) {
    MakeHead(aLastName);
    MakeHead(aTypeToken);
    // The type token hangs under the field's name, so both have to be heads.
    aTypeToken->SetOwner(aLastName);
    TkvRoutineHeadingParser headings(FFile);
    TkvPasToken* end = headings.OwnToken_ProcType(aTypeToken, aLastName, aSegmentType);
    TkvPasBaseCode* routine =
        aTypeToken->Is_Procedure()
            ? static_cast<TkvPasBaseCode*>(
                  aLastMember->NewObject<TkvPasProcedure>(aFieldType->FParent, &FFile))
            : static_cast<TkvPasBaseCode*>(
                  aLastMember->NewObject<TkvPasFunction>(aFieldType->FParent, &FFile));
    // The routine replaced the field type on the last member, which may have
    // been the type object's only holder.
    aTypeToken->FObject = routine;
    headings.Parse_Method_Parameters(aTypeToken, routine);
    headings.Parse_Method_Directive(aTypeToken, routine);
    return end;
  }
  // The record of `array of record` is read as a record too, or its
  // fields would end the body they stand in.
  if (TkvPasToken* record = ArrayElementRecord(aTypeToken)) {
    // The text stops at `record`, as in `array[0..3] of record`, so the fields of the element are
    // not copied into it.
    aLastMember->FType = GetText(aTypeToken, record, true);
    MakeHead(aLastName);
    // `record` is kept out of this range because it becomes a head and gets its owner separately
    // below.
    OwnToken_UntilToken(aColon, aLastName, record, false);
    // The element hangs under the field's type object, so array and element remain two types.
    auto* element = aFieldType->NewObject<TkvPasType>(aFieldType, &FFile);
    element->FName = "Array of Record";
    element->token = record;
    record->FObject = element;
    MakeHead(record);
    record->SetOwner(aLastName);
    return TkvStructuredTypeParser(FFile).ParseType_Record(record, record);
  }
  if (aTypeToken->Is_Record()) {
    // Replaces any text set earlier, so a nested record is typed the same whether its field had
    // one name or several.
    aLastMember->FType = "Record";
    MakeHead(aLastName);
    MakeHead(aTypeToken);
    aTypeToken->SetOwner(aLastName);
    return TkvStructuredTypeParser(FFile).ParseType_Record(aTypeToken, aTypeToken);
  }
  TkvPasToken* lineEnd = DeclarationEnd(aTypeToken);
  // Without an end the tokens keep the owner they got in ParseClass_Member.
  if (!lineEnd || lineEnd->Index() < aTypeToken->Index()) return aTypeToken;
  MakeHead(aLastName);
  // The colon and the type had the body's head as owner until now; here they pass to the last
  // name, together with the rest up to the end.
  return OwnToken_UntilToken(aColon, aLastName, lineEnd, true);
}

// `property` and the name are both heads: the tokens between them belong to `property`, and those
// after the name belong to the name. The object is added only after the name, index list and type
// have been checked, so an error in those adds nothing to the list; a missing `;` is noticed
// later, when the property is already there.
TkvPasToken* TkvMemberParser::ParseClass_Property(TkvPasToken* token, TkvPasPropertyList* aPropList,
                                                  TSegmentType aSegmentType,
                                                  TAccessType aAccessType) {
  (void)aSegmentType;
  if (IsHalted()) return token;
  Trace("ParseClass_Property");
  TkvPasToken* current = token;
  try {
    if (!token || !aPropList || !token->Is_property()) Fail("Invalid Token!");
    TkvPasToken* name = NextSig(token);
    if (!name || name->TType != tt::Ident) Fail("Syntax Error: Expecting Function Name");
    MakeHead(token);
    MakeHead(name);
    OwnToken_UntilToken(NextAnyToken(token), token, name, true);
    current = name;
    TkvPasToken* next = NextSig(name);
    // The index list is passed as a whole, so the colon in `Items[Index: Integer]: TItem` that
    // counts is the one behind the `]`.
    if (next && next->TType == tt::OpenSquareBraket) {
      TkvPasToken* close = OwnToken(NextAnyToken(name), name, tt::CloseSquareBraket, true);
      if (!close) Fail("Invalid Token!");
      current = close;
      next = NextSig(close);
    }
    // Stays null for `property Caption;`, which names an inherited property without a type; such a
    // property gets no type object and FType is not set.
    TkvPasToken* typeToken = nullptr;
    if (next && next->TType == tt::Colon) {
      typeToken = NextSig(next);
      if (!IsName(typeToken)) Fail("Syntax Error: Expceting Type Name");
    }
    auto* property = aPropList->Add(std::make_unique<TkvPasProperty>(aPropList->FParent, &FFile));
    property->FName = std::string(name->Text());
    property->token = name;
    property->AccessType = aAccessType;
    name->FObject = property;
    if (typeToken) {
      auto* type = property->NewObject<TkvPasType>(property, &FFile);
      type->FName = std::string(typeToken->Text());
      type->token = typeToken;
      typeToken->FObject = type;
      property->FType = type->FName;
    }
    // From past the index list, whose parameters may be parted by `;`.
    TkvPasToken* last = OwnToken(NextAnyToken(current), name, tt::Semicolon, true);
    if (!last) Fail("Invalid Token!");
    // Trailing `default;`, `stored False;`, blanks and comments belong to the
    // property until the next declaration starts.
    for (TkvPasToken* t = NextAnyToken(last); t && !t->IsClassSegment(); t = NextAnyToken(last)) {
      if (IsHalted()) break;
      // If the body was never closed, this keeps the property from running on into the unit's
      // code.
      if (EndsUnitPart(t)) break;
      t->SetOwner(name);
      last = t;
    }
    // Both heads close on the same token.
    name->SetEndToken(last);
    token->SetEndToken(last);
    return last;
  } catch (const std::exception& e) {
    Warn(current, "ParseClass_Property: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

// Common part of the three routine readers; the list type follows from the argument and the
// routine type is given by the caller. It has no handler, so failures pass to the calling method,
// which logs them under its own name.
template <class TRoutine, class TList>
TkvPasToken* TkvMemberParser::ParseRoutineMember(TkvPasToken* token, TList* aList,
                                                 TSegmentType aSegmentType, TAccessType aAccessType,
                                                 bool aNameMayBeWord, const char* aNameMessage) {
  TkvPasToken* name = NextSig(token);
  // The flag lets an operator's name be read as a word, where the other two accept an identifier
  // only.
  if (!name || !(name->TType == tt::Ident || (aNameMayBeWord && name->TType == tt::Word)))
    Fail(aNameMessage);
  MakeHead(token);
  MakeHead(name);
  OwnToken_UntilToken(NextAnyToken(token), token, name, true);
  auto* routine = aList->Add(std::make_unique<TRoutine>(aList->FParent, &FFile));
  routine->FName = std::string(name->Text());
  routine->token = name;
  routine->AccessType = aAccessType;
  // The name token carries the routine before the heading parser is given that token.
  name->FObject = routine;
  TkvRoutineHeadingParser headings(FFile);
  // Same order as for procedural types: the heading's tokens are owned first, then the parameters
  // and the directives are read from them.
  TkvPasToken* end = headings.OwnToken_ProcDeclare(name, aSegmentType);
  headings.Parse_Method_Parameters(name, routine);
  headings.Parse_Method_Directive(name, routine);
  return end;
}

// No position is tracked here, so a failure resumes right behind the `constructor` keyword,
// however far the heading had been read.
TkvPasToken* TkvMemberParser::ParseClass_Constructor(TkvPasToken* token,
                                                     TkvPasConstructorList* aCtorList,
                                                     TSegmentType aSegmentType,
                                                     TAccessType aAccessType) {
  if (IsHalted()) return token;
  Trace("ParseClass_Constructor");
  try {
    if (!token || !aCtorList || !token->Is_Constructor()) Fail("Invalid Token!");
    return ParseRoutineMember<TkvPasConstructor>(token, aCtorList, aSegmentType, aAccessType, false,
                                                 "Syntax Error: Expecting Function Name");
  } catch (const std::exception& e) {
    Warn(token, "ParseClass_Constructor: ", e);
    return token ? NextAnyToken(token) : nullptr;
  }
}

// Differs from the constructor only in the keyword it expects and the object it makes, and resumes
// in the same way.
TkvPasToken* TkvMemberParser::ParseClass_Destructor(TkvPasToken* token,
                                                    TkvPasDestructorList* aDtorList,
                                                    TSegmentType aSegmentType,
                                                    TAccessType aAccessType) {
  if (IsHalted()) return token;
  Trace("ParseClass_Destructor");
  try {
    if (!token || !aDtorList || !token->Is_Destructor()) Fail("Invalid Token!");
    return ParseRoutineMember<TkvPasDestructor>(token, aDtorList, aSegmentType, aAccessType, false,
                                                "Syntax Error: Expecting Function Name");
  } catch (const std::exception& e) {
    Warn(token, "ParseClass_Destructor: ", e);
    return token ? NextAnyToken(token) : nullptr;
  }
}

// Operators may be named by a word, hence the `true` below.
TkvPasToken* TkvMemberParser::ParseIntf_Record_Operator(TkvPasToken* token,
                                                        TkvPasOperatorsList* aOperList,
                                                        TSegmentType aSegmentType) {
  if (IsHalted()) return token;
  Trace("ParseIntf_Record_Operator");
  try {
    if (!token || !aOperList || !token->Is_operator()) Fail("Invalid Token!");
    // Operators take no access type: the list's default stays.
    return ParseRoutineMember<TkvPasOperator>(token, aOperList, aSegmentType, TAccessType::atPublic,
                                              true, "Syntax Error: Expecting Operator Name");
  } catch (const std::exception& e) {
    Warn(token, "ParseIntf_Record_Operator: ", e);
    return token ? NextAnyToken(token) : nullptr;
  }
}

// Reads the variant part up to the `end` that closes the record, as Pascal gives the `case` no
// `end` of its own. That `end` is returned but not owned, so the caller can still close the record
// with it.
TkvPasToken* TkvMemberParser::ParseIntf_Record_Case(TkvPasToken* token, TkvPasRecCase* aRecCase,
                                                    TSegmentType aSegmentType) {
  (void)aSegmentType;
  if (IsHalted()) return token;
  Trace("ParseIntf_Record_Case");
  TkvPasToken* current = token;
  try {
    if (!token || !aRecCase || !token->Is_Case()) Fail("Invalid Token! Expecting Record \"Case\"");
    MakeHead(token);
    TkvPasToken* tag = NextSig(token);
    if (!tag || tag->TType != tt::Ident) Fail("Invalid Token! Expecting Record Case Tag");
    // A tag object that is already there is filled again, not replaced.
    if (!aRecCase->CaseTag) aRecCase->CaseTag = std::make_unique<TkvPasMember>(aRecCase, &FFile);
    TkvPasMember& caseTag = *aRecCase->CaseTag;
    TkvPasToken* afterTag = NextSig(tag);
    TkvPasToken* tagType = tag;
    // `case Kind: Integer of` gives the tag the name `Kind` and the type `Integer`. In `case
    // Integer of` the one word is the type, and the name is left empty.
    if (afterTag && afterTag->TType == tt::Colon) {
      caseTag.token = tag;
      caseTag.FName = std::string(tag->Text());
      tagType = NextSig(afterTag);
      if (!IsName(tagType)) Fail("Invalid Token! Expecting Record Case Tag Type");
    } else {
      caseTag.FName.clear();
    }
    caseTag.FType = std::string(tagType->Text());
    TkvPasToken* of = NextSig(tagType);
    if (of && of->Is_of()) {
      OwnToken_UntilToken(NextAnyToken(token), token, of, true);
      current = of;
    } else {
      // When something else follows the first token of the type, the next `of` is searched for,
      // and the tokens on the way are not given an owner here.
      of = FindToken(tagType, "of", tt::Word, 0);
      if (!of) Fail("Invalid Token! Expecting Record Case \"of\" Token");
      current = of;
    }
    for (TkvPasToken* t = NextAnyToken(current); t && !IsHalted(); t = NextAnyToken(current)) {
      if (t->Is_End()) {
        token->SetEndToken(t);
        return t;
      }
      // A variant part that never closes must not swallow the unit.
      if (EndsUnitPart(t)) return current;
      current = t;
      t->SetOwner(token);
      // Labels, commas and blanks are only owned; the colon is what starts a variant.
      if (t->TType != tt::Colon) continue;
      // Only the label next to the colon is kept: `1, 2: (X: Byte);` is stored under the name `2`.
      TkvPasToken* label = PrevToken(t, 0, true, 1);
      TkvPasToken* first = NextSig(t);
      TkvPasToken* lineEnd = first ? DeclarationEnd(first) : nullptr;
      // With no usable end nothing is added, and the walk goes on behind the colon.
      if (!lineEnd || lineEnd->Index() < first->Index()) continue;
      auto* variant = aRecCase->CaseMembers.Add(std::make_unique<TkvPasMember>(aRecCase, &FFile));
      if (label) variant->FName = std::string(label->Text());
      variant->token = label;
      // For `0: (A: Integer; B: Byte);` the `;` inside the brackets does not end the variant, so
      // the type is `(A: Integer; B: Byte)`. An end token other than `;` is part of the text.
      variant->FType = Trim(GetText(first, lineEnd, lineEnd->TType != tt::Semicolon));
      // Jumping to the end of the variant keeps the colons of its fields from being taken for
      // further variants.
      current = OwnToken_UntilToken(t, token, lineEnd, true);
      // Keeps the walk moving forward, even if the call gives nothing back.
      if (!current || current->Index() < t->Index()) current = lineEnd;
    }
    return current;
  } catch (const std::exception& e) {
    Warn(current, "ParseIntf_Record_Case: ", e);
    TkvPasToken* next = current ? NextAnyToken(current) : nullptr;
    // The failed part is closed at the resume token, so its head still gets an end.
    if (token && next) token->SetEndToken(next);
    return next;
  }
}

}  // namespace korvane
