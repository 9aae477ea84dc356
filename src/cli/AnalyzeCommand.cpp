#include "cli/AnalyzeCommand.h"

#include <chrono>
#include <string>

#include "analysis/AnalysisDriver.h"
#include "analysis/FileReports.h"
#include "analysis/FormReports.h"
#include "analysis/ReportTree.h"
#include "analysis/Settings.h"
#include "analysis/SummaryTree.h"
#include "log/KvDisplay.h"
#include "log/SharedRoutines.h"
#include "log/UiHooks.h"
#include "pascal/run/Run.h"

namespace korvane {

namespace {

// Without a window the command line keeps the progress timer itself: the
// parser yields through these hooks, and every 500 ms a tick runs.
class CommandLineUi : public UiHooks {
 public:
  CommandLineUi(TkvAnalysisDriver& driver, TKVDisplay* display, std::FILE* progress)
      : driver_(driver), display_(display), progress_(progress) {}
  ~CommandLineUi() override {
    if (progress_ && shown_) std::fputs("\n", progress_);
  }

  void ProcessEvents() override {
    auto now = std::chrono::steady_clock::now();
    if (now - lastTick_ < std::chrono::milliseconds(500)) return;
    lastTick_ = now;
    if (driver_.TimerEnabled) driver_.tmParseTimer();
    if (!progress_ || !display_) return;
    std::fprintf(progress_, "\r\033[K%s  line %s  units %zu  missing %zu",
                 display_->FFileInProcess.c_str(),
                 FormatThousands(display_->FLineInProcess + 1).c_str(),
                 driver_.Run().GlobalUnitList.size(), driver_.Run().GlobalMissUnitList.size());
    std::fflush(progress_);
    shown_ = true;
  }

 private:
  TkvAnalysisDriver& driver_;
  TKVDisplay* display_;
  std::FILE* progress_;
  std::chrono::steady_clock::time_point lastTick_ = std::chrono::steady_clock::now();
  bool shown_ = false;
};

void ApplyOptions(const AnalyzeOptions& o, TkvSettings& s) {
  if (!o.ini.empty())
    s.InitFolderFrom(o.ini);
  else
    s.InitFolder();
  // The command line reads the configuration but never rewrites it.
  s.cbxSaveSet = false;
  if (!o.folder.empty()) {
    s.rbSingleProj = false;
    s.edSrcPrjFolder = o.folder;
    s.lbxPrj.clear();
  } else {
    s.rbSingleProj = true;
    s.edProjFile = o.project;
  }
  if (o.searchPathGiven) {
    s.lbxSearchPath = o.searchPath;
    s.cbxSearchPathEnabled = true;
  }
  if (o.systemPathGiven) {
    s.lbxSysPath = o.systemPath;
    s.cbxSysPathEnabled = true;
  }
  if (!o.base.empty()) {
    s.rbUserBase = true;
    s.edBasePath = o.base;
  }
  if (o.noLibSubdirs) s.cbxSubFolders = false;
  if (o.noSysSubdirs) s.cbxSysSubFolders = false;
  if (o.noBaseSubdirs) s.cbxBaseSubFolders = false;
  if (o.noFullScan) s.cbxFullScan = false;
  if (o.noRefAll) s.cbxRefAll = false;
  if (o.noOwnRef) s.cbxOwnRef = false;
  if (!o.temp.empty()) s.edTempDir = o.temp;
  s.cbxAutoUpdate = false;
}

const TkvReportTree* ReportTree(const std::string& name, TkvFileReports& reports,
                                TkvFormReports& forms, TkvSummaryTree& summary) {
  if (name == "summary") return &summary.vstMain;
  if (name == "process") return &reports.vstProcess;
  if (name == "units") return &reports.vstUnits;
  if (name == "projects") return &reports.vstProjects;
  if (name == "local") return &reports.vstLocal;
  if (name == "libraries") return &reports.vstLib;
  if (name == "system") return &reports.vstSystem;
  if (name == "missing") return &reports.vstMiss;
  if (name == "form-objects") return &forms.vstDFMObj;
  if (name == "form-types") return &forms.vstDFMType;
  if (name == "form-members") return &forms.vstDFMMem;
  if (name == "form-code") return &forms.vstDFMData;
  if (name == "form-values") return &forms.vstDFMValues;
  return nullptr;
}

}  // namespace

const std::vector<std::string>& AnalyzeReportNames() {
  static const std::vector<std::string> names = {
      "summary", "process",      "units",      "projects",     "local",     "libraries",  "system",
      "missing", "form-objects", "form-types", "form-members", "form-code", "form-values"};
  return names;
}

int RunAnalyzeCommand(const AnalyzeOptions& options, TKVDisplay* display, std::FILE* out,
                      std::FILE* err) {
  TkvSettings settings(display, GetDateTimeStamp());
  ApplyOptions(options, settings);
  TkvSummaryTree summary(display);
  TkvFileReports reports(&summary, display);
  TkvFormReports forms(&summary, display);
  TkvAnalysisDriver driver(settings, reports, summary, display);
  driver.Run().DefinitionsFile = options.definitionsFile;
  driver.FormReports = &forms;

  int status = 0;
  {
    CommandLineUi ui(driver, display, options.showProgress ? err : nullptr);
    SetUiHooks(&ui);
    driver.StartProcess();
    SetUiHooks(nullptr);
  }
  for (const std::string& problem : driver.Problems)
    std::fprintf(err, "korvane-cli: %s\n", problem.c_str());
  if (!driver.FStarted) {
    // The settings checks logged why; that text is the last one written.
    std::fprintf(err, "korvane-cli: the analysis could not start: %s\n",
                 display ? display->LogMessage.c_str() : "");
    status = 1;
  } else if (!driver.FailureMessage.empty()) {
    std::fprintf(err, "korvane-cli: %s\n", driver.FailureMessage.c_str());
    status = 1;
  }
  if (driver.FStarted && options.afterAnalysis) {
    int explored = options.afterAnalysis(driver.Run());
    if (status == 0) status = explored;
  } else if (driver.FStarted) {
    std::string text;
    for (const std::string& name : options.reports) {
      const TkvReportTree* tree = ReportTree(name, reports, forms, summary);
      if (!tree) continue;
      text += "== " + name + " ==\n";
      WriteReportText(*tree, text);
    }
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
  }
  driver.ClearProcess();
  return status;
}

}  // namespace korvane
