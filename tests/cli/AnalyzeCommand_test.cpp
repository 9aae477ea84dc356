/*
 * Runs the analyze command and checks its exit status, its report text and what it tells on
 * stderr. The fixture's tests call RunAnalyzeCommand in this process through RunAnalyze, which
 * captures both streams; the fixture lends the display and a temporary folder, and SampleOptions
 * points at the sample project. The last two tests start the built program through a shell
 * instead, to see how it takes its arguments. TextRows and JsonRows count rows so that the two
 * output forms can be held against each other.
 */
#include "cli/AnalyzeCommand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "SampleAnalysis.h"
#include "TestSupport.h"
#include "cli/ReportJson.h"

namespace korvane {
namespace {

const std::string kExamples = KORVANE_EXAMPLES;

test::CapturedRun RunAnalyze(const AnalyzeOptions& options, TKVDisplay* display) {
  return test::CaptureStreams(
      [&](FILE* out, FILE* err) { return RunAnalyzeCommand(options, display, out, err); });
}

class AnalyzeCommandTest : public test::CoreTest {
 protected:
  AnalyzeOptions SampleOptions() { return test::SampleAnalysis(dir().path()); }
};

TEST_F(AnalyzeCommandTest, TheSampleProjectGivesEveryReport) {
  AnalyzeOptions o = SampleOptions();
  // Asking for AnalyzeReportNames instead of a fixed list makes the heading check below cover a
  // newly added report too.
  o.reports = AnalyzeReportNames();
  test::CapturedRun c = RunAnalyze(o, display());
  EXPECT_EQ(c.status, 0) << c.err;
  for (const std::string& name : AnalyzeReportNames())
    EXPECT_NE(c.out.find("== " + name + " ==\n"), std::string::npos) << name;
  // Four leading blanks and the closing tab pin the row's depth and its whole first cell; a longer
  // name that merely ends in Greeting.pas does not match.
  EXPECT_NE(c.out.find("    Greeting.pas\t"), std::string::npos);
  EXPECT_NE(c.out.find("LibStrings.pas"), std::string::npos);
  EXPECT_NE(c.out.find("System.SysUtils.pas"), std::string::npos);
  EXPECT_NE(c.out.find("    MissingUnit\t1"), std::string::npos);
  EXPECT_NE(c.out.find("        Missing\t1\t"), std::string::npos);
  // The counts a view shows after a name.
  EXPECT_NE(c.out.find("\nMissing Units [1]\t"), std::string::npos);
  EXPECT_NE(c.out.find("\n    Uses Units [3]\t"), std::string::npos) << c.out;
  EXPECT_NE(c.out.find("\nGreetings [4]\t"), std::string::npos) << c.out;
}

TEST_F(AnalyzeCommandTest, ProjectsThatAreNoPascalSourceAreToldAndFailTheRun) {
  // The length 8 is needed because the text holds a zero byte, where a plain literal would end
  // after four bytes. The literal is split since \x7F would otherwise take the E of ELF as another
  // hex digit.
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
    // The reason stands alone, without the summary of an empty run.
    EXPECT_EQ(run.out, "") << c.project << c.folder;
    for (const std::string& text : c.said)
      EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  }
  // A good project beside a bad one: the run counts, the bad one is told.
  AnalyzeOptions o = SampleOptions();
  // The sample's project is cleared so that the folder alone decides what is analysed.
  o.project.clear();
  o.folder = (dir().path() / "mixed").string();
  dir().Write("mixed/Good.dpr", "program Good;\nbegin\nend.\n");
  dir().Write("mixed/Bad.dpr", "");
  test::CapturedRun mixed = RunAnalyze(o, display());
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.err.find("Bad.dpr is not a Pascal source file"), std::string::npos);
}

