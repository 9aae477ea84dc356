/*
 * Reads routine bodies and the statement parts of sections, giving tokens their owners and ends
 * and linking the names used to declarations. The method for a routine kind makes the routine
 * object, reads its heading and hands the rest to ParseImpl_CodeBody, whose loop WalkBody sends
 * keywords to ReadWord and other tokens to ReadOther. Nested routines and anonymous methods come
 * back into ParseImpl_CodeBody, each with a TkvBodyState of its own that holds position, block
 * level, with scopes and inline variables. Syntax failures are thrown and caught in the parse
 * methods, which warn and return a token to go on from.
 */
#include "pascal/bodies/BodyParser.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pascal/bodies/BodyLookahead.h"
#include "pascal/bodies/CodeObjects.h"
#include "pascal/declarations/ConstVarParser.h"
#include "pascal/declarations/RoutineHeadingParser.h"
#include "pascal/declarations/TypeParser.h"
#include "pascal/model/PasObjects.h"
#include "pascal/resolve/Resolver.h"
#include "pascal/run/Run.h"

namespace korvane {

namespace {

// A bracket's object is named by the text up to the next `)`; past this
// many tokens the name is cut short, so that deep nesting stays linear.
constexpr int kBracketNameTokens = 64;
// Routines nested deeper than this are refused: real code stays far below,
// and each level costs stack.
constexpr int kMaxNesting = 256;

// Counts a routine as being read for as long as it is.
class TkvNestingScope {
 public:
  // FDepth refers to the caller's counter itself, so the destructor lowers it again even when Fail
  // throws. Level 256 is still read; 257 is the first that is too deep.
  explicit TkvNestingScope(int& aDepth) : FDepth(++aDepth) {}
  ~TkvNestingScope() { --FDepth; }
  TkvNestingScope(const TkvNestingScope&) = delete;
  TkvNestingScope& operator=(const TkvNestingScope&) = delete;
  bool TooDeep() const { return FDepth > kMaxNesting; }

 private:
  int& FDepth;
};

bool IsRoutineKeyword(const TkvPasToken* t) {
  return t->Is_Function() || t->Is_Procedure() || t->Is_Constructor() || t->Is_Destructor() ||
         t->Is_operator();
}

// A reserved word, or in a declaration part an identifier whose text is a
// directive word; in statements a directive word is a name like any other.
bool IsBodyWord(const TkvPasToken* t, bool aInStatements) {
  return t->TType == tt::Word ||
         (!aInStatements && t->TType == tt::Ident && IsDirectiveKeyword(t->Keyword()));
}

// A word that, in a routine's declaration part, starts what its body
// would hold, or what follows a routine without one.
bool StartsLocalPart(const TkvPasToken* t) {
  // `begin` and `asm` are left out, so ReadDeclarationWord takes them as this routine's body
  // without asking the lookahead.
  return (t->IsSegmentWord() && !t->Is_Begin() && !t->Is_Asm()) || t->Is_operator();
}

bool OpensBlock(const TkvPasToken* t) {
  // `repeat` counts as a block although `until` closes it, so both `until` and `end` have to lower
  // the level again.
  return t->Is_Begin() || t->Is_Try() || t->Is_Case() || t->Is_Repeat();
}

bool Is(const TkvPasBaseObject* o, TkvObjectKind aKind) {
  return o && o->Kind() == aKind;
}

}  // namespace

// What tells the five routine kinds apart.
struct TkvBodyParser::TkvRoutineKind {
  // Tested on the starting token, so a call on the wrong keyword fails before anything is made.
  bool (TkvPasToken::*IsKeyword)() const;
  const char* Trace;
  const char* Prefix;
  const char* NameMessage;
  const char* BodyTrace;
  const char* BodyPrefix;
  // Lets a reserved word stand as the name. Only operators set it, for names such as `In`.
  bool WordName;
};

// The state of one call of ParseImpl_CodeBody.
struct TkvBodyParser::TkvBodyState {
  // A walk for `aRoutine` whose blocks hang below `aOwner`, up to `aEnd`.
  TkvBodyState(TkvPasBaseCode* aRoutine, TkvPasToken* aOwner, TkvPasToken* aEnd)
      : Routine(aRoutine), Owner(aOwner), Head(aOwner), End(aEnd) {}

