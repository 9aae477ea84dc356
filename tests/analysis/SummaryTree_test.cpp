/*
 * Builds the summary tree and checks its rows as report text, then the number formatting of its
 * cells. Rows are reached in two ways: the r handles give a row's data, where counts are set, and
 * the n handles give the node that vstMain needs to find a cell's text or style. A change made
 * through an r handle shows up in the cells of the matching n node.
 */
#include "analysis/SummaryTree.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(SummaryTreeTest, RowsAreBuiltInOrderWithTheirHandles) {
  TkvSummaryTree summary;
  std::string text;
  WriteReportText(summary.vstMain, text);
  // Four spaces stand for a level and two tabs part the three columns, whose numbers are blank
  // while the counts are zero.
  EXPECT_EQ(text,
            "Settings\t\t\n"
            "    Project Source\t\t\n    Code Base\t\t\n    Libraries\t\t\n    System\t\t\n"
            "    Options\t\t\n"
            "Analysis Process\t\t\n"
            "    Build\t\t\n"
            "    Projects & Files\t\t\n"
            "        Projects\t\t\n        Local\t\t\n        Libraries\t\t\n"
            "        System\t\t\n        Missing\t\t\n        Unit Graph\t\t\n"
            "    Pascal Code\t\t\n"
            "        Types\t\t\n        Variables\t\t\n        Methods\t\t\n        Constants\t\t\n"
            "        Members\t\t\n        Units\t\t\n        Others\t\t\n        Undefined\t\t\n"
            "    Forms & Modules\t\t\n"
            "        Data Types\t\t\n        Object Members\t\t\n        Object Types\t\t\n"
            "        Object Code\t\t\n        Object Data\t\t\n"
            "    Hard Coded Data\t\t\n"
            "    Insights\t\t\n"
            "        Unused Uses\t\t\n        Initialization-Only Uses\t\t\n"
            "        Uses To Implementation\t\t\n        Unused Declarations\t\t\n"
            "        Unit Cycles\t\t\n");
  EXPECT_EQ(summary.rMainLib->Name, "Libraries");
  // Two rows are named Libraries, one under Settings and one under Projects & Files; the parent
  // proves which one the handle holds.
  EXPECT_EQ(summary.nMainLib->Parent(), summary.nFiles);
  EXPECT_EQ(summary.rBuild->Level, 1);
  EXPECT_TRUE(summary.rCode->IsParent);
  EXPECT_FALSE(summary.rMainMiss->IsParent);
  EXPECT_TRUE(summary.nFiles->Expanded());
  EXPECT_EQ(summary.vstMain.StyleOf(*summary.nBuild), (TkvRowStyle{false, true, kNavy}));
}

TEST(SummaryTreeTest, NumbersAreGroupedAndBlankAtZero) {
  TkvSummaryTree summary;
  summary.rBuild->Count = 1234567;
  summary.rBuild->Loc = 0;
  // This number does not fit in 32 bits, so it also checks the width of Loc.
  summary.rProj->Loc = 9876543210;
  EXPECT_EQ(summary.vstMain.CellText(*summary.nBuild, 1), "1,234,567");
  EXPECT_EQ(summary.vstMain.CellText(*summary.nBuild, 2), "");
  EXPECT_EQ(summary.vstMain.CellText(*summary.nProj, 2), "9,876,543,210");
  EXPECT_EQ(summary.vstMain.Columns[1].Header, "Count");
  EXPECT_EQ(summary.vstMain.Columns[2].Header, "Lines of Code");
}

}  // namespace
}  // namespace korvane
