/*
 * Takes an analysis from START to finished reports, and can stop it, clear it and make ready for
 * another. AnalyzeProject loads and parses the projects in one long call, while timer ticks and
 * STOP arrive through the event loop in between and share its state: the run's halt flag,
 * FInProcess and tmParseObj. A halt is a request that the loops test between steps, not an abort.
 * When loading ends, BuildAllLists fills the report trees. FStarted then blocks a new start until
 * NewAnalysis has emptied the reports and the run, in that order.
 */
#include "analysis/AnalysisDriver.h"

#include <algorithm>
#include <filesystem>

#include "analysis/FileReports.h"
#include "analysis/FormReports.h"
#include "analysis/InsightReports.h"
#include "analysis/ProjectSettings.h"
#include "analysis/ReportRows.h"
#include "analysis/Settings.h"
#include "analysis/SummaryTree.h"
#include "log/FilePaths.h"
#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "log/SharedRoutines.h"
#include "log/UiHooks.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// The rebuild comes on the tick after 60 counted ones, so on every 61st tick.
constexpr int32_t kTicksPerInteractiveRebuild = 60;
constexpr int32_t kProjectRowLevel = 4;

}  // namespace

// The driver owns the run; the reports get a bare pointer to it, which the destructor takes back.
TkvAnalysisDriver::TkvAnalysisDriver(TkvSettings& aSettings, TkvFileReports& aReports,
                                     TkvSummaryTree& aSummary, TKVDisplay* aDisplay)
    : FRun(std::make_unique<TkvRun>()),
      FSettings(aSettings),
      FReports(aReports),
      FSummary(aSummary),
      FDisplay(aDisplay) {
  FReports.Run = FRun.get();
}

// The reports outlive the run they point to, so their pointers are cleared here, but only where
// they still name this run: one set to another run since then is left alone.
TkvAnalysisDriver::~TkvAnalysisDriver() {
  if (FReports.Run == FRun.get()) FReports.Run = nullptr;
  if (FRun->FormLoader == &DFMUnitList) FRun->FormLoader = nullptr;
  if (CodeReports && CodeReports->Run == FRun.get()) {
    CodeReports->Run = nullptr;
    CodeReports->Progress = nullptr;
  }
}

void TkvAnalysisDriver::Changed() {
  if (OnChange) OnChange();
}

void TkvAnalysisDriver::StartProcess() {
  // FStarted stays true after a run has ended, so a second START does nothing until NewAnalysis
  // resets it. A folder that cannot be set up returns before OnRunning, with the driver's own
  // state unchanged.
  if (FInProcess || FStarted) return;
  if (!FSettings.SetFolder() || !FSettings.SetTempPath()) return;
  if (OnRunning) OnRunning();
  AnalyzeProject();
}

// Copies the settings onto a project file between its creation and LoadFile, so that they are in
// place when loading begins. The two flags at the end are read again later: LoadOwnUses follows
// such files, and NoteUnitsNotPascal skips them because the project loop reports them itself.
void TkvAnalysisDriver::SetUpProject(TkvPasFile* file, const TkvEffectiveSettings& effective) {
  const TkvSettings& s = FSettings;
  file->FSearchPath = Values(effective.searchPath);
  file->FSearchInSubDir = s.cbxSubFolders;
  file->FSystemSearchPath = Values(effective.systemPath);
  file->FSystemSearchInSubDir = s.cbxSysSubFolders;
  file->FBuild = BuildOptionsOf(effective);
  // A single project "/work/app/main.dpr" gives "/work/app/"; otherwise the chosen source folder
  // is taken, with its closing delimiter added if it has none.
  file->ProjectBaseFolder =
      IncludeTrailingDelimiter(s.rbSingleProj ? ExtractFilePath(s.edProjFile) : s.edSrcPrjFolder);
  file->UserBaseFolder = s.rbUserBase ? s.edBasePath : std::string();
  file->FUserBaseSearchInSubDir = s.cbxBaseSubFolders;
  file->FLinkRef = file->FLoadUses = file->FLoadDFM = file->FLoadInclude = true;
  file->FFullScan = s.cbxFullScan;
  file->FRefAll = s.cbxRefAll;
  file->FOwnRef = s.cbxOwnRef;
  file->FTempDir = AnalysisTempFolder();
  file->IsMainFile = true;
  file->IsProjectFile = true;
}

