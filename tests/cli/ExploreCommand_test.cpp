#include "cli/ExploreCommand.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "cli/AnalyzeCommand.h"

namespace korvane {
namespace {

class ExploreCommandTest : public test::CoreTest {};

TEST_F(ExploreCommandTest, PrintsTheFormTreeIndented) {
  std::string path = dir().Write("Main.dfm", "object Main: TMain\r\n  Left = 1\r\nend\r\n");
  test::CapturedRun c = test::CaptureStreams(
      [&](FILE* out, FILE* err) { return RunExploreCommand({path}, {}, display(), out, err); });
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.out,
            "UNIT\n    Name: Main.dfm\n    Module: Main\n    Main\n        Type: TMain\n"
            "        Properties\n            Left = 1\n");
}

TEST_F(ExploreCommandTest, AMissingFileFails) {
  test::CapturedRun c = test::CaptureStreams([&](FILE* out, FILE* err) {
    return RunExploreCommand({dir().path().string() + "/None.dfm"}, {}, display(), out, err);
  });
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("File Not Found!"), std::string::npos);
}

TEST_F(ExploreCommandTest, PrintsTheObjectsExplorerOfEachSourceFile) {
  dir().Write("kvdefs.ini", "");
  std::string a = dir().Write("A.pas", "unit A;\ninterface\nconst K = 1;\nimplementation\nend.\n");
  std::string b = dir().Write("B.pas", "unit B;\ninterface\nend.\n");
  test::CapturedRun one = test::CaptureStreams(
      [&](FILE* out, FILE* err) { return RunExploreCommand({b}, {}, display(), out, err); });
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out, "UNIT\n    INTERFACE\n");
  test::CapturedRun two = test::CaptureStreams([&](FILE* out, FILE* err) {
    return RunExploreCommand({a, b}, {}, display(), out, err);
  });
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.out, "== " + a +
                         " ==\nUNIT\n    INTERFACE\n        CONST\n            K [Const]\n"
                         "                Parent: A\n                1\n    IMPLEMENTATION\n"
                         "== " +
                         b + " ==\nUNIT\n    INTERFACE\n");
}

TEST_F(ExploreCommandTest, AnUnreadableSourceFileFailsButTheOthersArePrinted) {
  std::string b = dir().Write("B.pas", "unit B;\ninterface\nend.\n");
  test::CapturedRun c = test::CaptureStreams([&](FILE* out, FILE* err) {
    return RunExploreCommand({dir().path().string() + "/None.pas", b}, {}, display(), out, err);
  });
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("File Not Found!"), std::string::npos);
  EXPECT_NE(c.out.find("UNIT\n    INTERFACE\n"), std::string::npos);
}

TEST_F(ExploreCommandTest, WithAProjectTheNamedFilesShowTheirFinalCounts) {
  const std::string examples = KORVANE_EXAMPLES;
  AnalyzeOptions o;
  o.project = examples + "/Sample/Greetings.dpr";
  o.searchPathGiven = o.systemPathGiven = true;
  o.searchPath = {examples + "/Library"};
  o.systemPath = {examples + "/System"};
  o.temp = (dir().path() / "temp").string();
  test::CapturedRun c = test::CaptureStreams([&](FILE* out, FILE* err) {
    return RunExploreProjectCommand({"HELPERS.pas", "Nowhere.pas"}, o, display(), out, err);
  });
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("Nowhere.pas: not reached by the analysis"), std::string::npos);
  // The body of Shout uses its parameter and result once each, and the
  // uses entry counts the library routine the body calls.
  EXPECT_NE(c.out.find("                    S [string]\n                        Source:\n"
                       "                        Parent: Shout\n"
                       "                        Refrences [1]\n"),
            std::string::npos)
      << c.out;
  EXPECT_NE(c.out.find("            LibStrings\n"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("References: 1\n"), std::string::npos) << c.out;
}

}  // namespace
}  // namespace korvane
