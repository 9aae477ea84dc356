/*
 * Reads `type` sections and adds one model type per `Name = definition` to the caller's list.
 * `ParseType` walks the section, `ParseTypeIdent` reads the name with its generic parameters up to
 * `=`, and `ClassifyDefinition` picks the parser by the first token that tells the kind. The name
 * token ties it together: it carries the type as `FObject` and is handed on as `tOwner`, from
 * which the parsers fetch the type, so it must be set up before the definition is read. Structured
 * types and routine headings go to their own parsers. References between types are linked only
 * after the walk over the section has ended.
 */
#include "pascal/declarations/TypeParser.h"

#include <memory>

#include "pascal/declarations/RoutineHeadingParser.h"
#include "pascal/declarations/StructuredTypeParser.h"
#include "pascal/directives/DirectivePass.h"
#include "pascal/model/PasObjects.h"

namespace korvane {

namespace {

// The tokens a range can start with when it does not start with a name, as in `0..9`, `$0..$FF`,
// `-5..5` or `'a'..'z'`.
bool IsLiteralStart(const TkvPasToken* t) {
  return t->TType == tt::Number || t->TType == tt::Hex || t->TType == tt::Minus ||
         t->TType == tt::Quote;
}

// The first `>` from `t`, or nullptr.
TkvPasToken* AngleClose(TkvPasFile& file, TkvPasToken* t) {
  while (t && t->TType != tt::Bigger) t = file.NextAnyToken(t);
  return t;
}

}  // namespace

// `aMessage` is the caller's error text, used when no end of the declaration is found; nothing has
// been marked by then.
TkvPasToken* TkvTypeParser::OwnThroughLineEnd(TkvPasToken* token, TkvPasToken* tOwner,
                                              const char* aMessage) {
  TkvPasToken* lineEnd = DeclarationEnd(token);
  if (!lineEnd) Fail(aMessage);
  OwnToken_UntilToken(token, tOwner, lineEnd, true);
  tOwner->SetEndToken(lineEnd);
  return lineEnd;
}

// Returns the last token read or the token that ended the section. After an error it returns the
// token behind the place of the error, or null if there is none.
TkvPasToken* TkvTypeParser::ParseType(TkvPasToken* token, TkvPasToken* aEndToken,
                                      TkvPasTypeList* aTypeList, TSegmentType aSegmentType,
                                      TAccessType aAccessType) {
  if (IsHalted()) return token;
  Trace("ParseType");
  TkvPasToken* current = token;
  // A type may name one declared further down its section (`PNode =
  // ^TNode`), so the section's types are linked once it is all read.
  const size_t firstType = aTypeList ? aTypeList->Count() : 0;
  auto linkSection = [&] {
    if (!FFile.FLinkRef || !LinksAtOnce(aSegmentType)) return;
    for (size_t i = firstType; i < aTypeList->Count() && !IsHalted(); ++i)
      Link_Object((*aTypeList)[i], TSegmentType::stImplementation);
  };
  try {
    if (!token || !aTypeList || !token->Is_Type() || After(token, aEndToken))
      Fail("Invalid Token!");
    MakeHead(token);
    while (current && !After(current, aEndToken)) {
      if (IsHalted()) return current;
      // Tested on each token before the walk goes on, so the token that ends the section is
      // returned to the caller. In a class or record body this is what stops a nested section,
      // since the end token passed there is the end of the unit.
      if (SectionEnds(current, aSegmentType)) {
        token->SetEndToken(current);
        break;
      }
      TkvPasToken* next = NextAnyToken(current);
      if (!next) break;
      current = next;
      current->SetOwner(token);
      if (current->TType == tt::OpenSquareBraket) {
        Trace("ParseType: Ignores []");
        // An unclosed bracket is not an error: `current` stays on `[` and the walk goes on token
        // by token.
        if (TkvPasToken* close = OwnToken(current, token, tt::CloseSquareBraket, true))
          current = close;
        continue;
      }
      // Hint words left over from the declaration before. They are tested before the name check
      // below, which could take such a word for a type name and fail on the missing `=`.
      if (current->Is_deprecated() || current->Is_platform()) {
        Trace("ParseType: Ignored");
        TkvPasToken* after = NextAnyToken(current);
        if (!after) break;
        current = after;
        current->SetOwner(token);
      }
      // Blanks, comments and separators between declarations were given their owner above and need
      // nothing more.
      if (current->TType != tt::Ident) continue;
      TkvPasToken* name = current;
      TkvPasToken* sign = NextSig(name);
      if (sign && sign->TType == tt::Smaller) {
        Trace("Type Generics");
        TkvPasToken* close = AngleClose(FFile, sign);
        if (!close) Fail("Invalid Token: Expecting \"=\"");
        OwnToken_UntilToken(NextAnyToken(name), name, close, true);
        TkvPasToken* t = close;
        // `AngleClose` stops at the first `>`. In `TFoo<T: IBar<T>> = class` that is the inner
        // one, so the rest up to `=` is passed here as part of the name.
        for (TkvPasToken* n = NextAnyToken(t);
             n && n->TType != tt::Equal && n->TType != tt::Semicolon; n = NextAnyToken(t)) {
          t = n;
          t->SetOwner(name);
        }
        sign = NextAnyToken(t);
      }
      if (!sign || sign->TType != tt::Equal) Fail("Invalid Token: Expecting \"=\"");
      auto* type = aTypeList->Add(std::make_unique<TkvPasType>(aTypeList->FParent, &FFile));
      type->FName = std::string(name->Text());
      type->token = name;
      type->AccessType = aAccessType;
      // Has to be set before the definition is read, because the parsers called from there find
      // their type through the name token.
      name->FObject = type;
      TkvPasToken* end = ParseTypeIdent(name, aSegmentType, type);
      // A generic type takes its full name ("TPair<TKey, TValue>") only now:
      // the list learns it, so that a search finds it under that name.
      if (type->IsGeneric) aTypeList->Rename(type, type->FName);
      // Only a token further on moves the walk. With a null or earlier result `current` stays on
      // the name, and the next round takes the token after it, so the loop can't stand still.
      if (end && end->Index() > current->Index()) current = end;
    }
    Trace("Out of ParseType");
    linkSection();
    return current;
  } catch (const std::exception& e) {
    Warn(current, "ParseType: ", e);
    // Types read before the error are complete and still get linked. The list is tested because a
    // null list is one of the errors that lead here.
    if (aTypeList) linkSection();
    return current ? NextAnyToken(current) : nullptr;
  }
}

// Also catches the errors raised in `ClassifyDefinition`, `ParseReference` and
// `ParseRangeOrAlias`, which have no handler of their own.
TkvPasToken* TkvTypeParser::ParseTypeIdent(TkvPasToken* token, TSegmentType aSegmentType,
                                           TkvPasType* aParent) {
  if (IsHalted()) return token;
  Trace("ParseIntfTypeIdent");
  TkvPasToken* current = token;
  try {
    if (!token || token->TType != tt::Ident || !aParent)
      Fail("Syntax Error! Excpeting Type Ident!");
    MakeHead(token);
    TkvPasToken* sign = NextSig(token);
    if (sign && sign->TType == tt::Smaller) {
      Trace("Type Generics");
      aParent->IsGeneric = true;
      TkvPasToken* t = sign;
      // Each identifier up to the first `>` gets its own entry, so `TPair<TKey, TValue>` adds
      // `TKey` and `TValue`.
      for (; t && t->TType != tt::Bigger; t = NextAnyToken(t)) {
        if (t->TType != tt::Ident) continue;
        auto* generic = aParent->GenericList.Add(std::make_unique<TkvPasGeneric>(aParent, &FFile));
        generic->FName = std::string(t->Text());
        generic->token = t;
        t->FObject = generic;
      }
      if (!t) Fail("Syntax Error! Excpeting \"=\" Token");
      // The short name is replaced by the full one, such as `TPair<TKey, TValue>`. The list still
      // knows the type by its short name until `ParseType` renames it.
      aParent->FName = GetText(token, t, true);
      OwnToken_UntilToken(NextAnyToken(token), token, t, true);
      current = t;
      for (TkvPasToken* n = NextAnyToken(t);
           n && n->TType != tt::Equal && n->TType != tt::Semicolon; n = NextAnyToken(current)) {
        current = n;
        current->SetOwner(token);
      }
      sign = NextSig(current);
    }
    if (!sign || sign->TType != tt::Equal) Fail("Syntax Error! Excpeting \"=\" Token");
    TkvPasToken* first = NextSig(sign);
    if (!first) Fail("Syntax Error! Excpeting \"=\" Token");
    OwnToken_UntilToken(NextAnyToken(token), token, first, true);
    current = first;
    // `first` is passed twice on purpose. One copy moves on while prefixes are skipped, and the
    // other keeps the start, so that the text of `type Integer` begins at `type` and not at
    // `Integer`.
    return ClassifyDefinition(first, token, first, aSegmentType, aParent);
  } catch (const std::exception& e) {
    Warn(current, "ParseIntfTypeIdent: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

// Tries the kinds in order on one token at a time. A prefix is owned and the loop goes on; a token
// that tells the kind returns its parser's result. Null means the tokens ran out or the parse was
// halted.
TkvPasToken* TkvTypeParser::ClassifyDefinition(TkvPasToken* token, TkvPasToken* tOwner,
                                               TkvPasToken* aDefStart, TSegmentType aSegmentType,
                                               TkvPasType* aType) {
  TkvStructuredTypeParser structured(FFile);
  for (TkvPasToken* t = token; t && !IsHalted();) {
    if (t->IsWhiteSpace() || t->IsComment()) {
      t->SetOwner(tOwner);
      t = NextAnyToken(t);
      continue;
    }
    if (t->TType == tt::OpenBraket) return ParseType_ENum(t, tOwner);
    if (t->TType == tt::Pointer) return ParseType_Pointer(t, tOwner);
    if (t->Is_reference()) return ParseReference(t, tOwner, aDefStart, aSegmentType, aType);
    if (t->Is_Function()) return ParseType_Function(t, tOwner, aSegmentType);
    if (t->Is_Procedure()) return ParseType_Procedure(t, tOwner, aSegmentType);
    if (t->Is_Interface()) return structured.ParseType_Interface(t, tOwner);
    if (t->Is_DispInterface()) return structured.ParseType_DispInterface(t, tOwner);
    if (t->Is_set()) return ParseType_Set(t, tOwner);
    if (t->Is_file()) return ParseType_File(t, tOwner);
    if (t->Is_Record()) return structured.ParseType_Record(t, tOwner);
    // `type helper for T` has to be told apart before the prefix row below, where the `type` of
    // `type Integer` is just passed over.
    if (t->Is_Type()) {
      TkvPasToken* next = NextSig(t);
      if (next && next->Is_helper()) return structured.ParseType_Record(t, tOwner);
    }
    if (t->Is_Class() || t->Is_object()) return structured.ParseType_Class(t, tOwner);
    if (t->Is_string()) return ParseStringType(t, tOwner, aDefStart, aType);
    // In `packed record` or `packed array` the next round sees the word that decides the kind.
    if (t->Is_Packed() || t->Is_Type() || t->Is_of()) {
      Trace(t->Is_Packed() ? "Directive \"Packed\""
                           : (t->Is_Type() ? "Directive \"Type\"" : "Directive \"of\""));
      t->SetOwner(tOwner);
      t = NextAnyToken(t);
      continue;
    }
    if (t->Is_Array()) return ParseType_Array(t, tOwner);
    // Comes after all keyword rows, so that a name is taken for an alias or a range only when
    // nothing more specific fits.
    if (IsLiteralStart(t) || t->TType == tt::Ident) {
      TkvPasToken* lineEnd = nullptr;
      if (TkvPasToken* end = ParseRangeOrAlias(t, tOwner, aDefStart, aType, &lineEnd)) return end;
      // Before an `end` the literal is its own line end; it is passed then.
      t = lineEnd->Index() > t->Index() ? lineEnd : NextAnyToken(t);
      continue;
    }
    // A word that opens another section is not passed over: the section
    // walk has to see it.
    if (t->IsSegmentWord()) return PrevAnyToken(t);
    if (LogPasses(DISPLAY_TYPE::dsWarning))
      Log(t, "ParseTypeIdent: Invalid Token", DISPLAY_TYPE::dsWarning);
    // An unexpected token does not end the definition; it is marked and the search goes on behind
    // it.
    t->SetOwner(tOwner);
    t = NextAnyToken(t);
  }
  return nullptr;
}

// Writes `*aLineEnd` only when it returns null, so the caller may read it in that case alone.
TkvPasToken* TkvTypeParser::ParseRangeOrAlias(TkvPasToken* token, TkvPasToken* tOwner,
                                              TkvPasToken* aDefStart, TkvPasType* aType,
                                              TkvPasToken** aLineEnd) {
  TkvPasToken* lineEnd = OwnThroughLineEnd(token, tOwner, "Syntax Error! Excpeting \"=\" Token");
  std::string text = GetText(aDefStart, lineEnd, false);
  aType->FullTypeDef = text;
  // The first token can't decide this: `Red..Blue` starts with a name just as the alias `TColor`
  // does. So the whole text is searched for `..`.
  bool range = text.find("..") != std::string::npos;
  // A single literal such as `5` is neither a range nor the name of a type, so no sub-type is
  // created.
  if (!range && token->TType != tt::Ident) {
    if (LogPasses(DISPLAY_TYPE::dsWarning))
      Log(token, "ParseTypeIdent: Invalid Range Token", DISPLAY_TYPE::dsWarning);
    *aLineEnd = lineEnd;
    return nullptr;
  }
  auto* sub = aType->NewObject<TkvPasType>(aType, &FFile);
  sub->FullTypeDef = text;
  sub->token = tOwner;
  if (range) {
    aType->FType = "Range";
    sub->FName = "Range";
  } else {
    aType->FType = text;
    sub->FName = std::string(token->Text());
    NameTypeToken(sub, token);
  }
  return lineEnd;
}

TkvPasToken* TkvTypeParser::ParseStringType(TkvPasToken* token, TkvPasToken* tOwner,
                                            TkvPasToken* aDefStart, TkvPasType* aType) {
  Trace("String");
  token->SetOwner(tOwner);
  auto* sub = aType->NewObject<TkvPasType>(aType, &FFile);
  sub->FName = "String";
  sub->token = tOwner;
  aType->FType = "String";
  // Runs to the `;` so that the length in `string[20]` is covered as well. Without a `;` the type
  // stays a string but gets neither an end token nor a definition text.
  TkvPasToken* semicolon = OwnToken(token, tOwner, tt::Semicolon, true);
  if (!semicolon) return token;
  tOwner->SetEndToken(semicolon);
  aType->FullTypeDef = GetText(aDefStart, semicolon, false);
  return semicolon;
}

TkvPasToken* TkvTypeParser::ParseReference(TkvPasToken* token, TkvPasToken* tOwner,
                                           TkvPasToken* aDefStart, TSegmentType aSegmentType,
                                           TkvPasType* aType) {
  Trace("Reference");
  TkvPasToken* to = NextSig(token);
  // Both checks raise errors that the handler in `ParseTypeIdent` catches.
  if (!to || !to->Is_to()) Fail("Syntax Error: Expecting Reference \"To\"");
  TkvPasToken* keyword = NextSig(to);
  if (!keyword || !(keyword->Is_Procedure() || keyword->Is_Function()))
    Fail("Syntax Error: Expecting Reference To \"Function\" or \"Procedure\"");
  OwnToken_UntilToken(NextAnyToken(token), tOwner, keyword, true);
  TkvPasToken* end = keyword->Is_Procedure() ? ParseType_Procedure(keyword, tOwner, aSegmentType)
                                             : ParseType_Function(keyword, tOwner, aSegmentType);
  // Must follow the call above, which sets `FType` to `PROCEDURE` or `FUNCTION` and starts the
  // text at that keyword. The new text starts at `reference`.
  aType->FType = "Reference";
  aType->FullTypeDef = GetText(aDefStart, tOwner->EndToken(), false);
  return end;
}

TkvPasToken* TkvTypeParser::ParseType_Procedure(TkvPasToken* token, TkvPasToken* tOwner,
                                                TSegmentType aSegmentType) {
  return ParseProcedural(token, tOwner, aSegmentType, true);
}

TkvPasToken* TkvTypeParser::ParseType_Function(TkvPasToken* token, TkvPasToken* tOwner,
                                               TSegmentType aSegmentType) {
  return ParseProcedural(token, tOwner, aSegmentType, false);
}

// The shared reader of `procedure` and `function` types, with or without `reference to` before
// them. `aProcedure` selects the keyword expected, the model class and the messages; the rest goes
// through the common base pointer.
TkvPasToken* TkvTypeParser::ParseProcedural(TkvPasToken* token, TkvPasToken* tOwner,
                                            TSegmentType aSegmentType, bool aProcedure) {
  if (IsHalted()) return token;
  Trace(aProcedure ? "ParseType_Procedure" : "ParseType_Function");
  const char* message =
      aProcedure ? "Syntax Error: Expecting Procedure" : "Syntax Error: Expecting Function";
  TkvPasToken* current = token;
  try {
    if (!token || !(aProcedure ? token->Is_Procedure() : token->Is_Function())) Fail(message);
    TkvPasType* type = DeclaredType(tOwner, message);
    type->FType = aProcedure ? "PROCEDURE" : "FUNCTION";
    token->SetOwner(tOwner);
    TkvPasBaseCode* routine;
    if (aProcedure) {
      routine = type->NewObject<TkvPasProcedure>(type, &FFile);
      routine->FName = "Type Procedure";
    } else {
      routine = type->NewObject<TkvPasFunction>(type, &FFile);
      routine->FName = "Type Function";
    }
    TkvRoutineHeadingParser headings(FFile);
    TkvPasToken* end = headings.OwnToken_ProcType(token, tOwner, aSegmentType);
    if (!end) end = token;
    // Moved before the heading is read, so that an error in the parameters or directives resumes
    // behind the whole declaration and not inside it.
    current = end;
    // Parameters and directives are read from the name token, not from the keyword, once the whole
    // heading has been marked.
    headings.Parse_Method_Parameters(tOwner, routine);
    headings.Parse_Method_Directive(tOwner, routine);
    type->FullTypeDef = GetText(token, end, false);
    return end;
  } catch (const std::exception& e) {
    Warn(current, aProcedure ? "ParseType_Procedure: " : "ParseType_Function: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

TkvPasToken* TkvTypeParser::ParseType_Array(TkvPasToken* token, TkvPasToken* tOwner) {
  Trace("ParseType_Array");
  TkvPasToken* current = token;
  try {
    if (!token || !token->Is_Array()) Fail("Syntax Error: Expecting Array");
    TkvPasType* type = DeclaredType(tOwner, "Syntax Error: Expecting Array");
    type->FType = "Array";
    token->SetOwner(tOwner);
    auto* array = type->NewObject<TkvPasType>(type, &FFile);
    array->FName = "Array";
    array->token = token;
    // `array of record` and `array[..] of record`: the bounds are passed
    // over so that the record's own `;` does not end the declaration.
    TkvPasToken* of = NextSig(token);
    if (of && of->TType == tt::OpenSquareBraket) {
      while (of && of->TType != tt::CloseSquareBraket) of = NextSig(of);
      // Moves from `]` to the word after it. For `array[0..9] of record` that is `of`, the same
      // token the unbounded form has right after `array`.
      of = NextSig(of);
    }
    TkvPasToken* record = of && of->Is_of() ? NextSig(of) : nullptr;
    if (record && record->Is_Record()) {
      OwnToken_UntilToken(token, tOwner, record, true);
      auto* element = array->NewObject<TkvPasType>(type, &FFile);
      element->FName = "Array of Record";
      element->FType = "Record";
      // `ParseType_Record` is called with the record token as its own owner and looks for the
      // declared type there, so the element must be attached first.
      record->FObject = element;
      MakeHead(record);
      current = record;
      TkvPasToken* end = TkvStructuredTypeParser(FFile).ParseType_Record(record, record);
      // Once the record is read, its keyword goes back under the name token, and the declaration
      // ends where the record ended.
      record->SetOwner(tOwner);
      if (end) tOwner->SetEndToken(end);
      return end;
    }
    TkvPasToken* lineEnd = OwnThroughLineEnd(token, tOwner, "Syntax Error: Expecting Array");
    type->FullTypeDef = GetText(token, lineEnd, false);
    // Plain element types come this way; their whole declaration up to the line end becomes the
    // definition text.
    NameTypeToken(array, token);
    return lineEnd;
  } catch (const std::exception& e) {
    Warn(current, "ParseType_Array: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

TkvPasToken* TkvTypeParser::ParseSetOrFile(TkvPasToken* token, TkvPasToken* tOwner,
                                           const char* aKind) {
  // The kind text decides by its first letter and also serves as type and sub-type name, so only
  // `Set` and `File` may be passed.
  bool set = aKind[0] == 'S';
  Trace(set ? "ParseType_Set" : "ParseType_File");
  const char* message =
      set ? "Syntax Error: Expecting Set Type" : "Syntax Error: Expecting File Type";
  TkvPasToken* current = token;
  try {
    if (!token || !(set ? token->Is_set() : token->Is_file())) Fail(message);
    TkvPasType* type = DeclaredType(tOwner, message);
    type->FType = aKind;
    auto* sub = type->NewObject<TkvPasType>(type, &FFile);
    sub->FName = aKind;
    sub->FType = aKind;
    sub->token = token;
    TkvPasToken* lineEnd = OwnThroughLineEnd(token, tOwner, message);
    current = lineEnd;
    // The type and its sub-type share the same text, for example that of `set of TColor`.
    type->FullTypeDef = sub->FullTypeDef = GetText(token, lineEnd, false);
    NameTypeToken(sub, token);
    return lineEnd;
  } catch (const std::exception& e) {
    Warn(current, set ? "ParseType_Set: " : "ParseType_File: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

TkvPasToken* TkvTypeParser::ParseType_Set(TkvPasToken* token, TkvPasToken* tOwner) {
  return ParseSetOrFile(token, tOwner, "Set");
}

TkvPasToken* TkvTypeParser::ParseType_File(TkvPasToken* token, TkvPasToken* tOwner) {
  return ParseSetOrFile(token, tOwner, "File");
}

TkvPasToken* TkvTypeParser::ParseType_Pointer(TkvPasToken* token, TkvPasToken* tOwner) {
  Trace("ParseType_Pointer");
  const char* message = "Syntax Error: Expecting Pointer Token ^";
  TkvPasToken* current = token;
  try {
    if (!token || token->TType != tt::Pointer) Fail(message);
    TkvPasType* type = DeclaredType(tOwner, message);
    token->SetOwner(tOwner);
    // The next significant token is the target, so blanks or comments after `^` do no harm.
    TkvPasToken* target = NextSig(token);
    if (!target) Fail(message);
    OwnToken_UntilToken(NextAnyToken(token), tOwner, target, true);
    current = target;
    type->FType = "Pointer";
    auto* sub = type->NewObject<TkvPasType>(type, &FFile);
    sub->FName = "Pointer";
    sub->token = target;
    // The `;` is required here. If it is missing, the handler goes on after the target, and the
    // type keeps its kind but gets no definition text.
    TkvPasToken* semicolon = OwnToken(target, tOwner, tt::Semicolon, true);
    if (!semicolon) Fail(message);
    current = semicolon;
    tOwner->SetEndToken(semicolon);
    // Built from the sign and the target token alone, so `^ TNode` also gives `^TNode`. The target
    // may be declared further down, which is why linking waits for the end of the section.
    type->FullTypeDef = "^" + std::string(target->Text());
    NameTypeToken(sub, target);
    return semicolon;
  } catch (const std::exception& e) {
    Warn(current, "ParseType_Pointer: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

TkvPasToken* TkvTypeParser::ParseType_ENum(TkvPasToken* token, TkvPasToken* tOwner) {
  Trace("ParseType_ENum");
  const char* message = "Syntax Error: Expecting ENum Token ^";
  TkvPasToken* current = token;
  try {
    if (!token || token->TType != tt::OpenBraket) Fail(message);
    TkvPasType* type = DeclaredType(tOwner, message);
    type->FType = "Enum";
    auto* enumeration = type->NewObject<TkvPasEnum>(type, &FFile);
    enumeration->FName = type->FName;
    // Asked for at this token, because a directive can switch the setting between two declarations
    // of the same file.
    enumeration->Scoped = ScopedEnumsAt(FFile, token);
    for (TkvPasToken* t = NextSig(token); t && !IsHalted(); t = NextSig(t)) {
      current = t;
      if (t->TType == tt::CloseBraket) break;
      if (t->TType != tt::Ident) continue;
      auto* item = enumeration->Members.Add(std::make_unique<TkvPasEnumType>(enumeration, &FFile));
      item->FName = std::string(t->Text());
      item->token = t;
      // Each member carries the name of its enumeration as its type.
      item->FType = type->FName;
      t->FObject = item;
      TkvPasToken* sign = NextSig(t);
      if (!sign || sign->TType != tt::Equal) continue;
      // The value runs to the next `,` or `)` outside its own brackets.
      int depth = 0;
      std::string value;
      TkvPasToken* v = NextAnyToken(sign);
      // For `c = (1+2)*3)` the depth goes to 1 at `(` and back to 0 at the first `)`, which both
      // join the value; the last `)` is met at depth 0 and ends it. Blanks and comments in between
      // stay in the text.
      for (; v; v = NextAnyToken(v)) {
        if (depth == 0 && (v->TType == tt::Comma || v->TType == tt::CloseBraket)) break;
        if (v->TType == tt::OpenBraket) ++depth;
        if (v->TType == tt::CloseBraket) --depth;
        value += v->Text();
      }
      item->FValue = value;
      if (!v) break;
      // Puts the loop on the `,`, so its next step reads the following member. A `)` here closes
      // the whole list.
      t = v;
      if (v->TType == tt::CloseBraket) break;
    }
    // The loop above only reads; all tokens from `(` to the end of the declaration get their owner
    // in this one call.
    TkvPasToken* lineEnd = OwnThroughLineEnd(token, tOwner, message);
    current = lineEnd;
    type->FullTypeDef = GetText(token, lineEnd, false);
    return lineEnd;
  } catch (const std::exception& e) {
    Warn(current, "ParseType_ENum: ", e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

}  // namespace korvane