void TkvAnalysisDriver::AnalyzeProject() {
  FInAnalyze = true;
  try {
    if (FDisplay) FDisplay->Display("AnalyzeProject Start", DISPLAY_TYPE::dsInfo);
    LastUnitCount = LastUsesCount = LastMissCount = 0;
    for (TkvReportTree* tree : {&FReports.vstUnits, &FReports.vstMiss, &FReports.vstLib})
      tree->Clear();
    if (CodeReports) {
      CodeReports->vstLeftUndef.Clear();
      CodeReports->vstObj.Clear();
    }
    ProgressText = "Initializing Process...";
    ProgressVisible = true;
    if (FDisplay) {
      // Kept so that RemoveAnalysisFolder can move the log back out of the temporary folder before
      // deleting it.
      FLogPathBefore = FDisplay->LogPath();
      FDisplay->SetLogPath(AnalysisTempFolder() + "/");
    }
    // From here StopProcess accepts a STOP and the ticks report progress.
    FInProcess = true;
    FStarted = true;
    FRun->FormLoader = &DFMUnitList;
    FRun->SetJobs(unsigned(std::max(0, FSettings.edJobs)));
    FRun->FileWatcher = InsightReports ? InsightReports->Watch(*FRun) : nullptr;
    Changed();

    // A single project replaces the list, so that the code below has one path for both modes.
    if (FSettings.rbSingleProj) FSettings.lbxPrj = {FSettings.edProjFile};
    Effective.clear();
    for (const std::string& entry : ExpandProjectGroups(FSettings.lbxPrj, FSettings))
      Effective.push_back(EffectiveSettings(FSettings, entry));
    // The rows of all usable projects are added before the first one loads, so the tree shows the
    // whole job from the start. Projects with an error get no row, as the loop below passes over
    // them too.
    for (const TkvEffectiveSettings& effective : Effective) {
      if (!effective.error.empty()) continue;
      TkvReportRow* row =
          AddParentToTreeList(FReports.vstUnits, nullptr, effective.mainSource, kProjectRowLevel);
      if (row) FileRec(*row).Meta = true;
    }

    for (const TkvEffectiveSettings& effective : Effective) {
      if (FDisplay)
        for (const std::string& warning : effective.warnings)
          FDisplay->Display("AnalyzeProject: " + warning, DISPLAY_TYPE::dsWarning);
      if (!effective.error.empty()) {
        Problems.push_back(effective.error);
        if (FDisplay)
          FDisplay->Display("AnalyzeProject: " + effective.error, DISPLAY_TYPE::dsWarning);
        continue;
      }
      const std::string& entry = effective.mainSource;
      if (FDisplay)
        FDisplay->Display("AnalyzeProject [Load Project] " + entry, DISPLAY_TYPE::dsInfo);
      TkvPasFile* file = TkvPasFile::Create(*FRun, entry, FDisplay);
      kvFileTest = tmParseObj = file;
      SetUpProject(file, effective);
      // The projects not reached keep a row without a PasFile, which BuildAllProjectsTree skips.
      if (FRun->IsHalted()) break;
      file->LoadFile(entry);
      // The row was added under effective.mainSource but is looked up by the file's own name, so
      // the two must match. If they do not, the exception ends the whole run, not just this
      // project.
      TkvReportRow* row = FindUnitNodeByFileName(FReports.vstUnits, nullptr, file->FileName, true);
      if (!row) throw KvError("Project File Not Found! " + file->FileName);
      FileRec(*row).PasFile = file;
      TimerEnabled = true;
      Changed();
      file->Parse();
      // Tested before FUnit, so that a file left half parsed by a STOP counts neither as analysed
      // nor as a problem.
      if (FRun->IsHalted()) break;
      if (file->FUnit) {
        ++AnalysedProjects;
      } else {
        Problems.push_back(file->FileName + " is not a Pascal source file");
        if (FDisplay)
          FDisplay->Display("AnalyzeProject: " + Problems.back(), DISPLAY_TYPE::dsWarning);
      }
      FReports.BuildUnitTreeList(file);
    }
    // Done while FInProcess is still true, so that a STOP can end this loading as well.
    if (InsightReports && !FRun->IsHalted()) LoadOwnUses();
    FRun->FileWatcher = nullptr;
    // Units read ahead that the analysis never asked for are freed now.
    FRun->StopPreReading();
    // Loading is over: from here StopProcess returns at once, and the builders below run to their
    // end.
    FInProcess = false;
    if (!FRun->IsHalted()) {
      NoteUnitsNotPascal();
      TellProblems();
    }

    if (FRun->IsHalted()) {
      ProgressText = "Process Stopped By User";
      if (FDisplay)
        FDisplay->Display("AnalyzeProject: Process Stopped By User", DISPLAY_TYPE::dsInfo);
      Changed();
      // After a STOP the lists are built only if the user agrees, and BuildAllLists then leaves
      // out the insight reports.
      if (Ui().Ask("Process Stoped. Update Lists?", false, TMsgAnswer::Yes) == TMsgAnswer::Yes)
        BuildAllLists(false);
    } else {
      BuildAllLists(false);
      ProgressText = "Code Analysis Completed";
      if (FDisplay)
        FDisplay->Display("AnalyzeProject: Code Analysis Completed", DISPLAY_TYPE::dsInfo);
    }
  } catch (const std::exception& e) {
    // An exception may come before the normal path has detached the watcher and ended the reading
    // ahead, so both are done here too.
    FRun->FileWatcher = nullptr;
    FRun->StopPreReading();
    TimerEnabled = false;
    FailureMessage = std::string("AnalyzeProject: ") + e.what();
    if (FDisplay) FDisplay->Display(FailureMessage, DISPLAY_TYPE::dsError);
  }
  TimerEnabled = false;
  StartCaption = "CLOSE";
  ParseGaugeVisible = false;
  ResetUpdateGauge();
  FInAnalyze = false;
  Changed();
}

