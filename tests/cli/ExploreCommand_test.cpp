#include "cli/ExploreCommand.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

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

}  // namespace
}  // namespace korvane
