/*
 * Runs the analysis driver from end to end on small Delphi projects written to the test folder,
 * then checks the file list, reports, summary counts and captions it leaves behind. A test sets
 * its options on a new session, calls StartProcess, which returns once the analysis has ended, and
 * reads the driver's state. ScriptedUi takes the place of message boxes and event loop, so a test
 * can stop a run or fire a timer tick from inside StartProcess. The hooks and the yield rate
 * outlive a session, so TearDown has to put them back. The last test stands apart and checks how
 * file flags are named.
 */
#include "analysis/AnalysisDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "analysis/FileReports.h"
#include "analysis/ReportRows.h"
#include "analysis/Settings.h"
#include "analysis/SummaryTree.h"
#include "forms/BinaryForm.h"
#include "log/UiHooks.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

// Answers questions as told and records them; runs a hook on every yield.
class ScriptedUi : public UiHooks {
 public:
  // The question about ending the run gets Yes whatever `answer` holds, so a test's `answer`
  // governs the other questions, such as the one about updating the lists.
  TMsgAnswer Ask(const std::string& question, bool, TMsgAnswer) override {
    questions.push_back(question);
    return question == "Terminated Process?" ? TMsgAnswer::Yes : answer;
  }
  void ProcessEvents() override {
    // Calling a std::function without a target throws, so tests that set no hook rely on this
    // check.
    if (onEvents) onEvents();
  }
  std::vector<std::string> questions;
  TMsgAnswer answer = TMsgAnswer::Yes;
  std::function<void()> onEvents;
};

class AnalysisDriverTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dir().Write("kvdefs.ini", "");
    s_ = std::make_unique<Session>(display());
    s_->settings.InitFolder();
    // Set after InitFolder, so whatever that call fills in, the run's files go under the test's
    // own folder.
    s_->settings.edTempDir = (dir().path() / "temp").string();
    s_->settings.cbxSaveSet = false;
    s_->settings.cbxSearchPathEnabled = false;
    s_->settings.cbxSysPathEnabled = false;
    SetUiHooks(&ui);
  }
  // The hooks go first: freeing the run must not call back into a test's lambda, whose captured
  // locals are gone by now. The session is freed before CoreTest::TearDown because its parts were
  // given the display.
  void TearDown() override {
    SetUiHooks(nullptr);
    SetYieldRate(std::chrono::milliseconds(15), 64);
    s_->driver.ClearProcess();
    s_.reset();
    CoreTest::TearDown();
  }
  std::string Unit(const std::string& name) {
    return "unit " + name + ";\ninterface\nimplementation\nend.\n";
  }
  // `uses` goes in as it stands, so it can be a list such as "Junk, Shared" or an entry with a
  // path such as "P1 in 'p1.dpr'".
  std::string Program(const std::string& name, const std::string& uses) {
    return "program " + name + ";\nuses " + uses + ";\nbegin\nend.\n";
  }
  std::string Dump(const TkvReportTree& tree) {
    std::string text;
    WriteReportText(tree, text);
    return text;
  }

  ScriptedUi ui;
  // What a window holds for one analysis; made in SetUp, once the display exists.
  struct Session {
    explicit Session(TKVDisplay* d)
        : settings(d, "stamp"),
          summary(d),
          reports(&summary, d),
          driver(settings, reports, summary, d) {}
    // Members are built in this order and destroyed in reverse. The reports take the summary's
    // address and the driver takes all three, so each must follow what it uses.
    TkvSettings settings;
    TkvSummaryTree summary;
    TkvFileReports reports;
    TkvAnalysisDriver driver;
  };
  std::unique_ptr<Session> s_;
};

