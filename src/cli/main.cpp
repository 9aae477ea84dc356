/*
 * Reads the command line of a tool that analyses Pascal projects, source files and form files, and
 * hands the chosen subcommand to the function that runs it. Each subcommand binds its options to
 * local variables of main, which the parser fills by reference. After parsing, path options are
 * split and made absolute, and only then is the TKorvane object built, since its display changes
 * the current folder. That display goes to each Run function together with stdout and stderr, and
 * the function's result becomes the exit status.
 */
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Findings.h"
#include "analysis/RefViews.h"
#include "cli/AnalyzeCommand.h"
#include "cli/ExploreCommand.h"
#include "cli/GraphCommand.h"
#include "cli/TokensCommand.h"
#include "cli/ViewCommand.h"
#include "cli/XrefCommand.h"
#include "log/HeapPages.h"
#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "log/SharedRoutines.h"
#include "pascal/lex/CommentStrip.h"

namespace {

// The display makes the program folder the current folder, so names given
// relative to where the user stands are made absolute first.
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& names) {
  // The result keeps one entry for each name, in order; AbsolutePath relies on this when it takes
  // element 0. Standing in /work, src/../a.pas becomes /work/a.pas: the folder is put in front,
  // then the .. is folded away by text alone, without looking at links on disk.
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& n : names) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(n, ec);
    // A name that cannot be made absolute is kept as typed, so the others keep their places.
    out.push_back(ec ? n : abs.lexically_normal().string());
  }
  return out;
}

// An empty name stays empty, because later tests take empty to mean that the option was not given.
std::string AbsolutePath(const std::string& name) {
  return name.empty() ? name : AbsolutePaths({name})[0];
}

// The names of a ","-separated list, blank entries left out.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  if (list.empty()) return names;
  korvane::ParseDelimited(names, list, ",");
  korvane::_RemoveSpace(names);
  return names;
}

// The separator goes before a name only if the text already holds something, so a, b and c give
// "a, b, c" and an empty list gives an empty text.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The folders of a ";"-separated list, blank entries left out.
std::vector<std::string> SplitPathList(const std::string& list) {
  std::vector<std::string> folders;
  if (list.empty()) return folders;
  korvane::ParseDelimited(folders, list, ";");
  korvane::_RemoveSpace(folders);
  return folders;
}

// The options of `analyze` that say how a project is analysed, shared by
// the commands that analyse one first.
struct AnalysisArgs {
  korvane::AnalyzeOptions options;
  // Raw texts as typed, held until FinishAnalysisOptions splits or resolves them into options.
  // Code that reads options before that call sees none of the three.
  std::string searchPath, systemPath, defs;
};

const char kProjectKinds[] =
    "Project: .dpr, .dpk, .pas, .lpr, or a project file .dproj, "
    ".groupproj, .lpi, .lpk";

// How a project file is read, and what comes on top of it.
void AddProjectFileOptions(CLI::App* cmd, korvane::AnalyzeOptions& o) {
  // Also used by explore, which has no AnalysisArgs and passes its own AnalyzeOptions, so an
  // option added here appears in all five commands that can analyse a project.
  cmd->add_option("--config", o.config,
                  "Configuration (build mode) of a project file (default: the file's own)");
  cmd->add_option("--platform", o.platform, "Platform of a .dproj (default: the file's own)");
  cmd->add_option("--unit-scopes", o.unitScopes,
                  "Unit scope names tried before a unit name, separated by ';'");
  cmd->add_option("--define", o.defines, "Conditional defines, separated by ';'");
}

// Threads the analysis may use: 1 reads every unit on the analysis's own
// thread.
template <class Count>
void AddJobsOption(CLI::App* cmd, Count& jobs, const std::string& note) {
  // A template because the target is either the jobs field of the analysis options or the plain
  // int of explore. Zero is outside the accepted range, so an int that starts at 0 and is still 0
  // after parsing was not set by the user.
  cmd->add_option("-j,--jobs", jobs,
                  "Threads to use: units are read, tokenized and their directives evaluated "
                  "on N-1 worker threads ahead of the analysis; 1 for none (default: one per "
                  "core)" +
                      note)
      ->check(CLI::Range(1, 1024));
}