  // Receives the local declarations and is the scope from which names are looked up.
  TkvPasBaseCode* Routine = nullptr;
  // The token whose end the walk sets when the body closes: a routine's name, an anonymous
  // method's keyword or a section word.
  TkvPasToken* Owner = nullptr;
  TkvPasToken* Current = nullptr;
  // The innermost open token, which becomes the owner of each token as it is read. Blocks and
  // brackets move it inwards and CloseHead moves it back out.
  TkvPasToken* Head = nullptr;
  // The token whose object the name after the next dot is sought in. For a bracketed expression it
  // is the `(`.
  TkvPasToken* ParentToken = nullptr;
  // The last significant token read before the current one.
  TkvPasToken* Previous = nullptr;
  // The walk stops on this token without reading it. When it is null, the walk can run to the last
  // token.
  TkvPasToken* End = nullptr;
  // 0 in the declaration part, 1 directly inside the body, and one more for each `begin`, `try`,
  // `case` or `repeat` open within it.
  int Level = 0;
  // Once this or Forward is set, ReadWord passes over words until a segment word ends the routine.
  bool External = false;
  bool Forward = false;
  bool Done = false;
  // The owner's span is already known (a section's), so its end stays.
  bool KeepsOwnerEnd = false;
  // Whether the current token was stepped past by its rule already.
  bool Moved = false;
  // Scopes whose `do` has been read, in order of opening. ReadOther drops them once their
  // statement has ended.
  std::vector<TkvPasWith> Withs;
  // A with statement whose `do` is still to come.
  TkvPasToken* OpenWith = nullptr;
  // Ends of with statements found while an enclosing one's end was sought:
  // `with A do with B do ...` nests any depth, and seeking each end again
  // would cost the square of the depth.
  std::unordered_map<const TkvPasToken*, TkvPasToken*> WithEnds;
  // Variables declared in the statement part, innermost last. One without
  // an end token lives to the end of the block it was declared in, the one
  // at body level `Level`.
  struct TkvLocal {
    TkvPasVar* Var;
    TkvPasToken* End;
    int Level;
  };
  std::vector<TkvLocal> Locals;
};

// Decides whether literals and undefined names are recorded. Linking does not depend on it but on
// FLinkRef.
bool TkvBodyParser::RecordsData() const {
  return FFile.IsBaseCodeFile || FFile.IsProjectFile || FFile.IsMainFile || FFile.FRefAll;
}

// Null when there is no implementation section or its end is not known; a walk then has no stop
// token.
TkvPasToken* TkvBodyParser::SectionEnd() const {
  return FFile.FImplementation && FFile.FImplementation->token
             ? FFile.FImplementation->token->EndToken()
             : nullptr;
}

void TkvBodyParser::CloseHead(TkvBodyState& s) {
  // Stops at the owner, so a surplus closing bracket cannot move Head out of the routine.
  if (s.Head && s.Head != s.Owner && s.Head->Owner()) s.Head = s.Head->Owner();
}

void TkvBodyParser::CloseBlockLocals(TkvBodyState& s) {
  // Must run after Level was lowered: when an inner block closes and Level goes from 2 to 1,
  // variables declared at 2 go and those declared at 1 stay. Variables with an end token are left
  // to ReadOther.
  std::erase_if(s.Locals,
                [&](const TkvBodyState::TkvLocal& l) { return !l.End && l.Level > s.Level; });
}

// --- Routines ---

template <class TRoutine, class TList>
TkvPasToken* TkvBodyParser::ParseImplRoutine(TkvPasToken* token, TList* aList,
                                             const TkvRoutineKind& aKind) {
  // The caller goes on from the returned token. That is where the body walk stopped or, after a
  // failure in the heading, the token behind the keyword or name reached last. A halt gives back
  // the keyword unread.
  if (IsHalted()) return token;
  Trace(aKind.Trace);
  TkvPasToken* current = token;
  TkvNestingScope nesting(FNesting);
  try {
    // Thrown inside the try, so the refusal becomes a warning and reading resumes right behind the
    // keyword.
    if (nesting.TooDeep()) Fail("Syntax Error: Routines Nested Too Deep");
    TkvPasToken* sectionEnd = SectionEnd();
    if (!token || !aList || !(token->*aKind.IsKeyword)() ||
        (sectionEnd && token->Index() >= sectionEnd->Index()))
      Fail("Invalid Token!");
    MakeHead(token);
    TkvPasToken* name = NextSig(token);
    if (!name || !(name->TType == tt::Ident || (aKind.WordName && name->TType == tt::Word)))
      Fail(aKind.NameMessage);
    // From here on a failure resumes behind the name instead of behind the keyword.
    current = name;
    MakeHead(name);
    OwnToken_UntilToken(NextAnyToken(token), token, name, true);
    // Named before it joins the list: a rename would make the list index
    // all its items again.
    auto made = std::make_unique<TRoutine>(aList->FParent, &FFile);
    made->FName = name->Text();
    // The list takes ownership; the tokens hold plain pointers to the routine.
    auto* routine = aList->Add(std::move(made));
    routine->token = name;
    name->FObject = routine;
    // The further parts of a method's dotted name name the same routine.
    for (TkvPasToken* dot = NextSig(name); dot && dot->TType == tt::Dot;) {
      // For `TOuter.TInner.Run` the name token is `TOuter`, and this loop gives `TInner` and `Run`
      // the same object. A part that already has an object keeps it.
      TkvPasToken* part = NextSig(dot);
      if (!part || (part->TType != tt::Ident && part->TType != tt::Word)) break;
      if (!part->FObject) part->FObject = routine;
      dot = NextSig(part);
    }
    TkvRoutineHeadingParser headings(FFile);
    // Parameters and directives are read into the routine before LinkMethod sees it, and the body
    // is read only after that.
    headings.OwnToken_ProcDeclare(name, TSegmentType::stImplementation);
    headings.Parse_Method_Parameters(name, routine);
    headings.Parse_Method_Directive(name, routine);
    if (FFile.FLinkRef) TkvResolver(FFile).LinkMethod(routine, TSegmentType::stImplementation);
    TkvPasToken* end = nullptr;
    // A failure that reaches this level costs only the body: the routine stays in its list with
    // its heading, and the null `end` makes an enclosing ReadDeclarationWord go on behind the
    // keyword.
    try {
      Trace(aKind.BodyTrace);
      end = ParseImpl_CodeBody(NextAnyToken(name), name, routine, false);
    } catch (const std::exception& e) {
      Warn(name, aKind.BodyPrefix, e);
    }
    // The body walk sets the end on the name, its owner. The keyword gets the same one, so both
    // cover the whole routine.
    token->SetEndToken(name->EndToken());
    return end;
  } catch (const std::exception& e) {
    Warn(current, aKind.Prefix, e);
    return current ? NextAnyToken(current) : nullptr;
  }
}

TkvPasToken* TkvBodyParser::ParseImpl_Procedure(TkvPasToken* token, TkvPasProcList* aProcList) {
  static const TkvRoutineKind kind{&TkvPasToken::Is_Procedure,
                                   "ParseImpl_Procedure",
                                   "ParseImpl_Procedure: ",
                                   "Syntax Error: Expecting Procedure Name",
                                   "ParseImpl_ProcedureBody",
                                   "ParseImpl_ProcedureBody: ",
                                   false};
  return ParseImplRoutine<TkvPasProcedure>(token, aProcList, kind);
}

TkvPasToken* TkvBodyParser::ParseImpl_Function(TkvPasToken* token, TkvPasFuncList* aFuncList) {
  static const TkvRoutineKind kind{&TkvPasToken::Is_Function,
                                   "ParseImpl_Function",
                                   "ParseImpl_Function: ",
                                   "Syntax Error: Expecting Function Name",
                                   "ParseImpl_FunctionBody",
                                   "ParseImpl_FunctionBody: ",
                                   false};
  return ParseImplRoutine<TkvPasFunction>(token, aFuncList, kind);
}

TkvPasToken* TkvBodyParser::ParseImpl_Operator(TkvPasToken* token,
                                               TkvPasOperatorsList* aOperators) {
  static const TkvRoutineKind kind{&TkvPasToken::Is_operator,
                                   "ParseImpl_Operator",
                                   "ParseImpl_Operator: ",
                                   "Syntax Error: Expecting Operator Name",
                                   "ParseImpl_OperatorNody",
                                   "ParseImpl_OperatorBody: ",
                                   true};
  return ParseImplRoutine<TkvPasOperator>(token, aOperators, kind);
}

TkvPasToken* TkvBodyParser::ParseImpl_Constructor(TkvPasToken* token,
                                                  TkvPasConstructorList* aList) {
  static const TkvRoutineKind kind{&TkvPasToken::Is_Constructor,
                                   "ParseImpl_Constructor",
                                   "ParseImpl_Constructor: ",
                                   "Syntax Error: Expecting Constructor Name",
                                   "ParseImpl_ConstructorBody",
                                   "ParseImpl_ConstructorBody: ",
                                   false};
  return ParseImplRoutine<TkvPasConstructor>(token, aList, kind);
}

TkvPasToken* TkvBodyParser::ParseImpl_Destructor(TkvPasToken* token, TkvPasDestructorList* aList) {
  static const TkvRoutineKind kind{&TkvPasToken::Is_Destructor,
                                   "ParseImpl_Destructor",
                                   "ParseImpl_Destructor: ",
                                   "Syntax Error: Expecting Procedure Name",
                                   "ParseImpl_DestructorBody",
                                   "ParseImpl_DestructorBody: ",
                                   false};
  return ParseImplRoutine<TkvPasDestructor>(token, aList, kind);
}

// --- Anonymous methods ---

template <class TRoutine, class TList>
TkvPasToken* TkvBodyParser::ParseAnonymous(TkvPasToken* StartToken, TList* aList, bool aProcedure) {
  const char* prefix = aProcedure ? "Parse_AnonymousProc: " : "Parse_AnonymousFunc: ";
  Trace(aProcedure ? "Parse_AnonymousProc" : "Parse_AnonymousFunc");
  TkvNestingScope nesting(FNesting);
  try {
    if (nesting.TooDeep()) Fail("Syntax Error: Routines Nested Too Deep");
    if (!StartToken || !aList ||
        !(aProcedure ? StartToken->Is_Procedure() : StartToken->Is_Function()))
      Fail(aProcedure ? "Invalid Token! Expecting \"Procedure\" word"
                      : "Invalid Token! Expecting \"Function\" word");
    MakeHead(StartToken);
    TkvPasToken* next = NextSig(StartToken);
    // A name after the keyword makes it a named routine, which cannot stand inside statements.
    if (next && next->TType == tt::Ident)
      Fail(aProcedure ? "Syntax Error! Expecting Anonymous Procedure, Found Ident Token"
                      : "Syntax Error! Expecting Anonymous Function, Found Ident Token");
    auto made = std::make_unique<TRoutine>(aList->FParent, &FFile);
    made->FName = "Anonymous Procedure";
    auto* method = aList->Add(std::move(made));
    // ReadDeclarationWord reads this flag and leaves out the lookahead, which knows named headings
    // only.
    method->FAnonymous = true;
    // With no name to stand for the method, the keyword carries its object and owns the tokens of
    // its body.
    method->token = StartToken;
    StartToken->FObject = method;
    return ParseImpl_CodeBody(NextAnyToken(StartToken), StartToken, method, true);
  } catch (const std::exception& e) {
    Warn(StartToken, prefix, e);
    return StartToken ? NextAnyToken(StartToken) : nullptr;
  }
}

TkvPasToken* TkvBodyParser::Parse_AnonymousProc(TkvPasToken* StartToken,
                                                TkvPasProcList* aProcList) {
  return ParseAnonymous<TkvPasProcedure>(StartToken, aProcList, true);
}

TkvPasToken* TkvBodyParser::Parse_AnonymousFunc(TkvPasToken* StartToken,
                                                TkvPasFuncList* aFuncList) {
  return ParseAnonymous<TkvPasFunction>(StartToken, aFuncList, false);
}

// --- The body ---

TkvPasToken* TkvBodyParser::ParseImpl_CodeBody(TkvPasToken* StartToken, TkvPasToken* TokenOwner,
                                               TkvPasBaseCode* TokenObject, bool isAnonymous) {
  Trace("ParseImpl_CodeBody: ");
  // Level starts at 0, the declaration part. The routine's own end is not known yet, so the end of
  // the section is the outer limit.
  TkvBodyState s(TokenObject, TokenOwner, SectionEnd());
  s.Current = StartToken;
  try {
    if (!TokenObject) Fail("Invalid Token!");
    if (s.Current && IsRoutineKeyword(s.Current)) s.Current = NextAnyToken(s.Current);
    if (s.Current && s.Head) {
      TkvPasToken* owned = nullptr;
      if (isAnonymous) {
        TkvPasToken* sig =
            s.Current->IsWhiteSpace() || s.Current->IsComment() ? NextSig(s.Current) : s.Current;
        // The `(` is checked first because a method may have no parameters: in `procedure begin
        // P(1); end` the next `)` belongs to a statement.
        if (sig && sig->TType == tt::OpenBraket)
          owned = OwnToken(s.Current, s.Head, tt::CloseBraket, true);
      } else {
        owned = OwnTokens_InBrakets_Until_LineBrk(s.Current, s.Head);
      }
      if (owned) s.Current = NextAnyToken(owned);
    }
    WalkBody(s);
    // After a finished routine this is its last token: the `end`, the `;` behind it, or the token
    // before the next part when there was no body. goOnAfter therefore steps once more. If the
    // tokens ran out first it is the section's end or null.
    return s.Current;
  } catch (const std::exception& e) {
    Warn(StartToken, "ParseImpl_CodeBody: ", e);
    return s.Current ? NextAnyToken(s.Current) : nullptr;
  }
}

// Reads the statements behind a section word, which have no heading and no declaration part. Names
// are looked up from aScope. The walk ends at aStop, which stays unread, or on the `end` that
// brings Level from 1 to 0.
TkvPasToken* TkvBodyParser::ParseImpl_StatementPart(TkvPasToken* aSection, TkvPasToken* aStop,
                                                    TkvPasBaseCode* aScope) {
  Trace("ParseImpl_StatementPart: ");
  TkvBodyState s(aScope, aSection, aStop);
  // The section word opens the part as `begin` opens a routine's.
  s.Level = 1;
  try {
    if (!aSection || !aScope) Fail("Invalid Token!");
    MakeHead(aSection);
    // Has to be asked before the walk, whose closing `end` would otherwise replace an end that is
    // already known.
    s.KeepsOwnerEnd = aSection->EndToken() != nullptr;
    s.Current = NextAnyToken(aSection);
    WalkBody(s);
    return s.Current;
  } catch (const std::exception& e) {
    Warn(aSection, "ParseImpl_StatementPart: ", e);
    return s.Current ? NextAnyToken(s.Current) : nullptr;
  }
}

// Gives each token its owner and passes it to the rule for its type. A rule that has chosen the
// next token itself sets Moved; otherwise the loop steps on from Current. After `end;` Current
// stands on the `;` with Moved unset, so the step lands behind the `;`. Once Done is set there is
// no step, and Current stays on the token that ended the walk.
void TkvBodyParser::WalkBody(TkvBodyState& s) {
  while (s.Current && !IsHalted() && s.Current != s.End && !s.Done) {
    s.Moved = false;
    TkvPasToken* t = s.Current;
    if (t->IsWhiteSpace() || t->IsComment() || t->IsCompilerDirective()) {
      // Previous is left alone, so rules that look back see past blanks and comments, as in `Foo
      // {note} .Bar`.
      t->SetOwner(s.Head);
    } else if (IsBodyWord(t, s.Level > 0)) {
      if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
      FFile.CodeObjects->NewWord(s.Routine, &FFile, t);
      // Must come before the rule: `begin` makes itself the new Head, and the `asm` rule returns
      // to the owner set here.
      t->SetOwner(s.Head);
      ReadWord(s);
      // When a rule has moved on to another token, Previous is the rule's own to set, as
      // ReadInlineDeclaration does.
      if (!s.Moved || s.Current == t) s.Previous = t;
    } else {
      t->SetOwner(s.Head);
      ReadOther(s);
      s.Previous = t;
    }
    if (!s.Moved && !s.Done) s.Current = NextAnyToken(s.Current);
  }
}

void TkvBodyParser::ReadWord(TkvBodyState& s) {
  TkvPasToken* t = s.Current;
  // The words behind `external` or `forward` still belong to the heading, so only a segment word
  // has an effect here.
  if (s.External || s.Forward) {
    if (t->IsSegmentWord()) {
      Trace("ParseImpl_CodeBody: new Segment");
      EndWithoutBody(s);
    }
    return;
  }
  if (s.Level > 0)
    ReadStatementWord(s);
  else
    ReadDeclarationWord(s);
}

void TkvBodyParser::ReadDeclarationWord(TkvBodyState& s) {
  TkvPasToken* t = s.Current;
  // Goes on behind the token a sub-parser returned. A null result, or one that lies before t,
  // falls back to the token after t, so the walk cannot go backwards and loop.
  auto goOnAfter = [&](TkvPasToken* returned) {
    s.Current =
        returned && returned->Index() >= t->Index() ? NextAnyToken(returned) : NextAnyToken(t);
    s.Moved = true;
  };
  // A heading whose directives the parser does not know may have no body:
  // what follows it then belongs to the enclosing part, not to it.
  if (StartsLocalPart(t) && !s.Routine->FAnonymous && !FLookahead.HasBody(s.Owner, t, s.End)) {
    // The lookahead keeps its answer under Owner, the name token, so asking again at each later
    // `var` or `const` of the same routine costs one look-up.
    Trace("ParseImpl_CodeBody: No Body");
    EndWithoutBody(s);
    return;
  }
  if (t->Is_Asm()) {
    Trace("ParseImpl_CodeBody: Assmebly");
    MakeHead(t);
    s.Routine->FHasAsm = true;
    // Here the assembler block is the whole body: its end is the routine's end and the walk stops
    // on it. An `asm` inside `begin` is left to ReadStatementWord, which goes on after it.
    TkvPasToken* end = ParseImpl_AssemblyCode(t, t);
    if (end) s.Owner->SetEndToken(end);
    Trace("ParseImpl_CodeBody: End");
    if (end) s.Current = end;
    s.Done = true;
  } else if (t->Is_Begin()) {
    // From now on ReadWord sends words to ReadStatementWord, until the matching `end` brings Level
    // back to 0.
    s.Level = 1;
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "ParseImpl_CodeBody: Begin Body Level 1", DISPLAY_TYPE::dsDebug);
    MakeHead(t);
    s.Head = t;
  } else if (t->Is_external()) {
    Trace("ParseImpl_CodeBody: External");
    // The routine is not ended yet, since a library name and further words may follow. The next
    // segment word ends it.
    s.External = true;
  } else if (t->Is_forward()) {
    Trace("ParseImpl_CodeBody: Forward");
    s.Forward = true;
  } else if (t->Is_Type()) {
    goOnAfter(TkvTypeParser(FFile).ParseType(t, s.End, &s.Routine->TypeList, TSegmentType::stProc,
                                             TAccessType::atPublic));
  } else if (t->Is_Const()) {
    goOnAfter(TkvConstVarParser(FFile).ParseConst(t, s.End, &s.Routine->ConstList,
                                                  TSegmentType::stProc, TAccessType::atPublic));
  } else if (t->Is_Var()) {
    goOnAfter(TkvConstVarParser(FFile).ParseVar(t, s.End, &s.Routine->VarList, TSegmentType::stProc,
                                                TAccessType::atPublic));
  } else if (t->Is_label()) {
    MakeHead(t);
    goOnAfter(OwnToken(NextAnyToken(t), t, tt::Semicolon, true));
  } else if (t->Is_Procedure()) {
    // The nested routine joins this routine's list and runs a walk of its own; this walk resumes
    // behind its last token.
    goOnAfter(ParseImpl_Procedure(t, &s.Routine->ProcList));
  } else if (t->Is_Function()) {
    goOnAfter(ParseImpl_Function(t, &s.Routine->FuncList));
  }
}

