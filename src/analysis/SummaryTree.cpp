/*
 * Builds a fixed tree of summary rows from one table and keeps, for each entry, a pointer to its
 * row and to its record. The constructor sets the display, then the columns, then adds the rows in
 * table order. Counts are changed directly in the records, which the column lambdas read when
 * asked for text; such a write does not pass through the tree, so Repaint has to tell the view.
 */
#include "analysis/SummaryTree.h"

#include <exception>
#include <vector>

#include "log/KvDisplay.h"
#include "log/SharedRoutines.h"

namespace korvane {

namespace {

// Zero and negative values give an empty cell, so a row without results shows no number.
std::string Grouped(int64_t aValue) {
  return aValue > 0 ? FormatThousands(aValue) : std::string();
}

// Needs a row made with a TNodeRec, as AddMainRow makes them.
const TNodeRec& Rec(const TkvReportRow& aRow) {
  return RecordOf<TNodeRec>(aRow);
}

// One summary row: its text, parent, level, section flag and the two
// members that hold it.
struct TMainRowDef {
  const char* Text;
  // A pointer to member rather than to a row: the table is static, while each tree object has rows
  // of its own.
  TkvReportRow* TkvSummaryTree::*Parent;
  // Not the depth: "Projects & Files" lies below "Analysis Process" and both have level 0.
  int32_t Level;
  bool IsParent;
  TkvReportRow* TkvSummaryTree::*Node;
  TNodeRec* TkvSummaryTree::*Rec;
};

using S = TkvSummaryTree;
// The null member pointer marks a top-level row; LoadMainList tests it before use.
constexpr TkvReportRow* TkvSummaryTree::*kTop = nullptr;

// A parent must stand above its children, since LoadMainList reads the parent's row from the
// member that the earlier entry filled. Each entry has to pair the two members of the same row, or
// a count would show up on the wrong line.
const TMainRowDef kMainRows[] = {
    {"Settings", kTop, 0, true, &S::nSettings, &S::rSettings},
    {"Project Source", &S::nSettings, 2, false, &S::nProj_Src, &S::rProj_Src},
    {"Code Base", &S::nSettings, 2, false, &S::nProj_Base, &S::rProj_Base},
    {"Libraries", &S::nSettings, 2, false, &S::nProj_Lib, &S::rProj_Lib},
    {"System", &S::nSettings, 2, false, &S::nProj_Sys, &S::rProj_Sys},
    {"Options", &S::nSettings, 2, false, &S::nProj_Opt, &S::rProj_Opt},
    {"Analysis Process", kTop, 0, true, &S::nProcess, &S::rProcess},
    {"Build", &S::nProcess, 1, false, &S::nBuild, &S::rBuild},
    {"Projects & Files", &S::nProcess, 0, true, &S::nFiles, &S::rFiles},
    {"Projects", &S::nFiles, 2, false, &S::nProj, &S::rProj},
    {"Local", &S::nFiles, 2, false, &S::nLocal, &S::rLocal},
    {"Libraries", &S::nFiles, 2, false, &S::nMainLib, &S::rMainLib},
    {"System", &S::nFiles, 2, false, &S::nMainSys, &S::rMainSys},
    {"Missing", &S::nFiles, 2, false, &S::nMainMiss, &S::rMainMiss},
    {"Unit Graph", &S::nFiles, 2, false, &S::nUnitGraph, &S::rUnitGraph},
    {"Pascal Code", &S::nProcess, 0, true, &S::nCode, &S::rCode},
    {"Types", &S::nCode, 2, false, &S::nTypes, &S::rTypes},
    {"Variables", &S::nCode, 2, false, &S::nVars, &S::rVars},
    {"Methods", &S::nCode, 2, false, &S::nMethods, &S::rMethods},
    {"Constants", &S::nCode, 2, false, &S::nConsts, &S::rConsts},
    {"Members", &S::nCode, 2, false, &S::nMembers, &S::rMembers},
    {"Units", &S::nCode, 2, false, &S::nUnits, &S::rUnits},
    {"Others", &S::nCode, 2, false, &S::nOthers, &S::rOthers},
    {"Undefined", &S::nCode, 2, false, &S::nMainUndef, &S::rMainUndef},
    {"Forms & Modules", &S::nProcess, 0, true, &S::nForms, &S::rForms},
    {"Data Types", &S::nForms, 2, false, &S::nDFMData, &S::rDFMData},
    {"Object Members", &S::nForms, 2, false, &S::nDFMMemb, &S::rDFMMemb},
    {"Object Types", &S::nForms, 2, false, &S::nDFMTypes, &S::rDFMTypes},
    {"Object Code", &S::nForms, 2, false, &S::nDFMDataC, &S::rDFMDataC},
    {"Object Data", &S::nForms, 2, false, &S::nDFMDataV, &S::rDFMDataV},
    {"Hard Coded Data", &S::nProcess, 0, true, &S::nHardData, &S::rHardData},
    {"Insights", &S::nProcess, 0, true, &S::nInsights, &S::rInsights},
    {"Unused Uses", &S::nInsights, 2, false, &S::nUnusedUses, &S::rUnusedUses},
    {"Initialization-Only Uses", &S::nInsights, 2, false, &S::nInitOnlyUses, &S::rInitOnlyUses},
    {"Uses To Implementation", &S::nInsights, 2, false, &S::nUsesToImpl, &S::rUsesToImpl},
    {"Unused Declarations", &S::nInsights, 2, false, &S::nUnusedDecls, &S::rUnusedDecls},
    {"Unit Cycles", &S::nInsights, 2, false, &S::nUnitCycles, &S::rUnitCycles},
};

}  // namespace

// The display goes in first, because AddMainRow reports a failed row through it.
TkvSummaryTree::TkvSummaryTree(TKVDisplay* aDisplay) {
  vstMain.SetDisplay(aDisplay);
  SetUpView();
  LoadMainList();
}

void TkvSummaryTree::SetUpView() {
  vstMain.Columns = {
      {"", 0, true, TkvAlign::Left, [](const TkvReportRow& r) { return Rec(r).Name; }, {}},
      {"Count",
       1,
       true,
       TkvAlign::Left,
       [](const TkvReportRow& r) { return Grouped(Rec(r).Count); },
       {},
       {},
       kBlack,
       kBlack,
       true},
      {"Lines of Code",
       2,
       true,
       TkvAlign::Left,
       [](const TkvReportRow& r) { return Grouped(Rec(r).Loc); },
       {},
       {},
       kBlack,
       kBlack,
       true},
  };
  vstMain.Palette = {{false, true, kBlack}, {false, true, kNavy},  {false, false, kBlack},
                     {false, false, kGray}, {false, false, kNavy}, {false, false, kMaroon}};
  vstMain.LevelOf = [](const TkvReportRow& r) { return Rec(r).Level; };
}

void TkvSummaryTree::LoadMainList() {
  vstMain.BeginUpdate();
  for (const TMainRowDef& def : kMainRows) {
    // If the parent row failed, its member is null and the children are added with a null parent,
    // just as top-level rows are.
    TkvReportRow* parent = def.Parent ? this->*def.Parent : nullptr;
    TkvReportRow* row = def.IsParent ? AddParentToMainTree(parent, def.Text, def.Level)
                                     : AddNodeToMainTree(parent, def.Text, def.Level);
    this->*def.Node = row;
    // Points into the row, so it is valid only while the row lives; null when the row could not be
    // added.
    this->*def.Rec = row ? &RecordOf<TNodeRec>(*row) : nullptr;
  }
  vstMain.FullExpand();
  vstMain.EndUpdate();
}

// A failure is caught here so that one bad row does not stop the rest of the table; aName tells in
// the message which adder was called.
TkvReportRow* TkvSummaryTree::AddMainRow(TkvReportRow* Node, const std::string& aText,
                                         int32_t aLevel, bool aIsParent, const char* aName) {
  try {
    auto* row = vstMain.AddRow<TNodeRec>(Node);
    row->Rec.Name = aText;
    row->Rec.IsParent = aIsParent;
    row->Rec.Level = aLevel;
    return row;
  } catch (const std::exception& e) {
    TKVDisplay* display = vstMain.Display();
    if (display && display->Passes(DISPLAY_TYPE::dsWarning))
      display->Display(std::string(aName) + ": " + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvReportRow* TkvSummaryTree::AddParentToMainTree(TkvReportRow* Node, const std::string& aText,
                                                  int32_t aLevel) {
  return AddMainRow(Node, aText, aLevel, true, "AddParentToMainTree");
}

TkvReportRow* TkvSummaryTree::AddNodeToMainTree(TkvReportRow* Node, const std::string& aText,
                                                int32_t aLevel) {
  return AddMainRow(Node, aText, aLevel, false, "AddNodeToMainTree");
}

void TkvSummaryTree::ResetCounts() {
  vstMain.BeginUpdate();
  // An explicit stack instead of recursion. Starting from a copy of the root's children leaves the
  // root itself out; the order of visits does not matter.
  std::vector<TkvReportRow*> pending(vstMain.Root()->Children());
  while (!pending.empty()) {
    TkvReportRow* row = pending.back();
    pending.pop_back();
    TNodeRec& rec = RecordOf<TNodeRec>(*row);
    rec.Count = 0;
    rec.Loc = 0;
    pending.insert(pending.end(), row->Children().begin(), row->Children().end());
  }
  vstMain.EndUpdate();
}

// Changes no row itself: the empty update pair is the signal to the view.
void TkvSummaryTree::Repaint() {
  vstMain.BeginUpdate();
  vstMain.EndUpdate();
}

}  // namespace korvane
