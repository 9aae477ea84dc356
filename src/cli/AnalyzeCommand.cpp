/*
 * Runs one analysis without a window and writes its result as text, JSON or SARIF.
 * RunAnalyzeCommand expands and checks the requested names, then calls RunAnalysis, which lays the
 * options over the stored configuration, builds the report objects and the driver, and starts the
 * run. Those objects live on RunAnalysis's stack and are only lent to a callback, so all output
 * has to be produced inside it. Problems go to the error stream, which keeps them apart from the
 * report output.
 */
#include "cli/AnalyzeCommand.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "analysis/AnalysisDriver.h"
#include "analysis/CodeReports.h"
#include "analysis/FileReports.h"
#include "analysis/FormReports.h"
#include "analysis/InsightReports.h"
#include "analysis/ProjectSettings.h"
#include "analysis/ReportTree.h"
#include "analysis/Settings.h"
#include "analysis/SummaryTree.h"
#include "cli/InsightsOutput.h"
#include "cli/ReportJson.h"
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
  // Either pointer may be null, and then no progress is printed. The driver is held by reference
  // and must outlive this object.
  CommandLineUi(TkvAnalysisDriver& driver, TKVDisplay* display, std::FILE* progress)
      : driver_(driver), display_(display), progress_(progress) {}
  // The progress line is redrawn in place and has no newline of its own; this one makes later
  // messages start on a fresh line. A run that never drew the line gets no blank one.
  ~CommandLineUi() override {
    if (progress_ && shown_) std::fputs("\n", progress_);
  }

  void ProcessEvents() override {
    auto now = std::chrono::steady_clock::now();
    // Calls may come at any rate; those too close to the last accepted tick return at once. With
    // that tick at 0 ms, calls at 200 and 499 ms are dropped, and one at 500 ms prints and
    // restarts the interval.
    if (now - lastTick_ < std::chrono::milliseconds(500)) return;
    lastTick_ = now;
    // The window's timer is not run: the lists it builds as the analysis
    // goes would make what is printed depend on when a tick falls.
    if (!progress_ || !display_) return;
    std::fprintf(progress_, "\r\033[K%s  line %s  units %zu  missing %zu",
                 display_->FFileInProcess.c_str(),
                 FormatThousands(display_->FLineInProcess + 1).c_str(),
                 driver_.Run().GlobalUnitList.size(), driver_.Run().GlobalMissUnitList.size());
    // Without a newline, a buffered stream could hold the text back until much later.
    std::fflush(progress_);
    shown_ = true;
  }

 private:
  TkvAnalysisDriver& driver_;
  TKVDisplay* display_;
  std::FILE* progress_;
  // Counting from construction means that a run shorter than half a second shows no progress at
  // all.
  std::chrono::steady_clock::time_point lastTick_ = std::chrono::steady_clock::now();
  bool shown_ = false;
};

// The configuration is loaded first because the options are laid over it: most options that were
// not given leave the loaded value alone. Loading it later would overwrite what the user typed.
void ApplyOptions(const AnalyzeOptions& o, TkvSettings& s) {
  if (!o.ini.empty())
    s.InitFolderFrom(o.ini);
  else
    s.InitFolder();
  // The command line reads the configuration but never rewrites it.
  s.cbxSaveSet = false;
  // A folder wins when both a folder and a project are given. The project list is emptied so that
  // no earlier entries remain beside the folder.
  if (!o.folder.empty()) {
    s.rbSingleProj = false;
    s.edSrcPrjFolder = o.folder;
    s.lbxPrj.clear();
  } else {
    s.rbSingleProj = true;
    s.edProjFile = o.project;
  }
  // The separate flag tells an empty path that was given from no path at all: the first replaces
  // the configured folders with none, the second keeps them. The path is also enabled, since
  // SettingsJson, for one, shows a disabled path as empty.
  if (o.searchPathGiven) {
    s.lbxSearchPath = o.searchPath;
    s.cbxSearchPathEnabled = true;
    s.SearchPathOrigin = "command line";
  }
  if (o.systemPathGiven) {
    s.lbxSysPath = o.systemPath;
    s.cbxSysPathEnabled = true;
    s.SystemPathOrigin = "command line";
  }
  // Unlike their neighbours, these two are assigned even when empty, so a configuration or
  // platform held in the settings before does not survive.
  s.edConfig = o.config;
  s.edPlatform = o.platform;
  if (!o.unitScopes.empty()) {
    s.edUnitScopes = o.unitScopes;
    s.UnitScopesOrigin = "command line";
  }
  if (!o.defines.empty()) {
    s.edDefines = o.defines;
    s.DefinesOrigin = "command line";
  }
  if (!o.base.empty()) {
    s.rbUserBase = true;
    s.edBasePath = o.base;
  }
  // These switches can only turn a setting off; one that the configuration has already turned off
  // stays off without them.
  if (o.noLibSubdirs) s.cbxSubFolders = false;
  if (o.noSysSubdirs) s.cbxSysSubFolders = false;
  if (o.noBaseSubdirs) s.cbxBaseSubFolders = false;
  if (o.noFullScan) s.cbxFullScan = false;
  if (o.noRefAll) s.cbxRefAll = false;
  if (o.noOwnRef) s.cbxOwnRef = false;
  if (!o.temp.empty()) s.edTempDir = o.temp;
  if (o.keepTemp) s.cbxKeepTemp = true;
  // Zero and negative counts leave the configured number of threads in place.
  if (o.jobs > 0) s.edJobs = o.jobs;
  s.cbxAutoUpdate = false;
}