// Ends the routine on the token before Current, so that the enclosing walk steps onto Current
// again and reads it as its own. In `procedure A; syscall Base 5; var X: Byte;` with no body for
// A, the span of A stops before `var`, and X goes to the enclosing part.
void TkvBodyParser::EndWithoutBody(TkvBodyState& s) {
  s.Current = PrevAnyToken(s.Current);
  if (s.Current) s.Owner->SetEndToken(s.Current);
  s.Done = true;
}

// Keeps Level and Head in step: block openers move both inwards, `until` and `end` move both
// outwards. `begin if A then begin X; end; end;` runs through the levels 1, 2, 1, 0, and reaching
// 0 ends the walk.
void TkvBodyParser::ReadStatementWord(TkvBodyState& s) {
  TkvPasToken* t = s.Current;
  if (t->Is_Asm()) {
    Trace("ParseImpl_CodeBody: Assmebly");
    MakeHead(t);
    s.Routine->FHasAsm = true;
    TkvPasToken* end = ParseImpl_AssemblyCode(t, t);
    s.Head = t->Owner() ? t->Owner() : s.Head;
    s.Current = end ? NextAnyToken(end) : NextAnyToken(t);
    s.Moved = true;
  } else if (t->Is_Procedure() || t->Is_Function()) {
    TkvPasToken* end = t->Is_Procedure() ? Parse_AnonymousProc(t, &s.Routine->ProcList)
                                         : Parse_AnonymousFunc(t, &s.Routine->FuncList);
    // An anonymous method passed as an argument ends on its `end`, so the `)` behind it is read by
    // this walk. The index test guards against going backwards, as in goOnAfter.
    s.Current = end && end->Index() >= t->Index() ? NextAnyToken(end) : NextAnyToken(t);
    s.Moved = true;
  } else if (OpensBlock(t)) {
    ++s.Level;
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "ParseImpl_CodeBody: Inc Body Level " + std::to_string(s.Level),
          DISPLAY_TYPE::dsDebug);
    MakeHead(t);
    s.Head = t;
  } else if (t->Is_Until()) {
    --s.Level;
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "ParseImpl_CodeBody: Dec Body Level " + std::to_string(s.Level),
          DISPLAY_TYPE::dsDebug);
    CloseBlockLocals(s);
    CloseHead(s);
  } else if (t->Is_End()) {
    --s.Level;
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "ParseImpl_CodeBody: Dec Body Level " + std::to_string(s.Level),
          DISPLAY_TYPE::dsDebug);
    CloseBlockLocals(s);
    // At the last `end` of a section Head is the owner itself, whose end is set below and only if
    // it was not known before.
    if (s.Head && s.Head != s.Owner) s.Head->SetEndToken(t);
    TkvPasToken* next = NextSig(t);
    // The block's end token is the `end` itself, but the `;` behind it is owned by the block too
    // and becomes the end of a routine that closes here.
    if (next && next->TType == tt::Semicolon) {
      OwnToken_UntilToken(NextAnyToken(t), s.Head, next, true);
      s.Current = next;
    }
    // Only now may Head move outwards, because the `;` had to be given to the block just closed.
    CloseHead(s);
    if (s.Level <= 0) {
      if (!s.KeepsOwnerEnd) s.Owner->SetEndToken(s.Current);
      Trace("ParseImpl_CodeBody: End");
      s.Done = true;
    }
  } else if (t->Is_with()) {
    ReadWith(s);
  } else if (t->Is_do() && s.OpenWith) {
    // An open with statement takes the next `do`. Those of `for` and `while` find OpenWith null
    // and have no effect.
    FinishWith(s, t);
  } else if (t->Is_inherited()) {
    ReadInherited(s);
  } else if (t->Is_Var() || t->Is_Const()) {
    ReadInlineDeclaration(s);
  } else if (t->IsSegmentWord()) {
    // A declaration word among statements means that the block was not closed. The throw gives up
    // the rest of this walk with a warning.
    Fail("Syntax Error: New Segment in Block");
  }
}

