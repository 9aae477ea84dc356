#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Findings.h"
#include "analysis/ReportTree.h"
#include "log/DisplayType.h"

namespace korvane {

class TKVDisplay;
class TkvPasFile;
class TkvRun;
class TkvSummaryTree;
class TkvTokenScan;
class TkvFileWatcher;

// The record of an insight row: a unit heading, or one finding below it.
struct TInsightNodeRec {
  std::string Text;
  std::string File;
  int32_t Line = 0;  // 1-based, on disk; 0 on a heading
  // Where the viewer opens: the analysed file and its 0-based line.
  TkvPasFile* SourceFile = nullptr;
  int32_t LineNum = -1;
  bool IsParent = false;
  int32_t Level = 0;
};

inline const TInsightNodeRec& InsightRec(const TkvReportRow& aRow) {
  return RecordOf<TInsightNodeRec>(aRow);
}

// The findings of a run, one tree per kind: a row per unit that holds
// findings, a row per finding below it. Built once when the run has ended.
class TkvInsightReports {
 public:
  TkvInsightReports(TkvSummaryTree* aSummary, TKVDisplay* aDisplay);
  ~TkvInsightReports();
  TkvInsightReports(const TkvInsightReports&) = delete;
  TkvInsightReports& operator=(const TkvInsightReports&) = delete;

  TkvReportTree vstUnusedUses{"vstUnusedUses"};
  TkvReportTree vstInitOnlyUses{"vstInitOnlyUses"};
  TkvReportTree vstUsesToImpl{"vstUsesToImpl"};
  TkvReportTree vstUnusedDecls{"vstUnusedDecls"};
  TkvReportTree vstUnitCycles{"vstUnitCycles"};

  // The trees in AllFindingKinds order.
  std::array<TkvReportTree*, 5> Trees() {
    return {&vstUnusedUses, &vstInitOnlyUses, &vstUsesToImpl, &vstUnusedDecls, &vstUnitCycles};
  }
  TkvReportTree& TreeOf(TkvFindingKind aKind) { return *Trees()[static_cast<size_t>(aKind)]; }

  // The findings the trees show, in FindInsights order.
  const std::vector<TkvFinding>& Findings() const { return FFindings; }

  // Opens the file viewer on an analysed file at a 0-based line; without a
  // window the request is logged.
  std::function<void(TkvPasFile* aFile, int32_t aLineNum)> OpenFileViewer;

  // What the run about to start should tell of each file it has analysed,
  // so that Build need not read the files again.
  TkvFileWatcher* Watch(const TkvRun& aRun);
  // Works the findings out from the run and fills the trees and the
  // summary counts. Failures are logged as "BuildInsights: ".
  void Build(const TkvRun& aRun);
  // A double-click: opens the viewer at the focused finding's line.
  void DblClick(const TkvReportTree& vst);
  void Clear();

 private:
  void SetUpTree(TkvReportTree& vst);
  void Fill();
  void Log(const std::string& aText, DISPLAY_TYPE aLevel) const;

  TkvSummaryTree* FSummary;
  TKVDisplay* FDisplay;
  std::vector<TkvFinding> FFindings;
  // What the run told of its files so far.
  std::unique_ptr<TkvTokenScan> FScan;
};

}  // namespace korvane
