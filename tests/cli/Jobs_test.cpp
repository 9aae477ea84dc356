// Reading units ahead on worker threads must not change anything the
// analysis shows: the log and every report read the same with one thread
// as with several.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "SampleAnalysis.h"
#include "TestSupport.h"
#include "cli/AnalyzeCommand.h"
#include "log/KvDisplay.h"

namespace korvane {
namespace {

// What differs from one run to the next whatever the threads: the time
// stamp in front of a log line, the durations some lines tell, and the
// analysis folder named by the second the run started.
std::string WithoutTimes(const std::string& text) {
  static const std::regex stamp("^\\[[^\\]]*\\] ");
  static const std::regex duration("[0-9.]+ (ms|s)\\b");
  static const std::regex folder("Analyzer_[^/\\n]*");
  std::string out = std::regex_replace(text, stamp, "");
  out = std::regex_replace(out, duration, "# $1");
  return std::regex_replace(out, folder, "Analyzer_#");
}

// A memo that keeps every line.
class WholeLog : public TLogMemo {
 public:
  int LineCount() const override { return 0; }
  void DeleteFirstLine() override {}
  void AppendLine(const std::string& line) override { lines.push_back(WithoutTimes(line)); }
  std::vector<std::string> lines;
};

struct Outcome {
  test::CapturedRun run;
  std::vector<std::string> log;
};

class JobsTest : public test::CoreTest {
 protected:
  Outcome Analyze(AnalyzeOptions o, int jobs) {
    WholeLog memo;
    display()->DebugList = &memo;
    display()->SetDebugMode(int(DISPLAY_TYPE::dsDebug));
    o.jobs = jobs;
    o.reports = AnalyzeReportNames();
    Outcome outcome{test::CaptureStreams([&](FILE* out, FILE* err) {
                      return RunAnalyzeCommand(o, display(), out, err);
                    }),
                    {}};
    display()->DebugList = nullptr;
    outcome.log = std::move(memo.lines);
    return outcome;
  }

  // A program of many units that use each other, through include files
  // that define what later code tests, with a unit that is missing, one
  // whose include file is missing, one with a form, ones whose interface
  // declarations are broken and one without an interface section.
  AnalyzeOptions ManyUnits() {
    constexpr int kUnits = 40;
    std::string program = "program Many;\nuses\n";
    for (int i = 0; i < kUnits; ++i) {
      const std::string name = "Unit" + std::to_string(i);
      program += "  " + name + ",\n";
      std::string uses;
      for (int k : {i + 1, i + 7, i * 3 + 2})
        if (k < kUnits)
          uses += (uses.empty() ? "" : ", ") + std::string("Unit") + std::to_string(k);
      if (i % 9 == 4) uses += std::string(uses.empty() ? "" : ", ") + "NowhereToBeFound";
      std::string text = "unit " + name + ";\n{$I shared.inc}\n";
      if (i != kUnits - 2) text += "interface\n";
      if (!uses.empty()) text += "uses " + uses + ";\n";
      if (i % 13 == 5) text += "const\n  Broken;\ntype\n  TBroken = ;\n";
      text += "type\n  T" + name + " = class\n  public\n    procedure Run;\n  end;\n";
      text += "{$IFDEF SHARED_ON}\nconst C" + name + " = " + std::to_string(i) + ";\n{$ENDIF}\n";
      text += "implementation\n";
      if (i % 11 == 3) text += "{$R *.DFM}\n{$I missing" + std::to_string(i) + ".inc}\n";
      text += "procedure T" + name + ".Run;\nbegin\n";
      if (i + 1 < kUnits) text += "  TUnit" + std::to_string(i + 1) + ".Create.Run;\n";
      text += "end;\nend.\n";
      const std::string folder = i % 2 ? "src/" : "lib/";
      dir().Write(folder + name + ".pas", text);
      if (i % 11 == 3)
        dir().Write(folder + name + ".dfm",
                    "object Form" + name + ": TForm" + name + "\n  Caption = 'x'\nend\n");
    }
    dir().Write("src/shared.inc", "{$DEFINE SHARED_ON}\n");
    dir().Write("lib/shared.inc", "{$DEFINE SHARED_ON}\n");
    program += "  Unit0 in 'src/Unit0.pas';\nbegin\nend.\n";
    const std::string project = dir().Write("Many.dpr", program);
    AnalyzeOptions o;
    o.project = project;
    o.searchPathGiven = true;
    o.searchPath = {(dir().path() / "lib").string(), (dir().path() / "src").string()};
    o.temp = (dir().path() / "temp").string();
    return o;
  }
};

TEST_F(JobsTest, WorkersReadingAheadChangeNoLogLineAndNoReport) {
  const std::vector<std::pair<std::string, AnalyzeOptions>> projects = {
      {"sample", test::SampleAnalysis(dir().path())}, {"many units", ManyUnits()}};
  for (const auto& [name, options] : projects) {
    const Outcome single = Analyze(options, 1);
    ASSERT_EQ(single.run.status, 0) << name << single.run.err;
    // Worth comparing: the units were loaded and logged, and the broken
    // ones logged what was wrong with them.
    ASSERT_GT(single.log.size(), 100u) << name;
    if (name == "many units")
      for (const char* complaint :
           {"Parse_Unit: Interface Section Not Found", "ParseTypeIdent: Invalid Token"})
        EXPECT_TRUE(std::any_of(single.log.begin(), single.log.end(), [&](const std::string& line) {
          return line.find(complaint) != std::string::npos;
        })) << complaint;
    for (int jobs : {2, 4}) {
      const Outcome parallel = Analyze(options, jobs);
      EXPECT_EQ(parallel.run.status, single.run.status) << name << " jobs " << jobs;
      EXPECT_EQ(WithoutTimes(parallel.run.out), WithoutTimes(single.run.out))
          << name << " jobs " << jobs;
      EXPECT_EQ(WithoutTimes(parallel.run.err), WithoutTimes(single.run.err))
          << name << " jobs " << jobs;
      ASSERT_EQ(parallel.log.size(), single.log.size()) << name << " jobs " << jobs;
      for (size_t i = 0; i < single.log.size(); ++i)
        ASSERT_EQ(parallel.log[i], single.log[i]) << name << " jobs " << jobs << " line " << i;
    }
  }
}

}  // namespace
}  // namespace korvane
