/*
 * Drives the file reports over small projects written to a scratch folder and compares whole trees
 * as dumped text. A test analyses a project, which first gives it a row in vstUnits, then calls
 * the Build methods, which fill the process, unit, category and missing-unit trees and the counts
 * in the shared summary tree. Most expected figures are sums of the line counts of the files the
 * fixture writes, so changing one of those texts changes several tests. The tests at the end need
 * no project: they check the type text, the progress text and the row styles on their own.
 */
#include "analysis/FileReports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "analysis/SummaryTree.h"
#include "forms/DFMFile.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// One text line per row: four blanks of indent per depth, then the cells parted by tabs. Empty
// cells keep their tabs, so a heading without a folder shows two or more in a row.
std::string Dump(const TkvReportTree& vst) {
  std::string text;
  WriteReportText(vst, text);
  return text;
}

// A project whose units come from each place a unit can come from: a main
// unit named with an in-clause in a sub-folder, a local unit beside the
// project, a library unit, a system unit and a unit found nowhere.
class FileReportsTest : public test::CoreTest {
 protected:
  // The reports object is built as a member before SetUp runs, so its Run is filled in here, ahead
  // of any Build call.
  void SetUp() override {
    CoreTest::SetUp();
    reports.Run = &run();
    dir().Write("kvdefs.ini", "");
    fs::create_directories(dir().path() / "temp");
    dir().Write("app/Sub/Unit1.pas", Unit("Unit1"));
    dir().Write("app/Helper.pas", Unit("Helper"));
    dir().Write("lib/LibUnit.pas", Unit("LibUnit"));
    dir().Write("sys/SysUnit.pas", Unit("SysUnit"));
  }
  // Four lines per unit. The expected line counts are built from these fours plus the six lines of
  // P.dpr, so an added line here shifts the totals in nearly all the project tests.
  static std::string Unit(const std::string& name) {
    return "unit " + name + ";\ninterface\nimplementation\nend.\n";
  }
  std::string Path(const std::string& rel) { return (dir().path() / rel).string(); }
  // Location cells end in a slash, so expected texts use this and not Path.
  std::string Folder(const std::string& rel) { return Path(rel) + "/"; }

  // Analyses a project as the driver does, with its project row in vstUnits.
  TkvPasFile* Analyze(const std::string& rel, const std::string& text) {
    AddProjectRow(Path(rel));
    return ParseProject(rel, text);
  }
  // The row starts at level 4, but once BuildUnitTreeList has run the project's row is at level 0
  // and is still the only root row for that project.
  void AddProjectRow(const std::string& path) {
    TkvReportRow* row = AddParentToTreeList(reports.vstUnits, nullptr, path, 4);
    FileRec(*row).Meta = true;
  }
  // Only Unit1 has an in-clause, and Ghost has no file. The resource line names a form that is not
  // on disk either, which gives the unit tree a form row without a line count.
  TkvPasFile* AnalyzeP() {
    return Analyze("app/P.dpr",
                   "program P;\n{$R *.dfm}\nuses Unit1 in 'Sub\\Unit1.pas', Helper, LibUnit,\n"
                   "  SysUnit, Ghost;\nbegin\nend.\n");
  }
  void BuildAll(TkvPasFile* project) {
    reports.BuildProcessTree(project->FileName, 0, 0, 0);
    reports.BuildUnitTreeList(project);
    reports.BuildLibraryTreeList();
    reports.BuildMissUnitsList();
  }
  TkvPasFile* FileAt(const std::string& rel) { return run().FirstFileWithPath(Path(rel)); }

  // Declared before reports, whose initialiser takes its address, and therefore destroyed after
  // it.
  TkvSummaryTree summary;
  TkvFileReports reports{&summary, nullptr};
};