void TkvAnalysisDriver::NoteUnitsNotPascal() {
  for (const auto& file : FRun->GlobalUnitList) {
    // A project file was already judged in the project loop, a file with FUnit did parse, and one
    // without lines has no text to judge.
    if (file->IsProjectFile || file->FUnit || file->Lines.empty()) continue;
    Problems.push_back(file->FileName + " is not a Pascal source file");
    if (FDisplay) FDisplay->Display("AnalyzeProject: " + Problems.back(), DISPLAY_TYPE::dsWarning);
  }
}

void TkvAnalysisDriver::ResetUpdateGauge() {
  iTimer = 0;
  // -1 stands for no countdown, the same value a tick sets when automatic updates are off.
  UpdateGauge = -1;
  UpdateCountdown.clear();
}

void TkvAnalysisDriver::TellProblems() {
  if (!Problems.empty()) {
    constexpr size_t kShown = 10;
    std::string text;
    // The box lists at most ten problems: 13 give ten lines and "... and 3 more".
    for (size_t i = 0; i < Problems.size() && i < kShown; ++i) text += Problems[i] + "\n";
    if (Problems.size() > kShown)
      text += "... and " + std::to_string(Problems.size() - kShown) + " more\n";
    ShowWarningBox(text);
  }
  // An earlier failure message is kept, as it tells more than this general one.
  if (AnalysedProjects == 0 && FailureMessage.empty()) {
    FailureMessage = "AnalyzeProject: No Project Could Be Analysed";
    if (FDisplay) FDisplay->Display(FailureMessage, DISPLAY_TYPE::dsWarning);
  }
}

