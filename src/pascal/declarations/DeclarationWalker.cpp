// Implementation routines are walked over here the way their parsers will
// return, so that the sections around them are read right before the
// bodies themselves are.

#include "pascal/declarations/DeclarationWalker.h"

#include "log/KvError.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"

namespace korvane {

namespace {

// Nested routines deeper than this are not followed (hostile input).
constexpr int kMaxRoutineNesting = 64;

// The end token itself still counts as inside, and a null end sets no limit.
bool Beyond(const TkvPasToken* t, const TkvPasToken* end) {
  return end && t->Index() > end->Index();
}

// Also asked of the token after `class`, which the file may not have.
bool IsRoutineKeyword(const TkvPasToken* t) {
  return t && (t->Is_Procedure() || t->Is_Function() || t->Is_Constructor() || t->Is_Destructor() ||
               t->Is_operator());
}

// Words that may follow a routine heading, each up to its own `;`.
bool IsHeadingDirective(const TkvPasToken* t) {
  return t->IsProcedureDirective() || t->Is_export() || t->Is_local() || t->Is_unsafe() ||
         t->Is_experimental() || t->Is_Library();
}

// The bracket that closes the one at `open`.
TkvPasToken* MatchingClose(TkvPasToken* open) {
  TkvPasFile* file = open->Line->FFile;
  int depth = 0;
  for (TkvPasToken* t = open; t && !file->IsHalted(); t = file->NextToken(t, 0, true, 1)) {
    // Only round brackets count. In `(a(b)c)` the depth goes 1, 2, 1, 0, and the last `)` is
    // returned; null means that it never closed.
    if (t->TType == tt::OpenBraket) ++depth;
    if (t->TType == tt::CloseBraket && --depth == 0) return t;
  }
  return nullptr;
}

// After `class` these words tell a member such as `class procedure` or `class var` from a class
// type with a body.
bool IsClassMemberWord(const TkvPasToken* t) {
  return IsRoutineKeyword(t) || t->Is_Var() || t->Is_property() || t->Is_threadvar() ||
         t->Is_Const() || t->Is_Type();
}

}  // namespace

// Ends at the first `;` outside all brackets and bodies. In `T = record A: Integer; end;` the word
// `record` raises `blocks` to 1, so the `;` after `Integer` is passed; `end` brings it back to 0
// and the next `;` is returned. Without such a `;` the last token within the limit comes back.
TkvPasToken* TkvDeclarationWalker::SkipDeclaration(TkvPasToken* start, TkvPasToken* aEndToken) {
  int parens = 0;
  int blocks = 0;
  TkvPasToken* prev = nullptr;
  TkvPasToken* last = start;
  for (TkvPasToken* t = start; t && !IsHalted() && !Beyond(t, aEndToken);
       prev = t, t = NextToken(t, 0, true, 1)) {
    last = t;
    switch (t->TType) {
      case tt::OpenBraket:
      case tt::OpenSquareBraket:
        ++parens;
        continue;
      case tt::CloseBraket:
      case tt::CloseSquareBraket:
        // A stray closing bracket is ignored, as a negative count would hide every later `;`.
        if (parens > 0) --parens;
        continue;
      case tt::Semicolon:
        if (parens == 0 && blocks == 0) return t;
        continue;
      default:
        break;
    }
    // Words inside brackets open and close no body.
    if (parens > 0) continue;
    if (t->Is_End()) {
      if (blocks > 0) --blocks;
      continue;
    }
    // In `procedure of object` the word `object` belongs to a method type and has no `end`, which
    // is why the token before it is remembered.
    if (t->Is_Record() || (t->Is_object() && !(prev && prev->Is_of()))) {
      ++blocks;
      continue;
    }
    if (t->Is_Class() || t->Is_Interface() || t->Is_DispInterface()) {
      TkvPasToken* n = NextToken(t, 0, true, 1);
      if (n && n->TType == tt::OpenBraket) {
        // class(TBase); without a body
        TkvPasToken* close = MatchingClose(n);
        TkvPasToken* after = close ? NextToken(close, 0, true, 1) : nullptr;
        if (after && after->TType == tt::Semicolon) {
          // Inside an outer body this `;` ends just a field or nested type, so the walk goes on
          // behind it.
          if (blocks == 0) return after;
          t = after;
          continue;
        }
        ++blocks;
        if (close) t = close;
        continue;
      }
      // `class;` is a forward declaration, `class of TBase` a class reference, and `class
      // function` a member: none of them has an `end` to wait for.
      if (!n || n->TType == tt::Semicolon || n->Is_of() || IsClassMemberWord(n)) continue;
      ++blocks;
    }
  }
  return last;
}

// Looks for the next section's word only between whole declarations, so the `procedure` in `T =
// procedure(A: Integer);` or in a class body does not end the section.
TkvPasToken* TkvDeclarationWalker::SkipSection(TkvPasToken* token, TkvPasToken* aEndToken) {
  TkvPasToken* t = token;
  while (t && !IsHalted()) {
    TkvPasToken* next = NextToken(t, 0, true, 1);
    if (!next || Beyond(next, aEndToken)) return t;
    if (next->IsSegmentWord()) {
      // The previous token of any kind is taken, so white space before the next word still belongs
      // to this section.
      TkvPasToken* before = PrevAnyToken(next);
      token->SetEndToken(before);
      return before;
    }
    TkvPasToken* end = SkipDeclaration(next, aEndToken);
    if (!end || end->Index() <= t->Index()) return next;
    t = end;
  }
  return t;
}

// Takes the routine keyword and starts reading behind it. In `procedure Put(A: Integer; B: Byte);
// overload;` the first `;` lies at depth 1 and is passed, the second ends the heading, and the
// directive moves the end to the third.
TkvPasToken* TkvDeclarationWalker::SkipHeading(TkvPasToken* token, bool* hasBody) {
  if (hasBody) *hasBody = true;
  int parens = 0;
  TkvPasToken* semi = nullptr;
  TkvPasToken* last = token;
  for (TkvPasToken* t = NextToken(token, 0, true, 1); t && !IsHalted();
       t = NextToken(t, 0, true, 1)) {
    last = t;
    // Angle brackets of generic names count too.
    if (t->TType == tt::OpenBraket || t->TType == tt::OpenSquareBraket || t->TType == tt::Smaller)
      ++parens;
    if ((t->TType == tt::CloseBraket || t->TType == tt::CloseSquareBraket ||
         t->TType == tt::Bigger) &&
        parens > 0)
      --parens;
    if (t->TType == tt::Semicolon && parens == 0) {
      semi = t;
      break;
    }
    // A heading without its `;` is cut off before the body or the next section.
    if (parens == 0 && (t->Is_Begin() || t->IsSegmentWord())) return PrevAnyToken(t);
  }
  if (!semi) return last;
  // Directives after the heading, each ending in its own `;`.
  for (TkvPasToken* t = NextToken(semi, 0, true, 1); t && IsHeadingDirective(t) && !IsHalted();
       t = NextToken(semi, 0, true, 1)) {
    // Once cleared the flag stays cleared, whatever directives follow.
    if (hasBody && (t->Is_forward() || t->Is_external())) *hasBody = false;
    TkvPasToken* end = t;
    while (end && end->TType != tt::Semicolon) end = NextToken(end, 0, true, 1);
    // A directive that never reaches a `;` is left out of the heading.
    if (!end) return semi;
    semi = end;
  }
  return semi;
}

// Expects `begin` or `asm`, which brings the depth to 1. For `begin try A; finally B; end; end` it
// goes 1, 2, 1, 0; `finally` adds nothing because it shares the `end` of its `try`.
TkvPasToken* TkvDeclarationWalker::SkipBlock(TkvPasToken* begin) {
  int depth = 0;
  bool inAsm = false;
  TkvPasToken* last = begin;
  for (TkvPasToken* t = begin; t && !IsHalted(); t = NextToken(t, 0, true, 1)) {
    last = t;
    if (t->Is_End()) {
      inAsm = false;
      if (--depth == 0) return t;
      continue;
    }
    // Words of assembler code open nothing; the first `end` closes the block.
    if (inAsm) continue;
    if (t->Is_Asm()) {
      inAsm = true;
      ++depth;
    } else if (t->Is_Begin() || t->Is_Case() || t->Is_Try() || t->Is_Record()) {
      ++depth;
    }
  }
  return last;
}

// Passes the heading, then local sections and nested routines in whatever order they stand, until
// the routine's own `begin` or `asm` block. A forward or external routine, or one nested too deep,
// ends with its heading.
TkvPasToken* TkvDeclarationWalker::SkipRoutine(TkvPasToken* token, int nesting) {
  bool hasBody = true;
  TkvPasToken* last = SkipHeading(token, &hasBody);
  if (!hasBody || nesting > kMaxRoutineNesting) return last;
  while (last && !IsHalted()) {
    TkvPasToken* n = NextToken(last, 0, true, 1);
    if (!n) return last;
    if (n->Is_Var() || n->Is_threadvar() || n->Is_Const() || n->Is_Type() ||
        n->Is_ResourceString() || n->Is_label()) {
      // No end token is given, so the next section's word is what stops the walk.
      last = SkipSection(n, nullptr);
    } else if (n->Is_Class() && IsRoutineKeyword(NextToken(n, 0, true, 1))) {
      // Starts at the word after `class`, as SkipHeading expects the routine keyword.
      last = SkipRoutine(NextToken(n, 0, true, 1), nesting + 1);
    } else if (IsRoutineKeyword(n)) {
      last = SkipRoutine(n, nesting + 1);
    } else if (n->Is_Begin() || n->Is_Asm()) {
      TkvPasToken* end = SkipBlock(n);
      TkvPasToken* after = end ? NextToken(end, 0, true, 1) : nullptr;
      // The `;` after the last `end` is taken along when it is there.
      return after && after->TType == tt::Semicolon ? after : end;
    } else {
      // Something that can be neither a local part nor a body leaves the routine ending at what
      // was read so far.
      return last;
    }
  }
  return last;
}

// The list parameter is unnamed because nothing is added to it, and the same holds for the four
// methods below. `token` has to be the routine keyword.
TkvPasToken* TkvDeclarationWalker::ParseImpl_Procedure(TkvPasToken* token, TkvPasProcList*) {
  return IsHalted() ? token : SkipRoutine(token, 0);
}

TkvPasToken* TkvDeclarationWalker::ParseImpl_Function(TkvPasToken* token, TkvPasFuncList*) {
  return IsHalted() ? token : SkipRoutine(token, 0);
}

TkvPasToken* TkvDeclarationWalker::ParseImpl_Operator(TkvPasToken* token, TkvPasOperatorsList*) {
  return IsHalted() ? token : SkipRoutine(token, 0);
}

TkvPasToken* TkvDeclarationWalker::ParseImpl_Constructor(TkvPasToken* token,
                                                         TkvPasConstructorList*) {
  return IsHalted() ? token : SkipRoutine(token, 0);
}

TkvPasToken* TkvDeclarationWalker::ParseImpl_Destructor(TkvPasToken* token, TkvPasDestructorList*) {
  return IsHalted() ? token : SkipRoutine(token, 0);
}

}  // namespace korvane