TEST_F(AnalysisDriverTest, AnalysesOnceAndBuildsTheReports) {
  dir().Write("app/Shared.pas", Unit("Shared"));
  s_->settings.edProjFile = dir().Write("app/P.dpr", Program("P", "Shared, Nowhere"));
  s_->driver.StartProcess();
  EXPECT_TRUE(s_->driver.FStarted);
  EXPECT_FALSE(s_->driver.FInProcess);
  EXPECT_EQ(s_->driver.FailureMessage, "");
  EXPECT_EQ(s_->driver.ProgressText, "Code Analysis Completed");
  EXPECT_EQ(s_->driver.StartCaption, "CLOSE");
  EXPECT_FALSE(s_->driver.TimerEnabled);
  // The project and Shared make two; Nowhere has no file and shows up among the missing units
  // instead.
  EXPECT_EQ(s_->driver.Run().GlobalUnitList.size(), 2u);
  EXPECT_NE(Dump(s_->reports.vstLocal).find("Shared.pas"), std::string::npos);
  EXPECT_NE(Dump(s_->reports.vstMiss).find("Nowhere"), std::string::npos);
  // The log moved into the run's analysis folder.
  EXPECT_EQ(display()->LogPath(), AnalysisTempFolder() + "/");

  size_t files = s_->driver.Run().GlobalUnitList.size();
  s_->driver.StartProcess();  // a second START does nothing
  EXPECT_EQ(s_->driver.Run().GlobalUnitList.size(), files);
}

// The analysis folder and its form copies go when the run's files are
// freed, and the log goes back where it was; kept when asked.
TEST_F(AnalysisDriverTest, TheAnalysisFolderGoesWithTheRunUnlessKept) {
  // In Delphi, {$R *.DFM} links the form file with the unit's own base name, here Shared.dfm.
  dir().Write("app/Shared.pas", "unit Shared;\ninterface\nimplementation\n{$R *.DFM}\nend.\n");
  // A binary form leaves its text copy in the analysis folder.
  std::string form, error;
  ASSERT_TRUE(TextFormToBinary("object F: TF\nend\n", form, error, false)) << error;
  dir().Write("app/Shared.dfm", form);
  s_->settings.edProjFile = dir().Write("app/P.dpr", Program("P", "Shared"));
  const std::string logBefore = display()->LogPath();
  for (bool keep : {false, true}) {
    s_->settings.cbxKeepTemp = keep;
    // Needed on each pass, since a START after a finished run does nothing until the driver is
    // reset.
    s_->driver.NewAnalysis();
    s_->driver.StartProcess();
    ASSERT_EQ(s_->driver.FailureMessage, "");
    // Read before ClearProcess, while the folder still belongs to this run. An empty name would
    // turn the path checked below into "/Shared.dfm".
    const std::string folder = AnalysisTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(folder + "/Shared.dfm"));
    s_->driver.ClearProcess();
    EXPECT_EQ(std::filesystem::exists(folder), keep) << keep;
    EXPECT_EQ(display()->LogPath(), keep ? folder + "/" : logBefore) << keep;
  }
}

// A used unit that holds no Pascal is told as a project is and is listed
// as no local file.
TEST_F(AnalysisDriverTest, AUnitThatIsNoPascalIsTold) {
  // The length is given so that the zero bytes in the middle do not end the string; 16 takes in
  // the 15 bytes written and the literal's closing zero. The literal is split because E is a hex
  // digit and would be read as part of the escape before it.
  dir().Write("app/Junk.pas", std::string("\x7F"
                                          "ELF\x02\x01\x01\0\0\0\xFF\xFE\x0D\x0D\x0A",
                                          16));
  dir().Write("app/Shared.pas", Unit("Shared"));
  s_->settings.edProjFile = dir().Write("app/P.dpr", Program("P", "Junk, Shared"));
  s_->driver.StartProcess();
  EXPECT_EQ(s_->driver.FailureMessage, "");
  // A unit that cannot be read lands in Problems and leaves FailureMessage empty, so the run goes
  // on and Shared is still listed.
  EXPECT_EQ(s_->driver.Problems, std::vector<std::string>{(dir().path() / "app/Junk.pas").string() +
                                                          " is not a Pascal source file"});
  EXPECT_EQ(Dump(s_->reports.vstLocal).find("Junk.pas"), std::string::npos);
  EXPECT_NE(Dump(s_->reports.vstLocal).find("Shared.pas"), std::string::npos);
}

TEST_F(AnalysisDriverTest, AMissingProjectStartsNothing) {
  s_->settings.edProjFile = (dir().path() / "gone.dpr").string();
  s_->driver.StartProcess();
  EXPECT_FALSE(s_->driver.FStarted);
  EXPECT_TRUE(s_->driver.Run().GlobalUnitList.empty());
  EXPECT_EQ(display()->LogMessage, "Selected File Not Exists");
}

