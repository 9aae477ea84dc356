#pragma once

#include <cstdint>
#include <string>

#include "analysis/ReportTree.h"

namespace korvane {

class TKVDisplay;

// The record of a summary row.
struct TNodeRec {
  std::string Name;
  bool IsParent = false;
  int32_t Count = 0;
  int32_t Level = 0;
  int64_t Loc = 0;
};

// The main window's summary: one row per report with its count and lines of
// code, which the report builders write through the r… records.
class TkvSummaryTree {
 public:
  // Builds every row (LoadMainList) and expands them all.
  explicit TkvSummaryTree(TKVDisplay* aDisplay = nullptr);

  TkvReportTree vstMain{"vstMain"};

  // A section row or a plain row under `Node`; nullptr when it fails (the
  // failure is logged at dsWarning).
  TkvReportRow* AddParentToMainTree(TkvReportRow* Node, const std::string& aText, int32_t aLevel);
  TkvReportRow* AddNodeToMainTree(TkvReportRow* Node, const std::string& aText, int32_t aLevel);
  // Tells the view that counts changed.
  void Repaint();
  // Blanks every row's count and lines of code, as at start-up.
  void ResetCounts();

  TkvReportRow *nSettings = nullptr, *nProj_Src = nullptr, *nProj_Base = nullptr,
               *nProj_Lib = nullptr, *nProj_Sys = nullptr, *nProj_Opt = nullptr;
  TkvReportRow *nProcess = nullptr, *nBuild = nullptr, *nFiles = nullptr, *nProj = nullptr,
               *nLocal = nullptr, *nMainLib = nullptr, *nMainSys = nullptr, *nMainMiss = nullptr,
               *nUnitGraph = nullptr;
  TkvReportRow *nCode = nullptr, *nTypes = nullptr, *nVars = nullptr, *nMethods = nullptr,
               *nConsts = nullptr, *nMembers = nullptr, *nUnits = nullptr, *nOthers = nullptr,
               *nMainUndef = nullptr;
  TkvReportRow *nForms = nullptr, *nDFMData = nullptr, *nDFMMemb = nullptr, *nDFMTypes = nullptr,
               *nDFMDataC = nullptr, *nDFMDataV = nullptr, *nHardData = nullptr;
  TkvReportRow *nInsights = nullptr, *nUnusedUses = nullptr, *nInitOnlyUses = nullptr,
               *nUsesToImpl = nullptr, *nUnusedDecls = nullptr, *nUnitCycles = nullptr;

  TNodeRec *rSettings = nullptr, *rProj_Src = nullptr, *rProj_Base = nullptr, *rProj_Lib = nullptr,
           *rProj_Sys = nullptr, *rProj_Opt = nullptr;
  TNodeRec *rProcess = nullptr, *rBuild = nullptr, *rFiles = nullptr, *rProj = nullptr,
           *rLocal = nullptr, *rMainLib = nullptr, *rMainSys = nullptr, *rMainMiss = nullptr,
           *rUnitGraph = nullptr;
  TNodeRec *rCode = nullptr, *rTypes = nullptr, *rVars = nullptr, *rMethods = nullptr,
           *rConsts = nullptr, *rMembers = nullptr, *rUnits = nullptr, *rOthers = nullptr,
           *rMainUndef = nullptr;
  TNodeRec *rForms = nullptr, *rDFMData = nullptr, *rDFMMemb = nullptr, *rDFMTypes = nullptr,
           *rDFMDataC = nullptr, *rDFMDataV = nullptr, *rHardData = nullptr;
  TNodeRec *rInsights = nullptr, *rUnusedUses = nullptr, *rInitOnlyUses = nullptr,
           *rUsesToImpl = nullptr, *rUnusedDecls = nullptr, *rUnitCycles = nullptr;

 private:
  void SetUpView();
  void LoadMainList();
  TkvReportRow* AddMainRow(TkvReportRow* Node, const std::string& aText, int32_t aLevel,
                           bool aIsParent, const char* aName);
};

}  // namespace korvane
