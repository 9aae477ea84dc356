#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "analysis/ReportRows.h"
#include "analysis/ReportTree.h"

namespace korvane {

class TKVDisplay;
class TkvDFMFile;
class TkvPasFile;
class TkvPasUses;
class TkvSummaryTree;

// The file category as reports name it: "Project", "Main", "Local",
// "Library", "System" or "", with "DeCompiled " in front for a file made
// from a compiled unit.
std::string GetFileType(const TkvPasFile* aPasFile);

// What the reports show of a loaded form file.
struct TkvFormFacts {
  int32_t Lines = 0;
  int32_t ProcessLine = 0;
  int32_t RefCount = 0;
};

// The process percentage ("" when the file has no lines) and the share of
// the cell its bar covers, from a process-tree row.
std::string ProcessProgressText(const TFileNodeRec& aRec);
double ProcessProgressFraction(const TFileNodeRec& aRec);
// The progress bar's outer and inner colours (both kSkyBlue on a selected row).
inline constexpr TkvRgb kProgressOuter{179, 255, 102};
inline constexpr TkvRgb kProgressInner{221, 255, 187};

// The file reports: what the analysis loaded and from where. Builders only
// add rows and refresh them, so rebuilding reaches the same rows; each
// builder sorts and announces its tree once, and logs its own failures.
class TkvRun;

class TkvFileReports {
 public:
  TkvFileReports(TkvSummaryTree* aSummary, TKVDisplay* aDisplay);
  TkvFileReports(const TkvFileReports&) = delete;
  TkvFileReports& operator=(const TkvFileReports&) = delete;

  TkvReportTree vstProcess{"vstProcess"};
  TkvReportTree vstUnits{"vstUnits"};
  TkvReportTree vstProjects{"vstProjects"};
  TkvReportTree vstLocal{"vstLocal"};
  TkvReportTree vstLib{"vstLib"};
  TkvReportTree vstSystem{"vstSystem"};
  TkvReportTree vstMiss{"vstMiss"};

  // "Track Process": the process tree focuses the file in process.
  bool TrackProcess = true;
  // The code-object trees whose rows the "Pascal Code" summary row counts;
  // an unset tree counts no rows.
  std::array<const TkvReportTree*, 8> CodeTrees{};

  // The run whose files the builders report; without one they add nothing.
  TkvRun* Run = nullptr;

  // The tree called `aName` ("vstUnits", ...), or nullptr.
  TkvReportTree* FindTree(const std::string& aName);

  void BuildProcessTree(const std::string& aFileName, int32_t aLineCount, int32_t aLineNum,
                        int32_t aOrder);
  void BuildUnitTreeList(TkvPasFile* kvPasFile);
  void BuildLibraryTreeList();
  void BuildMissUnitsList();
  // The "Pascal Code" summary row: the rows of the code trees, less the
  // heading of each. The missing list writes it, and so does the end of a
  // build of the code trees, which follow the missing list.
  void CountPascalCode();

 private:
  void LogError(const char* aName, const std::exception& e) const;
  static TkvFormFacts Facts(const TkvDFMFile* aForm);
  // Finds or adds the form row of `aFile` under `aRow`, tied to the form.
  TkvReportRow* FormRow(TkvReportTree& vst, TkvReportRow* aRow, TkvPasFile* aFile);
  // Finds or adds the form row of `aFile` under `aRow` and fills it; returns
  // the form's lines.
  int32_t FillFormRow(TkvReportTree& vst, TkvReportRow* aRow, TkvPasFile* aFile);
  // Gives a unit row its file, lines and references, and its form row;
  // returns the lines of both.
  int32_t FillUnitRow(TkvReportTree& vst, TkvReportRow* aRow, TkvPasFile* aFile);
  TkvReportRow* UsesEntryRow(TkvReportRow* aUsesUnits, TkvReportRow* aProject,
                             const TkvPasUses& aEntry);

  TkvSummaryTree* FSummary;
  TKVDisplay* FDisplay;
};

}  // namespace korvane
