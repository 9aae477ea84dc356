/*
 * Runs the explore command on form and source files and compares the indented tree it prints.
 * RunExploreCommand takes the named files alone; RunExploreProjectCommand analyses a project and
 * shows the named files with the counts that run gave them. Both write to the streams they are
 * handed, which the tests capture along with the status. Files are written into the fixture's
 * temporary folder or taken from the test data and the sample project.
 */
#include "cli/ExploreCommand.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "SampleAnalysis.h"
#include "TestSupport.h"
#include "cli/AnalyzeCommand.h"

namespace korvane {
namespace {

class ExploreCommandTest : public test::CoreTest {};

TEST_F(ExploreCommandTest, PrintsTheFormTreeIndented) {
  // The form is written with CR LF line ends, yet the printed tree has plain LF.
  std::string path = dir().Write("Main.dfm", "object Main: TMain\r\n  Left = 1\r\nend\r\n");
  test::CapturedRun c = test::CaptureStreams(
      [&](FILE* out, FILE* err) { return RunExploreCommand({path}, {}, display(), out, err); });
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.out,
            "UNIT\n    Name: Main.dfm\n    Module: Main\n    Main\n        Type: TMain\n"
            "        Properties\n            Left = 1\n");
}

TEST_F(ExploreCommandTest, AMissingFileFails) {
  const std::string missing = dir().path().string() + "/None.dfm";
  test::CapturedRun c = test::CaptureStreams(
      [&](FILE* out, FILE* err) { return RunExploreCommand({missing}, {}, display(), out, err); });
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find(missing + ": File Not Found!"), std::string::npos) << c.err;
}

// A binary form is shown as its text form is; a form that cannot be read
// whole is named with the reason, and what could be read is shown.
TEST_F(ExploreCommandTest, BinaryAndDamagedForms) {
  const std::string text = "object Main: TMain\r\n  Left = 1\r\nend\r\n";
  // The length 24 keeps the two zero bytes at the end, which a plain literal would lose.
  const std::string binary = std::string("TPF0\x05TMain\x04Main\x04Left\x02\x01\x00\x00", 24);
  // Both files are named Main.dfm, in two folders, because the name is part of the printed tree
  // and the outputs must match exactly.
  const std::string textPath = dir().Write("text/Main.dfm", text);
  const std::string binaryPath = dir().Write("binary/Main.dfm", binary);
  const auto explore = [&](const std::string& path) {
    return test::CaptureStreams(
        [&](FILE* out, FILE* err) { return RunExploreCommand({path}, {}, display(), out, err); });
  };
  test::CapturedRun fromText = explore(textPath), fromBinary = explore(binaryPath);
  EXPECT_EQ(fromBinary.status, 0) << fromBinary.err;
  EXPECT_EQ(fromBinary.out, fromText.out);

  const std::string damaged = std::string(KORVANE_SOURCE_DIR) + "/tests/data/forms/damaged/";
  const std::pair<const char*, const char*> cases[] = {
      {"Empty.dfm", "Unknown Text File"},
      {"Bom.dfm", "Missing DFM File Type (the file starts with a byte-order mark)"},
      {"DamagedBinary.dfm", "could not be converted: damaged binary form"},
      {"Truncated.dfm", "No Line: the form ends inside an object [Line 5]"}};
  for (const auto& [name, why] : cases) {
    test::CapturedRun c = explore(damaged + name);
    EXPECT_EQ(c.status, 1) << name;
    EXPECT_NE(c.err.find(damaged + name + ": "), std::string::npos) << c.err;
    EXPECT_NE(c.err.find(why), std::string::npos) << c.err;
  }
  // The damaged form is explored again for its output: status 1 does not keep back the rows read
  // before the break.
  EXPECT_NE(explore(damaged + "Truncated.dfm").out.find("            Left = 1\n"),
            std::string::npos);
}

TEST_F(ExploreCommandTest, PrintsTheObjectsExplorerOfEachSourceFile) {
  dir().Write("kvdefs.ini", "");
  std::string a = dir().Write("A.pas", "unit A;\ninterface\nconst K = 1;\nimplementation\nend.\n");
  std::string b = dir().Write("B.pas", "unit B;\ninterface\nend.\n");
  // B.pas has no implementation section, so its tree stops at INTERFACE; A.pas, explored below,
  // shows the other section and the constant with its unit and value.
  test::CapturedRun one = test::CaptureStreams(
      [&](FILE* out, FILE* err) { return RunExploreCommand({b}, {}, display(), out, err); });
  EXPECT_EQ(one.status, 0);
  // One file is printed without a heading; with two, each tree follows a line "== path ==", in the
  // order the files were given.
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
    // The unreadable file comes first, so the output shows that the command goes on after a
    // failure.
    return RunExploreCommand({dir().path().string() + "/None.pas", b}, {}, display(), out, err);
  });
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find("File Not Found!"), std::string::npos);
  EXPECT_NE(c.out.find("UNIT\n    INTERFACE\n"), std::string::npos);
}

TEST_F(ExploreCommandTest, WithAProjectTheNamedFilesShowTheirFinalCounts) {
  AnalyzeOptions o = test::SampleAnalysis(dir().path());
  test::CapturedRun c = test::CaptureStreams([&](FILE* out, FILE* err) {
    // HELPERS.pas differs in case from the sample's file name and is still found. Nowhere.pas
    // causes the status 1, and does not stop the other file's tree from being printed.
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

// A form file the analysis read is shown as analysed, matched as source
// files are: by path or by file name.
TEST_F(ExploreCommandTest, WithAProjectAnAnalysedFormShowsItsExplorer) {
  const std::string examples = KORVANE_EXAMPLES;
  AnalyzeOptions o = test::SampleAnalysis(dir().path());
  const std::string form = examples + "/Sample/Greeting.dfm";
  // The tree of the form without a project is the yardstick for both lookups below, by full path
  // and by file name in another case.
  test::CapturedRun alone = test::CaptureStreams(
      [&](FILE* out, FILE* err) { return RunExploreCommand({form}, {}, display(), out, err); });
  for (const std::string& name : {form, std::string("greeting.DFM")}) {
    test::CapturedRun c = test::CaptureStreams([&](FILE* out, FILE* err) {
      return RunExploreProjectCommand({name}, o, display(), out, err);
    });
    EXPECT_EQ(c.status, 0) << name << c.err;
    // The analysed form is named as its unit names it, "Greeting.DFM".
    EXPECT_EQ(c.out, std::regex_replace(alone.out, std::regex("Greeting.dfm"), "Greeting.DFM"))
        << name;
  }
}

}  // namespace
}  // namespace korvane
