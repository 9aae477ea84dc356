/*
 * Reads the declarations of constant, variable and resource string sections and turns them into
 * model objects tied to the tokens of their names. A section method stands on its opening word,
 * makes that word the owner of the tokens it passes, and calls a declaration method when it meets
 * a name. The constant and resource readers find their object through the name token, so it has to
 * be attached before they are called. A failure while parsing ends as a logged warning and a token
 * further on to resume from, not as an exception for the caller.
 */
#include "pascal/declarations/ConstVarParser.h"

#include <memory>

#include "log/SharedRoutines.h"
#include "pascal/declarations/RoutineHeadingParser.h"
#include "pascal/model/PasObjects.h"

namespace korvane {

namespace {

// Cuts spaces and tabs only, so a line break at either end stays. Empty or wholly blank text gives
// an empty string.
std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  // A non-blank character is known to exist here, so this search cannot fail. For ` a b ` first is
  // 1 and last is 3, which keeps 3 characters.
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Null counts as not procedural, so the token after a colon can be passed without a test.
bool IsProcedural(const TkvPasToken* t) {
  return t && (t->Is_Procedure() || t->Is_Function());
}

}  // namespace

TkvPasToken* TkvConstVarParser::SkipAttribute(TkvPasToken* aOpen, TkvPasToken* aHead,
                                              const char* aTrace) {
  Trace(aTrace);
  TkvPasToken* close = OwnToken(aOpen, aHead, tt::CloseSquareBraket, true);
  // Without a closing bracket the `[` itself comes back, never null for a valid `aOpen`, and the
  // section loop simply steps on from there.
  return close ? close : aOpen;
}

// `current` is the last token dealt with, and the loop judges the one after it. It leaves at the
// end of the section, at `aEndToken` (null sets no limit), when tokens run out or on a halt. Only
// the first of these records an end token on the section's head.
TkvPasToken* TkvConstVarParser::ParseConst(TkvPasToken* token, TkvPasToken* aEndToken,
                                           TkvPasConstList* aConstList, TSegmentType aSegmentType,
                                           TAccessType aAccessType) {
  if (IsHalted()) return token;
  Trace("ParseConst");
  TkvPasToken* current = token;
  try {
    // The null tests come first because the later ones read through `token`.
    if (!token || !aConstList || !token->Is_Const() || !Before(token, aEndToken))
      Fail("Invalid Token!");
    MakeHead(token);
    while (current && Before(current, aEndToken) && !IsHalted()) {
      // The section closes on the token before the next section's opening word, which is left
      // unread for the caller.
      if (SectionEnds(current, aSegmentType)) {
        token->SetEndToken(current);
        return current;
      }
      TkvPasToken* next = NextAnyToken(current);
      // At the end of the file the last token is returned, not null.
      if (!next) break;
      current = next;
      current->SetOwner(token);
      if (current->TType == tt::OpenSquareBraket) {
        current = SkipAttribute(current, token, "Const: Ignores []");
        continue;
      }
      // White space, comments and signs get the section's head as owner above and need nothing
      // more.
      if (current->TType != tt::Ident) continue;
      TkvPasToken* after = NextSig(current);
      // A name starts a constant only when `=` or `:` follows it; any other name is passed over.
      if (!after || (after->TType != tt::Equal && after->TType != tt::Colon)) continue;
      auto* constant = aConstList->Add(std::make_unique<TkvPasConst>(aConstList->FParent, &FFile));
      constant->FName = std::string(current->Text());
      constant->token = current;
      constant->AccessType = aAccessType;
      // ParseConstIdent gets its constant back from this token and fails without it.
      current->FObject = constant;
      TkvPasToken* end = ParseConstIdent(current, aSegmentType);
      // Moves forward only: the call may return null, or the name itself on a halt, and following
      // either would lose or repeat the position.
      if (end && end->Index() > current->Index()) current = end;
      // Routine constants are linked under the implementation segment too, so stProc is not passed
      // on.
      if (FFile.FLinkRef && LinksAtOnce(aSegmentType))
        Link_Object(constant, TSegmentType::stImplementation);
    }
    return current;
  } catch (const std::exception& e) {
    Warn(current, "ParseConst: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

// Reads both forms. `Max = 10;` stores the value and leaves FType untouched; `Max: Integer = 10;`
// also makes a type object and sets FType to `Integer`. It catches its own failures, so ParseConst
// can go on with the next constant.
TkvPasToken* TkvConstVarParser::ParseConstIdent(TkvPasToken* token, TSegmentType aSegmentType) {
  if (IsHalted() || !token || token->TType != tt::Ident) return token;
  if (LogPasses(DISPLAY_TYPE::dsFull)) Log(nullptr, "ParseIntfConstIdent", DISPLAY_TYPE::dsFull);
  TkvPasToken* current = token;
  try {
    MakeHead(token);
    auto* constant = dynamic_cast<TkvPasConst*>(token->Object());
    if (!constant) Fail("Syntax Error!");
    TkvPasToken* sign = NextSig(token);
    if (sign && sign->TType == tt::Equal) {
      OwnToken_UntilToken(NextAnyToken(token), token, sign, true);
      // `current` records how far reading got, as the handler below resumes at the token after it.
      current = sign;
      TkvPasToken* end = OwnToken_UntilToken(sign, token, DeclarationEnd(sign), true);
      // An end on the `=` itself would mean that no value was read.
      if (!end || end->Index() <= sign->Index()) Fail("Syntax Error!");
      current = end;
      token->SetEndToken(end);
      constant->FValue = GetText(NextSig(sign), end, false);
      return end;
    }
    if (!sign || sign->TType != tt::Colon) Fail("Syntax Error!");
    OwnToken_UntilToken(NextAnyToken(token), token, sign, true);
    current = sign;
    // The type object is made before the type is read, so it exists even if a later step fails.
    auto* type = constant->NewObject<TkvPasType>(constant, &FFile);
    TkvPasToken* typeStart = NextSig(sign);
    if (!typeStart) Fail("Syntax Error!");
    // A procedural type holds `;` between its parameters, so the heading parser has to find its
    // end; any other type runs to the end of the declaration.
    TkvPasToken* end =
        IsProcedural(typeStart)
            ? TkvRoutineHeadingParser(FFile).OwnToken_ProcType(typeStart, token, aSegmentType)
            : OwnToken_UntilToken(typeStart, token, DeclarationEnd(typeStart), true);
    if (!end || end->Index() < typeStart->Index()) Fail("Syntax Error!");
    current = end;
    token->SetEndToken(end);
    TkvPasToken* equal = typeStart;
    // Looks for the `=` inside this declaration only. For `X: Integer = 5;` it stops between
    // `Integer` and `5`; without a value it stops at the end token, so the next declaration's `=`
    // is never taken.
    while (equal && equal->Index() < end->Index() && equal->TType != tt::Equal)
      equal = NextAnyToken(equal);
    bool hasValue = equal && equal->TType == tt::Equal && equal->Index() < end->Index();
    // The range up to `=` can take in the blank before it, hence the trimming.
    constant->FType = Trimmed(GetText(typeStart, hasValue ? equal : end, false));
    type->FName = constant->FType;
    if (!IsProcedural(typeStart)) NameTypeToken(type, typeStart);
    // Starts at the very next token, so white space after `=` lies inside the range, while the
    // untyped form starts at the first significant token.
    if (hasValue) constant->FValue = GetText(NextAnyToken(equal), end, false);
    return end;
  } catch (const std::exception& e) {
    Warn(current, "ParseIntfConstIdent: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

// Same walk as ParseConst, for `var` and `threadvar`. ParseVarDeclaration has no handler of its
// own, so a declaration that fails there ends the whole section through the handler below, and the
// names after it are not read by this call.
TkvPasToken* TkvConstVarParser::ParseVar(TkvPasToken* token, TkvPasToken* aEndToken,
                                         TkvPasVarList* aVarList, TSegmentType aSegmentType,
                                         TAccessType aAccessType) {
  if (IsHalted()) return token;
  Trace("ParseVar");
  TkvPasToken* current = token;
  try {
    if (!token || !aVarList || !(token->Is_Var() || token->Is_threadvar()) ||
        !Before(token, aEndToken))
      Fail("Invalid Token!");
    MakeHead(token);
    while (current && Before(current, aEndToken) && !IsHalted()) {
      if (SectionEnds(current, aSegmentType)) {
        token->SetEndToken(current);
        return current;
      }
      TkvPasToken* next = NextAnyToken(current);
      if (!next) break;
      current = next;
      current->SetOwner(token);
      if (current->TType == tt::OpenSquareBraket) {
        current = SkipAttribute(current, token, "ParseVar: Ignores []");
      } else if (current->TType == tt::Ident) {
        // The names, their type and the `;` are read in one call, so for `a, b: T;` the loop does
        // not meet `b` as a new start.
        TkvPasToken* end = ParseVarDeclaration(current, token, aVarList, aSegmentType, aAccessType);
        if (end && end->Index() > current->Index()) current = end;
      }
    }
    Trace("Out of ParseVar");
    return current;
  } catch (const std::exception& e) {
    Warn(current, "ParseVar: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

// Throws on a missing colon or an unsuitable type before any variable is added, so a declaration
// rejected for these reasons leaves the list as it was.
TkvPasToken* TkvConstVarParser::ParseVarDeclaration(TkvPasToken* aName, TkvPasToken* aHead,
                                                    TkvPasVarList* aVarList,
                                                    TSegmentType aSegmentType,
                                                    TAccessType aAccessType) {
  // The colon belongs to this declaration only when it comes before its `;`.
  TkvPasToken* colon = aName;
  while (colon && colon->TType != tt::Colon && colon->TType != tt::Semicolon)
    colon = NextSig(colon);
  if (!colon || colon->TType != tt::Colon) Fail("Syntax Error: Invalid Var Type");
  TkvPasToken* typeToken = NextSig(colon);
  std::string typeText;
  TkvPasToken* lineEnd = nullptr;
  // For `^TNode` the type token becomes `TNode` and the text is put together as `^TNode`;
  // `lineEnd` stays null and is looked up further down.
  if (typeToken && typeToken->TType == tt::Pointer) {
    typeToken = NextSig(typeToken);
    if (!typeToken) Fail("Syntax Error: Invalid Var Type");
    typeText.assign(1, '^');
    typeText += typeToken->Text();
  } else {
    // A type that opens with another sign, such as the `(` of an enumeration, is refused.
    if (!typeToken || (typeToken->TType != tt::Ident && typeToken->TType != tt::Word))
      Fail("Syntax Error: Invalid Var Type");
    lineEnd = DeclarationEnd(typeToken);
    // The text runs up to the declaration's end, so an initial value after the type is part of it.
    typeText = GetText(typeToken, lineEnd, false);
  }
  // One type object serves all names of the declaration: with `a, b: T` both variables hold it,
  // and it lives as long as one of them does. The token below gets a plain pointer that does not
  // keep it alive.
  std::shared_ptr<TkvPasBaseObject> shared =
      std::make_shared<TkvPasType>(aVarList->FParent, &FFile);
  auto* type = static_cast<TkvPasType*>(shared.get());
  type->FName = std::string(typeToken->Text());
  type->FullTypeDef = typeText;
  type->token = typeToken;
  typeToken->FObject = type;
  // For `array of TItem` this moves the mark from `array` to `TItem`, and `type->token` with it.
  NameTypeToken(type, typeToken);

  TkvPasVar* last = nullptr;
  // Goes over every token before the colon so that commas and blanks get an owner as well; only
  // the names become variables.
  for (TkvPasToken* t = aName; t && t->Index() < colon->Index(); t = NextAnyToken(t)) {
    t->SetOwner(aHead);
    if (t->TType != tt::Ident) continue;
    auto* variable = aVarList->Add(std::make_unique<TkvPasVar>(aVarList->FParent, &FFile));
    variable->FName = std::string(t->Text());
    variable->FType = typeText;
    variable->token = t;
    variable->FObject = shared;
    variable->AccessType = aAccessType;
    t->FObject = variable;
    last = variable;
  }
  OwnToken_UntilToken(colon, aHead, typeToken, true);
  TkvPasToken* end = typeToken;
  // The routine that holds the parameters and directives hangs on the shared type object, so one
  // is enough for all the names.
  if (IsProcedural(typeToken) && last) {
    MakeHead(typeToken);
    TkvRoutineHeadingParser headings(FFile);
    end = headings.OwnToken_ProcType(typeToken, aName, aSegmentType);
    TkvPasBaseCode* routine =
        typeToken->Is_Procedure()
            ? static_cast<TkvPasBaseCode*>(type->NewObject<TkvPasProcedure>(last, &FFile))
            : static_cast<TkvPasBaseCode*>(type->NewObject<TkvPasFunction>(last, &FFile));
    headings.Parse_Method_Parameters(typeToken, routine);
    headings.Parse_Method_Directive(typeToken, routine);
  } else {
    if (!lineEnd) lineEnd = DeclarationEnd(typeToken);
    // Without any `;` the type token stays the end, and ParseVar continues behind it.
    if (lineEnd) end = OwnToken_UntilToken(typeToken, aHead, lineEnd, true);
  }
  // Only the last variable is handed over; it holds the type object that its siblings share.
  if (FFile.FLinkRef && LinksAtOnce(aSegmentType) && last)
    Link_Object(last, TSegmentType::stImplementation);
  return end;
}

// Unlike the constant and variable sections, this one looks at the next significant token for its
// end, so the blanks and comments before the next section's word are not taken in. Reaching
// `aEndToken` also records the end token here; running out of tokens does not.
TkvPasToken* TkvConstVarParser::ParseResourceString(TkvPasToken* token, TkvPasToken* aEndToken,
                                                    TkvPasResourceList* aResourceList) {
  if (IsHalted()) return token;
  Trace("ParseResourceString");
  TkvPasToken* current = token;
  try {
    if (!token || !aResourceList || !token->Is_ResourceString()) Fail("Invalid Token!");
    MakeHead(token);
    while (current && !IsHalted()) {
      TkvPasToken* following = NextSig(current);
      if (!Before(current, aEndToken) ||
          (following && following->TType == tt::Word && following->IsSegmentWord())) {
        token->SetEndToken(current);
        break;
      }
      TkvPasToken* next = NextAnyToken(current);
      if (!next) break;
      current = next;
      current->SetOwner(token);
      if (current->TType != tt::Ident) continue;
      TkvPasToken* after = NextSig(current);
      // Only a name directly followed by `=` is a resource, blanks and comments aside.
      if (!after || after->TType != tt::Equal) continue;
      auto* resource =
          aResourceList->Add(std::make_unique<TkvPasResource>(aResourceList->FParent, &FFile));
      resource->FName = std::string(current->Text());
      resource->token = current;
      current->FObject = resource;
      TkvPasToken* end = ParseResourceStringIdent(current);
      if (end && end->Index() > current->Index()) current = end;
    }
    return current;
  } catch (const std::exception& e) {
    Warn(current, "ParseResourceString: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

// For `SHello = 'Hi';` the value is the text from `'Hi'` up to the `;`. It may be called for a
// name without a resource object.
TkvPasToken* TkvConstVarParser::ParseResourceStringIdent(TkvPasToken* token) {
  if (IsHalted() || !token || token->TType != tt::Ident) return token;
  if (LogPasses(DISPLAY_TYPE::dsFull))
    Log(nullptr, "ParseIntfResourceStringIdent", DISPLAY_TYPE::dsFull);
  TkvPasToken* current = token;
  try {
    MakeHead(token);
    TkvPasToken* sign = NextSig(token);
    if (!sign || sign->TType != tt::Equal) Fail("Syntax Error!");
    OwnToken_UntilToken(NextAnyToken(token), token, sign, true);
    current = sign;
    TkvPasToken* end = OwnToken_UntilToken(sign, token, DeclarationEnd(sign), true);
    if (!end || end->Index() <= sign->Index()) Fail("Syntax Error!");
    current = end;
    token->SetEndToken(end);
    // Without a resource the tokens are still owned and the end still set; only the value has
    // nowhere to go.
    if (auto* resource = dynamic_cast<TkvPasResource*>(token->Object()))
      resource->FValue = GetText(NextSig(sign), end, false);
    return end;
  } catch (const std::exception& e) {
    Warn(current, "ParseResourceStringIdent: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

}  // namespace korvane