TEST_F(AnalysisDriverTest, ProjectsOfAFolderShareUnitsAndAFailureEndsTheRun) {
  dir().Write("src/Common.pas", Unit("Common"));
  dir().Write("src/A.dpr", Program("A", "Common"));
  dir().Write("src/B.dpr", Program("B", "Common"));
  // The projects now come from the folder. lbxPrj is not filled here, so A.dpr and B.dpr have to
  // be found by looking there.
  s_->settings.rbSingleProj = false;
  s_->settings.edSrcPrjFolder = (dir().path() / "src").string();
  s_->driver.StartProcess();
  ASSERT_EQ(s_->driver.FailureMessage, "");
  // A.dpr, B.dpr and one Common.pas make three; loading Common again for B would make four.
  EXPECT_EQ(s_->driver.Run().GlobalUnitList.size(), 3u);  // Common parsed once
  // First and last match differ only if the name occurs at least twice. If it were missing, both
  // would be npos and the check would fail too.
  std::string units = Dump(s_->reports.vstUnits);
  // Listed under both projects.
  EXPECT_NE(units.find("Common.pas"), units.rfind("Common.pas")) << units;
  EXPECT_NE(units.find("A.dpr"), std::string::npos);
  EXPECT_NE(units.find("B.dpr"), std::string::npos);
}

TEST_F(AnalysisDriverTest, ASecondProjectThatCannotBeLoadedEndsTheRun) {
  std::string good = dir().Write("src/A.dpr", Program("A", "X"));
  s_->settings.rbSingleProj = false;
  s_->settings.edSrcPrjFolder = (dir().path() / "src").string();
  // Naming the projects outright lets the list hold one that was never written, which a look
  // through the folder could not find.
  s_->settings.lbxPrj = {good, (dir().path() / "src" / "Vanished.dpr").string()};
  s_->driver.StartProcess();
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(s_->driver.FailureMessage.rfind("AnalyzeProject: ", 0), 0u);
  EXPECT_TRUE(s_->driver.FInProcess);  // stays set after a failure
  EXPECT_EQ(s_->driver.StartCaption, "CLOSE");
  // The reports are built in spite of the failure, and the project that could not be loaded has a
  // row as well.
  std::string units = Dump(s_->reports.vstUnits);
  EXPECT_NE(units.find("A.dpr"), std::string::npos);
  EXPECT_NE(units.find("Vanished.dpr"), std::string::npos);
}

TEST_F(AnalysisDriverTest, StopDuringTheRunHaltsAndAsksAboutTheReports) {
  // A chain of projects, each naming the next, keeps the run busy; the
  // first tick stops it.
  for (int i = 1; i <= 30; ++i) {
    const std::string n = std::to_string(i), next = std::to_string(i + 1);
    dir().Write("app/p" + n + ".dpr", Program("P" + n, "P" + next + " in 'p" + next + ".dpr'"));
  }
  // p0 to p30 make 31 files; p30 names p31.dpr, which is not written, so the chain would end there
  // by itself.
  s_->settings.edProjFile = dir().Write("app/p0.dpr", Program("P0", "P1 in 'p1.dpr'"));
  // Makes the run yield as often as possible, so that the hook is reached while few files are
  // loaded.
  SetYieldRate(std::chrono::milliseconds(0), 1);
  // Declines the update of the lists; the stop itself is still confirmed by ScriptedUi.
  ui.answer = TMsgAnswer::No;
  ui.onEvents = [&] {
    // StopProcess runs inside StartProcess, as a click during the run would. Waiting for three
    // files makes sure that there is work under way to halt.
    if (s_->driver.FInProcess && s_->driver.Run().GlobalUnitList.size() >= 3)
      s_->driver.StopProcess();
  };
  s_->driver.StartProcess();
  EXPECT_TRUE(s_->driver.Run().IsHalted());
  // Far below the 31 of the full chain, but not fixed at 3, since a few more files may load before
  // the halt is noticed.
  EXPECT_LT(s_->driver.Run().GlobalUnitList.size(), 10u);
  EXPECT_EQ(ui.questions,
            (std::vector<std::string>{"Terminated Process?", "Process Stoped. Update Lists?"}));
  EXPECT_EQ(s_->driver.ProgressText, "Process Stopped By User");
  EXPECT_FALSE(s_->driver.StopEnabled);
}

