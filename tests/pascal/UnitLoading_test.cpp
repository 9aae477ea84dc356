/*
 * Runs small Pascal projects, written to a temporary folder, through parsing and checks where each
 * used unit was found and what was loaded. A test writes its unit files, fills the library, system
 * and build fields, and then calls Project, which copies them into a new file object and parses
 * it; parsing a program also locates and loads its units. Results are read from the uses entries
 * and from the run's shared lists of loaded and missing units. Several tests call TkvUnitLoader
 * directly to look at a single lookup or load. Since these lists belong to the run, projects
 * parsed one after another in a test affect each other.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "log/UiHooks.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

class UnitLoadingTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // An empty kvdefs.ini adds no defines of its own, so conditional code depends on what the test
    // sets up.
    dir().Write("kvdefs.ini", "");
    fs::create_directories(dir().path() / "temp");
  }
  std::string Path(const std::string& rel) { return (dir().path() / rel).string(); }
  // The project file, set up as the driver does, then parsed.
  TkvPasFile* Project(const std::string& rel, const std::string& text) {
    std::string path = dir().Write(rel, text);
    TkvPasFile* f = TkvPasFile::Create(run(), path, display());
    // These settings must be in place before Parse, because units are searched for and loaded
    // while the program is being parsed. Setting them afterwards would leave the uses entries as
    // the first pass made them.
    f->IsProjectFile = true;
    f->IsMainFile = true;
    f->ProjectBaseFolder = ExtractFilePath(path);
    f->FLoadUses = true;
    f->FLoadInclude = true;
    f->FSearchPath = library;
    f->FSystemSearchPath = system;
    f->FBuild = build;
    f->FTempDir = Path("temp");
    f->LoadFile(path);
    f->Parse();
    return f;
  }
  // A program's uses clause is also kept under FInterface, so this works for programs and units
  // alike. The result is null when the file has no interface part.
  static TkvPasUses* Entry(TkvPasFile* f, const std::string& name) {
    return f->FInterface ? f->FInterface->UsesList.ItemByName(name) : nullptr;
  }
  // Unit("L", "M") gives a unit L whose interface part uses M; without the second argument the
  // uses clause is left out entirely.
  static std::string Unit(const std::string& name, const std::string& uses = "") {
    return "unit " + name + ";\ninterface\n" + (uses.empty() ? "" : "uses " + uses + ";\n") +
           "implementation\nend.\n";
  }
  // Reads the log from disk at each call, so it holds what has been written up to that moment.
  std::string Log() { return test::ReadFileBytes(display()->LogFile()); }

  // Project copies these at the time of the call, so a test fills them first. Left alone, they
  // mean no search folders and no project options.
  std::vector<std::string> library, system;
  std::shared_ptr<const TkvBuildOptions> build;
};

TEST_F(UnitLoadingTest, ProjectSettingsGiveScopesListedUnitsAndPpFiles) {
  dir().Write("lib/Decoy.pas", Unit("Decoy"));
  dir().Write("elsewhere/Decoy.pas", Unit("Decoy"));
  dir().Write("lib/fpunit.pp", Unit("FpUnit"));
  dir().Write("lib/Acme.Tools.pas", Unit("Acme.Tools"));
  dir().Write("sys/Vcl.Forms.pas", Unit("Vcl.Forms"));
  library = {Path("lib")};
  system = {Path("sys")};
  auto options = std::make_shared<TkvBuildOptions>();
  options->UnitScopes = {"Acme"};
  // The key is in capitals while the program writes Decoy, so the match ignores case. The listed
  // path wins over lib/Decoy.pas, though lib is on the search path.
  options->UnitFiles = {{"DECOY", Path("elsewhere/Decoy.pas")}};
  options->Defines = {"FROM_PROJECT"};
  build = options;
  // Tools and Forms are part of the clause just when FROM_PROJECT is defined, so finding their
  // entries below also shows that the project's defines reach the parser.
  TkvPasFile* p = Project("app/P.dpr",
                          "program P;\nuses Decoy, FpUnit, Tools{$IFDEF FROM_PROJECT}, Forms"
                          "{$ENDIF};\nbegin\nend.\n");
  EXPECT_EQ(Entry(p, "Decoy")->Location, Path("elsewhere/Decoy.pas"));
  EXPECT_TRUE(Entry(p, "Decoy")->IsBase);
  EXPECT_EQ(Entry(p, "FpUnit")->Location, Path("lib/fpunit.pp"));
  // Found through the project's scope, on the library path, by its name as written.
  EXPECT_EQ(Entry(p, "Tools")->Location, Path("lib/Acme.Tools.pas"));
  EXPECT_TRUE(Entry(p, "Tools")->IsLibrary);
  // The project's scope names replace the built-in prefixes.
  EXPECT_TRUE(Entry(p, "Forms")->IsMiss);
  ASSERT_EQ(run().GlobalMissUnitList.size(), 1u);
  EXPECT_EQ(run().GlobalMissUnitList[0]->FileName, "Forms");
}

// The names in the program differ in case from the files, and LIBUNIT.PAS lies one folder below
// the library path, so the search ignores case and goes into subfolders. Location keeps the
// spelling on disk. SysUtils and Windows are found as System.SysUtils and winapi.windows, through
// prefixes that apply when the project gives no scopes.
TEST_F(UnitLoadingTest, UnitsAreFoundBesideOnPathsAndThroughScopePrefixes) {
  dir().Write("app/Local.pas", Unit("Local"));
  dir().Write("lib/deep/LIBUNIT.PAS", Unit("LibUnit"));
  dir().Write("sys/System.SysUtils.pas", Unit("System.SysUtils"));
  dir().Write("sys/winapi.windows.pas", Unit("Winapi.Windows"));
  library = {Path("lib")};
  system = {Path("sys")};
  TkvPasFile* p = Project(
      "app/P.dpr", "program P;\nuses local, LibUnit, SysUtils, Windows, Nowhere;\nbegin\nend.\n");
  TkvPasUses* local = Entry(p, "Local");
  EXPECT_EQ(local->Location, Path("app/Local.pas"));
  EXPECT_TRUE(local->IsBase);
  EXPECT_TRUE(Entry(p, "LibUnit")->IsLibrary);
  EXPECT_EQ(Entry(p, "LibUnit")->Location, Path("lib/deep/LIBUNIT.PAS"));
  EXPECT_TRUE(Entry(p, "SysUtils")->IsSystem);
  EXPECT_EQ(Entry(p, "SysUtils")->Location, Path("sys/System.SysUtils.pas"));
  EXPECT_EQ(Entry(p, "Windows")->Location, Path("sys/winapi.windows.pas"));
  TkvPasUses* nowhere = Entry(p, "Nowhere");
  EXPECT_TRUE(nowhere->IsMiss);
  EXPECT_EQ(nowhere->Location, "");
  ASSERT_EQ(run().GlobalMissUnitList.size(), 1u);
  EXPECT_EQ(run().GlobalMissUnitList[0]->FileName, "Nowhere");
  // Programs load what they use: the four found units, each once.
  EXPECT_EQ(run().GlobalUnitList.size(), 5u);
  EXPECT_EQ(local->ObjectFile->FUnit->FName, "Local");
  EXPECT_TRUE(local->ObjectFile->IsBaseCodeFile);
  EXPECT_TRUE(Entry(p, "LibUnit")->ObjectFile->IsLibraryFile);
  // RefUnits points back from a unit to the files that use it, while FUnitList of the program
  // lists the units it uses.
  EXPECT_EQ(local->ObjectFile->RefUnits, std::vector<TkvPasFile*>{p});
  EXPECT_EQ(p->FUnitList.size(), 4u);
}

TEST_F(UnitLoadingTest, InClausesLoadMainUnitsBelowTheProject) {
  dir().Write("app/Sub/Unit1.pas", Unit("Unit1"));
  dir().Write("shared/Up.pas", Unit("Up"));
  TkvPasFile* p = Project("app/P.dpr",
                          "program P;\nuses Unit1 in 'Sub\\Unit1.pas', Lost in 'Gone\\Lost.pas',\n"
                          "  Up in '..\\Shared\\up.pas';\nbegin\nend.\n");
  EXPECT_EQ(Entry(p, "Up")->Location, Path("shared/Up.pas"));
  EXPECT_NE(Entry(p, "Up")->ObjectFile, nullptr);
  TkvPasUses* unit1 = Entry(p, "Unit1");
  EXPECT_TRUE(unit1->IsProjectFile);
  EXPECT_EQ(unit1->Location, Path("app/Sub/Unit1.pas"));
  ASSERT_NE(unit1->ObjectFile, nullptr);
  EXPECT_TRUE(unit1->ObjectFile->IsMainFile);
  TkvPasUses* lost = Entry(p, "Lost");
  EXPECT_TRUE(lost->IsMiss);
  EXPECT_EQ(lost->ObjectFile, nullptr);
}

TEST_F(UnitLoadingTest, KnownMissingUnitsAreNotSearchedAgain) {
  TkvPasFile* p = Project("app/P.dpr", "program P;\nuses Ghost;\nbegin\nend.\n");
  TkvPasFile* q = TkvPasFile::Create(run(), "", display());
  auto entry = std::make_unique<TkvPasUses>(nullptr, q);
  entry->FName = "GHOST";
  // The result is true although the unit is missing, so a caller has to look at IsMiss to know
  // whether it was found. The lookup adds q to the existing record for Ghost, matched without
  // regard to case, instead of making a second one.
  EXPECT_TRUE(TkvUnitLoader(*q).FindUnitLocation(entry.get()));
  EXPECT_TRUE(entry->IsMiss);
  ASSERT_EQ(run().GlobalMissUnitList.size(), 1u);
  EXPECT_EQ(run().GlobalMissUnitList[0]->RefList, (std::vector<TkvPasFile*>{p, q}));
}

TEST_F(UnitLoadingTest, AUnitLoadedAfterItWasMissedIsNoLongerMissing) {
  // L, on the library path, looks for M before the program loads M from
  // its own folder.
  dir().Write("lib/L.pas", Unit("L", "M"));
  dir().Write("app/M.pas", Unit("M"));
  library = {Path("lib")};
  TkvPasFile* p = Project("app/P.dpr", "program P;\nuses L, M;\nbegin\nend.\n");
  EXPECT_TRUE(run().GlobalMissUnitList.empty());
  TkvPasFile* l = Entry(p, "L")->ObjectFile;
  ASSERT_NE(l, nullptr);
  // L was parsed while M was still unknown, so its entry is corrected afterwards. M comes from the
  // program's folder, hence it counts as base code and not as library code, although L itself is a
  // library file.
  TkvPasUses* m = Entry(l, "M");
  EXPECT_FALSE(m->IsMiss);
  EXPECT_EQ(m->Location, Path("app/M.pas"));
  EXPECT_TRUE(m->IsBase);
  EXPECT_FALSE(m->IsLibrary);
}

// A and C name a path that does not exist, and their entries stay missing although lib/Foo.pas is
// on the search path. B names the unit alone and finds it. That success neither removes A from the
// record nor adds B to it.
TEST_F(UnitLoadingTest, AFailedInClauseNeitherHidesTheUnitNorCountsTwice) {
  dir().Write("lib/Foo.pas", Unit("Foo"));
  library = {Path("lib")};
  const std::string broken = "uses Foo in '..\\nowhere\\Foo.pas';\nbegin\nend.\n";
  TkvPasFile* a = Project("a/A.dpr", "program A;\n" + broken);
  TkvPasFile* b = Project("b/B.dpr", "program B;\nuses Foo;\nbegin\nend.\n");
  TkvPasFile* c = Project("c/C.dpr", "program C;\n" + broken);
  EXPECT_TRUE(Entry(a, "Foo")->IsMiss);
  EXPECT_FALSE(Entry(b, "Foo")->IsMiss);
  EXPECT_EQ(Entry(b, "Foo")->Location, Path("lib/Foo.pas"));
  // One record for the name, with every project that missed it.
  ASSERT_EQ(run().GlobalMissUnitList.size(), 1u);
  EXPECT_EQ(run().GlobalMissUnitList[0]->RefList, (std::vector<TkvPasFile*>{a, c}));
  EXPECT_TRUE(Entry(c, "Foo")->IsMiss);
}

TEST_F(UnitLoadingTest, TheLaterLoadedOfTwoSameNamedUnitsWins) {
  dir().Write("one/Twin.pas", Unit("Twin"));
  dir().Write("two/Twin.pas", Unit("Twin"));
  // The files are loaded but not parsed, and q below has no search folders, so the location can
  // come only from the units the run already holds.
  for (const char* folder : {"one", "two"}) {
    TkvPasFile* f = TkvPasFile::Create(run(), "", display());
    f->LoadFile(Path(std::string(folder) + "/Twin.pas"));
  }
  TkvPasFile* q = TkvPasFile::Create(run(), "", display());
  auto entry = std::make_unique<TkvPasUses>(nullptr, q);
  entry->FName = "twin";
  EXPECT_TRUE(TkvUnitLoader(*q).FindUnitLocation(entry.get()));
  EXPECT_EQ(entry->Location, Path("two/Twin.pas"));
}

// Both programs get the same file objects, so the run ends with four files: P1, P2, Shared and
// System. RefUnits collects the users in the order they were parsed.
TEST_F(UnitLoadingTest, SharedUnitsAreParsedOnceAndSystemLoadsOnce) {
  dir().Write("app/Shared.pas", Unit("Shared"));
  dir().Write("sys/system.pas", Unit("System"));
  system = {Path("sys")};
  // Set before the projects are parsed, as the log line checked at the end is written during the
  // second one.
  display()->SetDebugMode(4);
  TkvPasFile* p1 = Project("app/P1.dpr", "program P1;\nuses Shared, System;\nbegin\nend.\n");
  TkvPasFile* p2 = Project("app/P2.dpr", "program P2;\nuses Shared, System;\nbegin\nend.\n");
  EXPECT_EQ(Entry(p1, "Shared")->ObjectFile, Entry(p2, "Shared")->ObjectFile);
  EXPECT_EQ(Entry(p1, "System")->ObjectFile, Entry(p2, "System")->ObjectFile);
  EXPECT_EQ(run().GlobalSystemFile, Entry(p1, "System")->ObjectFile);
  EXPECT_EQ(run().GlobalUnitList.size(), 4u);
  EXPECT_EQ(Entry(p1, "Shared")->ObjectFile->RefUnits, (std::vector<TkvPasFile*>{p1, p2}));
  EXPECT_NE(Log().find("Found in UnitList"), std::string::npos);
}

// Parsing L looks up its uses and records Missing2, but a direct request to load that entry, or
// the system file, from a library file gives null.
TEST_F(UnitLoadingTest, LibraryFilesLoadNothingWithoutFullScan) {
  dir().Write("lib/L.pas", Unit("L", "Missing2"));
  library = {Path("lib")};
  TkvPasFile* p = Project("app/P.dpr", "program P;\nuses L;\nbegin\nend.\n");
  TkvPasFile* l = Entry(p, "L")->ObjectFile;
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(run().GlobalMissUnitList.size(), 1u);  // located while parsed
  EXPECT_EQ(TkvUnitLoader(*l).LoadUsesUnit(l->FInterface->UsesList[0]), nullptr);
  EXPECT_EQ(TkvUnitLoader(*l).LoadSystemFile(), nullptr);
}

TEST_F(UnitLoadingTest, CompiledUnitsNeedTheDumper) {
  dir().Write("lib/Compact.dcu", "binary");
  library = {Path("lib")};
  TkvPasFile* p = Project("app/P.dpr", "program P;\nuses Compact;\nbegin\nend.\n");
  EXPECT_TRUE(Entry(p, "Compact")->IsMiss);  // no dumper: missing after both tries
  // Clears the miss recorded for Compact, so that the second project searches for it afresh now
  // that the tool exists.
  test::ResetRunState(run());

  std::string tool = dir().Write(
      "dcu32int",
      "#!/bin/sh\nprintf 'unit Compact;\\ninterface\\nimplementation\\nend.\\n' > \"$2\"\n");
  ::chmod(tool.c_str(), 0755);
  TkvPasFile* q = Project("app/Q.dpr", "program Q;\nuses Compact;\nbegin\nend.\n");
  TkvPasUses* entry = Entry(q, "Compact");
  // The entry points at the text written to the temp folder but still counts as library code,
  // because the compiled unit came from there. FileDCU keeps the path of that compiled unit.
  EXPECT_TRUE(entry->IsLibrary && entry->IsDecompiledDCU);
  EXPECT_EQ(entry->Location, Path("temp/Compact.pas"));
  ASSERT_NE(entry->ObjectFile, nullptr);
  EXPECT_TRUE(entry->ObjectFile->IsDecompiledDCU);
  EXPECT_EQ(entry->ObjectFile->FileDCU, Path("lib/Compact.dcu"));
}

TEST_F(UnitLoadingTest, VanishedFilesAndBrokenFoldersDoNotStopTheRun) {
  dir().Write("app/Gone.pas", Unit("Gone"));
  fs::create_directories(dir().path() / "lib");
  // The link makes lib contain itself, so a search that followed it without a check would not end.
  fs::create_directory_symlink(dir().path() / "lib", dir().path() / "lib" / "loop");
  library = {Path("lib"), Path("no/such/folder")};
  TkvPasFile* p = TkvPasFile::Create(run(), "", display());
  p->FLoadUses = true;
  p->FSearchPath = library;
  p->LoadFileFromList({"unit P;", "interface", "uses Gone, Other;", "implementation", "end."});
  // The text comes from a list, so the folder beside which units are searched is given by hand,
  // before Parse needs it.
  p->BaseFolder = Path("app/");
  p->Parse();
  // Parse has already stored the location of Gone. Deleting the file now makes the later load
  // fail: it returns null and logs the unit's name.
  fs::remove(dir().path() / "app" / "Gone.pas");
  EXPECT_EQ(TkvUnitLoader(*p).LoadUsesUnit(Entry(p, "Gone")), nullptr);
  EXPECT_NE(Log().find("Unit File Not Found Unit=Gone"), std::string::npos);
  EXPECT_TRUE(Entry(p, "Other")->IsMiss);
}

// Three units are searched for in two unreadable folders, yet the log names each folder once.
TEST_F(UnitLoadingTest, AFolderThatCannotBeReadIsReportedOncePerRun) {
  library = {Path("no/such/folder"), Path("gone")};
  Project("app/P.dpr", "program P;\nuses A, B, C;\nbegin\nend.\n");
  const std::string log = Log();
  for (const char* folder : {"no/such/folder/", "gone/"}) {
    const std::string text = "[Dir=" + Path(folder) + "] ";
    const size_t first = log.find(text);
    EXPECT_NE(first, std::string::npos) << folder;
    EXPECT_EQ(log.find(text, first + 1), std::string::npos) << folder;
  }
}

// Halts the run once the given file is being read.
class HaltWhenReading : public UiHooks {
 public:
  HaltWhenReading(TkvRun& run, TKVDisplay* display, std::string file)
      : run_(run), display_(display), file_(std::move(file)) {}
  void ProcessEvents() override {
    // Once the run is halted, or while another file is being read, this does nothing. The halt
    // goes through the first file in the run's list, so the list must not be empty at that point.
    if (run_.IsHalted() || display_->FFileInProcess.find(file_) == std::string::npos) return;
    run_.GlobalUnitList.front()->Halt();
  }

 private:
  TkvRun& run_;
  TKVDisplay* display_;
  std::string file_;
};

TEST_F(UnitLoadingTest, HaltUnwindsADeepChainAtOnce) {
  // Each program names the next one, so loading runs ten levels deep.
  for (int i = 1; i <= 10; ++i)
    dir().Write("app/p" + std::to_string(i) + ".dpr",
                "program P" + std::to_string(i) + ";\nuses P" + std::to_string(i + 1) + " in 'p" +
                    std::to_string(i + 1) + ".dpr';\nbegin\nend.\n");
  // The hooks object is a local, so it is taken out again before the test ends. The yield rate is
  // set to no wait and a count of one, so that events are handled often enough to catch p5 while
  // it is being read.
  HaltWhenReading hooks(run(), display(), "p5.dpr");
  SetUiHooks(&hooks);
  SetYieldRate(std::chrono::milliseconds(0), 1);
  Project("app/p0.dpr", "program P0;\nuses P1 in 'p1.dpr';\nbegin\nend.\n");
  SetUiHooks(nullptr);
  SetYieldRate(std::chrono::milliseconds(15), 64);
  EXPECT_TRUE(run().IsHalted());
  for (const auto& f : run().GlobalUnitList)
    EXPECT_EQ(f->FileName.find("p6.dpr"), std::string::npos) << f->FileName;
  // p0 to p5 make six files; p6 must not have been started.
  EXPECT_LE(run().GlobalUnitList.size(), 6u);
}

}  // namespace
}  // namespace korvane
