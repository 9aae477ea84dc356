/*
 * Reads Pascal routine headings from a linked token stream and turns them into model objects. A
 * heading is handled in two passes over the same tokens. The first assigns tokens to an owner and
 * fixes the end token of the routine's name; the second walks from that name again to fill in
 * generics, parameters, result and directives. The passes meet in the name token: its object must
 * be the routine before the first pass starts, and its end token must be set before directives are
 * read. Errors are caught inside each pass, logged as warnings, and answered with a token to
 * resume from.
 */
#include "pascal/declarations/RoutineHeadingParser.h"

#include <memory>
#include <vector>

#include "pascal/model/PasObjects.h"

namespace korvane {

namespace {

// A dot or `<` does not end a name, so `TFoo<T>.Bar(` runs on until the bracket.
bool EndsName(const TkvPasToken* t) {
  return t->TType == tt::Semicolon || t->TType == tt::OpenBraket || t->TType == tt::Colon;
}

// ReadResult relies on this pair of kinds: it casts to TkvPasFunction for one and to
// TkvPasOperator for the other. Accepting a further kind here would make that cast invalid.
bool HasResult(const TkvPasBaseCode* oMethod) {
  return oMethod->Kind() == TkvObjectKind::Function || oMethod->Kind() == TkvObjectKind::Operator;
}

bool IsRoutineKeyword(const TkvPasToken* t) {
  return t->Is_Procedure() || t->Is_Function() || t->Is_Constructor() || t->Is_Destructor() ||
         t->Is_operator();
}

// Whether `t` opens a class type's body (`= class`, `= packed class`)
// rather than prefixing a member.
bool OpensClassType(const TkvPasToken* aBefore) {
  // With no token in front, `class` counts as a member prefix.
  return aBefore && (aBefore->TType == tt::Equal || aBefore->Is_Packed());
}

}  // namespace

// Shared body for procedures and functions, which differ in the keyword checked, the names allowed
// and the messages. The return value comes from the ownership pass; what the parameter and
// directive passes return is ignored, since they only re-read tokens that pass has already
// covered.
template <class TRoutine, class TList>
TkvPasToken* TkvRoutineHeadingParser::ParseIntfRoutine(TkvPasToken* token, TList* aList,
                                                       TSegmentType aSegmentType,
                                                       TAccessType aAccessType, bool aProcedure) {
  if (IsHalted()) return token;
  Trace(aProcedure ? "ParseIntfProcedure" : "ParseIntfFunction");
  TkvPasToken* current = token;
  try {
    // The lines below use token and aList unchecked, so Fail must leave by throwing. The catch
    // then warns and resumes one token after the last one reached, or returns null if there was
    // none.
    if (!token || !aList || !(aProcedure ? token->Is_Procedure() : token->Is_Function()))
      Fail("Invalid Token!");
    MakeHead(token);
    TkvPasToken* name = RoutineName(token, aProcedure,
                                    aProcedure ? "Syntax Error: Expecting Procedure Name"
                                               : "Syntax Error: Expecting Function Name");
    current = name;
    OwnToken_UntilToken(NextAnyToken(token), token, name, true);
    // The list owns the routine; `routine` is a plain pointer into it. From here on the entry
    // stays in the list even if the rest of the heading turns out to be malformed.
    auto* routine = aList->Add(std::make_unique<TRoutine>(aList->FParent, &FFile));
    routine->FName = std::string(name->Text());
    routine->token = name;
    routine->AccessType = aAccessType;
    // Must come before OwnToken_ProcDeclare, which finds the routine through this token's object
    // and gives up if it is not a TkvPasBaseCode.
    name->FObject = routine;
    // Must run before the two passes below, because it sets the end token that bounds
    // Parse_Method_Directive. It catches its own errors, so parameters and directives are still
    // tried after a bad heading.
    current = OwnToken_ProcDeclare(name, aSegmentType);
    Parse_Method_Parameters(name, routine);
    Parse_Method_Directive(name, routine);
    return current;
  } catch (const std::exception& e) {
    Warn(current, aProcedure ? "ParseIntfProcedure: " : "ParseIntfFunction: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

TkvPasToken* TkvRoutineHeadingParser::ParseIntfProcedure(TkvPasToken* token,
                                                         TkvPasProcList* aProcList,
                                                         TSegmentType aSegmentType,
                                                         TAccessType aAccessType) {
  return ParseIntfRoutine<TkvPasProcedure>(token, aProcList, aSegmentType, aAccessType, true);
}

TkvPasToken* TkvRoutineHeadingParser::ParseIntfFunction(TkvPasToken* token,
                                                        TkvPasFuncList* aFuncList,
                                                        TSegmentType aSegmentType,
                                                        TAccessType aAccessType) {
  return ParseIntfRoutine<TkvPasFunction>(token, aFuncList, aSegmentType, aAccessType, false);
}

// Returns the name or throws through Fail, never null. With aAllowSectionWords, the words
// `initialization` and `finalization` also pass as names; ParseIntfRoutine permits that for
// procedures but not for functions.
TkvPasToken* TkvRoutineHeadingParser::RoutineName(TkvPasToken* token, bool aAllowSectionWords,
                                                  const char* aMessage) {
  TkvPasToken* name = NextSig(token);
  bool named =
      name && (name->TType == tt::Ident ||
               (aAllowSectionWords && (name->Is_initialization() || name->Is_finalization())));
  if (!named) Fail(aMessage);
  MakeHead(name);
  return name;
}

// Builds the full name by joining significant tokens, so blanks outside generic arguments
// disappear, then splits it into class and method. Returns the token that ended the name, or null
// if the tokens ran out or a `<` has no `>`. In the latter case the routine's names are left
// untouched.
TkvPasToken* TkvRoutineHeadingParser::ReadFullName(TkvPasToken* tProcName,
                                                   TkvPasBaseCode* oRoutine) {
  std::string fullName;
  TkvPasToken* t = tProcName;
  for (; t && !EndsName(t) && !IsHalted(); t = NextSig(t)) {
    if (t->TType == tt::Smaller) {
      // A generic argument list is copied whole, blanks included.
      TkvPasToken* close = t;
      while (close && close->TType != tt::Bigger) close = NextAnyToken(close);
      if (!close) return nullptr;
      fullName += GetText(t, close, true);
      // Continues from the `>`, so the loop step moves on to what follows it, such as the dot in
      // `TList<T>.Add`.
      t = close;
      continue;
    }
    fullName += t->Text();
  }
  if (!fullName.empty()) {
    oRoutine->FName = fullName;
    // The first dot outside a generic argument list splits the name.
    int angles = 0;
    size_t dot = std::string::npos;
    // For `TMap<System.Byte>.Add` the dot in `System.Byte` is passed over because angles is 1
    // there. The split falls after `>`, giving class `TMap<System.Byte>` and method `Add`. Since
    // the first outer dot wins, `TOuter.TInner.Run` gives class `TOuter` and method `TInner.Run`.
    for (size_t i = 0; i < fullName.size() && dot == std::string::npos; ++i) {
      if (fullName[i] == '<') ++angles;
      if (fullName[i] == '>' && angles > 0) --angles;
      if (fullName[i] == '.' && angles == 0) dot = i;
    }
    if (dot == std::string::npos) {
      oRoutine->ClassName.clear();
      oRoutine->MethodName = fullName;
    } else {
      oRoutine->ClassName = fullName.substr(0, dot);
      oRoutine->MethodName = fullName.substr(dot + 1);
    }
  }
  return t;
}

// In `class procedure Run` the word before the keyword is `class` with no `=` ahead of it, so the
// result is true. In `TFoo = class procedure Run` the same word opens the type, so the result is
// false.
bool TkvRoutineHeadingParser::IsClassMethod(TkvPasToken* tProcName) {
  // Only a `class` right before the routine's keyword makes a class method;
  // the word two back may be the `class` of the type that holds it.
  TkvPasToken* keyword = PrevToken(tProcName, 0, true, 1);
  if (!keyword || !IsRoutineKeyword(keyword)) return false;
  TkvPasToken* classWord = PrevToken(keyword, 0, true, 1);
  return classWord && classWord->Is_Class() && !OpensClassType(PrevToken(classWord, 0, true, 1));
}

// Gives the tokens of a heading to its name token, from the name through the closing semicolon and
// any directives, and records the last one as the name's end token. tProcName must already carry
// its routine object. On failure the next significant token becomes both the end token and the
// return value, so later passes still have a bound.
TkvPasToken* TkvRoutineHeadingParser::OwnToken_ProcDeclare(TkvPasToken* tProcName,
                                                           TSegmentType aSegmentType) {
  TkvPasToken* current = tProcName;
  try {
    auto* routine = tProcName ? dynamic_cast<TkvPasBaseCode*>(tProcName->Object()) : nullptr;
    if (!routine) Fail("Invalid Token!");
    if (IsClassMethod(tProcName)) routine->FClass = true;
    TkvPasToken* dot = NextSig(tProcName);
    // For a qualified name such as `TFoo.Bar`, the method word is linked to the same routine as
    // the leading word.
    if (dot && dot->TType == tt::Dot) {
      TkvPasToken* method = NextSig(dot);
      if (method && method->TType == tt::Ident) method->FObject = routine;
    }
    TkvPasToken* stop = ReadFullName(tProcName, routine);
    if (!stop) Fail("Syntax Error: Invalid Token!");
    current = OwnToken_UntilToken(NextAnyToken(tProcName), tProcName, stop, true);
    current = stop;
    // The name may stop at `(`, `:` or `;`. For `F(A: Integer): string;` this step moves to `)`
    // and the next one to the semicolon, taking the result type along. For `F: string;` only the
    // next step runs, and for `P;` neither does.
    if (stop->TType == tt::OpenBraket) {
      TkvPasToken* close = OwnToken(stop, tProcName, tt::CloseBraket, true);
      if (!close) Fail("Syntax Error: Invalid Token!");
      current = close;
    }
    if (current->TType != tt::Semicolon) {
      TkvPasToken* semicolon = OwnToken(NextAnyToken(current), tProcName, tt::Semicolon, true);
      if (!semicolon) Fail("Syntax Error: Invalid Token!");
      current = semicolon;
    }
    // Peeks before calling OwnToken_ProcDirective, which also takes blanks and comments. Without
    // this check a heading with no directives could end past its semicolon.
    TkvPasToken* next = NextSig(current);
    if (next && next->IsProcedureDirective())
      current = OwnToken_ProcDirective(current, tProcName, aSegmentType);
    if (current) tProcName->SetEndToken(current);
    return current;
  } catch (const std::exception& e) {
    Warn(current, "OwnToken_ProcDeclare: ", e);
    TkvPasToken* recovery = NextSig(current);
    if (tProcName && recovery) tProcName->SetEndToken(recovery);
    return recovery;
  }
}

// Handles a procedural type, where the `procedure` or `function` keyword itself owns the tokens
// because there is no routine name. The end found is recorded on both the keyword and TokenOwner,
// on the failure path too, so the two agree on where the type stops. TokenOwner may be null.
TkvPasToken* TkvRoutineHeadingParser::OwnToken_ProcType(TkvPasToken* StartToken,
                                                        TkvPasToken* TokenOwner,
                                                        TSegmentType aSegmentType) {
  TkvPasToken* current = StartToken;
  auto setEnds = [&](TkvPasToken* end) {
    if (!end) return;
    if (StartToken) StartToken->SetEndToken(end);
    if (TokenOwner) TokenOwner->SetEndToken(end);
  };
  try {
    if (!StartToken || !(StartToken->Is_Procedure() || StartToken->Is_Function()))
      Fail("Invalid Token: Expecting \"Procedure\" or \"Function\" word");
    if (TokenOwner) StartToken->SetOwner(TokenOwner);
    MakeHead(StartToken);
    TkvPasToken* next = NextSig(StartToken);
    TkvPasToken* after = NextAnyToken(StartToken);
    TkvPasToken* end = next && next->TType == tt::OpenBraket
                           ? OwnTokens_InBrakets_Until_LineBrk(after, StartToken)
                           : OwnToken(after, StartToken, tt::Semicolon, true);
    if (!end) Fail("Syntax Error: Invalid Token!");
    current = OwnToken_ProcDirective(end, StartToken, aSegmentType);
    setEnds(current);
    return current;
  } catch (const std::exception& e) {
    Warn(current, "OwnToken_ProcType: ", e);
    TkvPasToken* recovery = NextSig(current);
    setEnds(recovery);
    return recovery;
  }
}

// For an interface type the decision depends on the token after `t`, so the directive loop stops
// before it takes that token. Other segments leave the decision to SectionEnds.
bool TkvRoutineHeadingParser::DirectiveTailEnds(TkvPasToken* t, TSegmentType aSegmentType) {
  if (aSegmentType == TSegmentType::stTypeInterface) {
    TkvPasToken* next = NextAnyToken(t);
    return next && next->IsTypeInterfaceSegment();
  }
  return SectionEnds(t, aSegmentType);
}

// Extends ownership over the directives after a heading, always looking one token ahead of
// `current`, which is the last token accepted. In `; virtual; abstract;` it takes each directive,
// its semicolon and the blanks between. Since blanks and comments are accepted as they come, the
// returned token may be one of them rather than a semicolon. fOwner may be null for the tokens
// taken here one by one.
TkvPasToken* TkvRoutineHeadingParser::OwnToken_ProcDirective(TkvPasToken* StartToken,
                                                             TkvPasToken* fOwner,
                                                             TSegmentType aSegmentType) {
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr,
        std::string("OwnToken_ProcDirective [Segment = ") +
            std::string(SegmentTypeName(aSegmentType)),
        DISPLAY_TYPE::dsDebug);
  TkvPasToken* current = StartToken;
  auto take = [&](TkvPasToken* t) {
    current = t;
    if (fOwner) t->SetOwner(fOwner);
  };
  try {
    while (current && !IsHalted()) {
      if (DirectiveTailEnds(current, aSegmentType)) break;
      TkvPasToken* next = NextAnyToken(current);
      if (!next) break;
      if (next->IsProcedureDirective()) {
        take(next);
        Trace("Procedure Directive");
        // A value runs up to a semicolon, another directive or a section word. Stopping at a
        // directive lets two of them follow each other without a semicolon; stopping at a section
        // word keeps an unfinished directive from swallowing the next section.
        for (TkvPasToken* value = NextAnyToken(current);
             value && value->TType != tt::Semicolon && !value->IsProcedureDirective() &&
             !value->IsSegmentWord() && !IsHalted();
             value = NextAnyToken(current)) {
          take(value);
          Trace("Procedure Directive Value");
        }
        TkvPasToken* semicolon = NextAnyToken(current);
        if (semicolon && semicolon->TType == tt::Semicolon) take(semicolon);
      } else if (next->TType == tt::Semicolon || next->IsWhiteSpace() || next->IsComment()) {
        take(next);
      } else if (next->TType == tt::Ident) {
        // An identifier that is not a directive starts the next declaration, so it is left untaken
        // for the caller.
        Trace("End of Procedure Declaration");
        break;
      } else if (next->TType == tt::OpenSquareBraket) {
        current = next;
        Trace("ParseType_Record: Ignores [ ... ]");
        TkvPasToken* close = OwnToken(next, fOwner, tt::CloseSquareBraket, true);
        if (!close) break;
        current = close;
      } else {
        Fail("Syntax Error: Invalid Token!");
      }
    }
    return current;
  } catch (const std::exception& e) {
    Warn(current, "OwnToken_ProcDirective: ", e);
    return NextSig(current);
  }
}

// Adds one generic per identifier between the angle brackets, with an identifier after a colon
// stored as its type. For `<K; V: IItem>` that gives K with no type and V with type `IItem`.
void TkvRoutineHeadingParser::ReadGenericParams(TkvPasToken* aOpen, TkvPasToken* aClose,
                                                TkvPasBaseCode* oMethod) {
  Trace("Generics Params");
  for (TkvPasToken* t = NextSig(aOpen); t && Before(t, aClose); t = NextSig(t)) {
    if (t->TType != tt::Ident) continue;
    auto* generic = oMethod->GenericList.Add(std::make_unique<TkvPasGeneric>(oMethod, &FFile));
    generic->FName = std::string(t->Text());
    generic->token = t;
    // An object already linked to the token is kept.
    if (!t->FObject) t->FObject = generic;
    TkvPasToken* colon = NextSig(t);
    TkvPasToken* constraint = colon && colon->TType == tt::Colon ? NextSig(colon) : nullptr;
    if (constraint && constraint->TType == tt::Ident && Before(constraint, aClose)) {
      generic->FType = std::string(constraint->Text());
      // Skips the constraint, which the loop would otherwise read as another parameter.
      t = constraint;
    }
  }
}

// Reads one group of parameters that share modifiers, type and default, and returns the token
// after its semicolon, or one at or past aClose, or null, when no group follows. `const A, B:
// Integer = 5; C: Byte` yields A and B, both const with default `5`, and returns C.
TkvPasToken* TkvRoutineHeadingParser::ReadParamGroup(TkvPasToken* token, TkvPasToken* aClose,
                                                     TkvPasBaseCode* oMethod) {
  bool isVar = false, isConst = false, isOut = false, isRef = false;
  std::vector<TkvPasToken*> names;
  TkvPasToken* t = token;
  for (; t && Before(t, aClose) && t->TType != tt::Colon && t->TType != tt::Semicolon;
       t = NextAnyToken(t)) {
    if (t->Is_Var()) {
      isVar = true;
    } else if (t->Is_out()) {
      isOut = true;
    } else if (t->Is_Const()) {
      isConst = true;
    } else if (t->TType == tt::OpenSquareBraket) {
      // An attribute names no parameter; [Ref] marks a reference.
      TkvPasToken* word = NextSig(t);
      TkvPasToken* close = word ? NextSig(word) : nullptr;
      if (word && close && word->TType == tt::Ident && SameText(word->Text(), "Ref") &&
          close->TType == tt::CloseSquareBraket)
        isRef = true;
      while (t && Before(t, aClose) && t->TType != tt::CloseSquareBraket) t = NextAnyToken(t);
      if (!t || !Before(t, aClose)) break;
    } else if (t->TType == tt::Ident) {
      names.push_back(t);
    }
  }
  // Stays in place for a group without a colon, such as `var Buf`, whose parameters then get no
  // type object.
  std::string typeText = "UnTyped";
  std::shared_ptr<TkvPasBaseObject> typeObject;
  std::string defaultValue;
  if (t && t->TType == tt::Colon && Before(t, aClose)) {
    TkvPasToken* typeToken = NextSig(t);
    if (typeToken && Before(typeToken, aClose)) {
      auto type = std::make_shared<TkvPasType>(oMethod, &FFile);
      type->FName = std::string(typeToken->Text());
      type->token = typeToken;
      typeText.clear();
      TkvPasToken* e = typeToken;
      // Collects the type with its blanks, so a type of several words such as `array of Byte`
      // stays readable.
      for (; e && Before(e, aClose) && e->TType != tt::Equal && e->TType != tt::Semicolon;
           e = NextAnyToken(e))
        typeText += e->Text();
      t = e;
      if (e && e->TType == tt::Equal && Before(e, aClose)) {
        TkvPasToken* value = NextSig(e);
        if (value && Before(value, aClose)) {
          defaultValue = std::string(value->Text());
          t = value;
        }
      }
      // Without a name no parameter would hold the type object, and it would be destroyed at the
      // end of this block, so the type token must not be pointed at it.
      if (!names.empty()) {
        typeToken->FObject = type.get();
        NameTypeToken(type.get(), typeToken);
        typeObject = std::move(type);
      }
    }
  }
  // All names of the group receive the same shared type object, not a copy each.
  for (TkvPasToken* name : names) {
    auto* param = oMethod->ParamList.Add(std::make_unique<TkvPasParam>(oMethod, &FFile));
    param->FName = std::string(name->Text());
    param->FType = typeText;
    param->token = name;
    param->FObject = typeObject;
    param->DefaultValue = defaultValue;
    param->VarAttr = isVar;
    param->ConstAttr = isConst;
    param->OutAttr = isOut;
    param->RefAttr = isRef;
    name->FObject = param;
  }
  // The rest of a default value, which may be an expression or a name,
  // belongs to this group.
  int depth = 0;
  // Only a semicolon at depth 0 ends the group; one inside brackets opened from here on is passed
  // over.
  for (; t && Before(t, aClose); t = NextSig(t)) {
    if (t->TType == tt::OpenBraket || t->TType == tt::OpenSquareBraket) ++depth;
    if ((t->TType == tt::CloseBraket || t->TType == tt::CloseSquareBraket) && depth > 0) --depth;
    if (depth == 0 && t->TType == tt::Semicolon) return NextSig(t);
  }
  return t;
}

// Call only for a routine that HasResult accepts, because any kind other than Function is cast to
// TkvPasOperator. For `: array of Byte;` the type name is its first word, `array`, while FType is
// taken from the text up to the semicolon. Without a semicolon FType falls back to that first
// word.
void TkvRoutineHeadingParser::ReadResult(TkvPasToken* aColon, TkvPasBaseCode* oMethod) {
  TkvPasToken* typeToken = NextSig(aColon);
  if (!typeToken) return;
  TkvPasToken* semicolon = typeToken;
  while (semicolon && semicolon->TType != tt::Semicolon) semicolon = NextAnyToken(semicolon);
  auto result = std::make_unique<TkvPasVar>(oMethod, &FFile);
  result->FName = "Result";
  result->FType = semicolon ? GetText(typeToken, semicolon, false) : std::string(typeToken->Text());
  result->token = typeToken;
  auto* type = result->NewObject<TkvPasType>(result.get(), &FFile);
  type->FName = std::string(typeToken->Text());
  type->token = typeToken;
  NameTypeToken(type, typeToken);
  if (oMethod->Kind() == TkvObjectKind::Function)
    static_cast<TkvPasFunction*>(oMethod)->ReturnParam = std::move(result);
  else
    static_cast<TkvPasOperator*>(oMethod)->ReturnParam = std::move(result);
}

// Fills in generics, parameters and result for a heading, starting at its name. It changes no
// token ownership. A heading without brackets is valid and simply adds no parameters, whereas an
// opening bracket with no closing one is an error.
TkvPasToken* TkvRoutineHeadingParser::Parse_Method_Parameters(TkvPasToken* aStartToken,
                                                              TkvPasBaseCode* oMethod) {
  if (IsHalted()) return aStartToken;
  Trace("Parse_Method_Parameters");
  TkvPasToken* current = aStartToken;
  try {
    if (!aStartToken || !oMethod) Fail("Invalid Token!");
    TkvPasToken* genericOpen = nullptr;
    TkvPasToken* genericClose = nullptr;
    TkvPasToken* stop = aStartToken;
    while (stop && !EndsName(stop) && !IsHalted()) {
      current = stop;
      if (stop->TType == tt::Smaller) {
        TkvPasToken* close = stop;
        while (close && close->TType != tt::Bigger) close = NextAnyToken(close);
        if (!close) break;
        // A later list replaces an earlier one, so `TFoo<T>.Map<U>` records U, the method's own
        // parameter, and not the T of its class.
        genericOpen = stop;
        genericClose = close;
        stop = close;
      }
      stop = NextAnyToken(stop);
    }
    if (genericOpen) ReadGenericParams(genericOpen, genericClose, oMethod);
    if (!stop) return current;
    current = stop;
    TkvPasToken* open = stop->TType == tt::OpenBraket ? stop : nullptr;
    if (!open) {
      TkvPasToken* next = NextSig(stop);
      if (next && next->TType == tt::OpenBraket) open = next;
    }
    if (open) {
      TkvPasToken* close = NextAnyToken(open);
      while (close && close->TType != tt::CloseBraket) close = NextAnyToken(close);
      if (!close) Fail("Invalid Token!");
      current = NextAnyToken(open);
      while (current && current->Index() < close->Index() && !IsHalted()) {
        TkvPasToken* reached = ReadParamGroup(current, close, oMethod);
        // Guarantees progress: if the group reader returns null or does not move forward, the loop
        // steps a single token instead of repeating forever.
        if (!reached || reached->Index() <= current->Index()) reached = NextAnyToken(current);
        current = reached;
      }
      current = close;
    }
    if (HasResult(oMethod)) {
      // After a parameter list `current` is the `)` and the colon comes next; without one, as in
      // `F: Integer`, the name already stopped at the colon. Both cases end with `current` on the
      // colon.
      TkvPasToken* next = NextSig(current);
      if (next && next->TType == tt::Colon) current = next;
      if (current->TType == tt::Colon) ReadResult(current, oMethod);
    }
    Trace("Out of Parse_Method_Parameters");
    return current;
  } catch (const std::exception& e) {
    Warn(current, "Parse_Method_Parameters: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

// Records each directive and its value in the routine's list, up to the end token set by
// OwnToken_ProcDeclare. Without an end token it adds nothing and returns StartToken.
TkvPasToken* TkvRoutineHeadingParser::Parse_Method_Directive(TkvPasToken* StartToken,
                                                             TkvPasBaseCode* oMethod) {
  Trace("Parse_Method_Directive");
  TkvPasToken* current = StartToken;
  try {
    TkvPasToken* end = StartToken ? StartToken->EndToken() : nullptr;
    if (!end || !oMethod) return StartToken;
    current = FindLineEnd(StartToken);
    if (!current) return StartToken;
    while (current && current->Index() < end->Index() && !IsHalted()) {
      TkvPasToken* next = NextSig(current);
      if (!next) break;
      current = next;
      if (!next->IsProcedureDirective()) continue;
      Trace("Method Directive");
      auto* directive =
          oMethod->DirectiveList.Add(std::make_unique<TkvPasDirective>(oMethod, &FFile));
      directive->FName = std::string(next->Text());
      directive->token = next;
      std::string valueText;
      for (TkvPasToken* value = NextAnyToken(current);
           value && value->TType != tt::Semicolon && !value->IsProcedureDirective() &&
           current->Index() < end->Index();
           value = NextAnyToken(current)) {
        // Blanks are kept, so a value separated from its directive by a space begins with that
        // space.
        valueText += value->Text();
        current = value;
        Trace("Method Directive Value");
      }
      directive->FValue = valueText;
    }
    return current;
  } catch (const std::exception& e) {
    Warn(current, "Parse_MethodDirective: ", e);
    return NextSig(current);
  }
}

}  // namespace korvane