TEST_F(AnalysisDriverTest, NewAnalysisAfterAStopRunsTheWholeProjectAgain) {
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i), next = std::to_string(i + 1);
    dir().Write("app/p" + n + ".dpr", Program("P" + n, "P" + next + " in 'p" + next + ".dpr'"));
  }
  s_->settings.edProjFile = dir().Write("app/p0.dpr", Program("P0", "P1 in 'p1.dpr'"));
  s_->driver.NewAnalysis();  // nothing has run yet
  EXPECT_FALSE(s_->driver.FStarted);
  SetYieldRate(std::chrono::milliseconds(0), 1);
  ui.answer = TMsgAnswer::Yes;
  ui.onEvents = [&] {
    if (s_->driver.FInProcess && s_->driver.Run().GlobalUnitList.size() >= 2)
      s_->driver.StopProcess();
  };
  s_->driver.StartProcess();
  // Left in place, the hook would stop the second run too, as soon as two files were loaded.
  ui.onEvents = nullptr;
  ASSERT_TRUE(s_->driver.Run().IsHalted());
  // Copied as a number, because NewAnalysis empties the list.
  const size_t stoppedAt = s_->driver.Run().GlobalUnitList.size();

  s_->driver.NewAnalysis();
  EXPECT_FALSE(s_->driver.FStarted);
  EXPECT_FALSE(s_->driver.Run().IsHalted());
  EXPECT_TRUE(s_->driver.Run().GlobalUnitList.empty());
  // Driver, process report and summary must be reset together. Rows left from the stopped run
  // would spoil the equal counts checked at the end.
  EXPECT_EQ(s_->reports.vstProcess.RowCount(), 0u);
  EXPECT_EQ(s_->summary.rBuild->Count, 0);
  EXPECT_EQ(s_->driver.StartCaption, "START");
  EXPECT_TRUE(s_->driver.StopEnabled);

  s_->driver.StartProcess();
  EXPECT_EQ(s_->driver.ProgressText, "Code Analysis Completed");
  // The whole chain is p0 to p5. Asking only for more than before keeps the test independent of
  // where the stop fell.
  EXPECT_GT(s_->driver.Run().GlobalUnitList.size(), stoppedAt);
  // The process tree has no heading row, so its rows match the files one for one.
  EXPECT_EQ(s_->reports.vstProcess.RowCount(), s_->driver.Run().GlobalUnitList.size());
  EXPECT_EQ(size_t(s_->summary.rBuild->Count), s_->driver.Run().GlobalUnitList.size());
}

TEST_F(AnalysisDriverTest, TicksShowProgressAndGrowTheProcessTree) {
  dir().Write("app/Shared.pas", Unit("Shared"));
  s_->settings.edProjFile = dir().Write("app/P.dpr", Program("P", "Shared"));
  s_->settings.cbxAutoUpdate = true;
  SetYieldRate(std::chrono::milliseconds(0), 1);
  int ticks = 0;
  size_t rows = 0;
  std::string countdown;
  // Only ticks while files are read count down; the builders at the end
  // let the event loop run too.
  ui.onEvents = [&] {
    // The tick is fired by hand from within the yield. Stopping at 50 keeps iTimer below 60, where
    // a tick rebuilds the lists and sets it back to 0, which would break the comparison with
    // `ticks`.
    if (s_->driver.TimerEnabled && s_->driver.FInProcess && s_->driver.tmParseObj && ticks < 50) {
      ++ticks;
      s_->driver.tmParseTimer();
      rows = s_->reports.vstProcess.RowCount();
      // Copied on each tick, because the end of the run clears the text before StartProcess
      // returns.
      countdown = s_->driver.UpdateCountdown;
      EXPECT_EQ(s_->driver.iTimer, ticks);
    }
  };
  s_->driver.StartProcess();
  EXPECT_GT(ticks, 0);
  EXPECT_GT(rows, 0u) << display()->FFileInProcess;
  // Each tick takes one off: after 8 ticks iTimer is 8 and the text reads "52".
  EXPECT_EQ(countdown, std::to_string(60 - ticks));
  // The end of the run puts the small gauge and its countdown back.
  EXPECT_EQ(s_->driver.iTimer, 0);
  EXPECT_EQ(s_->driver.UpdateGauge, -1);
  EXPECT_EQ(s_->driver.UpdateCountdown, "");
}