void AddAnalysisOptions(CLI::App* cmd, AnalysisArgs& a, int& logLevel) {
  // Options are bound by reference, so a and logLevel must stay alive until parsing ends. logLevel
  // is one variable of main shared by four subcommands, which works because a command line selects
  // a single one.
  korvane::AnalyzeOptions& o = a.options;
  cmd->add_option("--ini", o.ini, "Configuration file (default: Korvane.ini beside the program)");
  cmd->add_option("--search-path", a.searchPath, "Library search path, folders separated by ';'");
  cmd->add_option("--system-path", a.systemPath, "System search path, folders separated by ';'");
  cmd->add_option("--base", o.base, "User-defined base folder");
  AddProjectFileOptions(cmd, o);
  cmd->add_flag("--no-lib-subdirs", o.noLibSubdirs, "Do not search the library path's sub-folders");
  cmd->add_flag("--no-sys-subdirs", o.noSysSubdirs, "Do not search the system path's sub-folders");
  cmd->add_flag("--no-base-subdirs", o.noBaseSubdirs,
                "Do not search the base folder's sub-folders");
  cmd->add_flag("--no-full-scan", o.noFullScan, "Do not analyse library and system units fully");
  cmd->add_flag("--no-ref-all", o.noRefAll, "Do not cross-reference library and system units");
  cmd->add_flag("--no-own-ref", o.noOwnRef,
                "Do not count references from inside the declaring file");
  cmd->add_option("--temp", o.temp, "Temporary folder");
  cmd->add_flag("--keep-temp", o.keepTemp,
                "Keep the run's analysis folder (converted forms, log) below it");
  cmd->add_option("--defs", a.defs, "Definitions file (default: kvdefs.ini beside the program)");
  cmd->add_option("--log-level", logLevel, "Log level 0-5")->check(CLI::Range(0, 5));
  AddJobsOption(cmd, o.jobs, "");
}

// Makes the names of the analysis options absolute.
void FinishAnalysisOptions(AnalysisArgs& a) {
  // Call this after parsing and before main builds the TKorvane object: relative names are
  // resolved against the current folder of that moment.
  korvane::AnalyzeOptions& o = a.options;
  o.project = AbsolutePath(o.project);
  o.folder = AbsolutePath(o.folder);
  o.ini = AbsolutePath(o.ini);
  o.base = AbsolutePath(o.base);
  o.temp = AbsolutePath(o.temp);
  // The flag comes from the raw text, so a path typed on the command line can be told from one
  // left out; an empty value counts as left out. With /a;/b the flag is true and the list holds
  // two folders.
  o.searchPathGiven = !a.searchPath.empty();
  o.searchPath = AbsolutePaths(SplitPathList(a.searchPath));
  o.systemPathGiven = !a.systemPath.empty();
  o.systemPath = AbsolutePaths(SplitPathList(a.systemPath));
  if (!a.defs.empty()) o.definitionsFile = AbsolutePath(a.defs);
  // Progress is asked for only if standard error is a terminal, which keeps it out of a redirected
  // log.
  o.showProgress = ::isatty(STDERR_FILENO);
}

}  // namespace

