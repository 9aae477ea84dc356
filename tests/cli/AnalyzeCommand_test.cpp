#include "cli/AnalyzeCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestSupport.h"

namespace korvane {
namespace {

const std::string kExamples = KORVANE_EXAMPLES;

struct Captured {
  int status;
  std::string out;
  std::string err;
};

Captured RunAnalyze(const AnalyzeOptions& options, TKVDisplay* display) {
  char *outBuf = nullptr, *errBuf = nullptr;
  size_t outLen = 0, errLen = 0;
  FILE* out = open_memstream(&outBuf, &outLen);
  FILE* err = open_memstream(&errBuf, &errLen);
  int status = RunAnalyzeCommand(options, display, out, err);
  std::fclose(out);
  std::fclose(err);
  Captured c{status, std::string(outBuf, outLen), std::string(errBuf, errLen)};
  std::free(outBuf);
  std::free(errBuf);
  return c;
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
  Captured c = RunAnalyze(o, display());
  EXPECT_EQ(c.status, 0) << c.err;
  for (const std::string& name : AnalyzeReportNames())
    EXPECT_NE(c.out.find("== " + name + " ==\n"), std::string::npos) << name;
  EXPECT_NE(c.out.find("    Greeting.pas\t"), std::string::npos);
  EXPECT_NE(c.out.find("LibStrings.pas"), std::string::npos);
  EXPECT_NE(c.out.find("System.SysUtils.pas"), std::string::npos);
  EXPECT_NE(c.out.find("    MissingUnit\t1"), std::string::npos);
  EXPECT_NE(c.out.find("        Missing\t1\t"), std::string::npos);
}

TEST_F(AnalyzeCommandTest, AProjectThatDoesNotExistFails) {
  AnalyzeOptions o = SampleOptions();
  o.project = (dir().path() / "nothing.dpr").string();
  Captured c = RunAnalyze(o, display());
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