// Asks first, then sets the halt and returns; AnalyzeProject is still on the stack and ends at its
// next halt test. Clearing FInProcess here makes a second STOP do nothing.
void TkvAnalysisDriver::StopProcess() {
  if (!FInProcess || FRun->IsHalted()) return;
  if (Ui().Ask("Terminated Process?", false, TMsgAnswer::Yes) != TMsgAnswer::Yes) return;
  if (FDisplay) FDisplay->Display("Stoping Analysis Process", DISPLAY_TYPE::dsInfo);
  TimerEnabled = false;
  // Before the first project file exists there is no file to halt through.
  if (tmParseObj)
    tmParseObj->Halt();
  else
    FRun->GlobalHalt = true;
  FInProcess = false;
  StopEnabled = false;
  Changed();
}

// The order matters: rows hold pointers to files of the run, so the trees are emptied first, then
// the driver's and the display's own references, and the files go last.
void TkvAnalysisDriver::ClearProcess() {
  for (TkvReportTree* tree :
       {&FReports.vstProcess, &FReports.vstUnits, &FReports.vstProjects, &FReports.vstLocal,
        &FReports.vstLib, &FReports.vstSystem, &FReports.vstMiss})
    tree->Clear();
  if (FormReports) FormReports->Clear();
  if (CodeReports) CodeReports->Clear();
  if (InsightReports) InsightReports->Clear();
  kvFileTest = tmParseObj = nullptr;
  // The display's progress fields name a file about to be freed.
  if (FDisplay) {
    FDisplay->FProgressOwner = nullptr;
    FDisplay->FFileInProcess.clear();
    FDisplay->FLineInProcess = FDisplay->FLineCount = FDisplay->FUnitOrder = 0;
  }
  FRun->InitGlobals();
  FRun->ClearUnitList();
  try {
    DFMUnitList.ClearDFMList();
  } catch (const std::exception& e) {
    if (FDisplay)
      FDisplay->Display(std::string("ClearProcess: ") + e.what(), DISPLAY_TYPE::dsError);
  }
  FRun->FormLoader = nullptr;
  if (FStarted && !FSettings.cbxKeepTemp) RemoveAnalysisFolder();
}

void TkvAnalysisDriver::RemoveAnalysisFolder() {
  // A copy, because AnalysisTempFolder() gives access to the stored name itself, which the last
  // line empties. A second call then finds no folder and returns.
  const std::string folder = AnalysisTempFolder();
  if (folder.empty()) return;
  // The log leaves the folder first, back to where it was written before.
  if (FDisplay && !FLogPathBefore.empty() && FDisplay->LogPath() != FLogPathBefore)
    FDisplay->SetLogPath(FLogPathBefore);
  std::error_code ec;
  // With an error code a folder that cannot be deleted gives a warning and no exception, so the
  // clearing goes on.
  std::filesystem::remove_all(folder, ec);
  if (ec && FDisplay)
    FDisplay->Display("RemoveAnalysisFolder: " + folder + ": " + ec.message(),
                      DISPLAY_TYPE::dsWarning);
  AnalysisTempFolder().clear();
}

void TkvAnalysisDriver::NewAnalysis() {
  if (!RunEnded()) return;
  // Must come before FStarted is reset: ClearProcess reads it to decide whether there is a
  // temporary folder to remove.
  ClearProcess();
  FSummary.ResetCounts();
  FStarted = FInProcess = false;
  TimerEnabled = false;
  StopEnabled = true;
  StartCaption = "START";
  ParseGaugeVisible = true;
  ParseGaugeMax = ParseGaugePos = 0;
  ProgressText.clear();
  ProgressVisible = false;
  ResetUpdateGauge();
  LastUsesCount = LastUnitCount = LastMissCount = 0;
  FailureMessage.clear();
  Problems.clear();
  AnalysedProjects = 0;
  Changed();
}

