/*
 * Parses short Pascal sources and checks the structure laid over their tokens: which token owns
 * which, where each section ends and which names the uses clauses yield. ParseText writes the
 * source to a file, loads and parses it, and returns the file object whose tokens and section
 * objects the tests compare. FindToken picks a token by its text, with an optional number for
 * later occurrences. Some tests parse several sources in one run and reset the run's state between
 * them. The last test calls the TkvFileStage helpers directly on an already parsed file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/FileStage.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

using test::FindToken;
using test::Names;

class UnitStructureTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
  }
  // Sources that are parsed under the default name overwrite the same file, so a test that needs
  // two of them at once gives each its own name.
  TkvPasFile* ParseText(const std::string& text, const std::string& name = "src/Unit1.pas") {
    std::string path = dir().Write(name, text);
    TkvPasFile* f = TkvPasFile::Create(run(), path, display());
    f->LoadFile(path);
    f->Parse();
    return f;
  }
  std::string Log() { return test::ReadFileBytes(display()->LogFile()); }
};

// Ownership is nested: the unit word owns interface, interface owns uses, and uses owns the names.
// A section followed by another ends at the token just before the next section word, blanks
// included, while the last one ends at the end token itself.
TEST_F(UnitStructureTest, UnitSectionsAndUsesClauses) {
  TkvPasFile* f = ParseText("unit X;\ninterface\nuses A, B;\nimplementation\nuses C;\nend.\n");
  ASSERT_TRUE(f->FUnit);
  EXPECT_EQ(f->FUnit->FName, "X");
  EXPECT_EQ(f->FUnit->FType, "Unit");
  EXPECT_EQ(f->FUnit->UnitType, TUnitType::utPasUnit);
  ASSERT_TRUE(f->FInterface && f->FImplementation);
  EXPECT_EQ(Names(f->FInterface->UsesList), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(Names(f->FImplementation->UsesList), (std::vector<std::string>{"C"}));

  TkvPasToken* unit = f->FirstToken;
  TkvPasToken* intf = FindToken(f, "interface");
  TkvPasToken* impl = FindToken(f, "implementation");
  TkvPasToken* end = FindToken(f, "end");
  EXPECT_TRUE(unit->isParent);
  EXPECT_FALSE(unit->FAccess);
  EXPECT_EQ(unit->EndToken(), end);
  EXPECT_EQ(intf->Owner(), unit);
  EXPECT_EQ(intf->FObject, f->FInterface.get());
  EXPECT_EQ(intf->EndToken(), f->PrevAnyToken(impl));
  EXPECT_EQ(impl->EndToken(), end);
  EXPECT_EQ(FindToken(f, "uses")->Owner(), intf);
  EXPECT_EQ(FindToken(f, "A")->Owner(), FindToken(f, "uses"));
  // The first semicolon closes "unit X", so the second is the one that ends the uses clause.
  EXPECT_EQ(FindToken(f, "uses")->EndToken(), FindToken(f, ";", 2));
  EXPECT_EQ(FindToken(f, "C")->Owner(), FindToken(f, "uses", 2));
  EXPECT_EQ(FindToken(f, "X")->Owner(), unit);
}

TEST_F(UnitStructureTest, DottedNamesAndInClauses) {
  TkvPasFile* f = ParseText(
      "program P;\nuses System.SysUtils, Main in 'Sub\\Main.pas' {Form1}, Other;\nbegin\nend.\n",
      "src/P.dpr");
  ASSERT_TRUE(f->FInterface);
  const TkvPasUsesList& uses = f->FInterface->UsesList;
  ASSERT_EQ(Names(uses), (std::vector<std::string>{"System.SysUtils", "Main", "Other"}));
  // The three tokens of a dotted name all point to one entry, so the name can be reached from each
  // of its parts.
  for (std::string_view part : {"System", ".", "SysUtils"})
    EXPECT_EQ(FindToken(f, part)->FObject, uses[0]);
  EXPECT_TRUE(uses[1]->IsProjectFile);
  // The path is stored without its quotes but otherwise as written, backslash included. The form
  // comment after it does not disturb the list.
  EXPECT_EQ(uses[1]->Location, "Sub\\Main.pas");
  EXPECT_FALSE(uses[2]->IsProjectFile);
  EXPECT_TRUE(f->IsProjectFile);
  EXPECT_TRUE(f->IsMainFile);
  EXPECT_EQ(run().GlobalProjectFile, f);
  EXPECT_EQ(f->FUnit->FType, "Program");
  // A program has no interface or implementation word. The semicolon after its name stands for the
  // first and its begin for the second, so code that looks for sections must accept these tokens
  // too.
  EXPECT_EQ(FindToken(f, ";")->FObject, f->FInterface.get());
  EXPECT_EQ(FindToken(f, "begin")->FObject, f->FImplementation.get());
}

TEST_F(UnitStructureTest, SectionsWithoutImplementationOrWithInitialization) {
  TkvPasFile* noImpl = ParseText("unit N;\ninterface\nconst A = 1;\nend.\n", "src/N.pas");
  EXPECT_FALSE(noImpl->FImplementation);
  // With no implementation part the interface runs up to and including the end token, instead of
  // stopping one token before the next section.
  EXPECT_EQ(FindToken(noImpl, "interface")->EndToken(), FindToken(noImpl, "end"));

  TkvPasFile* f = ParseText(
      "unit I;\ninterface\nimplementation\nvar X: Integer;\ninitialization\n  X := 1;\n"
      "finalization\n  X := 0;\nend.\n",
      "src/I.pas");
  TkvPasToken* init = FindToken(f, "initialization");
  TkvPasToken* fin = FindToken(f, "finalization");
  EXPECT_EQ(f->FInitialization, init);
  EXPECT_EQ(f->FFinalization, fin);
  EXPECT_TRUE(init->isParent && fin->isParent);
  // The same rule holds for these parts: initialization stops just before finalization, and
  // finalization takes in the end token.
  EXPECT_EQ(init->EndToken(), f->PrevAnyToken(fin));
  EXPECT_EQ(fin->EndToken(), FindToken(f, "end"));
  EXPECT_EQ(FindToken(f, "implementation")->EndToken(), f->PrevAnyToken(init));
  EXPECT_EQ(FindToken(f, "1")->Owner(), init);
  EXPECT_EQ(FindToken(f, "0")->Owner(), fin);
}

TEST_F(UnitStructureTest, SectionOwnersInUnusualLayouts) {
  // Each case: the token whose owner is checked, and the section word that
  // owns it ("unit" for the unit itself).
  struct Case {
    std::string text;
    const char* token;
    const char* owner;
  };
  // The layouts leave out a section, the final end or both, use a section word as a routine's
  // name, or put a section word after the closing "end.". That last word takes nothing from
  // implementation.
  const std::vector<Case> cases = {
      {"unit U;\ninterface\nimplementation\nfinalization\n  F0;\nend.\n", "F0", "finalization"},
      {"unit U;\ninterface\nconst A = 1;\nend.\n", "const", "interface"},
      {"unit U;\ninterface\nimplementation\nprocedure Initialization;\nbegin\nend;\n"
       "initialization\n  I0;\nend.\n",
       "I0", "initialization"},
      {"unit U;\ninterface\nimplementation\nconst B = 2;\n", "const", "implementation"},
      {"unit U;\ninterface\nimplementation\nconst B = 2;\nend.\ninitialization\n", "const",
       "implementation"},
  };
  for (const Case& c : cases) {
    TkvPasFile* f = ParseText(c.text, "src/U.pas");
    TkvPasToken* owner = FindToken(f, c.token)->Owner();
    ASSERT_TRUE(owner) << c.text;
    EXPECT_TRUE(owner->IsWord(c.owner)) << c.text << " owner: " << owner->Text();
    // The cases share one file name, so the run is cleared before the next source is parsed under
    // it.
    test::ResetRunState(run());
  }
  // A section word names a routine, not a section; the one after it opens
  // the section.
  TkvPasFile* f = ParseText(
      "unit U;\ninterface\nimplementation\nprocedure Initialization;\nbegin\nend;\n"
      "initialization\nend.\n",
      "src/U.pas");
  // The routine's name and the section word differ only in the case of the first letter. FindToken
  // has to respect case here, or it would return the routine's name.
  EXPECT_EQ(f->FInitialization, FindToken(f, "initialization"));
}

TEST_F(UnitStructureTest, EmptySectionsOwnNothing) {
  struct Case {
    std::string text;
    const char* section;
  };
  const std::vector<Case> cases = {
      {"unit E;\ninterface\nimplementation\nend.\n", "interface"},
      {"program E;\nbegin\nend.\n", ";"},
  };
  for (const Case& c : cases) {
    TkvPasFile* f = ParseText(c.text, "src/E.pas");
    TkvPasToken* section = FindToken(f, c.section);
    // A section without content ends at its own first token. In the program this is the semicolon
    // after the name, which begins the interface part and is directly followed by begin.
    EXPECT_EQ(section->EndToken(), section) << c.text;
    // The closing "end." stays with the section it is part of.
    EXPECT_NE(FindToken(f, "end")->Owner(), section) << c.text;
    EXPECT_EQ(Log().find("Access Denied For Token"), std::string::npos) << c.text << Log();
    test::ResetRunState(run());
  }
}

// The missing semicolon must not let the clause run into implementation, so C stays with the
// second list. B is where the walk stops and is not listed.
TEST_F(UnitStructureTest, UsesRunningPastTheSectionEndStopsThere) {
  // The section's last token (B) is where the clause stops.
  TkvPasFile* f = ParseText("unit U;\ninterface\nuses A, B\nimplementation\nuses C;\nend.\n");
  EXPECT_EQ(Names(f->FInterface->UsesList), (std::vector<std::string>{"A"}));
  EXPECT_EQ(Names(f->FImplementation->UsesList), (std::vector<std::string>{"C"}));
}

TEST_F(UnitStructureTest, DeclarationsAreWalkedOverToTheNextSection) {
  // Until the declaration parsers read them, sections are passed over whole;
  // the uses clause after them must still be found.
  TkvPasFile* f = ParseText(R"(unit D;
interface
type
  TFoo = class(TBase)
  private
    FX: Integer;
    procedure SetX(const Value: Integer);
  public
    class function Make: TFoo; static;
    property X: Integer read FX write SetX;
  end;
  TFwd = class;
  TShort = class(Exception);
  TRec = packed record
    case Integer of
      0: (A: Integer);
      1: (B: record C: Byte; end);
  end;
  TProc = procedure(A: Integer) of object;
  IFoo = interface
    ['{00000000-0000-0000-0000-000000000000}']
    function Get: Integer;
  end;
const
  Arr: array[0..1] of Integer = (1, 2);
var
  V: record Z: Integer; end;
procedure Global(A: Integer); stdcall; overload;
function Gen<T: class>(const X: T): T;
[Attr('x')]
uses Late;
implementation
uses Impl;
procedure TFoo.SetX(const Value: Integer);
var
  I: Integer;
  procedure Nested;
  begin
    case I of 1: ; end;
  end;
begin
  try
    FX := Value;
  finally
    asm
      nop
    end;
  end;
end;
procedure Ext; external 'lib.dll' name 'Ext';
class function TFoo.Make: TFoo;
begin
  Result := nil;
end;
uses AfterBodies;
end.
)");
  EXPECT_EQ(Names(f->FInterface->UsesList), (std::vector<std::string>{"Late"}));
  EXPECT_EQ(Names(f->FImplementation->UsesList), (std::vector<std::string>{"Impl", "AfterBodies"}));
  EXPECT_EQ(Log().find("Warning"), std::string::npos) << Log();
}

TEST_F(UnitStructureTest, LibraryAndPackageClauses) {
  TkvPasFile* lib =
      ParseText("library L;\nuses A, B;\nexports\n  F1, F2 name 'x';\nbegin\nend.\n", "src/L.dpr");
  EXPECT_EQ(lib->FUnit->FType, "Library");
  EXPECT_EQ(Names(lib->FInterface->UsesList), (std::vector<std::string>{"A", "B"}));
  TkvPasToken* exports = FindToken(lib, "exports");
  EXPECT_TRUE(exports->isParent);
  // The semicolons after the library's name and after the uses clause come first, so the third one
  // ends the exports list.
  EXPECT_EQ(exports->EndToken(), FindToken(lib, ";", 3));
  EXPECT_EQ(FindToken(lib, "F2")->Owner(), exports);
  // A library has its uses clause under FInterface like a program, but its begin gives no
  // implementation part.
  EXPECT_FALSE(lib->FImplementation);
  test::ResetRunState(run());

  TkvPasFile* pkg = ParseText(
      "package K;\nrequires rtl, vcl;\ncontains U1 in 'U1.pas', U2;\nend.\n", "src/K.dpk");
  EXPECT_EQ(pkg->FUnit->FType, "Package");
  // Names from requires and contains go into one list, in the order of the source.
  EXPECT_EQ(Names(pkg->FInterface->UsesList), (std::vector<std::string>{"rtl", "vcl", "U1", "U2"}));
}

TEST_F(UnitStructureTest, OddFilesAreReportedNotParsed) {
  // Without a unit, program or similar word there is no unit object, just a line in the log.
  TkvPasFile* comments = ParseText("{ only }\n// comments\n");
  EXPECT_FALSE(comments->FUnit);
  EXPECT_NE(Log().find("Unknown Text File"), std::string::npos);
  // The unit object exists because the first word was read, but parsing stops at the missing
  // interface and no section object is made.
  TkvPasFile* noIntf = ParseText("unit Q;\nimplementation\nend.\n", "src/Q.pas");
  EXPECT_TRUE(noIntf->FUnit);
  EXPECT_FALSE(noIntf->FInterface);
  EXPECT_NE(Log().find("Parse_Unit: "), std::string::npos);
  // The text breaks off after a blank. Both names are kept here, whereas in the test of a clause
  // that runs past its section, B is the section's last token and is left out.
  TkvPasFile* cut = ParseText("unit Cut;\ninterface\nuses A, B ", "src/Cut.pas");
  EXPECT_EQ(Names(cut->FInterface->UsesList), (std::vector<std::string>{"A", "B"}));
}

TEST_F(UnitStructureTest, ConditionalCodeIsParsedAsCompiled) {
  // Replaces the empty file from SetUp and has to come before ParseText, so that WIN64 is defined
  // when the conditions are evaluated.
  dir().Write("kvdefs.ini", "WIN64\r\n");
  TkvPasFile* f = ParseText(
      "unit C;\ninterface\nuses {$IFDEF WIN64} Win64Only {$ELSE} Other {$ENDIF}, Both;\n"
      "implementation\nend.\n");
  EXPECT_EQ(Names(f->FInterface->UsesList), (std::vector<std::string>{"Win64Only", "Both"}));
}

TEST_F(UnitStructureTest, OwnershipHelpers) {
  TkvPasFile* f = ParseText("unit H;\ninterface\nconst A = F(1; 2) + [3];\nimplementation\nend.\n");
  TkvPasToken* a = FindToken(f, "A");
  // The second semicolon stands inside the parentheses and does not end the line, so the result is
  // the third.
  EXPECT_EQ(TkvFileStage(*f).FindLineEnd(a), FindToken(f, ";", 3));
  // The last argument tells whether the closing token belongs to the text: with true the semicolon
  // is included, with false the text stops before "=" and keeps the blank.
  EXPECT_EQ(TkvFileStage(*f).GetText(a, FindToken(f, ";", 3), true), "A = F(1; 2) + [3];");
  EXPECT_EQ(TkvFileStage(*f).GetText(a, FindToken(f, "="), false), "A ");
  TkvPasToken* owner = FindToken(f, "const");
  // The walk gives tokens to the owner until it meets the wanted type and returns the token it
  // stopped at. With false that token keeps its former owner. A null start gives null.
  EXPECT_EQ(TkvFileStage(*f).OwnToken(a, owner, tt::Equal, false), FindToken(f, "="));
  EXPECT_EQ(a->Owner(), owner);
  EXPECT_NE(FindToken(f, "=")->Owner(), owner);
  EXPECT_EQ(TkvFileStage(*f).OwnToken(nullptr, owner, tt::Equal, false), nullptr);
  // A walk that would swallow a section is refused.
  TkvFileStage(*f).OwnToken_UntilToken(a, owner, FindToken(f, "end"), true);
  EXPECT_NE(Log().find("Syntax Error: Found \"Implementation\" Token"), std::string::npos);
  EXPECT_EQ(FindToken(f, "implementation")->Owner(), f->FirstToken);
}

}  // namespace
}  // namespace korvane