// Finds the tree for a report name; the pointer borrows from the objects behind `r` and lasts no
// longer than they do. The names here must match AnalyzeReportNames: one listed there but not
// handled here would give null, and both report writers skip null without a message.
const TkvReportTree* ReportTree(const std::string& name, const AnalysisResult& r) {
  // The result is const, but its members are references, so the objects behind them can still be
  // bound as non-const.
  TkvFileReports& reports = r.files;
  TkvFormReports& forms = r.forms;
  TkvCodeReports& code = r.code;
  TkvSummaryTree& summary = r.summary;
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
  if (name == "types") return &code.vstTypes;
  if (name == "variables") return &code.vstVars;
  if (name == "constants") return &code.vstConsts;
  if (name == "members") return &code.vstMembers;
  if (name == "methods") return &code.vstMethods;
  if (name == "units-used") return &code.vstProps;
  if (name == "others") return &code.vstObj;
  if (name == "undefined") return &code.vstLeftUndef;
  if (name == "data") return &code.vstData;
  if (TkvFindingKind kind; FindingKindByName(name, kind)) return &r.insights.TreeOf(kind);
  return nullptr;
}

// The finding kinds among the report names.
std::vector<TkvFindingKind> FindingKindsOf(const std::vector<std::string>& aNames) {
  // Order and repeats are kept and other names are dropped: "summary" followed by "unused-uses"
  // gives just the one kind.
  std::vector<TkvFindingKind> kinds;
  for (const std::string& name : aNames)
    if (TkvFindingKind kind; FindingKindByName(name, kind)) kinds.push_back(kind);
  return kinds;
}

// The folder that finding locations are given relative to: the base folder
// when one is set, else the project's folder.
std::string BaseFolderOf(const TkvSettings& s) {
  // The flag alone is not enough: with an empty base path the choice falls through to the
  // project's own location.
  if (s.rbUserBase && !s.edBasePath.empty()) return s.edBasePath;
  if (!s.rbSingleProj) return s.edSrcPrjFolder;
  // Made absolute before the parent is taken, because a bare file name has an empty parent.
  // Started in /work, "Main.dpr" gives /work and "app/Main.dpr" gives /work/app.
  return std::filesystem::absolute(s.edProjFile).parent_path().string();
}

// Each project's effective settings, every value with where it came from.
nlohmann::ordered_json EffectiveJson(const std::vector<TkvEffectiveSettings>& all) {
  // Created explicitly as an array, so that no projects print as [] and not as null.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  const auto list = [](const std::vector<TkvSettingEntry>& entries) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const TkvSettingEntry& e : entries)
      a.push_back({{"value", JsonText(e.value)}, {"origin", JsonText(e.origin)}});
    return a;
  };
  for (const TkvEffectiveSettings& e : all) {
    nlohmann::ordered_json j;
    j["project"] = JsonText(e.project);
    j["mainSource"] = JsonText(e.mainSource);
    j["config"] = JsonText(e.config);
    j["platform"] = JsonText(e.platform);
    j["searchPath"] = list(e.searchPath);
    j["systemPath"] = list(e.systemPath);
    j["includePath"] = list(e.includePath);
    j["defines"] = list(e.defines);
    j["unitScopes"] = list(e.unitScopes);
    j["units"] = list(e.units);
    nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
    for (const std::string& w : e.warnings) warnings.push_back(JsonText(w));
    j["warnings"] = std::move(warnings);
    // The key is present only when there is an error, so a reader tests for the key and not for an
    // empty text.
    if (!e.error.empty()) j["error"] = JsonText(e.error);
    out.push_back(std::move(j));
  }
  return out;
}

