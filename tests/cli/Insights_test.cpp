/*
 * Checks the insights drawn from an analysis: uses entries, declarations and unit cycles that
 * deserve a finding, and those that must not get one. InsightsTest takes the findings straight
 * from a run over a fixture project and holds them against tables of Expected rows.
 * InsightsCommandTest goes through RunAnalyzeCommand and checks findings as text, JSON and SARIF,
 * and their effect on the exit status. FixtureOptions sets up the runs of both. The last test
 * hands the SARIF logs to an outside validator and is skipped when that is not installed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "analysis/AnalysisDriver.h"
#include "analysis/Findings.h"
#include "analysis/InsightReports.h"
#include "cli/AnalyzeCommand.h"

namespace korvane {
namespace {

const std::string kFixtures = std::string(KORVANE_SOURCE_DIR) + "/tests/data/insights";

// The SARIF Multitool and the PATH it runs with (it is a Node script), taken
// before the tests point PATH elsewhere; empty when it is not installed.
const std::string kPath = std::getenv("PATH") ? std::getenv("PATH") : "";
// command -v prints the tool's path and a newline, or nothing; the newline is cut so that the path
// can be put in quotes later. An empty string is what the validator test takes as its cue to skip.
const std::string kValidator = [] {
  std::string path;
  if (FILE* p = ::popen("command -v sarif-multitool-linux 2>/dev/null", "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p)) path += buffer;
    ::pclose(p);
  }
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}();

// One fixture project of tests/data/insights, with its stand-in System unit.
AnalyzeOptions FixtureOptions(const std::string& aProject, const std::filesystem::path& aTemp) {
  AnalyzeOptions o;
  o.project = kFixtures + "/" + aProject;
  o.systemPathGiven = true;
  o.systemPath = {kFixtures + "/sys"};
  o.temp = (aTemp / "temp").string();
  // One insight report is enough for the InsightsTest runs: the tables for declarations and cycles
  // are checked with this same setting. The command tests put their own list here.
  o.reports = {"unused-uses"};
  return o;
}

// What is, and what is not, to be found: a finding of `kind` named `name`
// (the used unit, the declaration's qualified name, or the ring).
struct Expected {
  const char* kind;
  const char* name;
  // False asks for a count of 0, so the row guards against a false finding.
  bool reported;
  const char* why;
};

class InsightsTest : public test::CoreTest {
 protected:
  std::vector<TkvFinding> Findings(const std::string& aProject) {
    std::vector<TkvFinding> findings;
    const int status =
        RunAnalysis(FixtureOptions(aProject, dir().path()), display(), stderr,
                    [&](const AnalysisResult& r) { findings = r.insights.Findings(); });
    EXPECT_EQ(status, 0);
    return findings;
  }

  // Findings that no row names are ignored; a table states only what must and must not be there. A
  // row with reported set needs exactly one match on kind and whole name, so the same finding told
  // twice fails too.
  static void Check(const std::vector<TkvFinding>& aFindings, const std::vector<Expected>& aTable) {
    for (const Expected& e : aTable) {
      TkvFindingKind kind;
      // A misspelt kind has to stop the check here, since a row that expects nothing would
      // otherwise pass without testing anything. ASSERT_TRUE may be used because Check returns
      // void.
      ASSERT_TRUE(FindingKindByName(e.kind, kind)) << e.kind;
      const auto n = std::count_if(aFindings.begin(), aFindings.end(), [&](const TkvFinding& f) {
        return f.Kind == kind && f.Name == e.name;
      });
      EXPECT_EQ(n, e.reported ? 1 : 0) << e.kind << " " << e.name << ": " << e.why;
    }
  }
};

TEST_F(InsightsTest, UsesEntriesAreJudgedByWhatTheUnitUsesThroughThem) {
  const std::vector<TkvFinding> findings = Findings("uses/UsesApp.dpr");
  // Three kinds judge a uses entry: nothing of the unit is used, only its start-up code is wanted,
  // or only bodies use what the interface lists. Several units pair a kind that must be told with
  // one that must not, as InitUnit, which counts as initialization-only and therefore not as
  // unused. Doubt speaks for the entry: an unread include file or a condition that is not
  // evaluated keeps a unit off the list.
  Check(findings,
        {
            {"unused-uses", "UnusedUnit", true,
             "nothing of it is used (and uses inside {$IFC} are not judged)"},
            {"unused-uses", "ImplUnusedUnit", true,
             "nothing of it is used (and a unit that only pulls in its uses is not judged)"},
            {"unused-uses", "BothUnit", true, "listed in both uses clauses"},
            {"uses-to-implementation", "BothUnit", false, "a twice-listed unit is told once"},
            {"unused-uses", "TypeUnit", false, "the interface names its type"},
            {"uses-to-implementation", "TypeUnit", false, "the interface names its type"},
            {"unused-uses", "HelperUnit", false, "its string helper is used"},
            {"uses-to-implementation", "HelperUnit", true, "its helper is used in a body"},
            {"unused-uses", "InitUnit", false, "it has an initialization"},
            {"initialization-only-uses", "InitUnit", true, "nothing else of it is used"},
            {"initialization-only-uses", "BeginInitUnit", true, "it closes with begin..end."},
            {"unused-uses", "BeginInitUnit", false, "it closes with begin..end."},
            {"unused-uses", "AncestorUnit", false, "an inherited member of it is used"},
            {"uses-to-implementation", "AncestorUnit", true, "used by a body only"},
            {"uses-to-implementation", "ImplOnlyUnit", true, "used by a body only"},
            {"unused-uses", "EnumUnit", false, "one of its enumeration values is used"},
            {"unused-uses", "QualifiedUnit", false, "named in a qualified name"},
            {"unused-uses", "LocalTypeUnit", false, "a local variable's type comes from it"},
            {"unused-uses", "CondUnit", false, "code compiled out may use it"},
            {"unused-uses", "CompUnit", false, "the form's component class comes from it"},
            {"unused-uses", "LonelyUnit", false, "a program's uses clause is never a finding"},
            {"initialization-only-uses", "UnusedUnit", false, "it runs no code"},
            {"unused-uses", "PartUnit", false, "an include file of it could not be read"},
            {"unused-uses", "MacUnit", false, "its {$IFC} conditions are not evaluated"},
            {"unused-uses", "UmbrellaUnit", true, "nothing of it is used"},
            {"uses-to-implementation", "IncludeBodyUnit", true,
             "used by a body an include file in the implementation holds"},
            {"uses-to-implementation", "IncludeTypeUnit", false,
             "used by a heading an include file in the interface holds"},
            {"unused-uses", "IncludeTypeUnit", false, "its type is used"},
        });
  for (const TkvFinding& f : findings)
    if (f.Kind == TkvFindingKind::UnusedUses && f.Name == "UnusedUnit") {
      EXPECT_EQ(std::filesystem::path(f.File).filename(), "UsesMain.pas");
      EXPECT_EQ(f.Line, 9);
      EXPECT_EQ(f.Col, 3);
      EXPECT_EQ(f.Unit, "UsesMain");
    }
}

TEST_F(InsightsTest, DeclarationsNothingRefersToAreFoundAndBoundOnesAreNot) {
  const std::vector<TkvFinding> findings = Findings("decls/DeclApp.dpr");
  // A name is built from unit, type, routine and parameter, as DeclMain.TGreeter.Handle.Msg.
  // Unit-level declarations are reported even from the interface when nothing refers to them, but
  // public and published class members are not. Rows that expect nothing also cover uses other
  // than a plain call: an interface, a message, an override, a form file or assembler code. A
  // parameter goes with its routine: CallbackTarget, passed as a value, keeps AValue off the list,
  // while Twice, which is only called, does not do so for AUnusedParam.
  Check(findings,
        {
            {"unused-declarations", "DeclMain.TGreeter.FUnusedField", true, "private, unread"},
            {"unused-declarations", "DeclMain.TGreeter.FUsedField", false, "read by a property"},
            {"unused-declarations", "DeclMain.TGreeter.UnusedHelper", true, "private, uncalled"},
            {"unused-declarations", "DeclMain.TGreeter.UsedHelper", false, "called"},
            {"unused-declarations", "DeclMain.TGreeter.UnusedProp", true, "private, unread"},
            {"unused-declarations", "DeclMain.TGreeter.Greet", false, "implements IGreeter"},
            {"unused-declarations", "DeclMain.TGreeter.Handle", false, "a message handler"},
            {"unused-declarations", "DeclMain.TGreeter.Handle.Msg", false, "a message handler's"},
            {"unused-declarations", "DeclMain.TLoudGreeter.DoWork", false, "an override"},
            {"unused-declarations", "DeclMain.TGreeter.DoWork.AValue", false, "virtual"},
            {"unused-declarations", "DeclMain.TGreeter.PublicButUnused", false, "public"},
            {"unused-declarations", "DeclMain.TNobodysType", true, "interface, unused"},
            {"unused-declarations", "DeclMain.UnusedPublicRoutine", true, "interface, uncalled"},
            {"unused-declarations", "DeclMain.MakeGreeter", false, "the program calls it"},
            {"unused-declarations", "DeclMain.UnusedIntfConst", true, "interface, unread"},
            {"unused-declarations", "DeclMain.UsedConst", false, "read by another unit"},
            {"unused-declarations", "DeclMain.UnusedImplConst", true, "implementation, unread"},
            {"unused-declarations", "DeclMain.IncludedUnused", true, "in an include file"},
            {"unused-declarations", "DeclMain.TImplUnused", true, "implementation, unused"},
            {"unused-declarations", "DeclMain.TCallback", false, "a parameter's type"},
            {"unused-declarations", "DeclMain.ImplUnusedVar", true, "implementation, unused"},
            {"unused-declarations", "DeclMain.UnusedImplRoutine", true, "never called"},
            {"unused-declarations", "DeclMain.CallbackTarget", false, "passed as a value"},
            {"unused-declarations", "DeclMain.CallbackTarget.AValue", false,
             "its routine is passed as a value, so a procedural type fixes the parameters"},
            {"unused-declarations", "DeclMain.Twice.AUnusedParam", true, "only ever called"},
            {"unused-declarations", "DeclMain.Twice.AValue", false, "read"},
            {"unused-declarations", "DeclMain.Twice.LUnused", true, "local, unused"},
            {"unused-declarations", "DeclMain.Twice.LUsed", false, "local, used"},
            {"unused-declarations", "DeclMain.Twice.NestedUnused", true, "nested, uncalled"},
            {"unused-declarations", "DeclMain.AsmBody.AInRegister", false, "assembler body"},
            {"unused-declarations", "DeclMain.AsmBlock.AInRegister", false, "asm block"},
            {"unused-declarations", "DeclMain.AsmBlock.LAsmLocal", false, "asm block"},
            {"unused-declarations", "DeclForm.TDeclForm.Button1Click", false, "the form names it"},
            {"unused-declarations", "DeclForm.TDeclForm.Button1Click.Sender", false,
             "an event handler's parameter"},
            {"unused-declarations", "DeclForm.TDeclForm.FormOnlyHandler", false,
             "used only from the form file"},
            {"unused-declarations", "DeclForm.TDeclForm.PrivateNamedByForm", false,
             "private, but the form file names it"},
            {"unused-declarations", "DeclForm.TDeclForm.PublishedUnused", false, "published"},
            {"unused-declarations", "DeclForm.TDeclForm.Button1", false, "a form component"},
        });
  // An include file's declaration is placed in the include file, on disk.
  for (const TkvFinding& f : findings)
    if (f.Name == "DeclMain.IncludedUnused") {
      EXPECT_EQ(std::filesystem::path(f.File).filename(), "DeclMain.inc");
      EXPECT_EQ(f.Line, 2);
      EXPECT_EQ(f.Col, 3);
    }
}

TEST_F(InsightsTest, UnitCyclesAreTheirShortestRings) {
  const std::vector<TkvFinding> findings = Findings("cycles/CycleApp.dpr");
  // A ring is named by its units in order of use, with the first one repeated at the end.
  Check(findings, {
                      {"unit-cycles", "CycA -> CycB -> CycA", true, "two units"},
                      {"unit-cycles", "CycC -> CycD -> CycE -> CycC", true, "three units"},
                  });
  std::vector<const TkvFinding*> cycles;
  for (const TkvFinding& f : findings)
    if (f.Kind == TkvFindingKind::UnitCycles) cycles.push_back(&f);
  ASSERT_EQ(cycles.size(), 2u) << "CycF uses CycG without a way back";
  EXPECT_FALSE(cycles[0]->ImplementationOnly) << "CycA names CycB in its interface";
  // The mark needs the whole ring to consist of implementation uses; a single interface use, as in
  // the first ring, is enough to clear it.
  EXPECT_TRUE(cycles[1]->ImplementationOnly);
  EXPECT_NE(cycles[1]->Message.find("implementation uses only"), std::string::npos);
  // Placed at the first unit's entry of the next one.
  EXPECT_EQ(std::filesystem::path(cycles[0]->File).filename(), "CycA.pas");
  EXPECT_EQ(cycles[0]->Line, 6);
}

// The driver reads each file's tokens as its analysis ends; what the
// findings make of that must be what they make of the finished run.
TEST_F(InsightsTest, FindingsReadAsFilesEndMatchThoseReadAfterTheRun) {
  // Kind, place and message are joined into one string, so comparing the two lists checks content,
  // number and order at once.
  auto key = [](const TkvFinding& f) {
    return std::to_string(int(f.Kind)) + "|" + f.File + "|" + std::to_string(f.Line) + "|" +
           std::to_string(f.Col) + "|" + f.Message;
  };
  for (const char* project : {"uses/UsesApp.dpr", "decls/DeclApp.dpr", "cycles/CycleApp.dpr"}) {
    std::vector<std::string> asAnalysed, afterwards;
    const int status = RunAnalysis(FixtureOptions(project, dir().path()), display(), stderr,
                                   [&](const AnalysisResult& r) {
                                     // insights holds what was gathered while the files were
                                     // analysed; FindInsights below works it out anew from the
                                     // finished run. Both need r, so both lists are filled inside
                                     // the callback.
                                     for (const TkvFinding& f : r.insights.Findings())
                                       asAnalysed.push_back(key(f));
                                     for (const TkvFinding& f : FindInsights(r.driver.Run()))
                                       afterwards.push_back(key(f));
                                   });
    ASSERT_EQ(status, 0) << project;
    // Two empty lists would be equal, so the comparison counts only when something was found.
    EXPECT_FALSE(asAnalysed.empty()) << project;
    EXPECT_EQ(asAnalysed, afterwards) << project;
  }
}

// ---- the command line ----------------------------------------------------

class InsightsCommandTest : public test::CoreTest {
 protected:
  test::CapturedRun Analyze(AnalyzeOptions aOptions) {
    return test::CaptureStreams(
        [&](FILE* out, FILE* err) { return RunAnalyzeCommand(aOptions, display(), out, err); });
  }
};

TEST_F(InsightsCommandTest, ReportsComeAsTextJsonAndSarif) {
  AnalyzeOptions o = FixtureOptions("uses/UsesApp.dpr", dir().path());
  // The name insights stands for the whole set of kinds, hence the search for one heading per
  // kind.
  o.reports = {"insights"};
  test::CapturedRun text = Analyze(o);
  ASSERT_EQ(text.status, 0) << text.err;
  for (TkvFindingKind kind : AllFindingKinds)
    EXPECT_NE(text.out.find(std::string("== ") + FindingKindName(kind) + " =="), std::string::npos);
  // The 9 after the tab is the finding's line; the four blanks put the row below that of its unit.
  EXPECT_NE(text.out.find("    Unit UnusedUnit is not used by UsesMain (interface uses)\t9\t"),
            std::string::npos)
      << text.out;

  o.format = "json";
  o.reports = {"unused-uses"};
  test::CapturedRun json = Analyze(o);
  ASSERT_EQ(json.status, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  const auto& units = doc["reports"]["unused-uses"];
  // The rows are grouped by the using unit, and UsesMain is the only one here with unused entries.
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0]["text"], "UsesMain");
  const auto& unused = units[0]["children"];
  ASSERT_FALSE(unused.empty());
  EXPECT_EQ(units[0]["static"], "[" + std::to_string(unused.size()) + "]");
  EXPECT_EQ(unused[0]["kind"], "unused-uses");
  EXPECT_EQ(unused[0]["name"], "UnusedUnit");
  EXPECT_EQ(unused[0]["line"], 9);
  EXPECT_EQ(unused[0]["column"], 3);

  o.format = "sarif";
  test::CapturedRun sarif = Analyze(o);
  ASSERT_EQ(sarif.status, 0) << sarif.err;
  const auto log = nlohmann::json::parse(sarif.out);
  EXPECT_EQ(log["version"], "2.1.0");
  const auto& run = log["runs"][0];
  EXPECT_EQ(run["tool"]["driver"]["name"], "korvane");
  // The log describes all five kinds as rules, though one report is asked for; its results hold
  // that kind alone.
  EXPECT_EQ(run["tool"]["driver"]["rules"].size(), 5u);
  ASSERT_EQ(run["results"].size(), unused.size()) << "only the kinds asked for";
  const auto& first = run["results"][0];
  EXPECT_EQ(first["ruleId"], "unused-uses");
  EXPECT_EQ(first["level"], "warning");
  const auto& location = first["locations"][0]["physicalLocation"];
  EXPECT_EQ(location["artifactLocation"]["uri"], "UsesMain.pas") << "relative to the base";
  EXPECT_EQ(location["artifactLocation"]["uriBaseId"], "SRCROOT");
  EXPECT_EQ(location["region"]["startLine"], 9);
  EXPECT_EQ(location["region"]["startColumn"], 3);
}

TEST_F(InsightsCommandTest, FailOnGivesStatusThreeOnlyForItsKinds) {
  // Status 3 keeps findings apart from a failed run, 1, and bad usage, 2. One matching kind in the
  // list is enough, as the last case shows: no cycle, but an initialization-only entry.
  struct Case {
    std::vector<std::string> failOn;
    int status;
  };
  const Case cases[] = {
      {{}, 0},
      {{"unused-uses"}, 3},
      {{"unit-cycles"}, 0},  // the uses fixture has no cycle
      {{"unit-cycles", "initialization-only-uses"}, 3},
  };
  for (const Case& c : cases) {
    AnalyzeOptions o = FixtureOptions("uses/UsesApp.dpr", dir().path());
    // No insight report is asked for, so the status must come from the findings and not from what
    // is printed.
    o.reports = {"summary"};
    o.failOn = c.failOn;
    test::CapturedRun run = Analyze(o);
    EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.failOn) << run.err;
  }
}

TEST_F(InsightsCommandTest, UnknownKindsAreRefusedByTheCommandLine) {
  // The word unused is only the beginning of two kind names, so a shortened name is refused, and
  // as usage error 2.
  for (const char* args : {"analyze x.dpr --fail-on unused", "analyze x.dpr --report unused"}) {
    const std::string cmd = std::string("'") + KORVANE_CLI_PATH + "' " + args + " >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2) << args;
  }
}

// The SARIF Multitool, when installed, checks the logs of every fixture.
TEST_F(InsightsCommandTest, SarifLogsPassTheMultitoolValidator) {
  if (kValidator.empty())
    GTEST_SKIP()
        << "the SARIF Multitool (npm package @microsoft/sarif-multitool-linux, "
           "command sarif-multitool-linux) is not installed; scripts/install-deps.sh installs it";
  for (const char* project : {"uses/UsesApp.dpr", "decls/DeclApp.dpr", "cycles/CycleApp.dpr"}) {
    AnalyzeOptions o = FixtureOptions(project, dir().path());
    o.reports = {"insights"};
    o.format = "sarif";
    test::CapturedRun run = Analyze(o);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string log = dir().Write("log.sarif", run.out);
    const std::string report = (dir().path() / "validation.sarif").string();
    // All three projects write to the same name; without the removal a report of the turn before
    // could pass for this one's.
    std::filesystem::remove(report);
    // The saved PATH is set for this one command only, so the script finds Node while the tests'
    // own PATH stays as it is.
    const std::string cmd = "PATH='" + kPath + "' '" + kValidator + "' validate '" + log +
                            "' --output '" + report + "' --log ForceOverwrite >/dev/null 2>&1";
    // The status is kept and compared last, so that a failure first shows the validator's own
    // messages.
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(std::filesystem::exists(report)) << project << ": the validator wrote nothing";
    const auto validation = nlohmann::json::parse(test::ReadFileBytes(report));
    std::string errors;
    // A SARIF result without a level counts as a warning, so it does not enter errors.
    for (const auto& r : validation["runs"][0]["results"])
      if (r.value("level", "warning") == "error") errors += r["message"].dump() + "\n";
    EXPECT_TRUE(errors.empty()) << project << ":\n" << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << project;
  }
}

}  // namespace
}  // namespace korvane
