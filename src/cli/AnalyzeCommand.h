#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace korvane {

class TKVDisplay;
class TkvAnalysisDriver;
class TkvCodeReports;
class TkvFileReports;
class TkvFormReports;
class TkvInsightReports;
class TkvSettings;
class TkvSummaryTree;

struct AnalyzeOptions {
  std::string project;  // one project file, or
  std::string folder;   // every project below a folder
  std::string ini;      // configuration file; "" for Korvane.ini beside the program
  bool searchPathGiven = false;
  std::vector<std::string> searchPath;
  bool systemPathGiven = false;
  std::vector<std::string> systemPath;
  std::string base;
  // A project file's configuration and platform; "" for its own defaults.
  std::string config;
  std::string platform;
  // Unit scope names and conditional defines, ";"-separated, on top of the
  // project file's; "" leaves those of the configuration file.
  std::string unitScopes;
  std::string defines;
  // Print the settings each project is analysed with before the reports.
  bool showSettings = false;
  bool noLibSubdirs = false;
  bool noSysSubdirs = false;
  bool noBaseSubdirs = false;
  bool noFullScan = false;
  bool noRefAll = false;
  bool noOwnRef = false;
  std::string temp;
  // Keep the run's analysis folder below the temporary folder.
  bool keepTemp = false;
  // The definitions file; "" for kvdefs.ini beside the program.
  std::string definitionsFile;
  // Threads the analysis may use; 0 for the configuration's (one per core
  // unless it says otherwise).
  int jobs = 0;
  std::vector<std::string> reports = {"summary"};
  // "text", "json" for one JSON document, or "sarif" for a SARIF log of
  // the findings.
  std::string format = "text";
  // Finding kinds ("unused-uses", ...) any finding of which makes the
  // command end with status 3.
  std::vector<std::string> failOn;
  // Show a progress line on `progress` while the analysis runs.
  bool showProgress = false;
};

// The report names `korvane-cli analyze --report` takes, besides
// kInsightsReport.
const std::vector<std::string>& AnalyzeReportNames();
// The report that stands for every finding kind.
inline constexpr const char* kInsightsReport = "insights";
// The output formats `korvane-cli analyze --format` takes.
const std::vector<std::string>& AnalyzeFormatNames();

// An ended analysis with its reports, as the window holds them.
struct AnalysisResult {
  TkvSettings& settings;
  TkvAnalysisDriver& driver;
  TkvSummaryTree& summary;
  TkvFileReports& files;
  TkvFormReports& forms;
  TkvCodeReports& code;
  TkvInsightReports& insights;
};

// Runs one analysis with `options`, tells its problems on `err` and, when
// it started, hands the ended analysis to `aShow` before freeing it.
// Returns 0 when the analysis ran to its end, 1 when it could not start or
// a project could not be loaded.
int RunAnalysis(const AnalyzeOptions& options, TKVDisplay* display, std::FILE* err,
                const std::function<void(const AnalysisResult&)>& aShow);

// Runs one analysis and prints the chosen reports to `out`. Returns 0 when
// the analysis ran to its end, 1 when it could not start or a project could
// not be loaded (told on `err`), 3 when it found something of a kind that
// `failOn` names.
int RunAnalyzeCommand(const AnalyzeOptions& options, TKVDisplay* display, std::FILE* out,
                      std::FILE* err);

}  // namespace korvane
