#include "cli/AnalyzeCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestSupport.h"

namespace korvane {
namespace {

const std::string kExamples = KORVANE_EXAMPLES;

test::CapturedRun RunAnalyze(const AnalyzeOptions& options, TKVDisplay* display) {
  return test::CaptureStreams(
      [&](FILE* out, FILE* err) { return RunAnalyzeCommand(options, display, out, err); });
}

class AnalyzeCommandTest : public test::CoreTest {
 protected:
  AnalyzeOptions SampleOptions() {
    AnalyzeOptions o;
    o.project = kExamples + "/Sample/Greetings.dpr";
    o.searchPathGiven = o.systemPathGiven = true;
    o.searchPath = {kExamples + "/Library"};
    o.systemPath = {kExamples + "/System"};
    o.temp = (dir().path() / "temp").string();
    return o;
  }
};

TEST_F(AnalyzeCommandTest, TheSampleProjectGivesEveryReport) {
  AnalyzeOptions o = SampleOptions();
  o.reports = AnalyzeReportNames();
  test::CapturedRun c = RunAnalyze(o, display());
  EXPECT_EQ(c.status, 0) << c.err;
  for (const std::string& name : AnalyzeReportNames())
    EXPECT_NE(c.out.find("== " + name + " ==\n"), std::string::npos) << name;
  EXPECT_NE(c.out.find("    Greeting.pas\t"), std::string::npos);
  EXPECT_NE(c.out.find("LibStrings.pas"), std::string::npos);
  EXPECT_NE(c.out.find("System.SysUtils.pas"), std::string::npos);
  EXPECT_NE(c.out.find("    MissingUnit\t1"), std::string::npos);
  EXPECT_NE(c.out.find("        Missing\t1\t"), std::string::npos);
  // The counts a view shows after a name.
  EXPECT_NE(c.out.find("\nMissing Units [1]\t"), std::string::npos);
  EXPECT_NE(c.out.find("\n    Uses Units [2]\t"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("\nGreetings [3]\t"), std::string::npos) << c.out;
}

TEST_F(AnalyzeCommandTest, ProjectsThatAreNoPascalSourceAreToldAndFailTheRun) {
  const std::string binary = dir().Write("bad/Binary.dpr", std::string("\x7F"
                                                                       "ELF\0\x01\x02\xFF",
                                                                       8));
  const std::string empty = dir().Write("bad/Empty.dpr", "");
  dir().Write("none/readme.txt", "no project here");
  struct Case {
    std::string project, folder;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {binary, "", {binary + " is not a Pascal source file"}},
      {empty, "", {empty + " is not a Pascal source file"}},
      {"",
       (dir().path() / "bad").string(),
       {binary + " is not a Pascal source file", empty + " is not a Pascal source file"}},
      {"", (dir().path() / "none").string(), {"No Project Found Below"}},
  };
  for (const Case& c : cases) {
    AnalyzeOptions o;
    o.project = c.project;
    o.folder = c.folder;
    o.temp = (dir().path() / "temp").string();
    test::CapturedRun run = RunAnalyze(o, display());
    EXPECT_EQ(run.status, 1) << c.project << c.folder << run.err;
    for (const std::string& text : c.said)
      EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }
  // A good project beside a bad one: the run counts, the bad one is told.
  AnalyzeOptions o = SampleOptions();
  o.project.clear();
  o.folder = (dir().path() / "mixed").string();
  dir().Write("mixed/Good.dpr", "program Good;\nbegin\nend.\n");
  dir().Write("mixed/Bad.dpr", "");
  test::CapturedRun mixed = RunAnalyze(o, display());
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.err.find("Bad.dpr is not a Pascal source file"), std::string::npos);
}

TEST_F(AnalyzeCommandTest, TheProcessReportListsEveryFileAtItsEnd) {
  // The sample ends before the first progress tick.
  AnalyzeOptions o = SampleOptions();
  o.reports = {"summary", "process"};
  test::CapturedRun c = RunAnalyze(o, display());
  ASSERT_EQ(c.status, 0) << c.err;
  const std::string process = c.out.substr(c.out.find("== process ==\n"));
  // One line per row after the report's own heading line.
  const auto rows = std::count(process.begin(), process.end(), '\n') - 1;
  for (const char* file :
       {"Greetings.dpr", "Greeting.pas", "Helpers.pas", "LibStrings.pas", "System.SysUtils.pas"})
    EXPECT_NE(process.find(std::string(file) + "\t"), std::string::npos) << file << "\n" << process;
  EXPECT_NE(c.out.find("    Build\t" + std::to_string(rows) + "\t"), std::string::npos) << c.out;
}

TEST_F(AnalyzeCommandTest, AProjectThatDoesNotExistFails) {
  AnalyzeOptions o = SampleOptions();
  o.project = (dir().path() / "nothing.dpr").string();
  test::CapturedRun c = RunAnalyze(o, display());
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("Selected File Not Exists"), std::string::npos);
  EXPECT_EQ(c.out, "");
}

TEST(AnalyzeCommandProgram, BadUsageExitsWithTwo) {
  for (const char* args : {"analyze", "analyze --report bogus x.dpr", "analyze --log-level 9 x.dpr",
                           "analyze x.dpr --folder y"}) {
    std::string cmd = std::string("'") + KORVANE_CLI_PATH + "' " + args + " >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2) << args;
  }
}

}  // namespace
}  // namespace korvane
