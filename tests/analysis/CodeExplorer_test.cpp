/*
 * Parses short Delphi units and compares the explorer's tree, exported as indented text, with the
 * outline expected. The usual path is source text, parsed file, ShowCodeExplorer, export; because
 * whole outlines are compared, a change in the order of sections shows up as surely as one in
 * their wording. Two tests also call a section builder directly, to give it a structure that no
 * parse would hand it. Positions, levels and source lines do not appear in the text, so they are
 * read from the nodes under Root().
 */
#include "analysis/CodeExplorer.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

class CodeExplorerTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
  }
  // LoadFile has to come first, since Parse works on what it read. Each call writes the same
  // U.pas, so a second call in one test would replace the source of the first. Callers do not
  // delete the result.
  TkvPasFile* Parse(const std::string& text) {
    std::string path = dir().Write("U.pas", text);
    TkvPasFile* f = TkvPasFile::Create(run(), path, display());
    f->LoadFile(path);
    f->Parse();
    return f;
  }
  // A new explorer for each call keeps rows of one file out of the text of another.
  std::string Explore(TkvPasFile* f) {
    TkvCodeExplorer explorer;
    explorer.ShowCodeExplorer(f);
    return explorer.ExportText("\n");
  }
};

TEST_F(CodeExplorerTest, SectionsInTheirOrderWithRoutinesOpened) {
  // The source declares in the order const, var, type, function, resourcestring, while the tree
  // shows TYPE, FUNCTION, VAR, CONST, RESOURCESTRING: the section order is the explorer's own. The
  // doubled semicolon after "set of Byte" must leave no trace in the rows.
  TkvPasFile* f = Parse(
      "unit U;\ninterface\nuses A;\nconst K = 1;\nvar V: Integer;\n"
      "type T = set of Byte;;\nfunction F(const X: Integer = 2): T; overload;\n"
      "resourcestring S = 'x';\nimplementation\nuses B;\nend.\n");
  EXPECT_EQ(Explore(f),
            "UNIT\n"
            "    INTERFACE\n"
            "        USES\n"
            "            A\n"
            "        TYPE\n"
            "            T [Set]\n"
            "                Parent: U\n"
            "                set of Byte\n"
            "                Set [Set]\n"
            "                    Parent: T\n"
            "                    set of Byte\n"
            "        FUNCTION\n"
            "            F [Function]\n"
            "                Parent: U\n"
            "                Return Parameter\n"
            "                    Result [T]\n"
            "                        Parent: F\n"
            "                Parameters\n"
            "                    X [Integer]\n"
            "                        Parent: F\n"
            "                        Default Value\n"
            "                            2\n"
            "                        Attributes\n"
            "                            Const\n"
            "                DIRECTIVES\n"
            "                    overload [Directive]\n"
            "                        Parent: F\n"
            "        VAR\n"
            "            V [Integer]\n"
            "                Parent: U\n"
            "        CONST\n"
            "            K [Const]\n"
            "                Parent: U\n"
            "                1\n"
            "        RESOURCESTRING\n"
            "            S [Resource String]\n"
            "                Parent: U\n"
            "                'x'\n"
            "    IMPLEMENTATION\n"
            "        USES\n"
            "            B\n");
  TkvCodeExplorer explorer;
  explorer.ShowCodeExplorer(f);
  const TkvExpNode& unit = *explorer.Root().Children[0];
  // Under INTERFACE, USES is child 0 and TYPE is child 1; T is the first row there.
  const TkvExpNode& type = *unit.Children[0]->Children[1]->Children[0];
  EXPECT_TRUE(type.Rec.IsParent);
  EXPECT_EQ(type.Rec.Level, 1);
  ASSERT_TRUE(type.Rec.Line);
  // T is declared on the sixth line of the source, so line numbers count from zero.
  EXPECT_EQ(type.Rec.Line->LineNum, 5);
  // Row is the place among siblings and not in the whole tree: T comes first under TYPE, and
  // IMPLEMENTATION comes second under UNIT.
  EXPECT_EQ(type.Row, 0);
  EXPECT_EQ(unit.Children[1]->Row, 1);
}

