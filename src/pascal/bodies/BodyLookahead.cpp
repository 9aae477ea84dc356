/*
 * Pairs routine headings with bodies in one forward scan, keeping a stack of headings whose top
 * takes the next `begin` or `asm` block. HasBody drives the scan: SkipBlock jumps over a whole
 * block, OpensTypeBody keeps method headings inside types off the stack, and HasUnknownDirectives
 * decides about a block that has no end of its own. Answers are kept by name token, so a later
 * question about a heading passed on the way is a mere look-up.
 */
#include "pascal/bodies/BodyLookahead.h"

#include <vector>

namespace korvane {

namespace {

bool IsHeadingKeyword(const TkvPasToken* t) {
  return t->Is_Procedure() || t->Is_Function() || t->Is_Constructor() || t->Is_Destructor();
}

bool OpensBracket(const TkvPasToken* t) {
  return t->TType == tt::OpenBraket || t->TType == tt::OpenSquareBraket;
}

bool ClosesBracket(const TkvPasToken* t) {
  return t->TType == tt::CloseBraket || t->TType == tt::CloseSquareBraket;
}

// Words after which no directive of the heading before can follow.
bool StartsDeclaration(const TkvPasToken* t) {
  return t->Is_Var() || t->Is_Const() || t->Is_Type() || t->Is_label() || t->Is_threadvar() ||
         t->Is_ResourceString();
}

bool EndsSection(const TkvPasToken* t) {
  return t->Is_End() || t->Is_initialization() || t->Is_finalization() || t->Is_Implementation();
}

}  // namespace

bool TkvBodyLookahead::HasBody(TkvPasToken* aName, TkvPasToken* aFrom, TkvPasToken* aEnd) {
  if (!aName) return false;
  if (auto known = FHasBody.find(aName); known != FHasBody.end()) return known->second;
  // Headings still waiting for a body, innermost last.
  std::vector<TkvPasToken*> waiting{aName};
  // The last heading read may still be marked forward or external.
  bool directivesOpen = false;
  int brackets = 0;
  // Class, object, interface and record types being read: their method
  // headings have no bodies here.
  int typeBodies = 0;
  for (TkvPasToken* t = aFrom; t && Before(t, aEnd) && !IsHalted(); t = NextSig(t)) {
    if (t->IsWhiteSpace() || t->IsComment() || t->IsCompilerDirective()) continue;
    if (OpensBracket(t)) {
      ++brackets;
    } else if (ClosesBracket(t)) {
      // Without the floor a stray `)` would let the next `(` count as depth 0, and its contents
      // would be read as declarations.
      brackets -= brackets > 0;
    } else if (brackets > 0) {
      continue;
    } else if (typeBodies > 0) {
      if (t->Is_Record() || OpensTypeBody(t))
        ++typeBodies;
      else if (t->Is_End())
        --typeBodies;
    } else if (t->Is_Begin() || t->Is_Asm()) {
      TkvPasToken* blockEnd = SkipBlock(t, aEnd);
      // A block that no `end;` of its own closes is the main block, unless a
      // heading without unknown directives waits: then a body lacks its end.
      const bool unclosed = !blockEnd || blockEnd->Is_End_Unit();
      if (unclosed && HasUnknownDirectives(waiting.back())) break;
      // In `procedure A; procedure B; begin end; begin end;` asked for A, the first block pops B
      // and the second pops A, which empties the stack and gives true.
      FHasBody[waiting.back()] = true;
      waiting.pop_back();
      if (waiting.empty()) return true;
      if (unclosed) break;
      directivesOpen = false;
      // Going on from the closing `end` keeps blocks inside the body from being taken as further
      // bodies.
      t = blockEnd;
    } else if (EndsSection(t)) {
      break;
    } else if (t->Is_Record() || OpensTypeBody(t)) {
      ++typeBodies;
    } else if (IsHeadingKeyword(t)) {
      if (TkvPasToken* name = HeadingName(t)) {
        waiting.push_back(name);
        directivesOpen = true;
      }
    } else if (directivesOpen && (t->Is_forward() || t->Is_external())) {
      // directivesOpen is set only when a heading is pushed, so the top is that heading and
      // `aName` stays at the bottom.
      FHasBody[waiting.back()] = false;
      waiting.pop_back();
      directivesOpen = false;
    } else if (StartsDeclaration(t)) {
      directivesOpen = false;
    }
  }
  // A halt and an unclosed block lead here too, and leave the same answer as a section that ended.
  for (TkvPasToken* name : waiting) FHasBody[name] = false;
  return false;
}

bool TkvBodyLookahead::HasUnknownDirectives(TkvPasToken* aName) {
  int brackets = 0;
  TkvPasToken* t = aName;
  for (; t && !IsHalted(); t = NextSig(t)) {
    // The `;` between parameters, as in `P(A: Integer; B: Byte);`, sits at depth 1 and does not
    // end the heading.
    if (OpensBracket(t))
      ++brackets;
    else if (ClosesBracket(t))
      brackets -= brackets > 0;
    else if (brackets == 0 && t->TType == tt::Semicolon)
      break;
  }
  // Each directive runs to its `;`.
  for (TkvPasToken* word = NextSig(t); word && word->TType == tt::Ident && !IsHalted();
       word = NextSig(t)) {
    if (!word->IsProcedureDirective()) return true;
    for (t = word; t && t->TType != tt::Semicolon; t = NextSig(t)) {
    }
  }
  return false;
}

TkvPasToken* TkvBodyLookahead::HeadingName(TkvPasToken* aKeyword) {
  TkvPasToken* name = NextSig(aKeyword);
  return name && name->TType == tt::Ident ? name : nullptr;
}

TkvPasToken* TkvBodyLookahead::SkipBlock(TkvPasToken* aStart, TkvPasToken* aEnd) {
  int depth = 0;
  for (TkvPasToken* t = aStart; t && Before(t, aEnd) && !IsHalted(); t = NextSig(t)) {
    // `repeat` is not counted because `until` closes it. `begin case X of ... end; end` goes 1, 2,
    // 1, 0 and returns the second `end`.
    if (t->Is_Begin() || t->Is_Asm() || t->Is_Case() || t->Is_Try() || t->Is_Record())
      ++depth;
    else if (t->Is_End_Unit() || (t->Is_End() && --depth <= 0))
      return t;
  }
  return nullptr;
}

bool TkvBodyLookahead::OpensTypeBody(TkvPasToken* t) {
  if (!(t->Is_Class() || t->Is_object() || t->Is_Interface() || t->Is_DispInterface()))
    return false;
  TkvPasToken* before = PrevToken(t, 0, true, 1);
  if (before && before->Is_Packed()) before = PrevToken(before, 0, true, 1);
  // Only a type declaration has `=` here; the `class` of `class procedure` is turned away.
  if (!before || before->TType != tt::Equal) return false;
  // `class;`, `class of T`, `class(TBase);` declare no members.
  TkvPasToken* next = NextSig(t);
  if (next && next->TType == tt::OpenBraket) {
    int depth = 0;
    for (; next; next = NextSig(next)) {
      if (next->TType == tt::OpenBraket) ++depth;
      if (next->TType == tt::CloseBraket && --depth == 0) break;
    }
    next = NextSig(next);
  }
  return next && next->TType != tt::Semicolon && !next->Is_of();
}

}  // namespace korvane