// --- Other tokens ---

void TkvBodyParser::ReadOther(TkvBodyState& s) {
  TkvPasToken* t = s.Current;
  // Scopes that ended before this token go first, so that its name is not looked up in them.
  // Counting down keeps the indexes still to be tested valid after an erase. A with statement
  // without a known end stays in force.
  for (size_t i = s.Withs.size(); i-- > 0;) {
    TkvPasToken* end = s.Withs[i].WithToken->EndToken();
    if (end && end->Index() < t->Index()) s.Withs.erase(s.Withs.begin() + std::ptrdiff_t(i));
  }
  for (size_t i = s.Locals.size(); i-- > 0;) {
    TkvPasToken* end = s.Locals[i].End;
    if (end && end->Index() < t->Index()) s.Locals.erase(s.Locals.begin() + std::ptrdiff_t(i));
  }
  TkvPasToken* prev = s.Previous;
  // A name behind a dot is sought in what stands before the dot, any other name in the scopes
  // around it.
  const bool afterDot = prev && prev->TType == tt::Dot;
  switch (t->TType) {
    case tt::Ident:
    case tt::Addr:
      if (afterDot)
        ReadMember(s);
      else
        ReadIdentifier(s);
      break;
    case tt::OpenBraket:
      // After a name the bracket holds arguments: in `Foo(A)` the name `Foo` becomes Head, owns
      // `(` and `A`, and gets `)` as its end. Any other bracket, as in `(A as TFoo)`, becomes Head
      // itself and gets an object of its own.
      if (prev && prev->TType == tt::Ident) {
        s.ParentToken = prev;
        MakeHead(prev);
        s.Head = prev;
        t->SetOwner(prev);
      } else {
        TkvPasToken* close = t;
        for (int i = 0; close && close->TType != tt::CloseBraket && i < kBracketNameTokens; ++i)
          close = NextAnyToken(close);
        if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
        TkvPasBaseObject* bracket = FFile.CodeObjects->NewObject(s.Routine, &FFile, t);
        bracket->FName = GetText(t, close, close != nullptr);
        MakeHead(t);
        s.ParentToken = t;
        s.Head = t;
      }
      break;
    case tt::CloseBraket:
    case tt::CloseSquareBraket:
      // The closing bracket got its owner in WalkBody, so it still leads back to the opener or the
      // name after Head has moved on. The dot rule and ExpressionObject depend on that.
      if (s.Head && s.Head != s.Owner) s.Head->SetEndToken(t);
      CloseHead(s);
      break;
    case tt::OpenSquareBraket: {
      TkvPasToken* before = prev;
      // In `P^[1]` the index belongs to `P`, the token before the `^`.
      if (before && before->TType == tt::Pointer) before = PrevToken(before, 0, true, 1);
      if (before) {
        s.ParentToken = before;
        MakeHead(before);
        s.Head = before;
        t->SetOwner(before);
      }
      break;
    }
    case tt::Dot:
      // Chooses where the next name is sought: `A.` gives `A`, `F(1).` and `A[1].` give `F` and
      // `A` as owners of the closing bracket, and `P^.` gives `P`.
      if (!prev) break;
      if (prev->TType == tt::Ident) {
        s.ParentToken = prev;
      } else if (prev->TType == tt::CloseBraket || prev->TType == tt::CloseSquareBraket) {
        s.ParentToken = prev->Owner();
      } else if (prev->TType == tt::Pointer) {
        TkvPasToken* before = PrevToken(prev, 0, true, 1);
        if (before && before->TType == tt::Addr) Trace("Token is @Addr");
        if (before) s.ParentToken = before;
      } else if (prev->TType == tt::Bigger) {
        // A generic type's arguments: `TList<Integer>.Create`.
        TkvPasToken* open = prev;
        // From `>` two steps back reach the `<`, and the name before it, `TList`, becomes the
        // parent.
        for (int i = 0; open && open->TType != tt::Smaller && i < 32; ++i)
          open = PrevToken(open, 0, true, 1);
        TkvPasToken* name = open ? PrevToken(open, 0, true, 1) : nullptr;
        if (name && name->TType == tt::Ident) s.ParentToken = name;
      }
      break;
    default:
      break;
  }
  // Runs after the rules, so a token that one of them gave an object is passed over.
  if (!t->FObject && RecordsData()) RecordData(t, s.Routine);
}