TEST_F(CodeExplorerTest, ObjectRowsShowAccessAndStripDefinitionSemicolons) {
  TkvPasFile* f = Parse("unit U;\ninterface\nend.\n");
  // Filled by hand to get a definition ending in loose semicolons and blanks; the parsed unit only
  // supplies the parent's name.
  TkvPasType type(f->FInterface.get(), f);
  type.FName = "TFoo";
  type.FullTypeDef = "Integer ; ;";
  type.AccessType = TAccessType::atPrivate;
  TkvCodeExplorer explorer;
  // With a null parent the row goes to the top level, hence no indent. " ; ;" is cut from the end
  // as a whole, leaving "Integer".
  explorer.AddTypeToTree(nullptr, &type, 1);
  EXPECT_EQ(explorer.ExportText("\n"), "TFoo [Type]  [Private]\n    Parent: U\n    Integer\n");
}

TEST_F(CodeExplorerTest, ClassRecordAndInterfaceSections) {
  TkvPasFile* f = Parse(
      "unit U;\ninterface\ntype\n"
      "  TFoo = class sealed(TBase)\n  private\n    A: Integer;\n  public\n"
      "    constructor Create;\n    property P: Integer read A;\n  end;\n"
      "  TRec = record\n    X: Integer;\n    procedure M;\n"
      "  case Kind: TKind of\n    kA: (A: Integer);\n  end;\n"
      "  IFoo = interface\n    function F: Integer;\n  end;\n"
      "  TEmpty = class;\nend.\n");
  // Access is shown for the private A, while the public P and Create carry no mark. A class heads
  // its parts "Members" and "Constructors", where a record or an interface uses capitals such as
  // "MEMBERS" and "FUNCTION". TEmpty has no body, so it is shown as "Header Only" without any
  // sections.
  EXPECT_EQ(Explore(f),
            "UNIT\n"
            "    INTERFACE\n"
            "        TYPE\n"
            "            TFoo [Class]\n"
            "                Parent: U\n"
            "                Sealed\n"
            "                Ancestors\n"
            "                    TBase [Object]\n"
            "                        Parent: TFoo\n"
            "                Members\n"
            "                    A [Integer]  [Private]\n"
            "                        Parent: TFoo\n"
            "                Properties\n"
            "                    P [Integer]\n"
            "                        Parent: TFoo\n"
            "                Constructors\n"
            "                    Create [Constructor]\n"
            "                        Parent: TFoo\n"
            "            TRec [Record]\n"
            "                Parent: U\n"
            "                PROCEDURE\n"
            "                    M [Procedure]\n"
            "                        Parent: TRec\n"
            "                MEMBERS\n"
            "                    Integer [Type]\n"
            "                        Parent: TRec\n"
            "                CASE\n"
            "                    Kind [TKind]\n"
            "                        Parent:\n"
            "                        kA [(A: Integer)]\n"
            "                            Parent:\n"
            "            IFoo [INTERFACE]\n"
            "                Parent: U\n"
            "                FUNCTION\n"
            "                    F [Function]\n"
            "                        Parent: IFoo\n"
            "                        Return Parameter\n"
            "                            Result [Integer]\n"
            "                                Parent: F\n"
            "            TEmpty [Class]\n"
            "                Parent: U\n"
            "                Header Only\n");
  // A section builder refuses a structure of another class.
  TkvCodeExplorer explorer;
  // Set by hand, because this explorer is never given a file through ShowCodeExplorer.
  explorer.LogFile = f;
  TkvPasRecord record(nullptr, f);
  // The record is turned down without an exception: no row is added, and the reason can be read
  // only in the log.
  explorer.AddClassToTree(nullptr, &record);
  EXPECT_EQ(explorer.ExportText("\n"), "");
  EXPECT_NE(test::ReadFileBytes(display()->LogFile()).find("Object is not a Class"),
            std::string::npos);
}

TEST_F(CodeExplorerTest, AUnitWithoutImplementationShowsTheInterfaceOnly) {
  EXPECT_EQ(Explore(Parse("unit U;\ninterface\nend.\n")), "UNIT\n    INTERFACE\n");
  // A null file gives the same two headings as a unit with an empty interface, so callers need no
  // check of their own.
  EXPECT_EQ(Explore(nullptr), "UNIT\n    INTERFACE\n");
}

}  // namespace
}  // namespace korvane