// Used units and forms that cannot be read are named on stderr; a unit of
// random bytes is no local file of the reports.
TEST_F(AnalyzeCommandTest, UnreadableUnitsAndFormsAreTold) {
  std::string junk;
  // A formula in place of a random source gives the same junk on each run: i = 0 yields 0, i = 1
  // yields 7919 % 251 + 1 = 139, and no value passes 251.
  for (int i = 0; i < 4000; ++i) junk += char((i * 7919) % 251 + (i % 3 == 0 ? 0 : 1));
  dir().Write("app/Junk.pas", junk);
  const std::string damaged = std::string(KORVANE_SOURCE_DIR) + "/tests/data/forms/damaged/";
  std::string uses = "Junk";
  for (const std::string form : {"Bom", "Truncated", "DamagedBinary", "Empty", "Gone"}) {
    // The directive asks for a form with the unit's own name and the extension DFM, while the
    // copies end in .dfm. The expected messages show both: Gone.DFM as asked for, Bom.dfm as found
    // on disk.
    dir().Write("app/" + form + ".pas",
                "unit " + form + ";\ninterface\nimplementation\n{$R *.DFM}\nend.\n");
    uses += ", " + form;
    if (form == "Gone") continue;  // its form is missing
    std::filesystem::copy_file(damaged + form + ".dfm", dir().path() / "app" / (form + ".dfm"));
  }
  AnalyzeOptions o;
  o.project = dir().Write("app/P.dpr", "program P;\nuses " + uses + ";\nbegin\nend.\n");
  o.temp = (dir().path() / "temp").string();
  o.reports = {"local"};
  test::CapturedRun run = RunAnalyze(o, display());
  // What cannot be read below the project is told on stderr but leaves the status at 0; an
  // unusable project gives 1, as the test above shows.
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string app = (dir().path() / "app").string();
  for (const std::string& said : std::vector<std::string>{
           app + "/Junk.pas is not a Pascal source file", app + "/Gone.DFM: DFM File Not Found",
           "Bom.dfm: Syntax Error: Missing DFM File Type (the file starts with a byte-order mark)",
           "Truncated.dfm: No Line: the form ends inside an object",
           "DamagedBinary.dfm: Syntax Error: Missing DFM File Type (a binary form",
           "Empty.dfm: Unknown Text File"})
    EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
  // The report treats the two failures differently: the unreadable unit drops out of the local
  // files, while a unit with a damaged form stays.
  EXPECT_EQ(run.out.find("Junk.pas"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Bom.pas"), std::string::npos) << run.out;
}

// The analysis folder goes when the run ends, unless it is to be kept. The
// sample's form is a text form, read where it is: nothing is copied.
TEST_F(AnalyzeCommandTest, TheAnalysisFolderIsRemovedUnlessKept) {
  for (bool keep : {false, true}) {
    AnalyzeOptions o = SampleOptions();
    o.temp = (dir().path() / (keep ? "kept" : "removed")).string();
    o.keepTemp = keep;
    test::CapturedRun run = RunAnalyze(o, display());
    EXPECT_EQ(run.status, 0) << run.err;
    size_t folders = 0, forms = 0;
    // The iterator visits what lies inside o.temp, not o.temp itself, so a kept run counts just
    // its one analysis folder. It throws when o.temp is absent, so the test also relies on that
    // outer folder outliving the run.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(o.temp)) {
      folders += entry.is_directory();
      forms += entry.path().extension() == ".dfm";
    }
    EXPECT_EQ(folders, keep ? 1u : 0u) << keep;
    EXPECT_EQ(forms, 0u) << keep;
  }
}

TEST_F(AnalyzeCommandTest, TheProcessReportListsEveryFileAtItsEnd) {
  // The sample ends before the first progress tick.
  AnalyzeOptions o = SampleOptions();
  o.reports = {"summary", "process"};
  test::CapturedRun c = RunAnalyze(o, display());
  ASSERT_EQ(c.status, 0) << c.err;
  // The process report was asked for last, so the text from its heading to the end of the output
  // is that report alone.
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

// Rows of a JSON report tree, at every depth.
size_t JsonRows(const nlohmann::json& rows) {
  // Each row must carry "children", if only an empty list, because at() throws without it. A row
  // with two leaves counts 1 + 1 + 1 = 3.
  size_t n = 0;
  for (const auto& row : rows) n += 1 + JsonRows(row.at("children"));
  return n;
}

// Lines of each report of the text form, by report name.
std::map<std::string, size_t> TextRows(const std::string& out) {
  std::map<std::string, size_t> rows;
  std::string current;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end - start);
    // At a last line without a newline, end is npos: substr takes the rest and start moves to the
    // end, which stops the loop.
    start = end == std::string::npos ? out.size() : end + 1;
    if (line.rfind("== ", 0) == 0) {
      // Cuts the three characters at either end: "== types ==" has 11, which leaves the 5 of
      // "types". Setting 0 here gives a report without rows an entry as well.
      current = line.substr(3, line.size() - 6);
      rows[current] = 0;
    } else {
      ++rows[current];
    }
  }
  return rows;
}

