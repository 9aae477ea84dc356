/*
 * Runs the whole analysis driver on small projects whose units have form files, then checks the
 * trees and summary counts made from those forms. A test writes units with FormUnit, calls Run,
 * and looks rows up by heading and name. The driver reaches the form reports through a pointer set
 * in SetUp, and it reports failure in a message that Run checks. All objects of a run live in one
 * Session, made afresh for each test.
 */
#include "analysis/FormReports.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "analysis/AnalysisDriver.h"
#include "analysis/FileReports.h"
#include "analysis/ReportRows.h"
#include "analysis/Settings.h"
#include "analysis/SummaryTree.h"
#include "forms/DFMFile.h"
#include "forms/DFMObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

class FormReportsTest : public test::CoreTest {
 protected:
  // Saved sets and both search paths are switched off, so a run depends only on the files the test
  // writes.
  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
    s_ = std::make_unique<Session>(display());
    s_->settings.InitFolder();
    s_->settings.edTempDir = (dir().path() / "temp").string();
    s_->settings.cbxSaveSet = false;
    s_->settings.cbxSearchPathEnabled = false;
    s_->settings.cbxSysPathEnabled = false;
    s_->driver.FormReports = &s_->forms;
  }
  // The order matters: the driver clears its run while the reports still exist, and the session
  // goes before the base class tears down, since its members were given the display.
  void TearDown() override {
    s_->driver.ClearProcess();
    s_.reset();
    CoreTest::TearDown();
  }
  void FormUnit(const std::string& name, const std::string& form) {
    dir().Write("app/" + name + ".pas",
                "unit " + name + ";\ninterface\nimplementation\n{$R *.DFM}\nend.\n");
    dir().Write("app/" + name + ".dfm", form);
  }
  void Run(const std::string& uses) {
    s_->settings.edProjFile =
        dir().Write("app/P.dpr", "program P;\nuses " + uses + ";\nbegin\nend.\n");
    s_->driver.StartProcess();
    // A failed ASSERT leaves only this helper, so the calling test still goes on after a failed
    // run.
    ASSERT_EQ(s_->driver.FailureMessage, "");
  }
  // "Name<TAB>Reference" of each row below the heading, in tree order.
  std::string Rows(const TkvReportTree& tree) {
    std::string text;
    WriteReportText(tree, text);
    return text;
  }
  // Looks below the given heading only, so an equal name elsewhere in the tree cannot match. Gives
  // null if either the heading or the name is not there.
  TkvReportRow* Row(TkvReportTree& tree, const std::string& heading, const std::string& name) {
    TkvReportRow* h = FindUnitNodeByName(tree, nullptr, heading);
    return h ? FindUnitNodeByName(tree, h, name) : nullptr;
  }

  // Members are built from top to bottom and destroyed in reverse. The driver takes the others as
  // arguments and points to forms, so it must stay last.
  struct Session {
    explicit Session(TKVDisplay* d)
        : settings(d, "stamp"),
          summary(d),
          reports(&summary, d),
          forms(&summary, d),
          driver(settings, reports, summary, d) {}
    TkvSettings settings;
    TkvSummaryTree summary;
    TkvFileReports reports;
    TkvFormReports forms;
    TkvAnalysisDriver driver;
  };
  std::unique_ptr<Session> s_;
};

// Eleven lines, with four objects, two captions and one colour; the counts in the tests come from
// these. Each % stands for the form's number.
const char* kThreeButtons =
    "object F%: TF%\n  Caption = 'Main'\n  object B1: TButton\n    Caption = 'OK'\n  end\n"
    "  object B2: TButton\n    Color = clRed\n  end\n  object B3: TButton\n  end\nend\n";

// The search restarts at the front after each replacement, so a name that itself holds a % would
// loop forever.
std::string Form(const std::string& n) {
  std::string text = kThreeButtons;
  for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%'))
    text.replace(at, 1, n);
  return text;
}