// Only quoted strings and plain numbers get past the switch; identifiers, hex and hash tokens are
// at most traced.
void TkvBodyParser::RecordData(TkvPasToken* t, TkvPasBaseCode* aRoutine) {
  const char* kind = nullptr;
  switch (t->TType) {
    case tt::Ident:
      Trace("Token Object not Created");
      return;
    case tt::Quote:
      kind = "String";
      break;
    case tt::Number:
      Trace("Token Number Object not Created");
      kind = "Number";
      break;
    case tt::Hex:
      Trace("Token Hex Object not Created");
      return;
    case tt::Hash:
      Trace("Token Hash Object not Created");
      return;
    default:
      return;
  }
  if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
  TkvPasData* occurrence = FFile.CodeObjects->NewData(aRoutine, &FFile, t);
  occurrence->FObjectType = kind;
  // The kind is set before DataEntry sees the occurrence. The entry it returns collects the places
  // where the literal is used.
  FFile.CodeObjects->DataEntry(FFile, *occurrence)->RefList.push_back(occurrence);
}

// --- Identifiers ---

void TkvBodyParser::ReadIdentifier(TkvBodyState& s) {
  // The order of the search decides which declaration wins: exception handler, function result,
  // inline variables, open with scopes, and last the resolver's search from the routine.
  TkvPasToken* t = s.Current;
  // A name without a dot starts a new expression, so the parent of an earlier one must not carry
  // over.
  s.ParentToken = nullptr;
  // Resolved already by the construct that holds it (`inherited X`).
  if (t->FObject || !FFile.FLinkRef) return;
  if (t->TType == tt::Ident && ReadHandler(s)) return;
  TkvResolver resolver(FFile);
  std::string_view text = t->Text();
  // A function's name assigned to inside that function is its result.
  TkvPasToken* next = NextSig(t);
  if (next && next->TType == tt::Assign) {
    // Goes outwards, because a nested routine may set the result of the function around it: inside
    // `procedure B` within `function A`, `A := 1` links to the ReturnParam of A.
    for (TkvPasBaseCode* r = s.Routine; r; r = EnclosingRoutine(r)) {
      if (!Is(r, TkvObjectKind::Function) || !SameText(r->MethodName, text)) continue;
      if (TkvPasVar* result = static_cast<TkvPasFunction*>(r)->ReturnParam.get()) {
        if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
        resolver.LinkCodeToken(FFile.CodeObjects->NewObject(s.Routine, &FFile, t), result);
        return;
      }
    }
  }
  // Counts down because the innermost variable is last and hides outer ones of the same name.
  for (size_t i = s.Locals.size(); i-- > 0;) {
    if (!SameText(s.Locals[i].Var->Name(), text)) continue;
    if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
    resolver.LinkCodeToken(FFile.CodeObjects->NewObject(s.Routine, &FFile, t), s.Locals[i].Var);
    return;
  }
  TkvPasBaseObject* found = nullptr;
  if (!s.Withs.empty()) found = resolver.ResolveWithToken(t, s.Routine, s.Withs);
  if (!found) resolver.FindCodeSource_Token(t, s.Routine);
}

