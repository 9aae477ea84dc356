#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CodeReports.h"
#include "analysis/ProjectSettings.h"
#include "forms/DFMUnitList.h"

namespace korvane {

class TKVDisplay;
class TkvFileReports;
class TkvFormReports;
class TkvInsightReports;
class TkvPasFile;
class TkvRun;
class TkvSettings;
class TkvSummaryTree;

// Runs the one analysis of a program run: the projects of the settings one
// after the other, the progress tick, stopping on request, and the report
// pass at the end. A window (or the command-line tool) shows its state and
// calls tmParseTimer every 500 ms while TimerEnabled is set.
class TkvAnalysisDriver : private TkvBuildProgress {
 public:
  TkvAnalysisDriver(TkvSettings& aSettings, TkvFileReports& aReports, TkvSummaryTree& aSummary,
                    TKVDisplay* aDisplay);
  // Units loaded later must not reach this run's form list.
  ~TkvAnalysisDriver() override;
  TkvAnalysisDriver(const TkvAnalysisDriver&) = delete;
  TkvAnalysisDriver& operator=(const TkvAnalysisDriver&) = delete;

  // START: checks the settings and runs the analysis; nothing happens while
  // one runs or after one ran in this program run.

  // The run this driver analyses into: its files, records and look-ups.
  TkvRun& Run() const { return *FRun; }

  void StartProcess();
  void AnalyzeProject();
  // STOP: asks "Terminated Process?" and halts the parse on Yes.
  void StopProcess();
  // Empties the reports and frees every file of the run.
  void ClearProcess();
  // Frees the ended run (ClearProcess) and returns to the state before the
  // first START, so that the settings can change and another analysis can
  // run in this program run. Nothing happens until a run has ended.
  void NewAnalysis();
  // An analysis was started and its project loop has returned (finished,
  // stopped or failed).
  // The report pass that "Update Now" runs after the end does not count as
  // ended: the files it walks must stay.
  bool RunEnded() const { return FStarted && !FInAnalyze && !FInBuild; }
  // BuildAllLists is on the stack.
  bool BuildingLists() const { return FInBuild; }
  // One progress tick.
  void tmParseTimer();
  void BuildAllLists(bool IntervalTimer);

  // What the window shows; it is told through OnChange when any of it changes.
  std::string ProgressText;  // the progress label
  bool ProgressVisible = false;
  bool TimerEnabled = false;
  bool StopEnabled = true;
  std::string StartCaption = "START";
  bool ParseGaugeVisible = true;
  // The parsing gauge's range 0..ParseGaugeMax (0: no range, just busy) and
  // position, which the report builders move.
  int32_t ParseGaugeMax = 0;
  int32_t ParseGaugePos = 0;
  int32_t UpdateGauge = -1;  // position of the small gauge (0..60), -1 hidden
  std::string UpdateCountdown;
  std::function<void()> OnChange;
  // Called when the analysis starts, so the window can switch to its
  // running state.
  std::function<void()> OnRunning;

  bool FStarted = false;
  bool FInProcess = false;
  TkvPasFile* kvFileTest = nullptr;
  TkvPasFile* tmParseObj = nullptr;
  int32_t iTimer = 0;
  size_t LastUsesCount = 0;
  size_t LastUnitCount = 0;
  size_t LastMissCount = 0;
  // Why the analysis ended early ("" when it ran to its end or was stopped).
  std::string FailureMessage;
  // Projects and used units of the run that are no Pascal source, each told
  // in a sentence, and how many projects could be analysed.
  std::vector<std::string> Problems;
  size_t AnalysedProjects = 0;
  // The settings each project of the run was analysed with (project groups
  // replaced by their projects).
  std::vector<TkvEffectiveSettings> Effective;
  // The form reports, when the owner shows them; built with the others.
  TkvFormReports* FormReports = nullptr;
  // The code reports, when the owner shows them; built with the others.
  TkvCodeReports* CodeReports = nullptr;
  // The findings of the run, when the owner shows them; built at its end.
  TkvInsightReports* InsightReports = nullptr;
  // The form files of the run; units load their forms through it.
  TkvDFMUnitList DFMUnitList;

 private:
  void Changed();
  // The small gauge and its countdown as before a run.
  void ResetUpdateGauge();
  void SetUpProject(TkvPasFile* file, const TkvEffectiveSettings& effective);
  // Tells the projects that are no Pascal source (a message box in the
  // window), and fails the run when no project could be analysed.
  void TellProblems();
  // Adds the used units that hold no unit (not Pascal text) to Problems.
  void NoteUnitsNotPascal();
  void BuildAllProjectsTree();
  // Loads every unit that the uses clauses of our own files name and no
  // name has needed yet, so that the findings see every uses entry.
  void LoadOwnUses();
  // Removes the run's analysis folder with everything in it.
  void RemoveAnalysisFolder();
  void BuildDFMObjectRef();
  // The code reports, tied to this run and to the progress display; nullptr
  // when the owner shows none.
  TkvCodeReports* Code();
  // The interactive rebuild of the code and form reports.
  void RebuildCodeAndForms();

  // TkvBuildProgress: the builders' label and gauge.
  void ShowGauge(int32_t aMax) override;
  void StepGauge(int32_t aPosition, const char* aLabel) override;
  void HideGauge() override;

  std::unique_ptr<TkvRun> FRun;
  TkvSettings& FSettings;
  TkvFileReports& FReports;
  TkvSummaryTree& FSummary;
  TKVDisplay* FDisplay;
  // AnalyzeProject is on the stack.
  bool FInAnalyze = false;
  bool FInBuild = false;
  // Where the log was written before the run moved it into its folder.
  std::string FLogPathBefore;
};

}  // namespace korvane
