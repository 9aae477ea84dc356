/*
 * Checks the token listing by comparing whole outputs, first in-process through RunTokens on small
 * files in a temporary folder, then by running the built program in a shell. The last test covers
 * what a direct call leaves out: the working directory and the exit status of the process.
 */
#include "cli/TokensCommand.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "TestSupport.h"

namespace korvane {
namespace {

using test::CoreTest;

test::CapturedRun RunTokens(const std::vector<std::string>& files, TKVDisplay* display) {
  return test::CaptureStreams([&](FILE* out, FILE* err) {
    return RunTokensCommand(files, TokensOptions{}, display, out, err);
  });
}

class TokensCommandTest : public CoreTest {};

TEST_F(TokensCommandTest, PrintsOneTabSeparatedLinePerToken) {
  std::string path = dir().Write("a.pas", "a:='x\\y';\r\n\r\n\tb");
  test::CapturedRun c = RunTokens({path}, display());
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err, "");
  // The second column counts tokens from 0 across lines. Text is escaped, a tab as \t and one
  // backslash as two, so a token cannot break the columns.
  EXPECT_EQ(c.out,
            "1\t0\t10\tIdent\ta\n"
            "1\t1\t3\tAssign:=\t:=\n"
            "1\t2\t4\tQuote\t'x\\\\y'\n"
            "1\t3\t5\tSemicolon;\t;\n"
            "2\t4\t-3\tEmptyLine\t\n"
            "3\t5\t-4\tTab\t\\t\n"
            "3\t6\t10\tIdent\tb\n");
}

// A form file is read by the form tokenizer, with its own token types.
TEST_F(TokensCommandTest, AFormFileGivesFormTokens) {
  std::string path = dir().Write("F.dfm", "D = {0A\n  0B}");
  test::CapturedRun c = RunTokens({path}, display());
  EXPECT_EQ(c.status, 0) << c.err;
  // Inside the braces leading spaces belong to the data, as in "  0B"; outside they are Space
  // tokens. The last line gets an EndOfLine though the file ends without a newline.
  EXPECT_EQ(c.out,
            "1\t0\t10\tIdent\tD\n"
            "1\t1\t1\tSpace\t \n"
            "1\t2\t11\tEqual\t=\n"
            "1\t3\t1\tSpace\t \n"
            "1\t4\t6\tRemark{}\t{\n"
            "1\t5\t38\tDataText\t0A\n"
            "1\t6\t-6\tEndOfLine\t$EOL\n"
            "2\t7\t38\tDataText\t  0B\n"
            "2\t8\t37\tDataClose}\t}\n"
            "2\t9\t-6\tEndOfLine\t$EOL\n");
}

TEST_F(TokensCommandTest, AMissingFileIsReportedAndTheOthersStillPrinted) {
  std::string good = dir().Write("good.pas", "x");
  std::string missing = (dir().path() / "missing.pas").string();
  // The missing file comes first, which shows that the run goes on after it.
  test::CapturedRun c = RunTokens({missing, good}, display());
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.out, "1\t0\t10\tIdent\tx\n");
  EXPECT_NE(c.err.find(missing), std::string::npos);
  EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1);
}

TEST(TokensCommandProgram, RelativePathsAndExitStatus) {
  test::TempDir dir("cli");
  dir.Write("rel.pas", "unit");
  std::string cmd = "cd '" + dir.path().string() + "' && '" KORVANE_CLI_PATH "' tokens rel.pas";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, p);
  EXPECT_EQ(pclose(p), 0);
  EXPECT_EQ(std::string(buf, n), "1\t0\t2\tWord\tunit\n");
  std::string bad = "'" KORVANE_CLI_PATH "' tokens >/dev/null 2>&1";
  // std::system gives a wait status, so the exit code is taken out of it; a call without files
  // gives 2, a missing file 1.
  EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 2);
}

}  // namespace
}  // namespace korvane
