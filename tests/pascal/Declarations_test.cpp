/*
 * Parses small Pascal units and checks the object lists, type objects and token ownership built
 * from their declarations. The fixture writes the text to a file, loads it and parses it in one
 * call; a test then reads the result through the lists of FInterface. An ASSERT on a list's names
 * or count guards the indexed reads that follow it. Errors in the source are looked for in the log
 * file, since the helpers return no status.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

using test::FindToken;
using test::Names;

// CoreTest supplies the folder, the run and the display. The parse helpers hand back a raw pointer
// that no test deletes.
class DeclarationsTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Without kvdefs.ini the directive pass logs a warning; an empty file avoids that and defines
    // no symbols.
    dir().Write("kvdefs.ini", "");
  }
  // Parses a unit whose interface section holds `decls`.
  // Parses a unit whose interface section holds `decls`.
  TkvPasFile* ParseInterface(const std::string& decls, const std::string& impl = "") {
    return ParseText("unit U;\ninterface\n" + decls + "\nimplementation\n" + impl + "\nend.\n");
  }
  // Create, LoadFile and Parse run in this order because parsing works on the lines that loading
  // filled in. The text need not be a complete unit.
  TkvPasFile* ParseText(const std::string& text) {
    // The names 1.pas, 2.pas and so on give a test that parses in a loop a separate path for each
    // text.
    std::string name = std::to_string(++count_);
    name += ".pas";
    std::string path = dir().Write(name, text);
    TkvPasFile* f = TkvPasFile::Create(run(), path, display());
    f->LoadFile(path);
    f->Parse();
    return f;
  }
  std::string Log() { return test::ReadFileBytes(display()->LogFile()); }

 private:
  int count_ = 0;
};

TEST_F(DeclarationsTest, ConstantsTypedAndUntyped) {
  // Stray has neither `=` nor `:`, so it must leave no entry: six names are written and five are
  // listed.
  TkvPasFile* f = ParseInterface(
      "const A = 10; B: Integer = 20; C: array[0..1] of Integer = (1, 2);\n"
      "  Big = SizeOf(Pointer) > 4; D = 1;\n  Stray;\n");
  const auto& list = f->FInterface->ConstList;
  ASSERT_EQ(Names(list), (std::vector<std::string>{"A", "B", "C", "Big", "D"}));
  EXPECT_EQ(list[0]->FValue, "10");
  EXPECT_EQ(list[0]->FType, "");
  EXPECT_FALSE(list[0]->FObject);
  EXPECT_EQ(list[1]->FType, "Integer");
  // A typed constant keeps the blank after its `=` in the value, while the untyped A above gives
  // `10` without one.
  EXPECT_EQ(list[1]->FValue, " 20");
  ASSERT_TRUE(list[1]->FObject);
  EXPECT_EQ(list[1]->FObject->Name(), "Integer");
  EXPECT_EQ(list[2]->FType, "array[0..1] of Integer");
  EXPECT_EQ(list[2]->FValue, " (1, 2)");
  // A `>` that compares does not carry the declaration on to the end.
  EXPECT_EQ(list[3]->FValue, "SizeOf(Pointer) > 4");
  EXPECT_EQ(list[4]->FValue, "1");

  // The tokens form a tree beside the object lists: `const` owns the name A, and A owns the value
  // token of its declaration.
  TkvPasToken* head = FindToken(f, "const");
  TkvPasToken* a = FindToken(f, "A");
  EXPECT_TRUE(head->isParent);
  EXPECT_EQ(a->Owner(), head);
  EXPECT_TRUE(a->isParent);
  EXPECT_EQ(a->FObject, list[0]);
  // Counted from one, the first semicolon closes `unit U` and the second follows `10`, so the
  // second one ends A.
  EXPECT_EQ(a->EndToken(), FindToken(f, ";", 2));
  EXPECT_EQ(FindToken(f, "10")->Owner(), a);
}

TEST_F(DeclarationsTest, VariablesShareTheirDeclarationsType) {
  TkvPasFile* f = ParseInterface(
      "var A, B: Integer;\n  P: ^TNode;\n  I: Integer = 5;\n"
      "  H: procedure(X: Integer) of object;\nthreadvar T: Byte;\n");
  const auto& vars = f->FInterface->VarList;
  ASSERT_EQ(Names(vars), (std::vector<std::string>{"A", "B", "P", "I", "H", "T"}));
  // A and B come from one declaration, so they must hold the same type object, not two equal ones.
  EXPECT_EQ(vars[0]->FObject, vars[1]->FObject);
  EXPECT_EQ(vars[0]->FObject->Name(), "Integer");
  EXPECT_EQ(vars[2]->FType, "^TNode");
  EXPECT_EQ(vars[3]->FType, "Integer = 5");
  // A procedural type takes two steps: the variable's FObject is the type, and that type's FObject
  // is the routine with its parameters. Kind is checked before the static_cast, which would accept
  // a wrong object silently.
  auto* procType = vars[4]->FObject.get();
  ASSERT_TRUE(procType && procType->FObject);
  ASSERT_EQ(procType->FObject->Kind(), TkvObjectKind::Procedure);
  auto* routine = static_cast<TkvPasProcedure*>(procType->FObject.get());
  EXPECT_EQ(Names(routine->ParamList), (std::vector<std::string>{"X"}));
  EXPECT_EQ(routine->FParent, vars[4]);
}

TEST_F(DeclarationsTest, ResourceStringsKeepTheirQuotes) {
  TkvPasFile* f = ParseInterface("resourcestring\n  SHello = 'Hello';\n  SBye = 'Bye' + 'x';\n");
  const auto& list = f->FInterface->ResourceList;
  ASSERT_EQ(Names(list), (std::vector<std::string>{"SHello", "SBye"}));
  EXPECT_EQ(list[0]->FValue, "'Hello'");
  EXPECT_EQ(list[1]->FValue, "'Bye' + 'x'");
}

TEST_F(DeclarationsTest, RoutineHeadingsWithParametersAndDirectives) {
  TkvPasFile* f = ParseInterface(
      "procedure P(var A; const B: string = ''; out C: Integer);\n"
      "procedure Q(X: Integer = 1 + 2; const [Ref] R: TRec);\n"
      "function F<T: TComponent>(A: T): T;\n"
      "procedure O; overload; stdcall;\n"
      "procedure M; external 'user32.dll' name 'MessageBoxW';\n"
      "procedure Initialization;\n",
      "initialization\nend.");
  const auto& procs = f->FInterface->ProcList;
  // F is a function and goes to FuncList, so O is at index 2 here and M at index 3.
  ASSERT_EQ(Names(procs), (std::vector<std::string>{"P", "Q", "O", "M", "Initialization"}));

  const auto& p = procs[0]->ParamList;
  ASSERT_EQ(Names(p), (std::vector<std::string>{"A", "B", "C"}));
  // A parameter without a type gets the fixed text `UnTyped` and a null FObject, so readers of
  // FObject must allow for null.
  EXPECT_EQ(p[0]->FType, "UnTyped");
  EXPECT_TRUE(p[0]->VarAttr);
  EXPECT_FALSE(p[0]->FObject);
  EXPECT_TRUE(p[1]->ConstAttr);
  EXPECT_EQ(p[1]->DefaultValue, "''");
  EXPECT_EQ(p[1]->FType, "string ");
  EXPECT_TRUE(p[2]->OutAttr);

  const auto& q = procs[1]->ParamList;
  ASSERT_EQ(Names(q), (std::vector<std::string>{"X", "R"}));
  EXPECT_EQ(q[0]->DefaultValue, "1");
  EXPECT_TRUE(q[1]->ConstAttr && q[1]->RefAttr);

  ASSERT_EQ(f->FInterface->FuncList.Count(), 1u);
  TkvPasFunction* fn = f->FInterface->FuncList[0];
  ASSERT_EQ(Names(fn->GenericList), (std::vector<std::string>{"T"}));
  EXPECT_EQ(fn->GenericList[0]->FType, "TComponent");
  ASSERT_TRUE(fn->ReturnParam);
  EXPECT_EQ(fn->ReturnParam->FName, "Result");
  EXPECT_EQ(fn->ReturnParam->FType, "T");

  EXPECT_EQ(Names(procs[2]->DirectiveList), (std::vector<std::string>{"overload", "stdcall"}));
  EXPECT_EQ(procs[2]->DirectiveList[0]->FValue, "");
  const auto& m = procs[3]->DirectiveList;
  ASSERT_EQ(Names(m), (std::vector<std::string>{"external", "name"}));
  // A directive's value is the raw text up to the next directive or the semicolon. `external`
  // therefore keeps a blank on both sides of its string, and `name` has one in front.
  EXPECT_EQ(m[0]->FValue, " 'user32.dll' ");
  EXPECT_EQ(m[1]->FValue, " 'MessageBoxW'");
  // The procedure's name does not open the initialization section.
  ASSERT_TRUE(f->FInitialization);
  // The procedure called Initialization stands before `implementation`, so an index beyond that
  // keyword shows that the real section was taken.
  EXPECT_GT(f->FInitialization->Index(), FindToken(f, "implementation")->Index());
}

TEST_F(DeclarationsTest, QualifiedRoutineNamesSplitAtTheFirstDot) {
  // methodName holds everything after the splitting dot, so TFoo.TBar.Baz gives TFoo and TBar.Baz.
  // A name without a dot leaves className empty.
  struct Case {
    std::string heading, name, className, methodName;
  } cases[] = {
      {"function TList<T>.Add(const Item: T): Integer;", "TList<T>.Add", "TList<T>", "Add"},
      {"procedure TFoo.TBar.Baz;", "TFoo.TBar.Baz", "TFoo", "TBar.Baz"},
      {"procedure Plain;", "Plain", "", "Plain"},
  };
  for (const Case& c : cases) {
    TkvPasFile* f = ParseInterface(c.heading);
    // Each case has one heading in a unit of its own, so one of the two lists holds it at index 0.
    // The cast gives both branches a common type.
    TkvPasBaseCode* routine = f->FInterface->FuncList.Count()
                                  ? (TkvPasBaseCode*)f->FInterface->FuncList[0]
                                  : f->FInterface->ProcList[0];
    EXPECT_EQ(routine->FName, c.name) << c.heading;
    EXPECT_EQ(routine->ClassName, c.className) << c.heading;
    EXPECT_EQ(routine->MethodName, c.methodName) << c.heading;
  }
}

TEST_F(DeclarationsTest, TypeDefinitionsAreClassified) {
  // fullTypeDef is the source text of the definition, but stays empty for a class, record or
  // interface with a body; a class helper keeps its heading. subName is the name of the object
  // under FObject: the declared name for classes, records and interfaces, as in TC, and a kind
  // such as Range or Set for the simpler forms.
  struct Case {
    std::string decl, fType, fullTypeDef, subName;
  } cases[] = {
      {"TDigit = '0'..'9';", "Range", "'0'..'9'", "Range"},
      {"TIdx = 1..10;", "Range", "1..10", "Range"},
      {"TSub = Low..High;", "Range", "Low..High", "Range"},
      {"TAlias = System.Integer;", "System.Integer", "System.Integer", "System"},
      {"TL = TList<TItem>;", "TList<TItem>", "TList<TItem>", "TList"},
      {"X = type Integer;", "type Integer", "type Integer", "Integer"},
      {"TName = string[40];", "String", "string[40]", "String"},
      {"PNode = ^TNode;", "Pointer", "^TNode", "Pointer"},
      {"TS = set of TColor;", "Set", "set of TColor", "Set"},
      {"TF = file of Byte;", "File", "file of Byte", "File"},
      {"TA = array[0..3] of Integer;", "Array", "array[0..3] of Integer", "Array"},
      {"TP = procedure(Sender: TObject) of object;", "PROCEDURE",
       "procedure(Sender: TObject) of object;", "Type Procedure"},
      {"TR = reference to function(X: Integer): string;", "Reference",
       "reference to function(X: Integer): string;", "Type Function"},
      {"TC = class(TObject) private FX: Integer; end;", "Class", "", "TC"},
      {"TM = class of TC;", "Class", "class of TC", "TM"},
      {"TH = class helper for TC procedure X; end;", "Class", "class helper for TC", "TH"},
      {"R = packed record A: Integer; case Byte of 0: (B: Byte); end;", "Record", "", "R"},
      {"I = interface(IInterface) ['{0}'] procedure X; end;", "INTERFACE", "", "I"},
      {"D = dispinterface ['{0}'] end;", "DISPINTERFACE", "", "D"},
  };
  for (const Case& c : cases) {
    // TNext shows where the definition ended: one that read too far would swallow it, and the
    // count below would not be 2.
    TkvPasFile* f = ParseInterface("type\n  " + c.decl + "\n  TNext = Integer;\n");
    const auto& types = f->FInterface->TypeList;
    ASSERT_EQ(types.Count(), 2u) << c.decl;
    EXPECT_EQ(types[1]->FName, "TNext") << c.decl;
    EXPECT_EQ(types[0]->FType, c.fType) << c.decl;
    EXPECT_EQ(types[0]->FullTypeDef, c.fullTypeDef) << c.decl;
    ASSERT_TRUE(types[0]->FObject) << c.decl;
    EXPECT_EQ(types[0]->FObject->Name(), c.subName) << c.decl;
  }
}

TEST_F(DeclarationsTest, EnumerationItemsAndValues) {
  TkvPasFile* f = ParseInterface(
      "type\n  TColor = (clRed, clGreen = 5, clBlue);\n"
      "  TE = (a = 1, b = 2);\n  TNext = Integer;\n");
  const auto& types = f->FInterface->TypeList;
  ASSERT_EQ(Names(types), (std::vector<std::string>{"TColor", "TE", "TNext"}));
  ASSERT_EQ(types[0]->FObject->Kind(), TkvObjectKind::Enum);
  const auto& colors = static_cast<TkvPasEnum*>(types[0]->FObject.get())->Members;
  ASSERT_EQ(Names(colors), (std::vector<std::string>{"clRed", "clGreen", "clBlue"}));
  // The blank after `=` stays in the value, and an item with a value must not end the list before
  // clBlue.
  EXPECT_EQ(colors[1]->FValue, " 5");
  EXPECT_EQ(colors[0]->FType, "TColor");
  const auto& e = static_cast<TkvPasEnum*>(types[1]->FObject.get())->Members;
  EXPECT_EQ(Names(e), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DeclarationsTest, GenericTypesAndArraysOfRecords) {
  TkvPasFile* f = ParseInterface(
      "type\n  TList<T: class> = class\n  end;\n  TArr = array of record A: Integer; end;\n");
  const auto& types = f->FInterface->TypeList;
  ASSERT_EQ(types.Count(), 2u);
  EXPECT_TRUE(types[0]->IsGeneric);
  // FName keeps the whole parameter part, so a search for the bare name TList does not match it;
  // GenericList holds T alone.
  EXPECT_EQ(types[0]->FName, "TList<T: class>");
  EXPECT_EQ(Names(types[0]->GenericList), (std::vector<std::string>{"T"}));

  TkvPasType* arr = types[1];
  // Three FObject links lead from TArr to the record: the array, an object for its element, then
  // the record. The last two share one name.
  ASSERT_TRUE(arr->FObject && arr->FObject->FObject && arr->FObject->FObject->FObject);
  EXPECT_EQ(arr->FObject->Name(), "Array");
  EXPECT_EQ(arr->FObject->FObject->Name(), "Array of Record");
  EXPECT_EQ(arr->FObject->FObject->FObject->Kind(), TkvObjectKind::Record);
  EXPECT_EQ(arr->FObject->FObject->FObject->Name(), "Array of Record");
  TkvPasToken* record = FindToken(f, "record");
  // The field belongs to the `record` token, and that token belongs to the one of TArr.
  EXPECT_EQ(FindToken(f, "A")->Owner(), record);
  EXPECT_EQ(record->Owner(), arr->token);
}

TEST_F(DeclarationsTest, ATypeEntryWithoutEqualsEndsItsSection) {
  // The entry without `=` ends the whole type section, so the well-formed TBar is dropped too.
  // Parsing picks up again at `const`, and K is still read.
  TkvPasFile* f = ParseInterface("type\n  TFoo;\n  TBar = Integer;\nconst K = 1;\n");
  EXPECT_EQ(f->FInterface->TypeList.Count(), 0u);
  EXPECT_EQ(Names(f->FInterface->ConstList), (std::vector<std::string>{"K"}));
  EXPECT_NE(Log().find("ParseType: Invalid Token: Expecting \"=\""), std::string::npos);
}

// Broken declarations end in a logged message and a finished parse.
TEST_F(DeclarationsTest, BrokenDeclarationsFinishTheParse) {
  const char* cases[] = {
      "procedure P(A: Integer",
      "function F(A: Integer; B",
      "type TFoo = class(TObject) procedure X;",
      "type TFoo = record A: Integer;",
      "type TFoo = (a, b",
      "type TFoo = ^",
      "type TFoo = reference Integer;",
      "type X = 5; Y = Integer;",
      "type X = 5 end",
      "type X = 'a'end",
      "var A, B",
      "var A: ;",
      "const C: = ;",
      "resourcestring S = ",
      "type TP<T = class end;",
      "type ; ; const ; var ; procedure ; function ;",
  };
  for (const char* text : cases) {
    // Coming back at all is the main check, since a parser waiting for a closing token could loop
    // for ever. Here `implementation` and `end.` still follow the broken text; the second call
    // cuts the file off right after it.
    EXPECT_TRUE(ParseInterface(text)->FInterface) << text;
    // The same with the file ending right there.
    EXPECT_TRUE(ParseText(std::string("unit U;\ninterface\n") + text)->FInterface) << text;
  }
  // A routine whose file ends in `class`.
  EXPECT_TRUE(
      ParseText("unit U;\ninterface\nimplementation\nprocedure P;\nclass")->FImplementation);
}

}  // namespace
}  // namespace korvane
