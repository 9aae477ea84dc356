#pragma once

#include <exception>
#include <functional>
#include <string>

#include "analysis/ReportTree.h"

namespace korvane {

class TKVDisplay;
class TkvDFMUnitList;
class TkvSummaryTree;

// The form reports: kinds of form objects, their types, member names, and
// the member values that are identifiers (hard code) or anything else (hard
// values), summed over every form file of the run.
class TkvFormReports {
 public:
  TkvFormReports(TkvSummaryTree* aSummary, TKVDisplay* aDisplay);
  TkvFormReports(const TkvFormReports&) = delete;
  TkvFormReports& operator=(const TkvFormReports&) = delete;

  TkvReportTree vstDFMObj{"vstDFMObj"};
  TkvReportTree vstDFMType{"vstDFMType"};
  TkvReportTree vstDFMMem{"vstDFMMem"};
  TkvReportTree vstDFMData{"vstDFMData"};
  TkvReportTree vstDFMValues{"vstDFMValues"};

  // Opens the form reference view for a name and kind; without a window
  // (the command line, tests) the request is logged.
  std::function<void(const std::string& aObject, const std::string& aFType,
                     const std::string& aFObjectType)>
      OpenFileViewer_DFMObjRef;

  // Fills the five trees from the reference lists of every form file; a
  // rebuild resets the counts and adds them up again.
  void BuildDFMObjectRef(const TkvDFMUnitList& aForms);
  // A double-click on one of the five trees: opens the view for its
  // focused row.
  void DblClick(const TkvReportTree& vst);
  void Clear();

 private:
  void LogWarning(const std::string& aText) const;
  TkvSummaryTree* FSummary;
  TKVDisplay* FDisplay;
};

}  // namespace korvane