void TkvAnalysisDriver::tmParseTimer() {
  // A tick never nests into itself while a builder lets the event loop run.
  const bool wasEnabled = TimerEnabled;
  TimerEnabled = false;
  try {
    // After a halt a tick changes nothing, so it cannot write over the text about the stop.
    if (FRun->IsHalted()) {
      TimerEnabled = wasEnabled;
      return;
    }
    std::string message = FDisplay ? FDisplay->GetUserMessage() : std::string();
    if (!message.empty()) ProgressText = message;
    if (FInProcess && tmParseObj && FDisplay) {
      // A message from the display takes the place of the file and line for this tick.
      if (message.empty())
        ProgressText = "Analyzing File : " + FDisplay->FFileInProcess +
                       "   (Line: " + FormatThousands(FDisplay->FLineInProcess) + ")";
      FReports.BuildProcessTree(FDisplay->FFileInProcess, FDisplay->FLineCount,
                                FDisplay->FLineInProcess, FDisplay->FUnitOrder);
      if (tmParseObj->FInterface) {
        size_t uses = tmParseObj->FInterface->UsesList.Count();
        size_t units = FRun->GlobalUnitList.size();
        size_t missing = FRun->GlobalMissUnitList.size();
        // Ticks are frequent and these trees costly to build, so they are rebuilt only when the
        // number of uses, units or missing units has changed since the last tick.
        if (uses != LastUsesCount || units != LastUnitCount || missing != LastMissCount) {
          FReports.BuildUnitTreeList(tmParseObj);
          FReports.BuildLibraryTreeList();
          FReports.BuildMissUnitsList();
        }
        LastUsesCount = uses;
        LastUnitCount = units;
        LastMissCount = missing;
      }
      if (FSettings.cbxAutoUpdate) {
        // The gauge is taken before the step and the text after it: the first tick gives 60 and
        // "59", the 60th gives 1 and "0". The next one gives 0, rebuilds and starts over.
        UpdateGauge = kTicksPerInteractiveRebuild - iTimer;
        if (iTimer < kTicksPerInteractiveRebuild) {
          ++iTimer;
          UpdateCountdown = std::to_string(kTicksPerInteractiveRebuild - iTimer);
        } else {
          RebuildCodeAndForms();
          iTimer = 0;
        }
      } else {
        UpdateGauge = -1;
      }
    }
    Changed();
  } catch (const std::exception& e) {
    // A failed tick is only logged: the analysis it interrupted goes on, and the timer gets its
    // earlier state back below.
    if (FDisplay)
      FDisplay->Display(std::string("tmParseTimer: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  TimerEnabled = wasEnabled;
}

// Loads units that the files of our own name but that are not linked yet. It counts by index
// because growing the list would invalidate iterators; file stays valid, since the list holds
// pointers and moving them does not move the files.
void TkvAnalysisDriver::LoadOwnUses() {
  // Units of our own grow the list as they load; their entries are met too.
  for (size_t i = 0; i < FRun->GlobalUnitList.size() && !FRun->IsHalted(); ++i) {
    TkvPasFile* file = FRun->GlobalUnitList[i].get();
    if (!file->IsProjectFile && !file->IsMainFile && !file->IsBaseCodeFile) continue;
    // A file may lack either section, which gives a null list here.
    for (TkvPasUsesList* list :
         {file->FInterface ? &file->FInterface->UsesList : nullptr,
          file->FImplementation ? &file->FImplementation->UsesList : nullptr}) {
      if (!list) continue;
      for (size_t e = 0; e < list->Count() && !FRun->IsHalted(); ++e) {
        TkvPasUses* entry = (*list)[e];
        // Entries already linked to a file or known to be missing need no loading.
        if (entry->ObjectFile || entry->IsMiss) continue;
        // Loading names the entry's line as the file's line in process; the
        // file was read to its end.
        const int32_t processLine = file->ProcessLine;
        TkvUnitLoader(*file).LoadUsesUnit(entry);
        file->ProcessLine = processLine;
      }
    }
  }
}

void TkvAnalysisDriver::BuildAllProjectsTree() {
  try {
    // Building re-sorts the rows, so walk a copy of their order; the tree is
    // sorted once, when every project is built.
    TkvUpdateLock lock(FReports.vstUnits);
    const std::vector<TkvReportRow*> rows = FReports.vstUnits.Root()->Children();
    // The library and missing lists cover the whole run: they are built
    // once, after every project's tree.
    for (TkvReportRow* row : rows)
      if (TkvPasFile* file = FileRec(*row).PasFile) FReports.BuildUnitTreeList(file);
  } catch (const std::exception& e) {
    if (FDisplay)
      FDisplay->Display(std::string("BuildAllProjectsTree: ") + e.what(), DISPLAY_TYPE::dsError);
  }
}

void TkvAnalysisDriver::BuildDFMObjectRef() {
  if (FormReports) FormReports->BuildDFMObjectRef(DFMUnitList);
}

// The way to the code reports for the builders: each call sets their run, their progress target
// and the trees FReports knows about. It returns null when there are no code reports, so callers
// test the result.
TkvCodeReports* TkvAnalysisDriver::Code() {
  if (!CodeReports) return nullptr;
  CodeReports->Run = FRun.get();
  CodeReports->Progress = this;
  FReports.CodeTrees = {&CodeReports->vstTypes,   &CodeReports->vstVars,
                        &CodeReports->vstMethods, &CodeReports->vstConsts,
                        &CodeReports->vstMembers, &CodeReports->vstProps,
                        &CodeReports->vstObj,     &CodeReports->vstLeftUndef};
  return CodeReports;
}

// The halt is tested again before each builder, because the one before it may have let a STOP
// through. The count at the end is made in either case.
void TkvAnalysisDriver::RebuildCodeAndForms() {
  // The builders let the event loop run; a STOP met there ends the rebuild.
  if (TkvCodeReports* code = Code(); code && !FRun->IsHalted()) code->BuildObjectRefList();
  if (!FRun->IsHalted()) BuildDFMObjectRef();
  if (TkvCodeReports* code = Code(); code && !FRun->IsHalted()) code->BuildUndefList();
  if (TkvCodeReports* code = Code(); code && !FRun->IsHalted()) code->BuildDataList();
  FReports.CountPascalCode();
}

void TkvAnalysisDriver::ShowGauge(int32_t aMax) {
  ParseGaugeVisible = true;
  ParseGaugeMax = aMax;
  ParseGaugePos = 0;
  Changed();
}

void TkvAnalysisDriver::StepGauge(int32_t aPosition, const char* aLabel) {
  // Told only when something shows differently: this runs once per object.
  if (aPosition != ParseGaugePos || ProgressText != aLabel) {
    ParseGaugePos = aPosition;
    ProgressText = aLabel;
    ProgressVisible = true;
    Changed();
  }
}

// ProgressText stays, so the last label remains readable after the gauge is gone.
void TkvAnalysisDriver::HideGauge() {
  ParseGaugeVisible = false;
  ParseGaugeMax = ParseGaugePos = 0;
  Changed();
}

void TkvAnalysisDriver::BuildAllLists(bool IntervalTimer) {
  (void)IntervalTimer;  // callers pass it; every list is built either way
  // Builders let the event loop run, so a second call can arrive during the first; it is dropped.
  if (FInBuild) return;
  FInBuild = true;
  // Ticks grow the process tree only while they run, and a short analysis
  // may end before the first one: the end shows every file's final line.
  FReports.BuildProcessTree(std::string(), 0, 0, 0);
  BuildAllProjectsTree();
  FReports.BuildLibraryTreeList();
  FReports.BuildMissUnitsList();
  if (TkvCodeReports* code = Code()) {
    code->BuildUndefList();
    code->BuildObjectRefList();
  }
  BuildDFMObjectRef();
  if (TkvCodeReports* code = Code()) code->BuildDataList();
  // A stopped run has not resolved everything: its findings would be wrong.
  if (InsightReports && !FRun->IsHalted()) InsightReports->Build(*FRun);
  FReports.CountPascalCode();
  FSummary.Repaint();
  FInBuild = false;
  // The run counts as ended again ("New Analysis" is offered).
  Changed();
  YieldToUiNow();
}

}  // namespace korvane
