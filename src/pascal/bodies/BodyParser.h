#pragma once

#include <vector>

#include "pascal/bodies/BodyLookahead.h"
#include "pascal/declarations/DeclarationParser.h"
#include "pascal/model/PasObjectLists.h"

namespace korvane {

class TkvPasBaseCode;
class TkvPasBaseObject;
struct TkvPasWith;

// Reads the routines of an implementation section: heading, local
// declarations, nested routines and the statement part, whose every token
// it visits once. Identifiers are handed to resolution as they are met,
// member names are looked up in the type of what stands before the dot,
// and the literals of the project's own files are collected as data.
// Each operation takes the token its construct starts at and returns the
// token where it ended.
class TkvBodyParser : public TkvDeclarationParser {
 public:
  explicit TkvBodyParser(TkvPasFile& aFile) : TkvDeclarationParser(aFile), FLookahead(aFile) {}

  TkvPasToken* ParseImpl_Procedure(TkvPasToken* token, TkvPasProcList* aProcList);
  TkvPasToken* ParseImpl_Function(TkvPasToken* token, TkvPasFuncList* aFuncList);
  TkvPasToken* ParseImpl_Operator(TkvPasToken* token, TkvPasOperatorsList* aOperators);
  TkvPasToken* ParseImpl_Constructor(TkvPasToken* token, TkvPasConstructorList* aList);
  TkvPasToken* ParseImpl_Destructor(TkvPasToken* token, TkvPasDestructorList* aList);

  TkvPasToken* ParseImpl_CodeBody(TkvPasToken* StartToken, TkvPasToken* TokenOwner,
                                  TkvPasBaseCode* TokenObject, bool isAnonymous);
  // The statements of a part that is no routine (a program's main block,
  // a unit's initialization or finalization part), read as a routine's
  // statement part whose `begin` is `aSection`, in the scope of `aScope`,
  // up to `aStop` (not read) or the closing `end`. A section token keeps
  // the end it has.
  TkvPasToken* ParseImpl_StatementPart(TkvPasToken* aSection, TkvPasToken* aStop,
                                       TkvPasBaseCode* aScope);
  TkvPasToken* Parse_AnonymousProc(TkvPasToken* StartToken, TkvPasProcList* aProcList);
  TkvPasToken* Parse_AnonymousFunc(TkvPasToken* StartToken, TkvPasFuncList* aFuncList);
  TkvPasToken* ParseImpl_AssemblyCode(TkvPasToken* token, TkvPasToken* TokenOwner);
  // The last token of the statement that starts at `aStartToken`. With
  // `aTopWiths`, the with statements met at the statement's own level are
  // added: each ends where this one does.
  TkvPasToken* Find_End_of_Statement(TkvPasToken* aStartToken,
                                     std::vector<TkvPasToken*>* aTopWiths = nullptr);

 private:
  struct TkvRoutineKind;
  struct TkvBodyState;

  template <class TRoutine, class TList>
  TkvPasToken* ParseImplRoutine(TkvPasToken* token, TList* aList, const TkvRoutineKind& aKind);
  template <class TRoutine, class TList>
  TkvPasToken* ParseAnonymous(TkvPasToken* StartToken, TList* aList, bool aProcedure);

  // Reads from the state's current token until its routine ends, `End`
  // is reached or the run halts.
  void WalkBody(TkvBodyState& s);
  // One token of a statement part or declaration part, by kind; each moves
  // the state's current token on.
  void ReadWord(TkvBodyState& s);
  void ReadDeclarationWord(TkvBodyState& s);
  // Ends the routine before the current token: it has no body.
  void EndWithoutBody(TkvBodyState& s);
  void ReadStatementWord(TkvBodyState& s);
  void ReadOther(TkvBodyState& s);
  void ReadWith(TkvBodyState& s);
  // The `do` of an open with statement: each of its expressions becomes a
  // scope for the statement.
  void FinishWith(TkvBodyState& s, TkvPasToken* aDo);
  void ReadMember(TkvBodyState& s);
  void ReadIdentifier(TkvBodyState& s);
  void ReadInherited(TkvBodyState& s);
  // `on E: EClass do` in an exception block; false when `t` starts none.
  bool ReadHandler(TkvBodyState& s);
  // `var X: T := ...`, `var X := ...` and `const C = ...` in a statement part.
  void ReadInlineDeclaration(TkvBodyState& s);
  // A variable declared in a statement part, of type `aTypeText` written
  // at `aTypeToken`, visible up to `aEnd` (the routine's end when nullptr).
  TkvPasVar* DeclareLocal(TkvBodyState& s, TkvPasToken* aName, TkvPasToken* aTypeToken,
                          const std::string& aTypeText, TkvPasToken* aEnd);
  // What the expression ending at `aLast` names: the object of its last
  // identifier, call, index or dereference.
  TkvPasBaseObject* ExpressionObject(TkvPasToken* aLast);
  void RecordData(TkvPasToken* t, TkvPasBaseCode* aRoutine);
  // Whether literals and unresolved members of this file are recorded.
  bool RecordsData() const;
  // The implementation section's last token, past which no body reads.
  TkvPasToken* SectionEnd() const;
  // Steps the head back to its owner, never above the routine's own head.
  static void CloseHead(TkvBodyState& s);
  // Drops the statement-part locals of the block just closed.
  static void CloseBlockLocals(TkvBodyState& s);
  // The end of the for statement whose heading goes on at `aFrom`, or
  // nullptr when no `do` follows.
  TkvPasToken* ForStatementEnd(TkvPasToken* aFrom);

  // Routines being read, nested ones and anonymous methods included.
  int FNesting = 0;
  // Which headings of the section have bodies, found once for all of them.
  TkvBodyLookahead FLookahead;
};

}  // namespace korvane
