/*
 * Turns small hand-made trees into export lines and writes lines to disk, checking both halves of
 * a view's export. Add builds the tree with a stated level per node, ListTree flattens it to
 * indented rows, and Joined packs the rows into one string to compare. The file name helpers are
 * checked on their own. The write tests use a folder of their own and read the bytes back, so line
 * ends count too.
 */
#include "analysis/ViewExport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "forms/DFMExplorer.h"

namespace korvane {
namespace {

TkvExpNode* Add(TkvExpNode& parent, const std::string& text, int32_t level) {
  return parent.AddChild(text, level, false);
}

// The bar closes each row, so leading blanks and row borders show in the compared text: the rows
// "A" and "    B" give "A|    B|".
std::string Joined(const std::vector<std::string>& sl) {
  std::string out;
  for (const std::string& s : sl) out += s + "|";
  return out;
}

TEST(ViewExportTest, DepthIndentsFourBlanksPerLevel) {
  TkvExpNode root;
  TkvExpNode* top = Add(root, "Root", 1);
  Add(*Add(*top, "A", 2), "A1", 3);
  Add(*Add(*top, "B", 2), "B1", 3);
  std::vector<std::string> sl;
  ListTree(*top, sl, 0, true, kRefLineLevel, nullptr);
  EXPECT_EQ(Joined(sl), "Root|    A|        A1|    B|        B1|");
}

TEST(ViewExportTest, NoLinesLeavesOutLineRowsWithTheirSubtrees) {
  TkvExpNode root;
  TkvExpNode* unit = Add(root, "Unit1.pas", 1);
  TkvExpNode* routine = Add(*unit, "DoIt", 2);
  // Level 99 equals neither line level, so the row below the line row can only disappear together
  // with its parent.
  Add(*Add(*routine, "[12] DoIt;", kRefLineLevel), "below a line", 99);
  Add(*unit, "Other", 2);
  struct Case {
    bool lines;
    int32_t lineLevel;
    const char* expected;
  } cases[] = {
      {true, kRefLineLevel,
       "Unit1.pas|    DoIt|        [12] DoIt;|            below a line|    Other|"},
      {false, kRefLineLevel, "Unit1.pas|    DoIt|    Other|"},
      // The form reference tree has its line rows a level higher.
      {false, kDFMRefLineLevel,
       "Unit1.pas|    DoIt|        [12] DoIt;|            below a line|    Other|"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> sl;
    ListTree(*unit, sl, 0, c.lines, c.lineLevel, nullptr);
    EXPECT_EQ(Joined(sl), c.expected);
  }
}

TEST(ViewExportTest, SuggestedNames) {
  EXPECT_EQ(ExportFileName("References", "P.dpr", "Unit1.pas"), "References_P.dpr_Unit1.pas.Txt");
  EXPECT_EQ(ExportFileName("Missing", "P.dpr", MissingExportName("missing units")),
            "Missing_P.dpr_All Units.Txt");
  EXPECT_EQ(MissingExportName("Forms"), "Forms");
  // A form reference viewer has no project name.
  EXPECT_EQ(ExportFileName("DFM Object Ref", "", "Button1"), "DFM Object Ref__Button1.Txt");
}

TEST(ViewExportTest, WritesCrLfAndReplacesAnOlderReport) {
  test::TempDir dir("export");
  const std::string path = dir.Write("R.Txt", "old report\r\n");
  WriteExportFile(path, {"UNIT", "    INTERFACE"});
  EXPECT_EQ(test::ReadFileBytes(path), "UNIT\r\n    INTERFACE\r\n");
  // WriteExportFile works through a file named path + ".tmp", which must be gone once the report
  // is in place.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(ViewExportTest, AFailedWriteLeavesTheOlderReportInPlace) {
  test::TempDir dir("export");
  const std::string path = dir.Write("R.Txt", "old report\r\n");
  // The temporary file cannot be made where a folder of its name stands.
  std::filesystem::create_directory(path + ".tmp");
  EXPECT_THROW(WriteExportFile(path, {"new"}), std::exception);
  EXPECT_EQ(test::ReadFileBytes(path), "old report\r\n");
}

}  // namespace
}  // namespace korvane