// Helper is used without an in-clause, so it goes below Shared and not below Uses Units. LibUnit,
// SysUnit and Ghost get no row in this tree. The project's 14 lines are 6 for P.dpr plus 4 each
// for Unit1 and Helper.
TEST_F(FileReportsTest, ProjectUnitTreeListsInClauseUnitsAndSharesOtherLocalUnits) {
  TkvPasFile* p = AnalyzeP();
  BuildAll(p);
  const std::string expected = "P [3]\t14\t\t" + Folder("app") + "\n" + "    P.dpr\t6\t\t" +
                               Folder("app") + "\n" + "        P.DFM\t\t\t" + Folder("app") + "\n" +
                               "    Uses Units [1]\t4\t\t\n" + "        Unit1.pas\t4\t\t" +
                               Folder("app/Sub") + "\n" + "    Shared [1]\t4\t\t\n" +
                               "        Helper.pas\t4\t\t" + Folder("app") + "\n";
  EXPECT_EQ(Dump(reports.vstUnits), expected);

  TkvReportRow* project = reports.vstUnits.Root()->Child(0);
  const TFileNodeRec& rec = FileRec(*project);
  EXPECT_EQ(rec.Count, 3);  // Unit1, Helper and the project's own row
  EXPECT_EQ(rec.Loc, 14);
  EXPECT_EQ(rec.Level, 0);
  EXPECT_EQ(reports.vstUnits.StaticText(*project), "[3]");
  TkvReportRow* shared = FindUnitNodeByFileName(reports.vstUnits, project, "Shared", true);
  ASSERT_NE(shared, nullptr);
  EXPECT_TRUE(shared->Expanded());
  TkvReportRow* unit1 =
      FindUnitNodeByFileName(reports.vstUnits, project, Path("app/Sub/Unit1.pas"), false);
  ASSERT_NE(unit1, nullptr);
  EXPECT_EQ(FileRec(*unit1).PasFile, FileAt("app/Sub/Unit1.pas"));
  EXPECT_EQ(FileRec(*unit1).Level, 2);
  // The project's form could not be loaded: its row stays gray and opens nothing.
  TkvReportRow* form = FindUnitNodeByFileName(reports.vstUnits, project, Path("app/P.DFM"), false);
  ASSERT_NE(form, nullptr);
  // Level 3 selects the gray style checked next; compare Unit1, a loaded unit, at level 2.
  EXPECT_EQ(FileRec(*form).Level, 3);
  EXPECT_EQ(reports.vstUnits.StyleOf(*form).Color, kGray);
  TFileRowTarget target = FileRowTarget(form);
  EXPECT_EQ(target.PasFile, nullptr);
  EXPECT_EQ(target.DFMObject, nullptr);
  EXPECT_EQ(FileRowTarget(unit1).PasFile, FileAt("app/Sub/Unit1.pas"));
}

// Each loaded file appears in exactly one category tree, and its lines are added to that tree's
// heading: the two local units of 4 lines give 8.
TEST_F(FileReportsTest, CategoryTreesAndSummaryCountFilesByWhereTheyCameFrom) {
  BuildAll(AnalyzeP());
  EXPECT_EQ(Dump(reports.vstProjects),
            "Projects [1]\t\t6\t\n    P.dpr\t" + Folder("app") + "\t6\t\n");
  // The parentheses are needed: without them two string literals would be added to each other,
  // which does not compile. Inside them the first sum already has a std::string operand.
  EXPECT_EQ(Dump(reports.vstLocal), "Local Files [2]\t\t8\t\n" +
                                        ("    Helper.pas\t" + Folder("app") + "\t4\t\n") +
                                        "    Unit1.pas\t" + Folder("app/Sub") + "\t4\t\n");
  EXPECT_EQ(Dump(reports.vstLib),
            "Libraries [1]\t\t4\t\n    LibUnit.pas\t" + Folder("lib") + "\t4\t\n");
  EXPECT_EQ(Dump(reports.vstSystem),
            "System [1]\t\t4\t\n    SysUnit.pas\t" + Folder("sys") + "\t4\t\n");
  EXPECT_EQ(Dump(reports.vstMiss), "Missing Units [1]\t\n    Ghost\t1\n");

  EXPECT_EQ(summary.rProj->Count, 1);
  EXPECT_EQ(summary.rLocal->Count, 2);
  EXPECT_EQ(summary.rLocal->Loc, 8);
  EXPECT_EQ(summary.rMainLib->Count, 1);
  EXPECT_EQ(summary.rMainSys->Count, 1);
  EXPECT_EQ(summary.rMainMiss->Count, 1);
  // 6 lines of P.dpr plus 4 units of 4 lines make 22, over 5 files. Ghost counts in rMainMiss
  // only.
  EXPECT_EQ(summary.rBuild->Loc, 22);
  EXPECT_EQ(summary.rBuild->Count, 5);
  EXPECT_EQ(summary.rCode->Count, 0);  // no code-object reports yet
  EXPECT_TRUE(reports.vstLib.Root()->Child(0)->Expanded());
  EXPECT_FALSE(reports.vstProjects.Root()->Child(0)->Expanded());
}