// Two forms double each figure: 3 buttons give 6, 4 objects give 8, and the captions of the form
// and of B1 give 4. The names clRed and 'OK' occur once per form, hence 2.
TEST_F(FormReportsTest, UnitsLoadTheirFormsAndTheReportsSumThem) {
  FormUnit("U1", Form("1"));
  FormUnit("U2", Form("2") + "\n");
  Run("U1, U2");
  ASSERT_EQ(s_->driver.DFMUnitList.Count(), 2u);
  TkvPasFile* u1 = s_->driver.Run().GlobalUnitList.at(1).get();
  ASSERT_NE(u1->DFMObject, nullptr);
  EXPECT_EQ(u1->DFMObject->MainObject->Name(), "F1");

  TkvFormReports& f = s_->forms;
  EXPECT_EQ(FileRec(*Row(f.vstDFMType, "DFM Types", "TButton")).RefCount, 6);
  EXPECT_EQ(FileRec(*Row(f.vstDFMObj, "DATA TYPES", "Object")).RefCount, 8);
  EXPECT_EQ(FileRec(*Row(f.vstDFMMem, "DFM Members", "Caption")).RefCount, 4);
  EXPECT_EQ(FileRec(*Row(f.vstDFMData, "DFM Data", "clRed")).RefCount, 2);
  TkvReportRow* ok = Row(f.vstDFMValues, "DFM Value", "'OK'");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(FileRec(*ok).RefCount, 2);
  EXPECT_EQ(FileRec(*ok).FileType, "String");
  // A named constant is listed under data and not under values; only the literals 'Main' and 'OK'
  // make up the value count of 2.
  EXPECT_EQ(Row(f.vstDFMValues, "DFM Value", "clRed"), nullptr);
  EXPECT_EQ(s_->summary.rDFMTypes->Count, 3);  // TF1, TF2, TButton
  EXPECT_EQ(s_->summary.rDFMDataC->Count, 1);
  EXPECT_EQ(s_->summary.rDFMDataV->Count, 2);

  // A rebuild adds the counts up again instead of doubling them.
  const std::string before = Rows(f.vstDFMType);
  s_->driver.BuildAllLists(false);
  EXPECT_EQ(Rows(f.vstDFMType), before);
  EXPECT_NE(before.find("TButton\t6"), std::string::npos) << before;
}

TEST_F(FormReportsTest, ARunWithoutFormsLeavesTheTreesEmpty) {
  dir().Write("app/U.pas", "unit U;\ninterface\nimplementation\nend.\n");
  // A marker value: without forms the build must leave the summary count alone, not reset it to 0.
  s_->summary.rDFMDataV->Count = 7;
  Run("U");
  EXPECT_EQ(s_->forms.vstDFMObj.RowCount(), 0u);
  EXPECT_EQ(s_->summary.rDFMDataV->Count, 7);
}

// Four double clicks give three requests, because the first finds no focused row. A heading is
// passed on like any other row, and the last text depends on the tree that was clicked.
TEST_F(FormReportsTest, DoubleClickAsksForTheFormReferenceView) {
  FormUnit("U1", Form("1"));
  Run("U1");
  std::vector<std::string> asked;
  s_->forms.OpenFileViewer_DFMObjRef = [&](const std::string& o, const std::string& t,
                                           const std::string& k) {
    asked.push_back(o + "|" + t + "|" + k);
  };
  TkvReportTree& types = s_->forms.vstDFMType;
  s_->forms.DblClick(types);  // nothing focused
  types.FocusRow(FindUnitNodeByName(types, nullptr, "DFM Types"));
  s_->forms.DblClick(types);
  types.FocusRow(Row(types, "DFM Types", "TButton"));
  s_->forms.DblClick(types);
  s_->forms.vstDFMValues.FocusRow(Row(s_->forms.vstDFMValues, "DFM Value", "'OK'"));
  s_->forms.DblClick(s_->forms.vstDFMValues);
  EXPECT_EQ(asked, (std::vector<std::string>{"DFM Types|DFM|Type", "TButton|DFM|Type",
                                             "'OK'|DFM|Hard Value"}));
}

TEST_F(FormReportsTest, FileReportsShowTheFormsLines) {
  FormUnit("U1", Form("1"));
  Run("U1");
  std::string units;
  WriteReportText(s_->reports.vstUnits, units);
  // The row shows the extension in capitals although the file is written as U1.dfm; 11 is the line
  // count of the form text.
  EXPECT_NE(units.find("U1.DFM\t11"), std::string::npos) << units;
}

}  // namespace
}  // namespace korvane
