/*
 * Checks the tree that the form explorer builds from a parsed form, mostly through its text
 * export. A form is loaded from a string, handed to ShowDFMCodeExplorer, and the nodes come out as
 * lines indented by four blanks per depth. One form covers plain properties, string lists, data,
 * nested collections and child objects; the other has no object at all.
 */
#include "forms/DFMExplorer.h"

#include <gtest/gtest.h>

#include "FormTestSupport.h"

namespace korvane {
namespace {

class DFMExplorerTest : public test::FormTest {};

TEST_F(DFMExplorerTest, ShowsObjectsPropertiesAndItems) {
  TkvDFMFile* f = Load(
      "object Form1: TForm1\n  Caption = 'Hi'\n  Lines.Strings = (\n    'a')\n"
      "  Glyph.Data = {\n    00FF}\n  Cols = <\n    item\n      W = 1\n"
      "      Sub = <\n        item\n        end>\n    end>\n"
      "  object Panel1: TPanel\n  end\nend");
  // Set before the explorer runs, since the heading is made from it; only the last part of the
  // path is shown.
  f->OriginalFilePath = "/x/Form1.dfm";
  TkvDFMExplorer explorer;
  explorer.ShowDFMCodeExplorer(f);
  EXPECT_EQ(explorer.ExportText("\n"),
            "UNIT\n"
            "    Name: Form1.dfm\n"
            "    Module: Form1\n"
            "    Form1\n"
            "        Type: TForm1\n"
            "        Properties\n"
            "            Caption = 'Hi'\n"
            "            Lines.Strings\n"
            "                Type: Lines\n"
            "                'a'\n"
            "            Glyph.Data\n"
            "                Type: Data\n"
            "                00FF\n"
            "            Cols\n"
            "                Type: Items\n"
            "                ITEMS\n"
            "                    item\n"
            "                        W = 1\n"
            "                        ITEMS\n"
            "                            item\n"
            "        Objects\n"
            "            Panel1\n"
            "                Type: TPanel\n");
  const TkvExpNode& unit = *explorer.Root().Children.at(0);
  EXPECT_TRUE(unit.Rec.IsParent);
  EXPECT_EQ(unit.Rec.Level, 1);
  // Level is not the depth in the tree: a direct child of the level 1 heading has level 4.
  EXPECT_EQ(unit.Children.at(0)->Rec.Level, 4);
  EXPECT_EQ(explorer.ExportText("\r\n").substr(0, 6), "UNIT\r\n");
}

TEST_F(DFMExplorerTest, AFormWithoutObjectsShowsItsHeadingOnly) {
  TkvDFMFile* f = Load("junk");
  TkvDFMExplorer explorer;
  explorer.ShowDFMCodeExplorer(f);
  // With no main object the module name is empty, and its row ends at the colon without a blank.
  EXPECT_EQ(explorer.ExportText("\n"), "UNIT\n    Name: Form.dfm\n    Module:\n");
}

}  // namespace
}  // namespace korvane