// Links `inherited X` to the inherited X, and a bare `inherited` to the inherited version of the
// method it stands in. For the bare word the name comes from the nearest enclosing routine with a
// class name, so it also works inside a nested procedure of a method.
void TkvBodyParser::ReadInherited(TkvBodyState& s) {
  TkvPasToken* t = s.Current;
  if (!FFile.FLinkRef) return;
  TkvResolver resolver(FFile);
  TkvPasToken* next = NextSig(t);
  const bool named = next && next->TType == tt::Ident;
  // The reference sits on the method name if there is one, else on the word `inherited` itself.
  TkvPasToken* at = named ? next : t;
  std::string_view name;
  if (named) {
    name = next->Text();
  } else {
    for (TkvPasBaseCode* r = s.Routine; r && name.empty(); r = EnclosingRoutine(r))
      if (!r->ClassName.empty()) name = r->MethodName;
  }
  if (name.empty()) return;
  TkvPasBaseObject* found = resolver.FindInherited(name, s.Routine);
  // A bare `inherited` may have nothing to call, which is legal, so no record is made. A named one
  // that is not found can be noted as undefined below.
  if (!found && !named) return;
  if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
  TkvPasBaseObject* referrer = FFile.CodeObjects->NewObject(s.Routine, &FFile, at);
  if (found)
    resolver.LinkCodeToken(referrer, found);
  else if (RecordsData())
    resolver.NoteUndefined(name, referrer);
}

// `on` arrives as an identifier, so the tokens behind it must show that it starts a handler. False
// means that it is to be read as a plain name.
bool TkvBodyParser::ReadHandler(TkvBodyState& s) {
  TkvPasToken* on = s.Current;
  if (!SameText(on->Text(), "on")) return false;
  TkvPasToken* first = NextSig(on);
  TkvPasToken* second = first ? NextSig(first) : nullptr;
  if (!first || first->TType != tt::Ident || !second) return false;
  if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
  if (second->TType != tt::Colon) {
    // `on EClass do`: the class is read as code.
    if (!second->Is_do() && second->TType != tt::Dot) return false;
    FFile.CodeObjects->NewWord(s.Routine, &FFile, on);
    return true;
  }
  TkvPasToken* typeToken = NextSig(second);
  TkvPasToken* doWord = typeToken;
  std::string typeText;
  // The type may be dotted: `on E: SysUtils.EAbort do` collects `SysUtils.EAbort`. Any other
  // token, or no `do` in reach, means that this is no handler, and no word or variable has been
  // recorded by then.
  for (int i = 0; doWord && !doWord->Is_do() && i < 16; ++i, doWord = NextSig(doWord)) {
    if (doWord->TType != tt::Ident && doWord->TType != tt::Dot) return false;
    typeText += doWord->Text();
  }
  if (!doWord || !doWord->Is_do() || !typeToken || typeToken->TType != tt::Ident) return false;
  FFile.CodeObjects->NewWord(s.Routine, &FFile, on);
  // The variable lives as long as the statement behind `do`; for a `begin` block that is up to its
  // `end`.
  TkvPasToken* end = Find_End_of_Statement(NextAnyToken(doWord));
  DeclareLocal(s, first, typeToken, typeText, end);
  OwnToken_UntilToken(NextAnyToken(on), s.Head, doWord, true);
  s.Previous = doWord;
  s.Current = NextAnyToken(doWord);
  s.Moved = true;
  return true;
}

