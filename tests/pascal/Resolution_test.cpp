/*
 * Checks which declaration a name in Pascal source is linked to, and how many references that
 * declaration then counts. A test writes small units to disk, calls Project to parse a program
 * that uses them, and fetches the loaded files with File. It then picks a name by its occurrence
 * in the text, counted from 1 with declarations included, and compares what it links to. Units
 * must be written before Project runs, because parsing reads them. One test skips the parser for
 * its classes and asks the resolver directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "pascal/model/PasObjects.h"
#include "pascal/resolve/Resolver.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

using test::FindToken;
using test::SourceOf;

namespace fs = std::filesystem;

// Small projects: app/ holds the project's own units, lib/ a library and
// sys/ the System unit.
class ResolutionTest : public test::CoreTest {
 protected:
  void SetUp() override {
    // The override replaces the base fixture's SetUp, so that one has to be called by hand, and it
    // comes first because the lines below write into its folder.
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
    fs::create_directories(dir().path() / "temp");
    // This System unit declares TObject and Inc but no Integer or Byte. Those names therefore end
    // on the built-in type placeholder in the tests below.
    dir().Write("sys/System.pas",
                "unit System;\ninterface\ntype TObject = class end;\n"
                "procedure Inc(var X: Integer);\nimplementation\nprocedure Inc(var X: Integer);\n"
                "begin\nend;\nend.\n");
  }
  static std::string Unit(const std::string& name, const std::string& intf,
                          const std::string& impl = "") {
    // Interface text stands before implementation text, which fixes how occurrences are counted. A
    // uses clause has to open the text it is passed in.
    return "unit " + name + ";\ninterface\n" + intf + "\nimplementation\n" + impl + "\nend.\n";
  }
  TkvPasFile* Project(const std::string& uses, const std::string& rest = "begin\nend.\n") {
    // The lambda reads ownRef and refAll while the project is being parsed, so a test must set
    // them before calling Project. A later change has no effect on files already read.
    return ParseProject("app/P.dpr", "program P;\nuses " + uses + ";\n" + rest,
                        [this](TkvPasFile& f) {
                          f.FLinkRef = f.FLoadInclude = true;
                          f.FOwnRef = ownRef;
                          f.FRefAll = refAll;
                        });
  }
  TkvPasFile* File(const std::string& unitName) {
    // Entries without a unit object are skipped, since they have no name to compare. Null means no
    // loaded unit has this name, and one test uses that as its result. The pointer is borrowed
    // from the run and ends with ClearUnitList.
    for (const auto& f : run().GlobalUnitList)
      if (f->FUnit && SameText(f->FUnit->Name(), unitName)) return f.get();
    return nullptr;
  }
  TkvPasBaseObject* Undefined(const std::string& name) {
    return test::UndefinedRecord(run(), name);
  }

  // By default references to a project's own declarations are counted, and names used inside
  // library code leave no undefined records.
  bool ownRef = true;
  bool refAll = false;
};

TEST_F(ResolutionTest, ResultMeansTheFunctionsOrOperatorsResult) {
  dir().Write("app/U.pas", Unit("U", "",
                                "function F: Integer; begin Result := 1; end;\n"
                                "procedure P; begin Result := 2; end;\n"
                                "operator Add(A, B: TX): TX; begin Result := A; end;\n"));
  Project("U");
  TkvPasFile* u = File("U");
  ASSERT_TRUE(u);
  // Each routine has its own Result: the first belongs to F, the second stands in a procedure and
  // the third in an operator.
  EXPECT_EQ(SourceOf(u, "Result", 1), u->FImplementation->FuncList[0]->ReturnParam.get());
  TkvPasBaseObject* undefined = Undefined("Result");
  ASSERT_TRUE(undefined);
  // A procedure has no result, so its Result is an undefined name. The count of exactly 1 also
  // shows that the other two uses did not land on this record.
  EXPECT_EQ(undefined->RefCount(), 1);
  EXPECT_EQ(SourceOf(u, "Result", 2), undefined);
  EXPECT_EQ(SourceOf(u, "Result", 3), u->FImplementation->Operators[0]->ReturnParam.get());
}

TEST_F(ResolutionTest, NestedRoutinesSeeTheirParentsLocals) {
  dir().Write("app/U.pas", Unit("U", "",
                                "procedure Outer;\nvar Counter: Integer;\n"
                                "  procedure Inner; begin Counter := 1; end;\n"
                                "begin Counter := 2; end;\n"));
  Project("U");
  TkvPasFile* u = File("U");
  TkvPasBaseObject* counter = u->FImplementation->ProcList[0]->VarList[0];
  EXPECT_EQ(Undefined("Counter"), nullptr);
  // Occurrence 1 is the declaration, 2 the use inside Inner and 3 the one in Outer's own body.
  // Both uses count on the same variable, which gives the 2 below.
  EXPECT_EQ(SourceOf(u, "Counter", 2), counter);
  EXPECT_EQ(SourceOf(u, "Counter", 3), counter);
  EXPECT_EQ(counter->RefCount(), 2);
}

TEST_F(ResolutionTest, ImplementationUsesWinOverInterfaceUses) {
  dir().Write("app/A.pas", Unit("A", "var Shared: Integer;"));
  dir().Write("app/B.pas", Unit("B", "var Shared: Integer;"));
  // Shared is declared in both A and B, so the declaration found tells which uses clause was
  // searched first.
  dir().Write("app/U.pas", Unit("U", "uses A;", "uses B;\nprocedure P; begin Shared := 1; end;\n"));
  Project("U");
  TkvPasFile* u = File("U");
  TkvPasFile* b = File("B");
  ASSERT_TRUE(u && b);
  TkvPasBaseObject* shared = b->FInterface->VarList[0];
  EXPECT_EQ(SourceOf(u, "Shared"), shared);
  EXPECT_EQ(shared->RefCount(), 1);
  // The entry that brought B in counts the use, and B's file counts it.
  TkvPasUses* entry = u->FImplementation->UsesList.ItemByName("B");
  EXPECT_EQ(entry->UsedRefCount, 1);
  EXPECT_EQ(b->RefCount(), 1);
  // A is not even loaded: nothing needed a name from it.
  EXPECT_EQ(File("A"), nullptr);
}

TEST_F(ResolutionTest, SystemTypeNamesCollectOnThePlaceholder) {
  dir().Write("app/U.pas",
              Unit("U", "var V: Integer;", "procedure P; begin V := Integer(1); end;\n"));
  Project("U");
  TkvPasFile* u = File("U");
  ASSERT_TRUE(run().SystemInternalType);
  EXPECT_EQ(SourceOf(u, "Integer", 2), run().SystemInternalType);
  // Integer occurs twice in U, as the type of V and as the cast. Just the cast counts, which is
  // why this is 1 and not 2.
  EXPECT_EQ(run().SystemInternalType->RefCount(), 1);
  // The variable's type part points at the placeholder and records nothing.
  EXPECT_EQ(u->FInterface->VarList[0]->FObject->SourceObject, run().SystemInternalType);
}

TEST_F(ResolutionTest, UndefinedNamesGiveOneRecordInOwnCodeOnly) {
  dir().Write("lib/L.pas", Unit("L", "", "procedure Q; begin Gone := 1; end;\n"));
  dir().Write("app/U.pas",
              Unit("U", "uses L;", "procedure P; begin Nope; Nope; Nope; Nope; Nope; end;\n"));
  Project("U");
  // The search text is in lower case while the source says Nope, so records are found regardless
  // of case. The five uses share one record.
  TkvPasBaseObject* nope = Undefined("nope");
  ASSERT_TRUE(nope);
  EXPECT_EQ(nope->RefCount(), 5);
  EXPECT_EQ(nope->FType, "Undefined");
  EXPECT_EQ(Undefined("Gone"), nullptr);
}

TEST_F(ResolutionTest, LibraryCodeIsRecordedWithRefAll) {
  // This has to come before Project. The library text is the same as in the test above, so the
  // flag alone makes the difference.
  refAll = true;
  dir().Write("lib/L.pas", Unit("L", "", "procedure Q; begin Gone := 1; end;\n"));
  Project("L");
  ASSERT_TRUE(Undefined("Gone"));
  EXPECT_EQ(Undefined("Gone")->RefCount(), 1);
}

TEST_F(ResolutionTest, OwnReferencesNeedOwnRef) {
  for (bool own : {false, true}) {
    SCOPED_TRACE(own);
    ownRef = own;
    // Both passes write a unit of the same name. Without clearing, File could return the unit of
    // the first pass, which was read with the other setting.
    run().ClearUnitList();
    dir().Write("app/U.pas", Unit("U", "procedure Callee;",
                                  "procedure Callee; begin end;\n"
                                  "procedure Caller; begin Callee; end;\n"));
    Project("U");
    TkvPasFile* u = File("U");
    // A call of a routine the interface declares counts on that declaration.
    TkvPasBaseObject* callee = u->FInterface->ProcList[0];
    // Occurrence 1 is the interface declaration, 2 the implementation's heading and 3 the call.
    // The link is made with either setting; ownRef decides just whether it is counted.
    EXPECT_EQ(SourceOf(u, "Callee", 3), callee);
    EXPECT_EQ(callee->RefCount(), own ? 1 : 0);
  }
}

TEST_F(ResolutionTest, QualifiedTypeNamesLookInTheNamedUnit) {
  dir().Write("lib/SysUtils.pas", Unit("SysUtils", "type TStringList = class end;"));
  dir().Write("app/U.pas",
              Unit("U", "uses SysUtils;\ntype TA = SysUtils.TStringList;\n  TB = System.TObject;"));
  Project("U");
  TkvPasFile* u = File("U");
  const auto& types = u->FInterface->TypeList;
  ASSERT_EQ(types.Count(), 2u);
  EXPECT_EQ(types[0]->FObject->SourceObject, File("SysUtils")->FInterface->TypeList[0]);
  ASSERT_TRUE(run().GlobalSystemFile);
  // U does not list System in its uses clause, yet the qualifier finds it through the run's own
  // system file. TObject is the first type written there.
  EXPECT_EQ(types[1]->FObject->SourceObject, run().GlobalSystemFile->FInterface->TypeList[0]);
}

// The type a set is built on is what a set type names; a reserved word
// standing as a type links to the word placeholder.
TEST_F(ResolutionTest, ReservedWordTypesLinkToTheWordPlaceholder) {
  // S is a set of Byte, so its link goes to Byte and not to the word set. F has nothing after
  // array, which leaves the reserved word itself as the type.
  dir().Write("app/U.pas", Unit("U", "var S: set of Byte; F: array;"));
  Project("U");
  EXPECT_EQ(File("U")->FInterface->VarList[0]->FObject->SourceObject, run().SystemInternalType);
  EXPECT_EQ(File("U")->FInterface->VarList[1]->FObject->SourceObject, run().SystemWordType);
}

// Bad input of every kind must end in a finished run.
TEST_F(ResolutionTest, BrokenBodiesAndLoopsFinish) {
  std::string deep = "procedure D; begin X := ";
  // Ten thousand nested brackets show that depth in the source does not exhaust the call stack, as
  // one recursive call per bracket might.
  for (int i = 0; i < 10000; ++i) deep += "(";
  deep += "1";
  for (int i = 0; i < 10000; ++i) deep += ")";
  deep += "; end;\n";
  // A and B use each other, and their classes derive from each other, so both unit loading and the
  // ancestor search meet a loop. A's last routine is also left open.
  dir().Write("app/A.pas", Unit("A", "uses B;\ntype TA = class(TB) end;",
                                "procedure Open; begin begin X := (1;\n"));
  dir().Write("app/B.pas",
              Unit("B", "uses A;\ntype TB = class(TA) end;",
                   "procedure TB.M; begin Caption := ((]; " + std::string("end;\n") + deep));
  dir().Write("app/C.pas", "unit C;\ninterface\nimplementation\nprocedure P; begin if X then\n");
  Project("A, B, C");
  EXPECT_TRUE(File("A") && File("B") && File("C"));
  // Caption is assigned in a method of TB, so its search runs through the looping ancestors. The
  // record shows that the search ended without a find and was noted.
  EXPECT_TRUE(Undefined("Caption"));
}

TEST_F(ResolutionTest, MethodsFindAncestorMembersOfClassesOfEitherSection) {
  dir().Write("lib/Forms.pas", Unit("Forms", "type TForm = class\n  Caption: string;\nend;"));
  dir().Write("app/U.pas",
              Unit("U", "uses Forms;\ntype TForm1 = class(TForm)\n  procedure Show;\nend;",
                   "type TImpl = class(TForm)\n  procedure Show;\nend;\n"
                   "procedure TForm1.Show; begin Caption := 'x'; end;\n"
                   "procedure TImpl.Show; begin Caption := 'y'; end;\n"));
  Project("U");
  TkvPasFile* u = File("U");
  TkvPasFile* forms = File("Forms");
  ASSERT_TRUE(u && forms);
  auto* form = forms->FInterface->TypeList.ItemByName("TForm");
  // The kind is checked before the cast below, since static_cast would not notice a type that
  // holds something other than a class.
  ASSERT_TRUE(form && form->FObject && form->FObject->Kind() == TkvObjectKind::Class);
  TkvPasBaseObject* caption =
      static_cast<TkvPasClass*>(form->FObject.get())->Members.ItemByName("Caption");
  ASSERT_TRUE(caption);
  EXPECT_EQ(SourceOf(u, "Caption", 1), caption);
  EXPECT_EQ(SourceOf(u, "Caption", 2), caption);
  // One use comes from a class of the interface and one from a class of the implementation. They
  // count although Caption is declared in a library, because the code using it is the project's
  // own.
  EXPECT_EQ(caption->RefCount(), 2);
  EXPECT_EQ(Undefined("Caption"), nullptr);
}

TEST_F(ResolutionTest, MembersAreLookedUpInTheTypeOfWhatPrecedesTheDot) {
  dir().Write("app/U.pas",
              Unit("U",
                   "type TObj = class\n  Field: Integer;\n  function Method(A: Integer): TObj;\n"
                   "end;\n  TRec = record A, B: Integer; end;\n"
                   "var Obj: TObj; X: Integer; R: TRec;",
                   "function TObj.Method(A: Integer): TObj; begin Result := Self; end;\n"
                   "procedure P;\nbegin\n  Obj.Method(X).Field := 1;\n  Obj.Field := 2;\n"
                   "  with R do B := 3;\nend;\n"));
  Project("U");
  TkvPasFile* u = File("U");
  auto* obj = static_cast<TkvPasClass*>(u->FInterface->TypeList.ItemByName("TObj")->FObject.get());
  auto* rec = static_cast<TkvPasRecord*>(u->FInterface->TypeList.ItemByName("TRec")->FObject.get());
  // Occurrence 1 is the declaration in the class, 2 the heading of the body and 3 the call through
  // Obj.
  EXPECT_EQ(SourceOf(u, "Method", 3), obj->Functions.ItemByName("Method"));
  // The argument stands inside a member chain but is looked up on its own, as a variable of the
  // unit and not as a member of TObj.
  EXPECT_EQ(SourceOf(u, "X", 2), u->FInterface->VarList.ItemByName("X"));
  // Field after Method(X) is looked up in the function's result type.
  EXPECT_EQ(SourceOf(u, "Field", 2), obj->Members.ItemByName("Field"));
  EXPECT_EQ(SourceOf(u, "Field", 3), obj->Members.ItemByName("Field"));
  EXPECT_EQ(Undefined("Field"), nullptr);
  // No dot precedes this B. The with statement makes R's members visible, so the name is found in
  // TRec.
  EXPECT_EQ(SourceOf(u, "B", 2), rec->Members.ItemByName("B"));
}

// A member that cannot be found is undefined and no second use of what
// stands before the dot.
TEST_F(ResolutionTest, UnresolvedMembersAddNoReferenceToTheirObject) {
  dir().Write("app/U.pas",
              Unit("U", "type TObj = class\n  Field: Integer;\nend;\nvar Obj: TObj;",
                   "procedure P;\nbegin\n  Obj.Missing := 1;\n  Obj.Field := 2;\nend;\n"));
  Project("U");
  TkvPasFile* u = File("U");
  TkvPasBaseObject* obj = u->FInterface->VarList.ItemByName("Obj");
  // The two statements name Obj once each. Falling back to Obj for the member that is not found
  // would make this 3.
  EXPECT_EQ(obj->RefCount(), 2);
  TkvPasBaseObject* missing = Undefined("Missing");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->RefCount(), 1);
  EXPECT_EQ(SourceOf(u, "Missing"), missing);
}

// An ancestor loop built by hand (the parser keeps such classes apart by
// name): TA derives from TB, which declares Caption and derives from TA again.
TEST_F(ResolutionTest, AncestorChainsAreSearchedAndLoopsEnd) {
  // The unit is empty and serves to give the resolver a file. The types below belong to this
  // test's own pointers and are not in the unit's lists.
  dir().Write("app/U.pas", Unit("U", ""));
  Project("U");
  TkvPasFile* u = File("U");
  auto typeA = std::make_unique<TkvPasType>(nullptr, u);
  auto typeB = std::make_unique<TkvPasType>(nullptr, u);
  typeA->FName = "TA";
  typeB->FName = "TB";
  auto* a = typeA->NewObject<TkvPasClass>(typeA.get(), u);
  auto* b = typeB->NewObject<TkvPasClass>(typeB.get(), u);
  auto* caption = b->Members.Add(std::make_unique<TkvPasMember>(b, u));
  // The member enters the list before it has a name, so the name is set through the list. The
  // search below has to find it by that name.
  b->Members.Rename(caption, "Caption");
  auto ancestor = [&](TkvPasClass* c, TkvPasType* of) {
    auto* entry = c->Ancestors.Add(std::make_unique<TkvPasBaseObject>(c, u));
    c->Ancestors.Rename(entry, of->FName);
    // The link goes to the type, not to the class. The search gets from a class to its ancestor
    // entry, on to the type and through the type's FObject to the next class.
    entry->SourceObject = of;
  };
  ancestor(a, typeB.get());
  ancestor(b, typeA.get());
  TkvResolver resolver(*u);
  // The search starts in TA, which has no members, and finds Caption one step up in TB. The lower
  // case spelling must match too.
  EXPECT_EQ(resolver.FindTokenSource_Class("caption", a), caption);
  // From TA the search reaches TB and is then led back to TA. It has to notice the loop and answer
  // null; the next line enters the same loop from the other class.
  EXPECT_EQ(resolver.FindTokenSource_Class("Missing", a), nullptr);
  EXPECT_EQ(resolver.FindTokenSource_Class("Missing", b), nullptr);
}

// A program's main block and a unit's initialization and finalization
// parts use declarations as routines do, and the uses count.
TEST_F(ResolutionTest, MainBlockAndUnitSectionsRecordTheirReferences) {
  dir().Write("app/U.pas",
              "unit U;\ninterface\nvar Counter: Integer;\nprocedure Tick;\n"
              "implementation\nprocedure Tick; begin end;\n"
              "initialization\n  Counter := 0; Tick;\nfinalization\n  Tick;\nend.\n");
  // The program's first `begin` is its first routine's, not the main
  // block's; the routine after it is read as any implementation routine.
  TkvPasFile* p = Project("U",
                          "procedure Bump; begin Tick; end;\n"
                          "function Twice(N: Integer): Integer; begin Result := N * 2; end;\n"
                          "begin\n  Bump; Tick; Counter := Counter + 1;\n  Nowhere;\nend.\n");
  TkvPasFile* u = File("U");
  ASSERT_TRUE(u);
  TkvPasBaseObject* tick = u->FInterface->ProcList[0];
  TkvPasBaseObject* counter = u->FInterface->VarList[0];
  EXPECT_EQ(SourceOf(p, "Tick", 1), tick);
  EXPECT_EQ(SourceOf(p, "Tick", 2), tick);
  // With U's own two calls, which count on the interface declaration too.
  EXPECT_EQ(tick->RefCount(), 4);
  EXPECT_EQ(FindToken(p, "Tick", 1)->FObject->FParent->Name(), "Bump");
  // Occurrence 1 of N is the parameter and 2 its use in the body. Twice is listed under the
  // implementation, while Bump, whose begin opens that section, is listed under the interface.
  EXPECT_EQ(SourceOf(p, "N", 2), p->FImplementation->FuncList[0]->ParamList[0]);
  // Tick's implementation heading is a separate object that gets no count, since callers are
  // linked to the interface declaration.
  EXPECT_EQ(u->FImplementation->ProcList[0]->RefCount(), 0);
  // U's initialization assigns Counter once, and the main block both reads and assigns it in one
  // statement: 1 + 2 = 3.
  EXPECT_EQ(counter->RefCount(), 3);
  EXPECT_EQ(SourceOf(p, "Bump", 2), p->FInterface->ProcList[0]);
  ASSERT_TRUE(Undefined("Nowhere"));
  EXPECT_EQ(Undefined("Nowhere")->RefCount(), 1);
  // Each part is the scope its references are listed under.
  EXPECT_EQ(FindToken(p, "Counter", 2)->FObject->FParent->Name(), "P");
  EXPECT_EQ(FindToken(u, "Tick", 3)->FObject->FParent->Name(), "initialization");
  EXPECT_EQ(FindToken(u, "Tick", 4)->FObject->FParent->Name(), "finalization");
  // The main block's statements hang below its `begin`; the section the
  // first `begin` opens still runs to the program's end.
  TkvPasToken* begin = FindToken(p, "begin", 3);
  EXPECT_TRUE(begin->isParent);
  EXPECT_EQ(FindToken(p, "Nowhere")->Owner(), begin);
  EXPECT_EQ(p->FImplementation->token->EndToken(), FindToken(p, "end", 3));
}

TEST_F(ResolutionTest, BrokenMainBlocksFinish) {
  const char* rests[] = {
      "begin\n  X := (1;\n",            // no end at all
      "end.\n",                         // an end without begin
      "begin case X of 1: ; end.\n",    // the case takes the final end
      "begin try X; end; end; end.\n",  // more ends than blocks
  };
  for (const char* rest : rests) {
    SCOPED_TRACE(rest);
    // The passes all write the same program file, so what the previous one loaded is dropped
    // first.
    run().ClearUnitList();
    // The check asks for no more than a returned file: what matters is that parsing and resolving
    // come to an end on such input.
    EXPECT_TRUE(Project("U", rest));
  }
}

}  // namespace
}  // namespace korvane