// Ends with status 2 for a command line that does not parse, 1 when the TKorvane object cannot be
// built, and otherwise with what the selected command returns. A request for help ends with 0.
int main(int argc, char** argv) {
  korvane::UseLargeHeapPages();
  CLI::App app{"Korvane code analyzer, command-line tool"};
  app.require_subcommand(1);

  std::vector<std::string> tokenFiles;
  korvane::TokensOptions tokenOptions;
  std::string defsFile, searchPath, systemPath;
  CLI::App* tokens = app.add_subcommand(
      "tokens", "Print the tokens of Pascal source files, or of text form files (.dfm, .lfm)");
  tokens->add_option("FILE", tokenFiles, "Source files or text form files")->required();
  tokens->add_flag("--directives", tokenOptions.directives,
                   "Evaluate conditional compilation first and print the ignored flag");
  tokens->add_option("--defs", defsFile,
                     "Definitions file (default: kvdefs.ini beside the program)");
  tokens->add_option("--search-path", searchPath, "Library search path, folders separated by ';'");
  tokens->add_option("--system-path", systemPath, "System search path, folders separated by ';'");

  AnalysisArgs analyzeArgs;
  // An alias, not a copy: the parser, the callback below and FinishAnalysisOptions change the same
  // object that RunAnalyzeCommand receives.
  korvane::AnalyzeOptions& analyzeOptions = analyzeArgs.options;
  std::string reportList;
  // -1 means not given, since 0 is a valid level.
  int logLevel = -1;
  CLI::App* analyze =
      app.add_subcommand("analyze", "Analyse a project, or every project of a folder");
  auto* projectOpt = analyze->add_option("PROJECT", analyzeOptions.project, kProjectKinds);
  auto* folderOpt = analyze->add_option("--folder", analyzeOptions.folder,
                                        "Analyse every project below this folder");
  // Giving both is rejected by the parser. Giving neither is caught in the callback below, as
  // excludes does not demand that one is present.
  projectOpt->excludes(folderOpt);
  AddAnalysisOptions(analyze, analyzeArgs, logLevel);
  const std::string reportNames = JoinNames(korvane::AnalyzeReportNames());
  analyze
      ->add_option("--report", reportList,
                   "Reports to print, separated by ',' (default summary): " + reportNames +
                       ", or insights for the five finding reports")
      ->check([reportNames](const std::string& value) {
        // A check returns an empty text to accept the value and a message to reject it. The first
        // unknown name ends the loop, so only that one is reported.
        for (const std::string& name : SplitNames(value))
          if (name != korvane::kInsightsReport &&
              std::find(korvane::AnalyzeReportNames().begin(), korvane::AnalyzeReportNames().end(),
                        name) == korvane::AnalyzeReportNames().end())
            return "unknown report '" + name + "'; the reports are " + reportNames;
        return std::string();
      });
  analyze->add_flag("--show-settings", analyzeOptions.showSettings,
                    "Print the search paths, defines and unit scope names each project is "
                    "analysed with, and where each came from");
  analyze
      ->add_option("--format", analyzeOptions.format,
                   "Output format: text (default), json, or sarif (a SARIF 2.1.0 log of the "
                   "findings of the insight reports named, or of every kind)")
      ->check(CLI::IsMember(korvane::AnalyzeFormatNames()));
  std::string failOnList;
  analyze
      ->add_option("--fail-on", failOnList,
                   "Finding kinds, separated by ',', any finding of which ends the command with "
                   "exit status 3: unused-uses, initialization-only-uses, uses-to-implementation, "
                   "unused-declarations, unit-cycles, or insights for all")
      ->check([](const std::string& value) {
        for (const std::string& name : SplitNames(value)) {
          korvane::TkvFindingKind kind;
          if (name != korvane::kInsightsReport && !korvane::FindingKindByName(name, kind))
            return "unknown finding kind '" + name + "'";
        }
        return std::string();
      });
  // Runs within app.parse, once the options of analyze are filled, so the error thrown here
  // reaches the same handler as a parse error and ends with status 2.
  analyze->callback([&] {
    if (analyzeOptions.project.empty() && analyzeOptions.folder.empty())
      throw CLI::ValidationError("analyze", "a PROJECT or --folder DIR is needed");
    // Without --report the options keep their own default. The name insights is passed on as it
    // stands, unlike in the --fail-on list, where it is expanded.
    if (!reportList.empty()) analyzeOptions.reports = SplitNames(reportList);
    for (const std::string& name : SplitNames(failOnList)) {
      if (name != korvane::kInsightsReport) {
        analyzeOptions.failOn.push_back(name);
        continue;
      }
      // The names of the kinds are appended to what is already there, so unit-cycles,insights puts
      // unit-cycles in the list twice.
      for (korvane::TkvFindingKind kind : korvane::AllFindingKinds)
        analyzeOptions.failOn.push_back(korvane::FindingKindName(kind));
    }
  });

  std::vector<std::string> exploreFiles;
  korvane::ExploreOptions exploreOptions;
  std::string exploreDefs, exploreSearchPath, exploreSystemPath, exploreBase;
  CLI::App* explore = app.add_subcommand(
      "explore", "Print the Objects Explorer of source files or the DFM Explorer of form files");
  explore->add_option("FILE", exploreFiles, "Source files, or text form files (.dfm, .lfm)")
      ->required();
  explore->add_option("--defs", exploreDefs,
                      "Definitions file (default: kvdefs.ini beside the program)");
  explore->add_option("--search-path", exploreSearchPath,
                      "Library search path, folders separated by ';'");
  explore->add_option("--system-path", exploreSystemPath,
                      "System search path, folders separated by ';'");
  explore->add_option("--base", exploreBase, "User-defined base folder");
  explore->add_flag("--load-uses", exploreOptions.loadUses, "Load the units the files use");
  // With --project the files are shown as a whole analysis leaves them.
  korvane::AnalyzeOptions exploreAnalyze;
  // The options bound to exploreAnalyze are parsed even without --project, but used only if a
  // project is named; main then adds the paths shared with exploreOptions.
  explore->add_option("--project", exploreAnalyze.project,
                      "Analyse this project first and show the named files as analysed");
  explore->add_option("--ini", exploreAnalyze.ini, "Configuration file (with --project)");
  AddProjectFileOptions(explore, exploreAnalyze);
  explore->add_option("--temp", exploreAnalyze.temp, "Temporary folder (with --project)");
  explore->add_flag("--keep-temp", exploreAnalyze.keepTemp, "(with --project)");
  explore->add_flag("--no-lib-subdirs", exploreAnalyze.noLibSubdirs, "(with --project)");
  explore->add_flag("--no-sys-subdirs", exploreAnalyze.noSysSubdirs, "(with --project)");
  explore->add_flag("--no-base-subdirs", exploreAnalyze.noBaseSubdirs, "(with --project)");
  explore->add_flag("--no-full-scan", exploreAnalyze.noFullScan, "(with --project)");
  explore->add_flag("--no-ref-all", exploreAnalyze.noRefAll, "(with --project)");
  explore->add_flag("--no-own-ref", exploreAnalyze.noOwnRef, "(with --project)");
  int exploreJobs = 0;
  AddJobsOption(explore, exploreJobs, "; with --load-uses or --project");

  korvane::ViewOptions viewOptions;
  AnalysisArgs viewArgs;
  CLI::App* view = app.add_subcommand(
      "view", "Analyse a project and print one reference page in the export form");
  view->add_option("--project", viewArgs.options.project, kProjectKinds)->required();
  AddAnalysisOptions(view, viewArgs, logLevel);
  view->add_option("--page", viewOptions.page,
                   "references, dependencies, object-ref, undefined, missing, data or dfm-ref")
      ->required()
      ->check([](const std::string& value) {
        // The page found is dropped: the call only shows that the name is known, and
        // viewOptions.page keeps the text.
        korvane::TkvRefPage page{};
        return korvane::RefPageByName(value, page) ? std::string() : "unknown page '" + value + "'";
      });
  view->add_option("--order", viewOptions.order,
                   "Order of the references page: units (default) or objects")
      ->check(CLI::IsMember({"units", "objects"}));
  // The exclamation mark makes --no-lines store false in the variable that --lines sets to true.
  view->add_flag("--lines,!--no-lines", viewOptions.lines,
                 "Print the source-line rows (default) or leave them out");
  view->add_option("TARGET", viewOptions.target,
                   "A file, NAME:TYPE:OBJECTTYPE, a name, TEXT:KIND or NAME:KIND by page")
      ->required();

  korvane::XrefOptions xrefOptions;
  AnalysisArgs xrefArgs;
  CLI::App* xref = app.add_subcommand(
      "xref", "Analyse a project and print every identifier occurrence with its declaration");
  xref->add_option("--project", xrefArgs.options.project, "Project file (.dpr, .dpk, .pas)")
      ->required();
  AddAnalysisOptions(xref, xrefArgs, logLevel);
  xref->add_option("--format", xrefOptions.format, "Output format: tsv (default) or json")
      ->check(CLI::IsMember(korvane::XrefFormatNames()));
  xref->add_option("FILE", xrefOptions.files,
                   "Analysed files to print (default: every analysed source file)");

  korvane::GraphOptions graphOptions;
  AnalysisArgs graphArgs;
  std::string graphScope = "own";
  CLI::App* graph = app.add_subcommand(
      "graph", "Analyse a project and write its unit dependency graph (DOT, SVG or JSON)");
  graph->add_option("--project", graphArgs.options.project, "Project file (.dpr, .dpk, .pas)")
      ->required();
  AddAnalysisOptions(graph, graphArgs, logLevel);
  graph
      ->add_option("--scope", graphScope,
                   "own (default): the project's units; libraries: with library units; "
                   "all: with system units too")
      ->check(CLI::IsMember({"own", "libraries", "all"}));
  auto* focusOpt = graph->add_option("--focus", graphOptions.filter.Focus,
                                     "Only this unit and the units near it");
  // needs makes --depth without --focus a parse error, since a distance means nothing without a
  // unit to count from.
  graph
      ->add_option("--depth", graphOptions.filter.Depth,
                   "With --focus: how many uses away, either way (default 1)")
      ->check(CLI::NonNegativeNumber)
      ->needs(focusOpt);
  graph->add_option("--format", graphOptions.format, "dot (default), svg or json")
      ->check(CLI::IsMember(korvane::GraphFormatNames()));
  graph->add_option("-o,--output", graphOptions.output, "Write to FILE instead of standard output");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit prints the help or the error message and gives 0 for a help request. The library's
    // various error codes are folded into 2, which keeps them apart from the status 3 of
    // --fail-on.
    return app.exit(e) == 0 ? 0 : 2;
  }

  std::vector<std::string> files = AbsolutePaths(tokenFiles);
  tokenOptions.searchPath = AbsolutePaths(SplitPathList(searchPath));
  tokenOptions.systemPath = AbsolutePaths(SplitPathList(systemPath));
  if (!defsFile.empty()) tokenOptions.definitionsFile = AbsolutePaths({defsFile})[0];
  // A subcommand converts to true if it was parsed, so only the options in use are completed.
  if (*analyze) FinishAnalysisOptions(analyzeArgs);
  if (*view) FinishAnalysisOptions(viewArgs);
  if (*xref) {
    FinishAnalysisOptions(xrefArgs);
    xrefOptions.files = AbsolutePaths(xrefOptions.files);
  }
  if (*graph) {
    FinishAnalysisOptions(graphArgs);
    // No test for failure is needed: graphScope starts as own, and the option check lets through
    // only own, libraries or all.
    korvane::GraphScopeByName(graphScope, graphOptions.filter.Scope);
    graphOptions.output = AbsolutePath(graphOptions.output);
  }
  if (*explore) {
    exploreFiles = AbsolutePaths(exploreFiles);
    exploreOptions.searchPath = AbsolutePaths(SplitPathList(exploreSearchPath));
    exploreOptions.systemPath = AbsolutePaths(SplitPathList(exploreSystemPath));
    exploreOptions.base = AbsolutePath(exploreBase);
    exploreOptions.jobs = unsigned(exploreJobs);
    exploreAnalyze.jobs = exploreJobs;
    if (!exploreDefs.empty()) exploreOptions.definitionsFile = AbsolutePath(exploreDefs);
    // A project run shares the paths given to explore, so the values resolved above are copied
    // instead of being resolved again. The two Given flags still come from the raw texts.
    if (!exploreAnalyze.project.empty()) {
      exploreAnalyze.project = AbsolutePath(exploreAnalyze.project);
      exploreAnalyze.ini = AbsolutePath(exploreAnalyze.ini);
      exploreAnalyze.temp = AbsolutePath(exploreAnalyze.temp);
      exploreAnalyze.base = exploreOptions.base;
      exploreAnalyze.definitionsFile = exploreOptions.definitionsFile;
      exploreAnalyze.searchPathGiven = !exploreSearchPath.empty();
      exploreAnalyze.searchPath = exploreOptions.searchPath;
      exploreAnalyze.systemPathGiven = !exploreSystemPath.empty();
      exploreAnalyze.systemPath = exploreOptions.systemPath;
    }
  }
  // Declared outside the try block so that the object, and the display taken from it, live until
  // the command has returned. Names must be absolute by now.
  std::unique_ptr<korvane::TKorvane> kv;
  try {
    kv = std::make_unique<korvane::TKorvane>();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-cli: %s\n", e.what());
    return 1;
  }
  kv->KVDisplay()->ShowErrors = false;

  if (*tokens)
    return korvane::RunTokensCommand(files, tokenOptions, kv->KVDisplay(), stdout, stderr);
  // Tested before the plain explore below, which would also match and would run without the
  // project.
  if (*explore && !exploreAnalyze.project.empty())
    return korvane::RunExploreProjectCommand(exploreFiles, exploreAnalyze, kv->KVDisplay(), stdout,
                                             stderr);
  if (*explore)
    return korvane::RunExploreCommand(exploreFiles, exploreOptions, kv->KVDisplay(), stdout,
                                      stderr);
  // Placed after tokens and explore, which have no --log-level. A level of -1 leaves the display's
  // own setting in place.
  if (logLevel >= 0) kv->KVDisplay()->SetDebugMode(logLevel);
  if (*view) {
    // Copied only now, because a copy made before FinishAnalysisOptions would miss the resolved
    // paths; xref and graph do the same.
    viewOptions.analysis = viewArgs.options;
    return korvane::RunViewCommand(viewOptions, kv->KVDisplay(), stdout, stderr);
  }
  if (*xref) {
    xrefOptions.analysis = xrefArgs.options;
    return korvane::RunXrefCommand(xrefOptions, kv->KVDisplay(), stdout, stderr);
  }
  if (*graph) {
    graphOptions.analysis = graphArgs.options;
    return korvane::RunGraphCommand(graphOptions, kv->KVDisplay(), stdout, stderr);
  }
  if (*analyze) return korvane::RunAnalyzeCommand(analyzeOptions, kv->KVDisplay(), stdout, stderr);
  // Not expected to be reached: the parser demands a subcommand, and the tests above cover all
  // six.
  return 2;
}
