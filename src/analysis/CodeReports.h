#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "analysis/ReportTree.h"

namespace korvane {

class TKVDisplay;
class TkvPasBaseObject;
class TkvRun;
class TkvSummaryTree;
struct TNodeRec;

// The record of a row in the code-object and hard-coded data reports. A row
// keeps copies of the texts: declarations that agree in name, type and kind
// share one row, and the reference views find them again by these texts.
struct TObjNodeRec {
  std::string Name;
  std::string FType;
  std::string FClassName;
  std::string FObjectType;
  int32_t RefCount = 0;
  bool IsParent = false;
  int32_t Level = 0;
};

using TObjRow = TkvRecordRow<TObjNodeRec>;

inline TObjNodeRec& ObjRec(TkvReportRow& aRow) {
  return RecordOf<TObjNodeRec>(aRow);
}
inline const TObjNodeRec& ObjRec(const TkvReportRow& aRow) {
  return RecordOf<TObjNodeRec>(aRow);
}

// Row helpers of the object and data trees. `aParentNode`/`Node` is a row or
// nullptr (or the root) for the top level. Failures are logged through the
// tree's display at dsError with the helper's name; finders then give
// nullptr, and the adding helpers add nothing.

// The first direct child of `aParentNode` named `aName` (case ignored).
TkvReportRow* FindObjectNodeByName(TkvReportTree& vst, TkvReportRow* aParentNode,
                                   const std::string& aName);
// The first direct child of `aParentNode` that agrees with `aObj` in name,
// type text and kind text, each compared blind to case.
TkvReportRow* FindNodeByObjectNameType(TkvReportTree& vst, TkvReportRow* aParentNode,
                                       const TkvPasBaseObject* aObj);
// A heading row: Name is `aText`, IsParent set.
TkvReportRow* AddParent_ToPasObjectTree(TkvReportTree& vst, TkvReportRow* Node,
                                        const std::string& aText, int32_t aLevel);
// A row with the object's texts and reference count; nullptr for no object.
TkvReportRow* AddItem_ToPasObjectTree(TkvReportTree& vst, TkvReportRow* Node,
                                      const TkvPasBaseObject* aObj, int32_t aLevel);
// Zeroes RefCount of the row and every row below it.
void ResetPasObjTreeCounters(TkvReportTree& vst, TkvReportRow* aParentNode);

// What a report builder shows while it runs: the progress label's text and
// a gauge over the items it walks.
class TkvBuildProgress {
 public:
  virtual ~TkvBuildProgress() = default;
  // Shows the gauge with the range 0..aMax.
  virtual void ShowGauge(int32_t aMax) = 0;
  // Moves the gauge and shows `aLabel`.
  virtual void StepGauge(int32_t aPosition, const char* aLabel) = 0;
  virtual void HideGauge() = 0;
};

// The code reports: every referred declaration by kind in seven trees, the
// names that resolved nowhere, and the literals written in routine bodies,
// summed over every file of the run. Rebuilding resets the counts and adds
// them up again; rows once added stay until Clear.
class TkvCodeReports {
 public:
  TkvCodeReports(TkvSummaryTree* aSummary, TKVDisplay* aDisplay);
  TkvCodeReports(const TkvCodeReports&) = delete;
  TkvCodeReports& operator=(const TkvCodeReports&) = delete;

  TkvReportTree vstTypes{"vstTypes"};
  TkvReportTree vstVars{"vstVars"};
  TkvReportTree vstConsts{"vstConsts"};
  TkvReportTree vstMembers{"vstMembers"};
  TkvReportTree vstMethods{"vstMethods"};
  TkvReportTree vstProps{"vstProps"};
  TkvReportTree vstObj{"vstObj"};
  TkvReportTree vstLeftUndef{"vstLeftUndef"};
  TkvReportTree vstData{"vstData"};

  // The seven object trees in the order their kinds are tried.
  std::array<TkvReportTree*, 7> ObjectTrees() {
    return {&vstTypes, &vstVars, &vstConsts, &vstMembers, &vstMethods, &vstProps, &vstObj};
  }

  // The run whose files are reported; without one the builders add nothing.
  TkvRun* Run = nullptr;
  // Where the builders show their progress; may be nullptr.
  TkvBuildProgress* Progress = nullptr;

  // The reference views a double-click opens; until a viewer is there, the
  // request is logged.
  std::function<void(const std::string& aObject, const std::string& aFType,
                     const std::string& aFObjectType)>
      OpenFileViewer_ObjRef;
  std::function<void(const std::string& aObject, const std::string& aFObjectType)>
      OpenFileViewer_DataRef;
  std::function<void(const std::string& aObject)> OpenFileViewer_Undef;

  void BuildObjectRefList();
  void BuildUndefList();
  void BuildDataList();

  // Double-clicks: each opens the view for the tree's focused row.
  void ObjDblClick(const TkvReportTree& vst);
  void DataDblClick();
  void UndefDblClick();

  // Empties every tree.
  void Clear();

 private:
  void LogError(const char* aBuilder, const std::exception& e) const;
  void LogInfo(const std::string& aText) const;
  void ShowGauge(int32_t aMax);
  void HideGauge();
  // Writes a tree's row count (less its heading) to a summary row when the
  // tree has more than its heading.
  static void SetSummaryCount(const TkvReportTree& vst, TNodeRec* aRec);
  void RepaintSummary();

  TkvSummaryTree* FSummary;
  TKVDisplay* FDisplay;
  // A builder is running; one started from inside it (the event loop runs
  // while it builds) would add the counts twice.
  bool FBuilding = false;
};

}  // namespace korvane
