/*
 * Shows the findings of a finished run in five trees, one per kind, and puts their counts into the
 * summary tree. Watch comes before the run and hands out a scan that gathers what the run tells of
 * its files; Build then works the findings out with that scan, and Fill rebuilds the rows from
 * FFindings. The columns are set up once in the constructor and read each row's TInsightNodeRec,
 * so a rebuild changes rows only.
 */
#include "analysis/InsightReports.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <map>

#include "analysis/FindingsScan.h"
#include "analysis/SummaryTree.h"
#include "log/KvDisplay.h"
#include "log/SharedRoutines.h"
#include "pascal/run/Run.h"

namespace korvane {

namespace {

// Two entries for the two levels Fill gives its rows: 0 for a unit heading, 1 for a finding.
const std::vector<TkvRowStyle> kInsightPalette = {{false, true, kBlack}, {false, false, kBlack}};

int CompareNumbers(int64_t a, int64_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

TkvInsightReports::TkvInsightReports(TkvSummaryTree* aSummary, TKVDisplay* aDisplay)
    : FSummary(aSummary), FDisplay(aDisplay) {
  for (TkvReportTree* vst : Trees()) {
    vst->SetDisplay(aDisplay);
    SetUpTree(*vst);
  }
}

void TkvInsightReports::SetUpTree(TkvReportTree& vst) {
  vst.Columns = {
      {"Finding",
       0,
       true,
       TkvAlign::Left,
       [](const TkvReportRow& r) { return InsightRec(r).Text; },
       {}},
      {"Line",
       1,
       true,
       TkvAlign::Right,
       [](const TkvReportRow& r) {
         return InsightRec(r).Line > 0 ? std::to_string(InsightRec(r).Line) : std::string();
       },
       [](const TkvReportRow& a, const TkvReportRow& b) {
         return CompareNumbers(InsightRec(a).Line, InsightRec(b).Line);
       },
       {},
       kBlack,
       kBlack,
       true},
      {"File",
       2,
       true,
       TkvAlign::Left,
       [](const TkvReportRow& r) { return InsightRec(r).File; },
       {}},
  };
  vst.StaticTextOf = [](const TkvReportRow& r) {
    // A heading shows how many findings it holds, such as "[3]".
    return InsightRec(r).IsParent ? "[" + FormatThousands(int64_t(r.ChildCount())) + "]"
                                  : std::string();
  };
  vst.HintOf = [](const TkvReportRow& r) { return InsightRec(r).File; };
  vst.Palette = kInsightPalette;
  vst.LevelOf = [](const TkvReportRow& r) { return InsightRec(r).Level; };
}

void TkvInsightReports::Log(const std::string& aText, DISPLAY_TYPE level) const {
  if (FDisplay && FDisplay->Passes(level)) FDisplay->Display(aText, level);
}

// Defined here because the header only declares TkvTokenScan, and the unique_ptr needs the whole
// type to delete it.
TkvInsightReports::~TkvInsightReports() = default;

TkvFileWatcher* TkvInsightReports::Watch(const TkvRun& aRun) {
  // FScan keeps ownership: the pointer returned is valid until the next Watch or Clear.
  FScan = std::make_unique<TkvTokenScan>(aRun);
  return FScan.get();
}

void TkvInsightReports::Build(const TkvRun& aRun) {
  try {
    const auto start = std::chrono::steady_clock::now();
    // FScan is null when no Watch came before, or when Clear has dropped the scan since.
    FFindings = FindInsights(aRun, FScan.get());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    Log("BuildInsights: " + std::to_string(FFindings.size()) + " findings in " +
            std::to_string(ms) + " ms",
        DISPLAY_TYPE::dsInfo);
  } catch (const std::exception& e) {
    // Without this, Fill would show the previous run's findings as if they belonged to this one.
    FFindings.clear();
    Log(std::string("BuildInsights: ") + e.what(), DISPLAY_TYPE::dsError);
  }
  Fill();
}

void TkvInsightReports::Fill() {
  for (TkvReportTree* vst : Trees()) {
    TkvUpdateLock lock(*vst);
    vst->Clear();
    // Rows per unit, in the findings' order.
    std::map<std::string, TkvReportRow*> units;
    for (const TkvFinding& f : FFindings) {
      // Each tree walks the full list and takes its own kind, so the map of headings starts empty
      // for each tree.
      if (&TreeOf(f.Kind) != vst) continue;
      // A reference into the map: setting it below records the heading, so later findings of the
      // unit join it even when others lie between. The heading's file is that of the unit's first
      // finding.
      TkvReportRow*& unit = units[f.Unit];
      if (!unit) {
        auto* row = vst->AddRow<TInsightNodeRec>(vst->Root());
        row->Rec.Text = f.Unit;
        row->Rec.File = f.File;
        row->Rec.IsParent = true;
        unit = row;
      }
      auto* row = vst->AddRow<TInsightNodeRec>(unit);
      row->Rec.Text = f.Message;
      row->Rec.File = f.File;
      row->Rec.Line = f.Line;
      // The viewer callback takes a non-const pointer. The row does not own the file, which must
      // outlive it for a double-click to work.
      row->Rec.SourceFile = const_cast<TkvPasFile*>(f.SourceFile);
      row->Rec.LineNum = f.LineNum;
      row->Rec.Level = 1;
    }
    vst->FullExpand();
  }
  if (!FSummary) return;
  const std::array<size_t, 5> counts = CountByKind(FFindings);
  // In AllFindingKinds order.
  TNodeRec* rows[] = {FSummary->rUnusedUses, FSummary->rInitOnlyUses, FSummary->rUsesToImpl,
                      FSummary->rUnusedDecls, FSummary->rUnitCycles};
  int64_t total = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    // A summary row that is null is passed over, but its count still enters the total: 3, 0, 2, 1
    // and 0 give 6.
    if (rows[i]) rows[i]->Count = static_cast<int32_t>(counts[i]);
    total += int64_t(counts[i]);
  }
  if (FSummary->rInsights) FSummary->rInsights->Count = static_cast<int32_t>(total);
  FSummary->Repaint();
}

void TkvInsightReports::DblClick(const TkvReportTree& vst) {
  try {
    const TkvReportRow* row = vst.FocusedRow();
    if (!row || InsightRec(*row).IsParent) return;
    const TInsightNodeRec& rec = InsightRec(*row);
    if (OpenFileViewer && rec.SourceFile)
      OpenFileViewer(rec.SourceFile, std::max(rec.LineNum, 0));
    else
      Log("OpenFileViewer: " + rec.File + ":" + std::to_string(rec.Line), DISPLAY_TYPE::dsInfo);
  } catch (const std::exception& e) {
    Log(vst.Name() + "DblClick: " + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

void TkvInsightReports::Clear() {
  FFindings.clear();
  FScan.reset();
  for (TkvReportTree* vst : Trees()) vst->Clear();
}

}  // namespace korvane
