/*
 * Checks the text that the view command prints for its pages, and how it fails. Fixture tests fill
 * a ViewOptions for the example project, adjust a field or two, and run RunViewCommand in process
 * with both streams captured, so a test sees the status, output and errors of one run. Successful
 * pages are compared as whole strings, so a change of indent, order or row count shows up. Two
 * tests start the built program through a shell instead: one expects the same text as the
 * in-process run, the other the exit status for bad usage.
 */
#include "cli/ViewCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SampleAnalysis.h"
#include "TestSupport.h"

namespace korvane {
namespace {

const std::string kExamples = KORVANE_EXAMPLES;

class ViewCommandTest : public test::CoreTest {
 protected:
  // Puts the analysis in the test's own directory. The options come back by value, so a test can
  // override order, lines or the project path before passing them to View.
  ViewOptions Sample(const std::string& aPage, const std::string& aTarget) {
    ViewOptions v;
    v.analysis = test::SampleAnalysis(dir().path());
    v.page = aPage;
    v.target = aTarget;
    return v;
  }
  test::CapturedRun View(const ViewOptions& aOptions) {
    return test::CaptureStreams(
        [&](FILE* out, FILE* err) { return RunViewCommand(aOptions, display(), out, err); });
  }
};

TEST_F(ViewCommandTest, PagesOfTheSampleInTheExportForm) {
  struct Case {
    std::string page, target, out;
  };
  const std::vector<Case> cases = {
      {"missing", "Missing Units",
       "Missing Units\n    MissingUnit\n        " + kExamples + "/Sample/Greetings.dpr\n"},
      // The top row shows the name as asked.
      {"missing", "missingunit", "missingunit\n    " + kExamples + "/Sample/Greetings.dpr\n"},
      // A file by its name or by its path.
      // The program's uses, listed under the program, at their lines on
      // disk (the include file's lines do not shift them); the variable's
      // declared type is a use of the class.
      {"dependencies", "greetings.DPR",
       "Greetings\n"
       "    System.SysUtils\n"
       "    Greeting\n"
       "        [Greeting.pas]  [Class] Greeting.TGreeter\n"
       "            Greetings\n"
       "                [20]   G: TGreeter;\n"
       "                [22]   G := TGreeter.Create;\n"
       "                [22]   G := TGreeter.Create;\n"
       "                [24]     WriteLn(G.Greet(Shout(SampleVersion)));\n"
       "                [26]     G.Free;\n"
       "        [Greeting.pas]  [Function] TGreeter.Greet\n"
       "            G\n"
       "                [24]     WriteLn(G.Greet(Shout(SampleVersion)));\n"
       "    Helpers\n"
       "        [Helpers.pas]  [Function] Helpers.Shout\n"
       "            Greetings\n"
       "                [24]     WriteLn(G.Greet(Shout(SampleVersion)));\n"
       "    LibStrings\n"},
      // Helpers calls UpperText; LibStrings' own body uses its parameter
      // and result.
      {"references", kExamples + "/Library/LibStrings.pas",
       "LibStrings\n"
       "    Helpers\n"
       "        [LibStrings.pas]  [Function] LibStrings.UpperText\n"
       "            [Helpers.pas]  [Function] Helpers.Shout\n"
       "                [15]   Result := UpperText(S) + '!';\n"
       "    Greetings\n"
       "    LibStrings\n"
       "        [LibStrings.pas]  [string] UpperText.Result\n"
       "            [LibStrings.pas]  [Function] LibStrings.UpperText\n"
       "                [14]   Result := UpperCase(S);\n"
       "        [LibStrings.pas]  [string] UpperText.S\n"
       "            [LibStrings.pas]  [Function] LibStrings.UpperText\n"
       "                [14]   Result := UpperCase(S);\n"},
  };
  for (const Case& c : cases) {
    // Sample is called anew for each case, so the analysis options are rebuilt while the directory
    // stays the same for the whole test.
    test::CapturedRun run = View(Sample(c.page, c.target));
    EXPECT_EQ(run.status, 0) << c.page << " " << c.target << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.page << " " << c.target;
  }
}

// The References page in its other order: by the used objects.
TEST_F(ViewCommandTest, ReferencesOrderedByObjects) {
  ViewOptions v = Sample("references", kExamples + "/Library/LibStrings.pas");
  // This order puts the used object first, then file, then routine. Source lines lose their indent
  // here: "[14] Result" against "[14]   Result" in the default order.
  v.order = "objects";
  test::CapturedRun run = View(v);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "LibStrings\n"
            "    [LibStrings.pas]  [string] UpperText.Result\n"
            "        LibStrings.pas\n"
            "            UpperText\n"
            "                [14] Result := UpperCase(S);\n"
            "    [LibStrings.pas]  [string] UpperText.S\n"
            "        LibStrings.pas\n"
            "            UpperText\n"
            "                [14] Result := UpperCase(S);\n"
            "    [LibStrings.pas]  [Function] LibStrings.UpperText\n"
            "        Helpers.pas\n"
            "            Shout\n"
            "                [15] Result := UpperText(S) + '!';\n");
}

TEST_F(ViewCommandTest, TargetsThatNameNothingFail) {
  struct Case {
    std::string page, target, said;
  };
  // Targets made of parts are refused with the form they should have. "Count" and "1" lack the
  // colons, while "btnGreet:Colour" has both parts but a kind the page does not take, and gets the
  // same message as a missing part would.
  const std::vector<Case> cases = {
      {"references", "Nowhere.pas", "no analysed source file Nowhere.pas"},
      {"object-ref", "Count", "object-ref needs NAME:TYPE:OBJECTTYPE"},
      {"data", "1", "data needs TEXT:KIND"},
      {"dfm-ref", "btnGreet:Colour", "dfm-ref needs NAME:KIND"},
      {"bogus", "x", "unknown page 'bogus'"},
  };
  for (const Case& c : cases) {
    test::CapturedRun run = View(Sample(c.page, c.target));
    EXPECT_NE(run.status, 0) << c.page;
    // Nothing may reach the output stream on failure, not even a heading row; the reason goes to
    // the error stream alone.
    EXPECT_EQ(run.out, "") << c.page;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.page << "\n" << run.err;
  }
}

TEST_F(ViewCommandTest, AProjectThatDoesNotExistFails) {
  ViewOptions v = Sample("missing", "Missing Units");
  // Only the project path changes. The same page and target succeed with the sample project, so
  // the failure can come from nothing but the absent file.
  v.analysis.project = (dir().path() / "nothing.dpr").string();
  test::CapturedRun run = View(v);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Selected File Not Exists"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST_F(ViewCommandTest, TheProgramPrintsWhatTheCommandDoes) {
  ViewOptions v = Sample("dependencies", "Greetings.dpr");
  // Has to agree with --no-lines in the command below, just as the temp and project paths are
  // passed on from the same options; otherwise the two outputs differ for reasons unrelated to the
  // program.
  v.lines = false;
  const std::string expected = View(v).out;
  // The single quotes keep the shell from splitting or expanding paths with blanks; a path that
  // itself holds a single quote would end the quoting early.
  const std::string cmd = std::string("'") + KORVANE_CLI_PATH + "' view --project '" +
                          v.analysis.project + "' --search-path '" + kExamples +
                          "/Library' --system-path '" + kExamples + "/System' --temp '" +
                          v.analysis.temp + "' --page dependencies --no-lines Greetings.dpr";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    // Appends by the count read, because fread adds no terminator, and stops at the first read of
    // zero bytes.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    // Closed only after the pipe is drained, so the program can finish writing. pclose returns a
    // wait status, from which WEXITSTATUS takes the exit code.
    EXPECT_EQ(WEXITSTATUS(::pclose(p)), 0);
  }
  EXPECT_EQ(out, expected);
}

TEST(ViewCommandProgram, BadUsageExitsWithTwo) {
  // In order: no options, no project, no page, an unknown page, no target, an unknown order.
  // Status 2 keeps bad usage apart from the 1 of a run that fails on a missing project.
  for (const char* args :
       {"view", "view --page missing x", "view --project x.dpr x",
        "view --project x.dpr --page bogus x", "view --project x.dpr --page missing",
        "view --project x.dpr --page references --order bogus x"}) {
    std::string cmd = std::string("'") + KORVANE_CLI_PATH + "' " + args + " >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2) << args;
  }
}

}  // namespace
}  // namespace korvane