// The options the analysis ran with, after the configuration file and the
// command line were both applied.
nlohmann::ordered_json SettingsJson(const TkvSettings& s, const AnalyzeOptions& o,
                                    const nlohmann::ordered_json& effective) {
  nlohmann::ordered_json j;
  const auto list = [](const std::vector<std::string>& folders) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const std::string& f : folders) a.push_back(JsonText(f));
    return a;
  };
  j["projects"] = list(s.lbxPrj);
  // A disabled path is written as an empty list even when the settings still hold folders for it.
  // The system path and the base folder below follow the same rule.
  j["searchPath"] = list(s.cbxSearchPathEnabled ? s.lbxSearchPath : std::vector<std::string>());
  j["searchSubFolders"] = s.cbxSubFolders;
  j["systemPath"] = list(s.cbxSysPathEnabled ? s.lbxSysPath : std::vector<std::string>());
  j["systemSubFolders"] = s.cbxSysSubFolders;
  j["baseFolder"] = JsonText(s.rbUserBase ? s.edBasePath : std::string());
  j["baseSubFolders"] = s.cbxBaseSubFolders;
  j["fullScan"] = s.cbxFullScan;
  j["refAll"] = s.cbxRefAll;
  j["ownRef"] = s.cbxOwnRef;
  j["tempFolder"] = JsonText(s.edTempDir);
  j["definitionsFile"] = JsonText(o.definitionsFile);
  j["effective"] = effective;
  return j;
}

// Sections follow the order of the request, and a name given twice is printed twice. Findings are
// written from their report tree here, whereas ReportsJson takes them from the finding records.
std::string ReportsText(const AnalyzeOptions& o, const AnalysisResult& r) {
  std::string text;
  if (o.showSettings) {
    text += "== settings ==\n";
    for (const TkvEffectiveSettings& e : r.driver.Effective) text += EffectiveSettingsText(e);
  }
  for (const std::string& name : o.reports) {
    const TkvReportTree* tree = ReportTree(name, r);
    if (!tree) continue;
    text += "== " + name + " ==\n";
    WriteReportText(*tree, text);
  }
  return text;
}

std::string ReportsJson(const AnalyzeOptions& o, const TkvSettings& s, const AnalysisResult& r) {
  nlohmann::ordered_json doc;
  doc["project"] = JsonText(s.rbSingleProj ? s.edProjFile : s.edSrcPrjFolder);
  doc["settings"] = SettingsJson(s, o, EffectiveJson(r.driver.Effective));
  // Starts as an object so that an empty request prints {} and not null. Since names are keys, a
  // repeated report appears once.
  nlohmann::ordered_json reports = nlohmann::ordered_json::object();
  for (const std::string& name : o.reports) {
    // Finding kinds have to be tested before ReportTree, which knows them too and would give their
    // display tree in place of the records.
    if (TkvFindingKind kind; FindingKindByName(name, kind))
      reports[name] = FindingsJson(r.insights.Findings(), {kind});
    else if (const TkvReportTree* tree = ReportTree(name, r))
      reports[name] = ReportTreeJson(*tree);
  }
  doc["reports"] = std::move(reports);
  return doc.dump(2) + "\n";
}

}  // namespace

// Built once, on the first call; the reference stays valid until the program ends. The fixed names
// come first and the finding kinds follow in the order of AllFindingKinds.
const std::vector<std::string>& AnalyzeReportNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = {
        "summary",     "process", "units",        "projects",   "local",        "libraries",
        "system",      "missing", "form-objects", "form-types", "form-members", "form-code",
        "form-values", "types",   "variables",    "constants",  "members",      "methods",
        "units-used",  "others",  "undefined",    "data"};
    for (TkvFindingKind kind : AllFindingKinds) all.push_back(FindingKindName(kind));
    return all;
  }();
  return names;
}

// RunAnalyzeCommand compares only with "sarif" and "json" and writes text for anything else, so a
// format added here needs a branch there.
const std::vector<std::string>& AnalyzeFormatNames() {
  static const std::vector<std::string> names = {"text", "json", "sarif"};
  return names;
}

