/*
 * Runs the analyze command in-process on the fixture projects below tests/data/projects and checks
 * what it prints. A test takes its settings from Options, changes what it is about, hands them to
 * Analyze and searches the captured text with Has. The expected paths are built from kData, so
 * they hold wherever the source tree lies. KORVANE_TEST_ROOT names the same folder and is set
 * before a test body runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "cli/AnalyzeCommand.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Paths are compared as text, so "." and ".." are folded out first: a source folder /a/b/../c
// gives /a/c/tests/data/projects. There is no slash at the end; users of the constant add it.
const std::string kData =
    (fs::path(KORVANE_SOURCE_DIR) / "tests/data/projects").lexically_normal().string();

// Projects opened through their project files, analysed as the command
// line does.
class ProjectFilesTest : public test::CoreTest {
 protected:
  // The base class sets up first and tears down last, so the variable is set only inside its
  // lifetime. The 1 lets setenv replace a value the environment already holds.
  void SetUp() override {
    test::CoreTest::SetUp();
    ::setenv("KORVANE_TEST_ROOT", kData.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("KORVANE_TEST_ROOT");
    test::CoreTest::TearDown();
  }

  // Only the system path is given here; search path, defines and configuration are left to the
  // project unless a test sets them. Temporary files go to the test's own folder, not into the
  // fixtures.
  AnalyzeOptions Options(const std::string& rel) {
    AnalyzeOptions o;
    o.project = kData + "/" + rel;
    o.systemPathGiven = true;
    o.systemPath = {kData + "/rtl"};
    o.temp = (dir().path() / "temp").string();
    return o;
  }

  test::CapturedRun Analyze(const AnalyzeOptions& o) {
    return test::CaptureStreams(
        [&](FILE* out, FILE* err) { return RunAnalyzeCommand(o, display(), out, err); });
  }

  // A plain, case-sensitive substring search over the whole text. Tabs and newlines in the part
  // pin it to a column or line: "Missing Units\t\n" matches only a heading with nothing after it.
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

// An empty config or platform leaves the choice to the project file. Platformed.pas must come from
// platformFolder; calledOnly must be reported, and notCalled may not appear anywhere in the
// output.
struct BuildCase {
  std::string config, platform;
  std::string platformFolder;
  std::string calledOnly, notCalled;
};

class DprojBuildTest : public ProjectFilesTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(DprojBuildTest, ConfigurationAndPlatformDecideWhatIsFound) {
  const BuildCase& c = GetParam();
  AnalyzeOptions o = Options("delphi/App.dproj");
  o.config = c.config;
  o.platform = c.platform;
  o.reports = {"libraries", "system", "units", "missing", "undefined"};
  const test::CapturedRun r = Analyze(o);
  ASSERT_EQ(r.status, 0) << r.err;
  // Search paths per platform, the environment root and the chain.
  EXPECT_TRUE(Has(r.out, "Platformed.pas\t" + kData + "/" + c.platformFolder + "/")) << r.out;
  EXPECT_TRUE(Has(r.out, "Common.pas\t" + kData + "/common/"));
  EXPECT_TRUE(Has(r.out, "Shared.pas\t" + kData + "/shared/"));
  // The listed unit wins over the one of the same name on the search path.
  EXPECT_TRUE(Has(r.out, "Listed.pas\t4\t\t" + kData + "/listed/")) << r.out;
  EXPECT_FALSE(Has(r.out, kData + "/common/Listed"));
  // Through the file's unit scope names.
  EXPECT_TRUE(Has(r.out, "System.SysUtils.pas\t" + kData + "/rtl/"));
  EXPECT_TRUE(Has(r.out, "Missing Units\t\n")) << r.out;
  // The include file is found on the include path.
  EXPECT_TRUE(Has(r.out, "    IncOnly\t1"));
  // Defines per configuration.
  EXPECT_TRUE(Has(r.out, "    " + c.calledOnly + "\t1"));
  EXPECT_FALSE(Has(r.out, c.notCalled));
}

// The first row gives nothing and expects the Debug, 32-bit result. Against it, Release swaps the
// two names and keeps lib32, while Win64 moves the folder to lib64 and keeps the names.
INSTANTIATE_TEST_SUITE_P(
    Builds, DprojBuildTest,
    ::testing::Values(BuildCase{"", "", "lib32", "DebugOnly", "ReleaseOnly"},
                      BuildCase{"Release", "", "lib32", "ReleaseOnly", "DebugOnly"},
                      BuildCase{"Debug", "Win64", "lib64", "DebugOnly", "ReleaseOnly"}));

TEST_F(ProjectFilesTest, ShowSettingsTellsWhereEachValueCameFrom) {
  AnalyzeOptions o = Options("delphi/App.dproj");
  o.searchPathGiven = true;
  o.searchPath = {kData + "/extra"};
  o.unitScopes = "Vcl.Imaging;Winapi";
  o.defines = "TRACE";
  o.showSettings = true;
  o.reports = {};
  const test::CapturedRun r = Analyze(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "  Configuration: Debug\n  Platform: Win32\n")) << r.out;
  // The user's values come after the project file's; none is lost.
  EXPECT_TRUE(Has(
      r.out, "    " + kData + "/shared  [App.dproj]\n    " + kData + "/extra  [command line]\n"));
  EXPECT_TRUE(Has(r.out, "    DEBUG  [App.dproj]\n    TRACE  [command line]\n"));
  EXPECT_TRUE(Has(r.out, "    Vcl  [App.dproj]\n    Vcl.Imaging  [command line]\n  Project units"));
  // An entry with an unresolved variable only warns: the status above is still 0. The 39 is a line
  // of the fixture and moves when lines are added above it.
  EXPECT_TRUE(
      Has(r.out, "  Warning: " + kData + "/delphi/App.dproj:39: search path entry '$(BDS)"));
}

TEST_F(ProjectFilesTest, JsonSettingsHoldTheEffectiveSettings) {
  AnalyzeOptions o = Options("delphi/App.dproj");
  o.format = "json";
  o.reports = {};
  const test::CapturedRun r = Analyze(o);
  ASSERT_EQ(r.status, 0) << r.err;
  // parse throws unless the whole of standard output is one JSON document. The size is checked
  // before effective[0] because indexing a const array past its end is undefined.
  const nlohmann::json effective = nlohmann::json::parse(r.out).at("settings").at("effective");
  ASSERT_EQ(effective.size(), 1u);
  EXPECT_EQ(effective[0].at("mainSource"), kData + "/delphi/App.dpr");
  EXPECT_EQ(effective[0].at("config"), "Debug");
  EXPECT_EQ(effective[0].at("defines")[0].at("value"), "DEBUG");
  EXPECT_EQ(effective[0].at("defines")[0].at("origin"), "App.dproj");
  EXPECT_EQ(effective[0].at("systemPath")[0].at("origin"), "command line");
}

TEST_F(ProjectFilesTest, GroupAnalysesEveryProjectItLists) {
  AnalyzeOptions o = Options("group/Both.groupproj");
  o.reports = {"units", "missing"};
  o.showSettings = true;
  const test::CapturedRun r = Analyze(o);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "Project: " + kData + "/delphi/App.dproj\n"));
  EXPECT_TRUE(Has(r.out, "Project: " + kData + "/group/Tool/Tool.dproj\n"));
  EXPECT_TRUE(Has(r.out, "    TOOL  [Tool.dproj]\n"));
  EXPECT_TRUE(Has(r.out, "    App.dpr\t"));
  EXPECT_TRUE(Has(r.out, "    Tool.dpr\t"));
  EXPECT_TRUE(Has(r.out, "ToolUnit.pas"));
  EXPECT_TRUE(Has(r.out, "Missing Units\t\n")) << r.out;
}

TEST_F(ProjectFilesTest, LazarusBuildModeChoosesPathsAndDefines) {
  AnalyzeOptions o = Options("lazarus/LazApp.lpi");
  o.reports = {"units", "missing"};
  const test::CapturedRun debug = Analyze(o);
  ASSERT_EQ(debug.status, 0) << debug.err;
  // A unit in a .pp file is found as Free Pascal finds it.
  EXPECT_TRUE(Has(debug.out, "helper.pp\t4\t\t" + kData + "/lazarus/units/"));
  EXPECT_TRUE(Has(debug.out, "mainform.pas\t4\t\t" + kData + "/lazarus/forms/"));
  EXPECT_FALSE(Has(debug.out, "relonly"));

  o.config = "Release";
  // Both runs share the fixture's state, so it is reset before the second; only the build mode
  // then differs between them.
  test::ResetRunState(run());
  const test::CapturedRun release = Analyze(o);
  ASSERT_EQ(release.status, 0) << release.err;
  EXPECT_TRUE(Has(release.out, "relonly.pas\t4\t\t" + kData + "/lazarus/relunits/")) << release.out;
  EXPECT_TRUE(Has(release.out, "Missing Units\t\n"));
}

struct ScopeCase {
  std::string userScopes;
  std::vector<std::string> found, missing;
};

class UnitScopeTest : public ProjectFilesTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(UnitScopeTest, UnitsAreFoundThroughScopeNames) {
  AnalyzeOptions o = Options("scoped/Scoped.dpr");
  o.systemPath = {kData + "/scoped/rtl"};
  o.unitScopes = GetParam().userScopes;
  o.reports = {"local", "system", "missing"};
  const test::CapturedRun r = Analyze(o);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& file : GetParam().found) EXPECT_TRUE(Has(r.out, file + "\t")) << file;
  // Missing entries keep the names as written.
  const size_t missing = GetParam().missing.size();
  EXPECT_TRUE(
      Has(r.out, missing ? "Missing Units [" + std::to_string(missing) + "]" : "Missing Units\t\n"))
      << r.out;
  for (const std::string& unit : GetParam().missing)
    EXPECT_TRUE(Has(r.out, "    " + unit + "\t1")) << unit;
}

// With Vcl alone, Forms is still found as Vcl.Forms, while SysUtils and Windows would need System
// and Winapi and are listed as missing.
INSTANTIATE_TEST_SUITE_P(
    Scopes, UnitScopeTest,
    ::testing::Values(
        // A bare .dpr gets the scope names of a new VCL application.
        ScopeCase{"", {"System.SysUtils.pas", "Vcl.Forms.pas", "Winapi.Windows.pas"}, {}},
        // The user's names replace that default.
        ScopeCase{"Vcl", {"Vcl.Forms.pas"}, {"SysUtils", "Windows"}}));

// The expected text in told runs from the path below kData to the colon after the line number; the
// wording that follows is left open.
struct BadCase {
  std::string rel;
  std::string told;
};

class BadProjectFileTest : public ProjectFilesTest,
                           public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadProjectFileTest, IsToldWithFileAndLineAndFailsTheRun) {
  AnalyzeOptions o = Options(GetParam().rel);
  const test::CapturedRun r = Analyze(o);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, kData + "/" + GetParam().told)) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Files, BadProjectFileTest,
                         ::testing::Values(BadCase{"bad/Broken.dproj", "bad/Broken.dproj:6: "},
                                           BadCase{"bad/Truncated.lpi", "bad/Truncated.lpi:24: "}));

TEST_F(ProjectFilesTest, FolderModeOpensTheDprojBesideAProgram) {
  AnalyzeOptions o = Options("");
  // Options("") leaves the bare fixture folder as the project, so that is cleared and the folder
  // is given instead.
  o.project.clear();
  o.folder = kData;
  o.showSettings = true;
  o.reports = {};
  const test::CapturedRun r = Analyze(o);
  EXPECT_TRUE(Has(r.out, "Project: " + kData + "/delphi/App.dproj\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Project: " + kData + "/group/Tool/Tool.dproj\n"));
  EXPECT_TRUE(Has(r.out, "Project: " + kData + "/scoped/Scoped.dpr\n"));
  // The newline matters: App.dpr is also the beginning of App.dproj, which is printed.
  EXPECT_FALSE(Has(r.out, "Project: " + kData + "/delphi/App.dpr\n"));
  // The broken one is told; the others are analysed.
  EXPECT_TRUE(Has(r.err, "bad/Broken.dproj:6: "));
}

}  // namespace
}  // namespace korvane