TEST_F(AnalysisDriverTest, SummaryCountsMatchTheLoadedFiles) {
  // Sixty units, every third on the library path, each using two others.
  std::string uses;
  for (int i = 1; i <= 60; ++i) {
    // Appended rather than added: GCC 12 warns falsely about a literal plus a temporary.
    const std::string name = std::string("U").append(std::to_string(i));
    // Multiples of 3 put 20 units in lib and leave 40 beside the project.
    std::string folder = i % 3 == 0 ? "lib/" : "app/";
    // `i % 60 + 1` names the next unit and wraps from 60 to 1, so the units form a ring and each
    // is reached both from the project and from a neighbour. `i % 4` gives four missing names,
    // Gone0 to Gone3, each used by 15 units.
    dir().Write(folder + name + ".pas", "unit " + name + ";\ninterface\nuses U" +
                                            std::to_string(i % 60 + 1) + ", Gone" +
                                            std::to_string(i % 4) + ";\nimplementation\nend.\n");
    uses += (i > 1 ? ", " : "") + name;
  }
  s_->settings.edProjFile = dir().Write("app/Big.dpr", Program("Big", uses));
  s_->settings.cbxSearchPathEnabled = true;
  s_->settings.lbxSearchPath = {(dir().path() / "lib").string()};
  s_->driver.StartProcess();
  ASSERT_EQ(s_->driver.FailureMessage, "");

  // The expected numbers come from the files the run holds, so the summary is compared with what
  // was loaded and not with constants.
  int32_t local = 0, library = 0;
  int64_t localLines = 0, libraryLines = 0;
  for (const auto& f : s_->driver.Run().GlobalUnitList) {
    if (f->IsProjectFile) continue;
    (f->IsLibraryFile ? library : local) += 1;
    (f->IsLibraryFile ? libraryLines : localLines) += int64_t(f->Lines.size());
  }
  EXPECT_EQ(local + library, 60);
  TkvSummaryTree& sum = s_->summary;
  EXPECT_EQ(sum.rLocal->Count, local);
  EXPECT_EQ(sum.rLocal->Loc, localLines);
  EXPECT_EQ(sum.rMainLib->Count, library);
  EXPECT_EQ(sum.rMainLib->Loc, libraryLines);
  EXPECT_EQ(sum.rProj->Count, 1);
  EXPECT_EQ(size_t(sum.rMainMiss->Count), s_->driver.Run().GlobalMissUnitList.size());
  // Compared with the run's own totals, as the sums above leave out the project file.
  EXPECT_EQ(sum.rBuild->Loc,
            s_->driver.Run().GetTotalBaseLoc() + s_->driver.Run().GetTotalSysLoc());
}

TEST(FileTypes, NameEachCategory) {
  TkvRun run;
  struct Case {
    void (*set)(TkvPasFile*);
    const char* text;
  };
  const std::vector<Case> cases = {
      {[](TkvPasFile* f) { f->IsProjectFile = f->IsMainFile = true; }, "Project"},
      {[](TkvPasFile* f) { f->IsMainFile = true; }, "Main"},
      {[](TkvPasFile* f) { f->IsBaseCodeFile = true; }, "Local"},
      {[](TkvPasFile* f) { f->IsLibraryFile = f->IsDecompiledDCU = true; }, "DeCompiled Library"},
      {[](TkvPasFile* f) { f->IsSystemFile = true; }, "System"},
      {[](TkvPasFile*) {}, ""},
  };
  for (const Case& c : cases) {
    TkvPasFile* f = TkvPasFile::Create(run, "", nullptr);
    c.set(f);
    EXPECT_EQ(GetFileType(f), c.text);
  }
  // A null file is accepted and has no type name.
  EXPECT_EQ(GetFileType(nullptr), "");
}

}  // namespace
}  // namespace korvane