int RunAnalysis(const AnalyzeOptions& options, TKVDisplay* display, std::FILE* err,
                const std::function<void(const AnalysisResult&)>& aShow) {
  // Declaration order matters: the driver refers to the settings and reports, and the reports to
  // the summary. Locals are destroyed in reverse, so each goes before what it points to.
  TkvSettings settings(display, GetDateTimeStamp());
  ApplyOptions(options, settings);
  TkvSummaryTree summary(display);
  TkvFileReports reports(&summary, display);
  TkvFormReports forms(&summary, display);
  TkvCodeReports code(&summary, display);
  TkvInsightReports insights(&summary, display);
  TkvAnalysisDriver driver(settings, reports, summary, display);
  driver.Run().DefinitionsFile = options.definitionsFile;
  driver.FormReports = &forms;
  driver.CodeReports = &code;
  // The findings load every unit the project's own uses clauses name: only
  // when asked for.
  if (!FindingKindsOf(options.reports).empty() || options.format == "sarif" ||
      !options.failOn.empty())
    driver.InsightReports = &insights;

  int status = 0;
  {
    // The inner block ends the progress line before the problems below are printed. The hooks are
    // cleared inside it because they hold the address of `ui`, which dies at the brace.
    CommandLineUi ui(driver, display, options.showProgress ? err : nullptr);
    SetUiHooks(&ui);
    driver.StartProcess();
    SetUiHooks(nullptr);
  }
  for (const std::string& problem : driver.Problems)
    std::fprintf(err, "korvane-cli: %s\n", problem.c_str());
  for (const std::string& problem : driver.DFMUnitList.Problems)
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
  // A failed run has no reports worth reading; its reason stands alone.
  if (driver.FStarted && status == 0)
    aShow(AnalysisResult{settings, driver, summary, reports, forms, code, insights});
  // Reached after failed runs as well as good ones, and only once the callback has returned, so a
  // callback must not keep references to the result.
  driver.ClearProcess();
  return status;
}

int RunAnalyzeCommand(const AnalyzeOptions& aOptions, TKVDisplay* display, std::FILE* out,
                      std::FILE* err) {
  // Copied because the report list is rewritten. RunAnalysis must see the expanded names, as it
  // decides from them whether findings are collected: it does not recognise "insights" itself.
  AnalyzeOptions options = aOptions;
  // "insights" stands for every kind, in their order, where it is named.
  std::vector<std::string> reports;
  for (const std::string& name : aOptions.reports) {
    if (name != kInsightsReport) {
      reports.push_back(name);
      continue;
    }
    for (TkvFindingKind kind : AllFindingKinds) reports.push_back(FindingKindName(kind));
  }
  options.reports = std::move(reports);
  // Checked before the run, so a mistyped kind ends the command at once and not after a long
  // analysis.
  std::vector<TkvFindingKind> failKinds;
  for (const std::string& name : options.failOn) {
    TkvFindingKind kind;
    if (!FindingKindByName(name, kind)) {
      std::fprintf(err, "korvane-cli: unknown finding kind '%s'\n", name.c_str());
      return 1;
    }
    failKinds.push_back(kind);
  }
  // Set from inside the callback; it stays false when the run fails, since the callback is then
  // not called.
  bool failed = false;
  const int status = RunAnalysis(options, display, err, [&](const AnalysisResult& all) {
    std::string text;
    if (options.format == "sarif") {
      // Without a finding kind among the reports, the log holds them all.
      std::vector<TkvFindingKind> kinds = FindingKindsOf(options.reports);
      // A request for "summary" alone names no kind, and the log then covers every one.
      if (kinds.empty()) kinds.assign(AllFindingKinds.begin(), AllFindingKinds.end());
      text = SarifLog(all.insights.Findings(), kinds, BaseFolderOf(all.settings)).dump(2) + "\n";
    } else {
      text = options.format == "json" ? ReportsJson(options, all.settings, all)
                                      : ReportsText(options, all);
    }
    // Written by length, so a zero byte in the text does not cut the output short.
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
    for (const TkvFinding& f : all.insights.Findings())
      if (std::find(failKinds.begin(), failKinds.end(), f.Kind) != failKinds.end()) failed = true;
  });
  // A failed run keeps its own status; 3 is given only after a complete one. The findings count
  // even when no chosen report shows them: "summary" with a matching kind in `failOn` still ends
  // with 3, after its output was written.
  if (status == 0 && failed) {
    std::fprintf(err, "korvane-cli: findings of a kind given to --fail-on were found\n");
    return 3;
  }
  return status;
}

}  // namespace korvane