// Reads the names and type of `var A, B: T := X`, `const C = 5` or the `var I` of a for statement.
// Current is left on the token that ended the declaration, such as `:=` or `in`, so that the value
// is read as ordinary code.
void TkvBodyParser::ReadInlineDeclaration(TkvBodyState& s) {
  TkvPasToken* keyword = s.Current;
  std::vector<TkvPasToken*> names;
  TkvPasToken* t = NextSig(keyword);
  while (t && t->TType == tt::Ident) {
    names.push_back(t);
    t = NextSig(t);
    if (!t || t->TType != tt::Comma) break;
    t = NextSig(t);
  }
  if (names.empty() || !t) return;
  TkvPasToken* typeToken = nullptr;
  std::string typeText;
  if (t->TType == tt::Colon) {
    typeToken = NextSig(t);
    TkvPasToken* stop = typeToken;
    for (int i = 0; stop && i < 64; ++i, stop = NextSig(stop)) {
      if (stop->TType == tt::Assign || stop->TType == tt::Semicolon || stop->TType == tt::Equal ||
          stop->Is_in() || stop->Is_End() || stop->IsSegmentWord())
        break;
      typeText += stop->Text();
      // Reserved words need the space: `array of Byte` would otherwise become `arrayofByte`.
      if (stop->TType == tt::Word) typeText += ' ';
    }
    t = stop;
  }
  // Only a type that starts with a name has a token to carry the type object. For `array of Byte`
  // the text alone is kept.
  if (typeToken && typeToken->TType != tt::Ident) typeToken = nullptr;
  // A loop variable lives as long as its for statement; any other lives
  // to the end of its block.
  TkvPasToken* end = nullptr;
  if (TkvPasToken* before = PrevToken(keyword, 0, true, 1); before && before->Is_for())
    end = ForStatementEnd(t);
  for (TkvPasToken* name : names) DeclareLocal(s, name, typeToken, typeText, end);
  if (!t) return;
  OwnToken_UntilToken(NextAnyToken(keyword), s.Head, PrevAnyToken(t), true);
  // WalkBody leaves Previous alone after a move, so it is set here as if the declaration had been
  // walked token by token.
  s.Previous = PrevToken(t, 0, true, 1);
  s.Current = t;
  s.Moved = true;
}

// Makes the variable, its type part and its entry in Locals. An empty aTypeText, as for `var I :=
// 0`, leaves it without a type part.
TkvPasVar* TkvBodyParser::DeclareLocal(TkvBodyState& s, TkvPasToken* aName, TkvPasToken* aTypeToken,
                                       const std::string& aTypeText, TkvPasToken* aEnd) {
  if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
  TkvPasVar* var = FFile.CodeObjects->NewVar(s.Routine, &FFile, aName);
  var->FType = aTypeText;
  if (!aTypeText.empty()) {
    auto* part = var->NewObject<TkvPasType>(var, &FFile);
    part->FName = aTypeText;
    // In `var A, B: T` both names share one type token. It carries the type part of `A`; the part
    // of `B` has the text but no token.
    if (aTypeToken && !aTypeToken->FObject) {
      part->token = aTypeToken;
      aTypeToken->FObject = part;
    }
    if (FFile.FLinkRef) TkvResolver(FFile).Link_Object(var, TSegmentType::stImplementation);
  }
  s.Locals.push_back({var, aEnd, s.Level});
  return var;
}

// Looks for the `do` of a for statement and returns the end of the statement behind it; for `I :=
// 0 to High(A) do X;` that is the `;`. Null means that no `do` came before a `;`, an `end` or a
// block, and the variable then lives to the end of its block.
TkvPasToken* TkvBodyParser::ForStatementEnd(TkvPasToken* aFrom) {
  int depth = 0;
  for (TkvPasToken* t = aFrom; t && !IsHalted(); t = NextSig(t)) {
    if (t->TType == tt::OpenBraket || t->TType == tt::OpenSquareBraket) ++depth;
    if (t->TType == tt::CloseBraket || t->TType == tt::CloseSquareBraket) --depth;
    if (depth == 0 && t->Is_do()) return Find_End_of_Statement(NextAnyToken(t));
    if (t->TType == tt::Semicolon || t->Is_End() || OpensBlock(t)) return nullptr;
  }
  return nullptr;
}

// --- Member access ---

TkvPasBaseObject* TkvBodyParser::ExpressionObject(TkvPasToken* aLast) {
  // Goes back from the last token to the object that stands for the value: `A.B` gives that of
  // `B`, `P^` that of `P`, `F(1)` that of `F`. The tokens must have been walked already, since
  // their owners and objects are used. After 8 steps without an answer the result is null.
  TkvPasToken* t = aLast;
  for (int i = 0; t && i < 8; ++i) {
    switch (t->TType) {
      case tt::Ident:
      case tt::Addr:
        return t->FObject;
      case tt::Pointer:
        t = PrevToken(t, 0, true, 1);
        break;
      case tt::CloseBraket:
      case tt::CloseSquareBraket: {
        TkvPasToken* head = t->Owner();
        if (!head) return nullptr;
        // A bracket of its own: its last name, or the type of an `as` cast.
        if (head->TType == tt::OpenBraket) {
          t = PrevToken(t, 0, true, 1);
          // In an empty bracket the opener itself stands before the `)`, so there is no value.
          if (t == head) return nullptr;
          break;
        }
        return head->FObject;
      }
      default:
        return nullptr;
    }
  }
  return nullptr;
}