// BuildProcessTree alone is enough here; it also fills the build count in the summary.
TEST_F(FileReportsTest, ProcessTreeShowsWhoLoadedWhomInLoadOrder) {
  TkvPasFile* p = AnalyzeP();
  reports.BuildProcessTree(p->FileName, 0, 0, 0);
  const TkvReportTree& vst = reports.vstProcess;
  ASSERT_EQ(vst.Root()->ChildCount(), 1u);
  const TkvReportRow* row = vst.Root()->Child(0);
  EXPECT_EQ(FileRec(*row).Level, 0);
  EXPECT_EQ(vst.FocusedRow(), row);
  EXPECT_EQ(vst.StaticText(*row), "");
  // Sequence, File Name, Type, Progress, Lines of Code, Location; "Line Num" is hidden.
  std::string text;
  WriteReportText(vst, text);
  // Only the first dumped line is compared, which is the project's own row. Its progress cell is
  // computed with the same function the tree is expected to use, so this checks the column and not
  // the percentage.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "P.dpr\t1\tProject\t" + ProcessProgressText(FileRec(*row)) + "\t6\t" + Folder("app"));
  struct Expect {
    const char* name;
    const char* type;
    int32_t level;
  };
  // The level follows the file type: main and local units share 4, libraries have 5 and system
  // units 3. The order is that of the uses clause, and Ghost has no row because nothing was loaded
  // for it.
  const Expect children[] = {{"Unit1.pas", "Main", 4},
                             {"Helper.pas", "Local", 4},
                             {"LibUnit.pas", "Library", 5},
                             {"SysUnit.pas", "System", 3}};
  ASSERT_EQ(row->ChildCount(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const TFileNodeRec& rec = FileRec(*row->Child(i));
    EXPECT_EQ(rec.Name, children[i].name);
    EXPECT_EQ(rec.FileType, children[i].type);
    EXPECT_EQ(rec.Level, children[i].level);
    // The project itself is number 1, so its first child is 2.
    EXPECT_EQ(rec.Sequence, int32_t(i) + 2);
    // In process rows Count holds the file's total lines, not a number of files as in the unit
    // tree.
    EXPECT_EQ(rec.Count, 4);
  }
  EXPECT_EQ(summary.rBuild->Count, 5);
}

// Guards against builds that add to old rows or totals. If the second pass did not start afresh,
// the local count would reach 4 instead of 2.
TEST_F(FileReportsTest, RebuildingReachesTheSameRows) {
  TkvPasFile* p = AnalyzeP();
  BuildAll(p);
  std::vector<std::string> first;
  for (TkvReportTree* vst :
       {&reports.vstProcess, &reports.vstUnits, &reports.vstProjects, &reports.vstLocal,
        &reports.vstLib, &reports.vstSystem, &reports.vstMiss})
    first.push_back(Dump(*vst));
  BuildAll(p);
  size_t i = 0;
  // The trees must come in the same order as in the loop above, since first[i++] pairs each dump
  // with its earlier one by position only.
  for (TkvReportTree* vst :
       {&reports.vstProcess, &reports.vstUnits, &reports.vstProjects, &reports.vstLocal,
        &reports.vstLib, &reports.vstSystem, &reports.vstMiss})
    EXPECT_EQ(Dump(*vst), first[i++]) << vst->Name();
  EXPECT_EQ(summary.rLocal->Count, 2);
}

// The place of a shared file is decided per project: the in-clause puts Common below A's Uses
// Units, while B keeps it below Shared, although both projects refer to the same path.
TEST_F(FileReportsTest, TwoProjectsSharingALocalUnit) {
  dir().Write("app/Common.pas", Unit("Common"));
  // B loads Common as a local unit first; A then names the same file with an in-clause.
  TkvPasFile* b = Analyze("app/B.dpr", "program B;\nuses Common;\nbegin\nend.\n");
  TkvPasFile* a = Analyze("app/A.dpr", "program A;\nuses Common in 'Common.pas';\nbegin\nend.\n");
  reports.BuildUnitTreeList(a);
  reports.BuildUnitTreeList(b);
  const std::string common = Path("app/Common.pas");
  // Rows stay in the order Analyze added them, B and then A, even though the tree is built for A
  // first.
  TkvReportRow* rowB = reports.vstUnits.Root()->Child(0);
  TkvReportRow* rowA = reports.vstUnits.Root()->Child(1);
  TkvReportRow* usesA = FindUnitNodeByName(reports.vstUnits, rowA, "Uses Units");
  EXPECT_NE(FindUnitNodeByFileName(reports.vstUnits, usesA, common, false), nullptr);
  EXPECT_EQ(FindUnitNodeByFileName(reports.vstUnits, rowA, "Shared", true), nullptr);
  TkvReportRow* sharedB = FindUnitNodeByFileName(reports.vstUnits, rowB, "Shared", true);
  // Must stop here on null: these searches also accept a null start row, which would no longer
  // limit the next lookup to B's branch.
  ASSERT_NE(sharedB, nullptr);
  EXPECT_NE(FindUnitNodeByFileName(reports.vstUnits, sharedB, common, false), nullptr);
}

TEST_F(FileReportsTest, LoadedFormsGetTheirOwnRowsBelowTheirUnit) {
  TkvPasFile* p = AnalyzeP();
  TkvPasFile* unit1 = FileAt("app/Sub/Unit1.pas");
  // The unit only gets a pointer to this local object, so it has to stay alive through BuildAll
  // and the lookups below.
  TkvDFMFile form;
  form.LoadFileFromList(std::vector<std::string>(10, "  Left = 1"));
  // For a form this is the line reached, which the process tree turns into a percentage of the 10
  // lines.
  form.ProcessLine = 7;
  unit1->DFMFile = Path("app/Sub/Unit1.dfm");
  unit1->DFMObject = &form;
  BuildAll(p);

  TkvReportRow* uses =
      FindUnitNodeByName(reports.vstUnits, reports.vstUnits.Root()->Child(0), "Uses Units");
  TkvReportRow* formRow =
      FindUnitNodeByFileName(reports.vstUnits, uses, Path("app/Sub/Unit1.dfm"), false);
  ASSERT_NE(formRow, nullptr);
  EXPECT_EQ(FileRec(*formRow->Parent()).Name, "Unit1.pas");
  EXPECT_EQ(FileRec(*formRow).Loc, 10);
  EXPECT_EQ(FileRec(*formRow).RefCount, 0);
  // Unit1.pas and its form count as two files, with 4 + 10 = 14 lines.
  EXPECT_EQ(FileRec(*uses).Count, 2);
  EXPECT_EQ(FileRec(*uses).Loc, 14);
  EXPECT_EQ(FileRowTarget(formRow).DFMObject, &form);

  TkvReportRow* processForm =
      FindUnitNodeByFileName(reports.vstProcess, nullptr, Path("app/Sub/Unit1.dfm"), false);
  ASSERT_NE(processForm, nullptr);
  EXPECT_EQ(FileRec(*processForm).FileType, "Form");
  EXPECT_EQ(ProcessProgressText(FileRec(*processForm)), "70%");  // 70.5 rounds to even
  EXPECT_EQ(summary.rLocal->Count, 3);
  // Helper 4, Unit1 4 and the form 10; a form counts in the category of its unit.
  EXPECT_EQ(summary.rLocal->Loc, 18);
}

// Rows first keep the order in which the units were added. After the click they run by falling
// number of referrers, and equal numbers by name: Also comes before Rare although it was added
// later.
TEST_F(FileReportsTest, MissingUnitsSortByReferrersOnceAHeaderIsClicked) {
  // Only the length of RefList matters to the report, so null entries will do as referrers.
  run().AddMissingUnit("Rare")->RefList = {nullptr};
  run().AddMissingUnit("Common")->RefList = {nullptr, nullptr, nullptr};
  run().AddMissingUnit("Also")->RefList = {nullptr};
  reports.BuildMissUnitsList();
  EXPECT_EQ(Dump(reports.vstMiss),
            "Missing Units [3]\t\n    Rare\t1\n    Common\t3\n    Also\t1\n");
  EXPECT_EQ(reports.vstMiss.StaticText(*reports.vstMiss.Root()->Child(0)), "[3]");
  reports.vstMiss.HeaderClick(0);
  EXPECT_EQ(Dump(reports.vstMiss),
            "Missing Units [3]\t\n    Common\t3\n    Also\t1\n    Rare\t1\n");
  EXPECT_EQ(summary.rMainMiss->Count, 3);
}

TEST_F(FileReportsTest, LocationShowsTheCompiledUnitsFolderForDecompiledFiles) {
  TkvPasFile* f = TkvPasFile::Create(run(), "", display());
  f->IsDecompiledDCU = true;
  f->IsLibraryFile = true;
  f->FileDCU = "/dcu/folder/Lib.dcu";
  EXPECT_EQ(GetFileType(f), "DeCompiled Library");
  TkvReportRow* row = AddFileItemToTreeList(reports.vstLib, nullptr, "/temp/Lib.pas", 2);
  // The row is added from a path and a level alone, so the link to the file, which the location
  // cell needs, is set by hand.
  FileRec(*row).PasFile = f;
  EXPECT_EQ(reports.vstLib.CellText(*row, 3), "/dcu/folder/");
  TkvReportRow* unitRow = AddFileItemToTreeList(reports.vstUnits, nullptr, "/temp/Lib.pas", 2);
  FileRec(*unitRow).PasFile = f;
  EXPECT_EQ(reports.vstUnits.CellText(*unitRow, 3), "/temp/");
}

// Flags are added and never cleared, so each step shows that the newer flag wins over those
// already set. The precedence is thus the reverse of the order here: project, main, local,
// library, system.
TEST(FileReportTexts, GetFileTypeTakesTheFirstMatchingFlag) {
  TkvRun run;
  TkvPasFile* f = TkvPasFile::Create(run, "", nullptr);
  EXPECT_EQ(GetFileType(nullptr), "");
  EXPECT_EQ(GetFileType(f), "");
  f->IsSystemFile = true;
  EXPECT_EQ(GetFileType(f), "System");
  f->IsLibraryFile = true;
  EXPECT_EQ(GetFileType(f), "Library");
  f->IsBaseCodeFile = true;
  EXPECT_EQ(GetFileType(f), "Local");
  f->IsMainFile = true;
  EXPECT_EQ(GetFileType(f), "Main");
  f->IsProjectFile = true;
  EXPECT_EQ(GetFileType(f), "Project");
}

TEST(FileReportTexts, ProgressRoundsHalvesToEvenAndStopsAt100) {
  struct Case {
    int32_t lines, reached;
    const char* text;
  };
  const Case cases[] = {{0, 5, ""},     {3, 4, "100%"}, {3, 3, "100%"}, {2, 1, "50%"},
                        {4, 1, "26%"},  {3, 1, "34%"},  {8, 1, "13%"},  {10, 0, "0%"},
                        {200, 1, "1%"}, {1000, 5, "1%"}};
  for (const Case& c : cases) {
    TFileNodeRec rec;
    // Process rows keep the total in Count and the line reached in Loc.
    rec.Count = c.lines;
    rec.Loc = c.reached;
    EXPECT_EQ(ProcessProgressText(rec), c.text) << c.lines << " " << c.reached;
  }
}

// A level has no fixed look of its own: level 3 is maroon in vstMiss but gray in vstProcess, and
// level 5 differs between vstUnits and vstLib in one flag.
TEST(FileReportViews, PalettesFollowTheTree) {
  TkvSummaryTree summary;
  TkvFileReports reports(&summary, nullptr);
  struct Case {
    TkvReportTree* tree;
    int32_t level;
    TkvRowStyle style;
  };
  const Case cases[] = {
      {&reports.vstUnits, 1, {false, true, kNavy}},
      {&reports.vstUnits, 5, {false, false, kMaroon}},
      {&reports.vstLib, 5, {false, true, kMaroon}},
      {&reports.vstMiss, 1, {false, false, kNavy}},
      {&reports.vstMiss, 3, {false, false, kMaroon}},
      {&reports.vstMiss, 4, {true, false, kBlack}},
      {&reports.vstProcess, 3, {false, false, kGray}},
  };
  for (const Case& c : cases) {
    TkvReportRow* row = AddItemToTreeList(*c.tree, nullptr, "x", c.level);
    EXPECT_EQ(c.tree->StyleOf(*row), c.style) << c.tree->Name() << " " << c.level;
  }
  // Sort settings as they stand after construction. A tree with kNoColumn keeps its rows in the
  // order they were added until a header is clicked.
  EXPECT_EQ(reports.vstProcess.SortColumn(), 1);
  EXPECT_EQ(reports.vstUnits.SortColumn(), 2);
  EXPECT_EQ(reports.vstUnits.SortDirection(), TkvSortDirection::Descending);
  EXPECT_EQ(reports.vstLocal.SortColumn(), 0);
  EXPECT_EQ(reports.vstLib.SortColumn(), TkvReportTree::kNoColumn);
  EXPECT_EQ(reports.vstMiss.SortColumn(), TkvReportTree::kNoColumn);
}

}  // namespace
}  // namespace korvane