TEST_F(AnalyzeCommandTest, TheCodeReportsArePrintedUnderTheirHeadings) {
  AnalyzeOptions o = SampleOptions();
  o.project = std::string(KORVANE_SOURCE_DIR) + "/tests/data/code/App.dpr";
  o.reports = {"types",  "variables",  "constants", "members",  "methods",
               "others", "units-used", "data",      "undefined"};
  test::CapturedRun c = RunAnalyze(o, display());
  ASSERT_EQ(c.status, 0) << c.err;
  // The heading and the first row are matched as one piece, so the top row must follow at once and
  // its last cell must be 0, not blank.
  for (const char* heading :
       {"== types ==\nTypes\t\t\t0\n", "== variables ==\nVariables\t\t\t0\n",
        "== constants ==\nConsts\t\t\t0\n", "== members ==\nClass Members\t\t\t0\n",
        "== methods ==\nMethods\t\t\t0\n", "== others ==\nPascal Objects\t\t\t0\n",
        "== units-used ==\nClass Properties\t\t\t0\n", "== data ==\nHard Coded Data\t\t0\n"})
    EXPECT_NE(c.out.find(heading), std::string::npos) << heading << "\n" << c.out;
  EXPECT_NE(c.out.find("== undefined ==\n"), std::string::npos);
}

TEST_F(AnalyzeCommandTest, JsonHoldsEveryReportWithTheRowsOfTheTextForm) {
  AnalyzeOptions o = SampleOptions();
  o.reports = AnalyzeReportNames();
  test::CapturedRun text = RunAnalyze(o, display());
  ASSERT_EQ(text.status, 0) << text.err;
  o.format = "json";
  test::CapturedRun json = RunAnalyze(o, display());
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc.at("project"), o.project);
  const nlohmann::json& settings = doc.at("settings");
  EXPECT_EQ(settings.at("searchPath"), nlohmann::json::array({kExamples + "/Library"}));
  EXPECT_EQ(settings.at("systemPath"), nlohmann::json::array({kExamples + "/System"}));
  EXPECT_TRUE(settings.at("fullScan").is_boolean());
  const std::map<std::string, size_t> textRows = TextRows(text.out);
  for (const std::string& name : AnalyzeReportNames()) {
    ASSERT_TRUE(doc.at("reports").contains(name)) << name;
    // at() throws for a name the text form did not print, so a report lacking in either form fails
    // the test.
    EXPECT_EQ(JsonRows(doc.at("reports").at(name)), textRows.at(name)) << name;
  }
  // Numbers are numbers and blank cells are left out.
  const nlohmann::json& missing = doc.at("reports").at("missing").at(0);
  EXPECT_EQ(missing.at("text"), "Missing Units");
  EXPECT_EQ(missing.at("static"), "[1]");
  EXPECT_FALSE(missing.contains("References"));
  EXPECT_EQ(missing.at("children").at(0).at("References"), 1);
  const nlohmann::json& types = doc.at("reports").at("types").at(0);
  EXPECT_EQ(types.at("text"), "Types");
  EXPECT_EQ(types.at("Reference"), 0);
  EXPECT_FALSE(types.contains("Type"));
}

// Text that is valid UTF-8 passes unchanged; otherwise each byte above 7F becomes the UTF-8 form
// of the character with that code, so E9 turns into C3 A9. The dump is tried as well because the
// JSON library throws on a string that is not UTF-8.
TEST(ReportJson, EightBitTextReachesTheOutputAsUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},              // an overlong form is no UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // nor is a surrogate
      {"end\xE2\x82", "end\xC3\xA2\xC2\x82"},        // nor a cut sequence
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(JsonText(in), out) << in;
    EXPECT_NO_THROW((void)nlohmann::json(JsonText(in)).dump()) << in;
  }
}

// The help and an unknown report name list the report names.
TEST(AnalyzeCommandProgram, ReportNamesAreListed) {
  for (const char* args : {"analyze --help", "analyze --report bogus x.dpr"}) {
    // Both streams are read, as help and an error message may go to different ones. If the program
    // cannot be started, the names are not in out and the checks fail.
    std::string cmd = std::string("'") + KORVANE_CLI_PATH + "' " + args + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      ::pclose(p);
    }
    for (const std::string& name : AnalyzeReportNames())
      EXPECT_NE(out.find(name), std::string::npos) << args << ": " << name;
  }
}

TEST(AnalyzeCommandProgram, BadUsageExitsWithTwo) {
  for (const char* args : {"analyze", "analyze --report bogus x.dpr", "analyze --log-level 9 x.dpr",
                           "analyze --format xml x.dpr", "analyze x.dpr --folder y"}) {
    std::string cmd = std::string("'") + KORVANE_CLI_PATH + "' " + args + " >/dev/null 2>&1";
    // std::system returns a wait status, from which WEXITSTATUS takes the exit code. Bad usage is
    // 2, apart from the 1 of a run that failed.
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2) << args;
  }
}

}  // namespace
}  // namespace korvane