// Seeks the name first in the structure of the parent's object and then among helper members. In
// `A.B.C` the name `B` is sought in `A`, and `C` in what `B` was linked to.
void TkvBodyParser::ReadMember(TkvBodyState& s) {
  TkvPasToken* t = s.Current;
  TkvPasToken* parent = s.ParentToken;
  if (!parent) return;
  // `(` stands for the whole bracket, so the search starts at its `)`: for `(X as TFoo).Bar` it
  // gives the object of `TFoo`.
  TkvPasBaseObject* parentObject =
      parent->TType == tt::OpenBraket ? ExpressionObject(parent->EndToken()) : parent->Object();
  if (!parentObject) {
    Trace("Object Parent unknown");
    return;
  }
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "ParseImpl_CodeBody: [Parent = " + std::string(parent->Text()),
        DISPLAY_TYPE::dsDebug);
  TkvResolver resolver(FFile);
  TkvPasBaseObject* structure = resolver.StructureOf(parentObject);
  TkvPasToken* dot = PrevToken(t, 0, true, 1);
  TkvPasToken* close = dot ? PrevToken(dot, 0, true, 1) : nullptr;
  // In `A[1].B` the member belongs to an element of `A`, not to `A` itself.
  if (close && close->TType == tt::CloseSquareBraket)
    structure = resolver.IndexedStructure(parentObject, structure);
  TkvPasBaseObject* found =
      resolver.ForCall(resolver.FindInContainer(t->Text(), structure), t, s.Routine);
  if (!found)
    found = resolver.ForCall(resolver.FindHelperMember(t->Text(), parentObject), t, s.Routine);
  if (!FFile.CodeObjects) FFile.CodeObjects = std::make_unique<TkvCodeObjects>();
  TkvPasBaseObject* member = FFile.CodeObjects->NewObject(parentObject, &FFile, t);
  if (found)
    resolver.LinkCodeToken(member, found);
  else if (RecordsData())
    resolver.NoteUndefined(t->Text(), member);
  // The next member of a chain belongs to this one.
  s.ParentToken = t;
}

// --- With statements ---

void TkvBodyParser::ReadWith(TkvBodyState& s) {
  TkvPasToken* with = s.Current;
  TkvPasToken* end = nullptr;
  if (auto known = s.WithEnds.find(with); known != s.WithEnds.end()) {
    end = known->second;
  } else {
    std::vector<TkvPasToken*> inner;
    // For `with A do with B do X;` the seek returns the `;` and collects the second `with`, which
    // gets the same end without a seek of its own.
    end = Find_End_of_Statement(with, &inner);
    for (TkvPasToken* w : inner) s.WithEnds.emplace(w, end);
  }
  MakeHead(with);
  if (end) with->SetEndToken(end);
  // The expressions are read as code; their `do` opens the scopes.
  s.OpenWith = with;
}

// Opens one scope for each expression of `with A, B do`, in the order written. It waits for the
// `do` because ExpressionObject needs the objects that the walk gave these tokens.
void TkvBodyParser::FinishWith(TkvBodyState& s, TkvPasToken* aDo) {
  TkvPasToken* with = s.OpenWith;
  s.OpenWith = nullptr;
  TkvPasToken* first = NextSig(with);
  int depth = 0;
  for (TkvPasToken* t = first; t && !IsHalted(); t = NextSig(t)) {
    // A comma inside brackets, as in `with F(1, 2) do`, separates arguments and opens no scope.
    const bool last = t == aDo || (depth == 0 && t->TType == tt::Comma);
    if (t->TType == tt::OpenBraket || t->TType == tt::OpenSquareBraket) ++depth;
    if ((t->TType == tt::CloseBraket || t->TType == tt::CloseSquareBraket) && depth > 0) --depth;
    if (!last) continue;
    TkvPasToken* partEnd = PrevToken(t, 0, true, 1);
    if (first && partEnd && first != t)
      s.Withs.push_back(
          TkvPasWith{with, first, Trim(GetText(first, partEnd, true)), ExpressionObject(partEnd)});
    if (t == aDo) break;
    first = NextSig(t);
  }
}

// Returns the first `;` outside all blocks or the `end` that brings the block count back to 0,
// whichever comes first. `X := 1;` gives its `;`, while `begin X; end;` passes the inner `;` at
// level 1 and gives the `end`.
TkvPasToken* TkvBodyParser::Find_End_of_Statement(TkvPasToken* aStartToken,
                                                  std::vector<TkvPasToken*>* aTopWiths) {
  TkvPasToken* token = aStartToken;
  try {
    TkvPasToken* sectionEnd = SectionEnd();
    int level = 0;
    auto logLevel = [&](const char* aText) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, aText + std::to_string(level), DISPLAY_TYPE::dsDebug);
    };
    while (token && !IsHalted()) {
      if (token == sectionEnd || level < 0) return token;
      if (token->TType == tt::Semicolon && level == 0) return token;
      // From here a seek would go on exactly as this one does.
      if (aTopWiths && level == 0 && token != aStartToken && token->Is_with())
        aTopWiths->push_back(token);
      if (token->Is_Asm()) {
        while (token && !token->Is_End() && !IsHalted()) token = NextSig(token);
        if (!token) return nullptr;
      }
      if (OpensBlock(token)) {
        ++level;
        logLevel("Find_End_of_Statement: Inc Body Level ");
      } else if (token->Is_Until()) {
        --level;
        logLevel("Find_End_of_Statement: Dec Body Level ");
      } else if (token->Is_End()) {
        --level;
        logLevel("Find_End_of_Statement: Dec Body Level ");
        if (level == 0) return token;
      }
      TkvPasToken* next = NextAnyToken(token);
      // When the tokens run out here, the last one is returned rather than null.
      if (!next) return token;
      token = next;
    }
    return token;
  } catch (const std::exception& e) {
    Warn(token, "Find_End_of_Statement: ", e);
    return token;
  }
}

// --- Assembler ---

TkvPasToken* TkvBodyParser::ParseImpl_AssemblyCode(TkvPasToken* token, TkvPasToken* TokenOwner) {
  if (!token || !token->Is_Asm()) return nullptr;
  // Tokens up to the first `end` only get an owner and are not read as Pascal, so labels and
  // registers make no objects.
  try {
    Trace("ParseImpl_AssemblyCode ");
    TkvPasToken* t = NextAnyToken(token);
    TkvPasToken* last = token;
    for (; t && !IsHalted(); t = NextAnyToken(t)) {
      t->SetOwner(TokenOwner);
      last = t;
      if (t->Is_End()) break;
    }
    // Without an `end` the owner gets no end token, and the caller goes on from the last token
    // passed.
    if (!t) return last;
    Trace("ParseImpl_AssemblyCode: End Asembly");
    TokenOwner->SetEndToken(t);
    TkvPasToken* next = NextSig(t);
    // The `end` stays the block's end token, but the `;` behind it is returned, so the caller's
    // next step leaves both behind.
    if (next && next->TType == tt::Semicolon) {
      OwnToken_UntilToken(NextAnyToken(t), TokenOwner, next, true);
      return next;
    }
    return t;
  } catch (const std::exception& e) {
    Warn(token, "ParseImpl_AssemblyCod: ", e);
    return NextAnyToken(token);
  }
}

}  // namespace korvane
