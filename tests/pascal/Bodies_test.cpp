/*
 * Parses small projects written to disk and inspects the objects and tokens that result. UnitU
 * writes a unit, has Project parse a program that uses it, and returns the unit's file through
 * Loaded. The tests then pick tokens by their text and occurrence, counted from the top of the
 * unit, so a change to a sample's text can shift the numbers used in its checks. Each test builds
 * its project from scratch, because the parsed state belongs to the run of its fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "pascal/bodies/CodeObjects.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

using test::FindToken;
using test::SourceOf;

namespace fs = std::filesystem;

// Projects of a few files in app/ (the project's own code) and lib/ (a
// library), parsed and resolved the way an analysis does.
class BodiesTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
    fs::create_directories(dir().path() / "temp");
  }
  // The lambda reads ownRef through the fixture when it runs, so a test that wants another value
  // must set it before it calls this or UnitU.
  TkvPasFile* Project(const std::string& text) {
    return ParseProject("app/P.dpr", text, [this](TkvPasFile& f) {
      f.FLinkRef = f.FLoadInclude = true;
      f.FOwnRef = ownRef;
    });
  }
  // A project that uses the unit app/U.pas made of these parts.
  TkvPasFile* UnitU(const std::string& intf, const std::string& impl) {
    // The unit has to be on disk before Project parses the program that uses it. The interface
    // part goes straight after the keyword, so it may begin with a uses clause.
    dir().Write("app/U.pas",
                "unit U;\ninterface\n" + intf + "\nimplementation\n" + impl + "\nend.\n");
    TkvPasFile* p = Project("program P;\nuses U;\nbegin\nend.\n");
    return Loaded(p, "U");
  }
  // Gives null both when the program does not use the unit and when the entry has no file, so
  // callers should check before they look inside.
  TkvPasFile* Loaded(TkvPasFile* p, const std::string& unit) {
    TkvPasUses* entry = p->FInterface->UsesList.ItemByName(unit);
    return entry ? entry->ObjectFile : nullptr;
  }
  TkvPasBaseObject* Undefined(const std::string& name) {
    return test::UndefinedRecord(run(), name);
  }

  bool ownRef = true;
};

TEST_F(BodiesTest, RoutinesGetTheirNamesEndsAndLocalDeclarations) {
  TkvPasFile* u = UnitU("type TFoo = class end;\n",
                        "procedure TFoo.Bar;\n"
                        "var I: Integer;\n"
                        "  procedure Inner; begin end;\n"
                        "begin\n"
                        "  try case I of 1: repeat I := I + 1; until I > 3; end;\n"
                        "  finally begin end; end;\n"
                        "end;\n"
                        "procedure A; asm mov eax, 1 end;\n"
                        "procedure M; external 'user32.dll' name 'MessageBoxW';\n"
                        "function F: Integer; begin Result := 42; end;\n");
  ASSERT_TRUE(u);
  const auto& procs = u->FImplementation->ProcList;
  // These are TFoo.Bar, A and M. Inner belongs to Bar's own list, and the function F goes to
  // FuncList.
  ASSERT_EQ(procs.Count(), 3u);
  TkvPasProcedure* bar = procs[0];
  EXPECT_EQ(bar->Name(), "TFoo.Bar");
  EXPECT_EQ(bar->ClassName, "TFoo");
  EXPECT_EQ(bar->MethodName, "Bar");
  EXPECT_EQ(bar->VarList.Count(), 1u);
  ASSERT_EQ(bar->ProcList.Count(), 1u);
  EXPECT_EQ(bar->ProcList[0]->Name(), "Inner");
  // The body ends at the `;` after the `end` that brings the level to 0.
  TkvPasToken* lastEnd = FindToken(u, "end", 6);
  // The five ends before this one close the class, Inner, the case, the block after finally and
  // the try; the sixth closes Bar.
  ASSERT_TRUE(lastEnd && bar->token->EndToken());
  EXPECT_EQ(bar->token->EndToken(), lastEnd->NextToken());
  EXPECT_EQ(procs[1]->Name(), "A");
  EXPECT_EQ(procs[1]->token->EndToken()->FullText(), ";");
  // An external routine has no body but is recorded like the others.
  EXPECT_EQ(procs[2]->Name(), "M");
  ASSERT_EQ(u->FImplementation->FuncList.Count(), 1u);
  EXPECT_EQ(u->FImplementation->FuncList[0]->Name(), "F");
  // Words are objects of their own, in no list.
  TkvPasToken* begin = FindToken(u, "begin", 2);
  // The first begin is Inner's, so this one opens the body of Bar.
  ASSERT_TRUE(begin->FObject);
  EXPECT_EQ(begin->FObject->Kind(), TkvObjectKind::ReservedWord);
}

TEST_F(BodiesTest, AnonymousMethodsAndNamedRoutinesInsideStatements) {
  TkvPasFile* u = UnitU("",
                        "procedure P;\n"
                        "begin\n"
                        "  Run(procedure begin end);\n"
                        "  Run(function: Integer begin Result := 1; end);\n"
                        "end;\n"
                        "procedure Q;\n"
                        "begin\n"
                        "  procedure Named;\n"
                        "end;\n");
  const auto& p = *u->FImplementation->ProcList[0];
  // Anonymous methods are filed under the routine whose statements hold them, functions apart from
  // procedures, though both carry the same fixed name.
  ASSERT_EQ(p.ProcList.Count(), 1u);
  EXPECT_EQ(p.ProcList[0]->Name(), "Anonymous Procedure");
  EXPECT_TRUE(p.ProcList[0]->FAnonymous);
  ASSERT_EQ(p.FuncList.Count(), 1u);
  EXPECT_EQ(p.FuncList[0]->Name(), "Anonymous Procedure");
  // A named routine among Q's statements does not stop the parse; it is reported in the log, which
  // is why the log file is read here.
  EXPECT_NE(test::ReadFileBytes(display()->LogFile())
                .find("Syntax Error! Expecting Anonymous Procedure, Found Ident Token"),
            std::string::npos);
}

TEST_F(BodiesTest, LiteralsAreRecordedOncePerTextInOwnCodeOnly) {
  dir().Write("lib/L.pas",
              "unit L;\ninterface\nimplementation\nprocedure Q; begin S := 'x'; end;\nend.\n");
  TkvPasFile* u = UnitU("uses L;",
                        "procedure P;\nbegin\n  S := 'abc'; T := 'ABC'; N := 42; H := $FF;\n"
                        "  C := #13;\nend;\n");
  // Six literals give two entries. 'abc' and 'ABC' are equal blind to case, so they share one with
  // two references under the first spelling, and 42 is the other; $FF and #13 get none.
  ASSERT_EQ(u->DataList.size(), 2u);
  EXPECT_EQ(u->DataList[0]->Name(), "'abc'");
  EXPECT_EQ(u->DataList[0]->FObjectType, "String");
  EXPECT_EQ(u->DataList[0]->RefCount(), 2);
  EXPECT_EQ(u->DataList[1]->Name(), "42");
  EXPECT_EQ(u->DataList[1]->FObjectType, "Number");
  for (const auto& f : run().GlobalUnitList)
    if (f->IsLibraryFile) {
      EXPECT_TRUE(f->DataList.empty()) << f->FileName;
    }
}

TEST_F(BodiesTest, WithStatementsEndAtTheirStatement) {
  TkvPasFile* u = UnitU("var A, B, X, Y: Integer;",
                        "procedure P;\nbegin\n  with A, B do X := 1;\n  Y := 2;\nend;\n");
  TkvPasToken* with = FindToken(u, "with");
  ASSERT_TRUE(with && with->EndToken());
  // The semicolons before it end the unit line, the var section and the procedure heading, so the
  // fourth is the one after X := 1.
  EXPECT_EQ(with->EndToken(), FindToken(u, ";", 4));
  // Y after the statement resolves as a plain identifier again.
  EXPECT_EQ(SourceOf(u, "Y", 2), u->FInterface->VarList.ItemByName("Y"));
}

TEST_F(BodiesTest, NestedWithStatementsEndWhereTheirStatementDoes) {
  TkvPasFile* u = UnitU("var A, B, X, Y: Integer;",
                        "procedure P;\nbegin\n  with A do with B do with X do Y := 1;\n"
                        "  with A do begin with B do X := 2; Y := 3 end;\nend;\n");
  // A single assignment closes all three statements, so each with ends at the same semicolon after
  // the 1.
  TkvPasToken* afterOne = FindToken(u, "1")->NextAnyToken();
  for (int nth = 1; nth <= 3; ++nth) {
    TkvPasToken* with = FindToken(u, "with", nth);
    ASSERT_TRUE(with && with->EndToken()) << nth;
    EXPECT_EQ(with->EndToken(), afterOne) << nth;
  }
  // A with inside a block ends at its own statement, the block's with at
  // the block's end.
  EXPECT_EQ(FindToken(u, "with", 5)->EndToken(), FindToken(u, "2")->NextAnyToken());
  // A with whose statement is a block ends at the word end itself, not at the semicolon after it.
  EXPECT_EQ(FindToken(u, "with", 4)->EndToken(), FindToken(u, "end", 1));
}

TEST_F(BodiesTest, MembersOfWhatHasNoMembersAreUndefined) {
  TkvPasFile* u =
      UnitU("var Obj, X: Integer;", "procedure P;\nbegin\n  Obj.Method(X).Field := 1;\nend;\n");
  // The first occurrence of each name is its declaration, so these are the uses. X resolves even
  // though the Method it is passed to is undefined.
  EXPECT_EQ(SourceOf(u, "Obj", 2), u->FInterface->VarList.ItemByName("Obj"));
  EXPECT_EQ(SourceOf(u, "X", 2), u->FInterface->VarList.ItemByName("X"));
  // Integer has no members, so Method is undefined, and so is Field, the
  // member of an undefined name; each once.
  for (const char* name : {"Method", "Field"}) {
    TkvPasBaseObject* record = Undefined(name);
    ASSERT_TRUE(record) << name;
    // One reference each shows that walking the chain does not record the same name twice.
    EXPECT_EQ(record->RefCount(), 1) << name;
    EXPECT_EQ(SourceOf(u, name), record) << name;
  }
}

}  // namespace
}  // namespace korvane
