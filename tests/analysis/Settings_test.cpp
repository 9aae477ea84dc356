/*
 * Runs TkvSettings against a temporary program folder: loading Korvane.ini, saving it, checking
 * the project choice and making the temp folder for an analysis. The fixture points the data
 * folder at the same place and catches log lines in a memo, so a test changes the public fields,
 * calls a method and compares fields, files and messages. The name of the analysis folder lives
 * outside the settings object and has to be cleared between tests. Failures come back as log lines
 * and false results, not as exceptions.
 */
#include "analysis/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "log/ProgramInfo.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv changes the variable. An empty optional records that the variable was unset, so
    // the destructor removes it rather than leaving it empty.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }

 private:
  void Set(const char* value) {
    if (value != nullptr) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

class SettingsTest : public test::CoreTest {
 protected:
  // XDG_DATA_HOME is redirected before any settings call, so default temp folders land inside the
  // test folder and not in the user's home. The memo is hooked in before the settings object
  // exists, so its messages are caught from the start.
  void SetUp() override {
    CoreTest::SetUp();
    root = dir().path().string() + "/";
    dataEnv.emplace("XDG_DATA_HOME", (root + "data").c_str());
    defaultTemp = root + "data/Korvane";
    display()->DebugList = &memo;
    settings.emplace(display(), "01_02_2030 10_20_30");
  }
  // AnalysisTempFolder() hands out a reference to a string that outlives the fixture, so it is
  // emptied here or a later test would start with this run's folder. DebugList points at the memo
  // member and has to be cleared before the fixture is destroyed.
  void TearDown() override {
    AnalysisTempFolder().clear();
    display()->DebugList = nullptr;
    dataEnv.reset();
    CoreTest::TearDown();
  }

  std::string Folder(const std::string& name) {
    fs::create_directories(root + name);
    return root + name;
  }
  void WriteIni(const std::string& text) { dir().Write("Korvane.ini", text); }
  std::string IniText() { return test::ReadFileBytes(root + "Korvane.ini"); }
  // The messages logged so far, each as "Level text".
  Strings Messages() const {
    // The level is the text in the second pair of brackets. In "[x] [Info] Saved" the first "] ["
    // is at 2, so the level starts at 5 and its closing bracket is at 9; the message starts two
    // characters later, at 11, giving "Info Saved".
    Strings result;
    for (const std::string& line : memo.lines) {
      const size_t level = line.find("] [") + 3;
      const size_t close = line.find("] ", level);
      result.push_back(line.substr(level, close - level) + " " + line.substr(close + 2));
    }
    return result;
  }

  std::string root;
  std::string defaultTemp;
  test::MemoLines memo;
  std::optional<ScopedEnv> dataEnv;
  std::optional<TkvSettings> settings;
};

TEST_F(SettingsTest, WithoutAFileTheDefaultsHold) {
  // These values differ from the defaults, so the checks tell a reset field from an untouched one:
  // the search path and both flags are reset, the system path and project file stay.
  settings->lbxSearchPath = {"/lib"};
  settings->lbxSysPath = {"/sys"};
  settings->cbxSubFolders = false;
  settings->rbSingleProj = false;
  settings->edProjFile = "/p/Proj.dpr";
  settings->InitFolder();
  EXPECT_EQ(Messages(), Strings{"Info Ini File Loaded from " + root + "Korvane.ini"});
  EXPECT_TRUE(settings->lbxSearchPath.empty());
  EXPECT_EQ(settings->lbxSysPath, Strings{"/sys"});  // emptied only by a file
  EXPECT_TRUE(settings->cbxSubFolders);
  EXPECT_TRUE(settings->rbSingleProj);
  EXPECT_EQ(settings->edProjFile, "/p/Proj.dpr");
  EXPECT_EQ(settings->edTempDir, defaultTemp);
  EXPECT_TRUE(fs::is_directory(defaultTemp));

  // A file that lacks a [PROCESS] section counts like no file for these lists: the key under
  // [OTHER] is not picked up and the system path is still kept.
  WriteIni("[OTHER]\nSEARCHPATH=/x\n");
  settings->InitFolder();
  EXPECT_TRUE(settings->lbxSearchPath.empty());
  EXPECT_EQ(settings->lbxSysPath, Strings{"/sys"});
}

TEST_F(SettingsTest, FlagsAreOnOnlyForTheNumberOne) {
  struct Case {
    std::string line;
    bool subFolders;
  };
  // A value that is no number, such as yes or an empty one, falls back to the default of on,
  // whereas 2 and -1 are numbers other than 1 and turn the flag off. As yes follows -1, the load
  // has to set the flag back to true.
  const Case cases[] = {{"SEARCHINSUBDIR=1", true},
                        {"SEARCHINSUBDIR=0", false},
                        {"SEARCHINSUBDIR=2", false},
                        {"SEARCHINSUBDIR=-1", false},
                        {"SEARCHINSUBDIR=yes", true},
                        {"SEARCHINSUBDIR=", true},
                        {"OTHER=0", true}};
  for (const Case& c : cases) {
    WriteIni("[PROCESS]\r\n" + c.line + "\r\n");
    settings->InitFolder();
    EXPECT_EQ(settings->cbxSubFolders, c.subFolders) << c.line;
    EXPECT_FALSE(settings->rbUserBase) << c.line;
    EXPECT_TRUE(settings->cbxBaseSubFolders) << c.line;
  }
}

TEST_F(SettingsTest, ReadsEveryStoredSetting) {
  const std::string temp = Folder("temp");
  // Lists are split at semicolons, trimmed, stripped of single or double quotes and freed of empty
  // entries, but repeats stay: the system path yields /s, with blank, /s. TEMPDIR has to name an
  // existing folder, or the default would replace it.
  WriteIni(
      "[process]\n"
      "source=  /p/Proj.dpr\n"
      "SEARCHPATH=a;;\"b\";'c'\n"
      "SYSTEMSEARCHPATH= /s ; 'with blank' ;/s;\"\"\n"
      "TEMPDIR=" +
      temp +
      "\n"
      "SEARCHINSUBDIR=0\nSEARCHPATHENABLE=0\nSYSTEMSEARCHINSUBDIR=0\n"
      "SYSTEMSEARCHPATHENABLE=0\nENABLEUSERBASE=1\nBASESEARCHINSUBDIR=0\n"
      "USERBASEFOLDER=/base\nSCAN=PROJECT\nKEEPTEMP=1\n");
  settings->InitFolder();
  EXPECT_EQ(settings->edProjFile, "/p/Proj.dpr");
  EXPECT_EQ(settings->lbxSearchPath, (Strings{"a", "b", "c"}));
  EXPECT_EQ(settings->lbxSysPath, (Strings{"/s", "with blank", "/s"}));
  EXPECT_EQ(settings->edTempDir, temp);
  EXPECT_FALSE(settings->cbxSubFolders);
  EXPECT_FALSE(settings->cbxSearchPathEnabled);
  EXPECT_FALSE(settings->cbxSysSubFolders);
  EXPECT_FALSE(settings->cbxSysPathEnabled);
  EXPECT_TRUE(settings->rbUserBase);
  EXPECT_FALSE(settings->cbxBaseSubFolders);
  EXPECT_EQ(settings->edBasePath, "/base");
  EXPECT_TRUE(settings->rbSingleProj);
  EXPECT_TRUE(settings->cbxKeepTemp);
}

TEST_F(SettingsTest, BlankSourceKeepsTheProjectFileBox) {
  settings->edProjFile = "/typed/Proj.dpr";
  WriteIni("[PROCESS]\nSOURCE=   \n");
  settings->InitFolder();
  EXPECT_EQ(settings->edProjFile, "/typed/Proj.dpr");
}

TEST_F(SettingsTest, MissingTempDirIsReplacedNotMade) {
  WriteIni("[PROCESS]\nTEMPDIR=" + root + "gone\n");
  settings->InitFolder();
  EXPECT_EQ(settings->edTempDir, defaultTemp);
  EXPECT_FALSE(fs::exists(root + "gone"));
}

TEST_F(SettingsTest, ScanFolderInAnyCaseScansTheProjectsFolder) {
  const std::string projects = Folder("projects");
  dir().Write("projects/App.dpr", "");
  dir().Write("projects/Pkg.dpk", "");
  // The stale entry must vanish, which shows that loading rescans the folder instead of adding to
  // the list.
  settings->lbxPrj = {"stale"};
  WriteIni("[PROCESS]\nSCAN=folder\nFOLDER=" + projects + "\n");
  settings->InitFolder();
  EXPECT_FALSE(settings->rbSingleProj);
  EXPECT_EQ(settings->edSrcPrjFolder, projects);
  EXPECT_EQ(settings->lbxPrj, (Strings{projects + "/App.dpr", projects + "/Pkg.dpk"}));

  WriteIni("[PROCESS]\nSCAN=folders\nFOLDER=" + projects + "\n");
  settings->InitFolder();
  EXPECT_TRUE(settings->rbSingleProj);
}

TEST_F(SettingsTest, UnreadableFileKeepsTheDefaults) {
  Folder("Korvane.ini");  // a folder where the file should be
  settings->lbxSearchPath = {"/lib"};
  settings->InitFolder();
  const Strings messages = Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].rfind("Info InitFolder: Cannot Read File [" + root + "Korvane.ini]", 0), 0u)
      << messages[1];
  // The failed read does not bring back the old search path: it is emptied just as when no file
  // exists.
  EXPECT_TRUE(settings->lbxSearchPath.empty());
  EXPECT_EQ(settings->edTempDir, defaultTemp);

  if (::geteuid() != 0) {  // root reads every file anyway
    fs::remove(root + "Korvane.ini");
    WriteIni("[PROCESS]\nSEARCHPATH=/x\n");
    fs::permissions(root + "Korvane.ini", fs::perms::none);
    settings->InitFolder();
    EXPECT_TRUE(settings->lbxSearchPath.empty());
  }
}

TEST_F(SettingsTest, FileNameMatchesBlindToCase) {
  dir().Write("KORVANE.INI", "[PROCESS]\nSEARCHPATH=/x\n");
  settings->InitFolder();
  EXPECT_EQ(settings->lbxSearchPath, Strings{"/x"});
  settings->SaveIniFile();
  // Saving has to reuse the spelling found on disk; a second file beside KORVANE.INI would leave
  // two candidates for the next load.
  EXPECT_FALSE(fs::exists(root + "Korvane.ini"));
  EXPECT_EQ(Messages().back(), "Info Ini File Saved to " + root + "KORVANE.INI");
}

TEST_F(SettingsTest, SavingANewFileWritesTheKeysInOrder) {
  settings->edProjFile = "/p/Proj.dpr";
  settings->edSrcPrjFolder = "/p";
  settings->rbSingleProj = false;
  settings->edTempDir = "/t";
  settings->cbxSysSubFolders = false;
  settings->rbUserBase = true;
  settings->edBasePath = "/b";
  settings->lbxSysPath = {"/s1", "/s2"};
  settings->SaveIniFile();
  // A new file gets these fourteen keys in a fixed order, with an empty search path as a bare
  // SEARCHPATH= and flags as 1 or 0. The unit scopes and defines are not set here and get no line.
  EXPECT_EQ(IniText(),
            "[PROCESS]\r\nSOURCE=/p/Proj.dpr\r\nFOLDER=/p\r\nSCAN=FOLDER\r\nSEARCHPATH=\r\n"
            "SYSTEMSEARCHPATH=/s1;/s2\r\nTEMPDIR=/t\r\nSEARCHINSUBDIR=1\r\n"
            "SYSTEMSEARCHINSUBDIR=0\r\nSEARCHPATHENABLE=1\r\nSYSTEMSEARCHPATHENABLE=1\r\n"
            "BASESEARCHINSUBDIR=1\r\nUSERBASEFOLDER=/b\r\nENABLEUSERBASE=1\r\nKEEPTEMP=0\r\n");
  EXPECT_EQ(Messages(), Strings{"Info Ini File Saved to " + root + "Korvane.ini"});
}

TEST_F(SettingsTest, SavingKeepsForeignSectionsAndKeyOrder) {
  WriteIni(
      "; written by hand\n[Window]\nLeft=10\n\n[Process]\nTEMPDIR=/old\nMINE=keep\n"
      "Scan=PROJECT\n\n[Recent]\nFile1=/x.dpr\n");
  settings->edTempDir = "/new";
  settings->SaveIniFile();
  // TEMPDIR and SCAN change where they stand, Scan also taking the writer's spelling, and MINE is
  // untouched. The keys that were absent follow in the order of a new file, ahead of the blank
  // line that parts [Process] from [Recent].
  EXPECT_EQ(
      IniText(),
      "; written by hand\r\n[Window]\r\nLeft=10\r\n\r\n[Process]\r\nTEMPDIR=/new\r\n"
      "MINE=keep\r\nSCAN=PROJECT\r\nSOURCE=\r\nFOLDER=\r\nSEARCHPATH=\r\n"
      "SYSTEMSEARCHPATH=\r\nSEARCHINSUBDIR=1\r\nSYSTEMSEARCHINSUBDIR=1\r\n"
      "SEARCHPATHENABLE=1\r\nSYSTEMSEARCHPATHENABLE=1\r\nBASESEARCHINSUBDIR=1\r\n"
      "USERBASEFOLDER=\r\nENABLEUSERBASE=0\r\nKEEPTEMP=0\r\n\r\n[Recent]\r\nFile1=/x.dpr\r\n");
}

TEST_F(SettingsTest, SavedSettingsReadBackTheSame) {
  // The temp folder has to exist, since loading swaps a missing one for the default and the
  // comparison would fail.
  const std::string temp = Folder("temp");
  settings->edProjFile = "/p/Proj.dpr";
  settings->lbxSearchPath = {"/l1", "/l 2", "/l1"};
  settings->lbxSysPath = {"/s"};
  settings->edTempDir = temp;
  settings->cbxSubFolders = false;
  settings->cbxSysPathEnabled = false;
  settings->cbxBaseSubFolders = false;
  settings->rbUserBase = true;
  settings->edBasePath = "/b";
  settings->edUnitScopes = "System;Vcl";
  settings->edDefines = "DEBUG";
  settings->SaveIniFile();

  TkvSettings loaded(display(), "stamp");
  loaded.InitFolder();
  EXPECT_EQ(loaded.edUnitScopes, "System;Vcl");
  EXPECT_EQ(loaded.edDefines, "DEBUG");
  EXPECT_EQ(loaded.edProjFile, settings->edProjFile);
  EXPECT_EQ(loaded.lbxSearchPath, settings->lbxSearchPath);
  EXPECT_EQ(loaded.lbxSysPath, settings->lbxSysPath);
  EXPECT_EQ(loaded.edTempDir, temp);
  EXPECT_FALSE(loaded.cbxSubFolders);
  EXPECT_TRUE(loaded.cbxSearchPathEnabled);
  EXPECT_FALSE(loaded.cbxSysPathEnabled);
  EXPECT_FALSE(loaded.cbxBaseSubFolders);
  EXPECT_TRUE(loaded.rbUserBase);
  EXPECT_EQ(loaded.edBasePath, "/b");
}

TEST_F(SettingsTest, SaveFailuresAreReportedAndChangeNothing) {
  // With a folder under the ini name, saving stops at reading the old file. The next case has no
  // old file, which is no error in itself, so there it is the write that fails.
  Folder("Korvane.ini");
  settings->SaveIniFile();
  EXPECT_EQ(Messages().back().rfind("Info SaveIniFile: Cannot Read File [", 0), 0u);
  EXPECT_TRUE(fs::is_directory(root + "Korvane.ini"));

  SetProgramFolder(root + "no/such/program");
  settings->SaveIniFile();
  EXPECT_EQ(Messages().back().rfind(
                "Info SaveIniFile: Cannot Write File [" + root + "no/such/program/Korvane.ini]", 0),
            0u)
      << Messages().back();

  if (::geteuid() != 0) {  // root writes into any folder
    const std::string readOnly = Folder("readonly");
    SetProgramFolder(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    settings->SaveIniFile();
    EXPECT_EQ(Messages().back().rfind("Info SaveIniFile: ", 0), 0u);
    fs::permissions(readOnly, fs::perms::owner_all);
  }
}

TEST_F(SettingsTest, SetFolderChecksTheProjectChoice) {
  const std::string projects = Folder("projects");
  const std::string project = dir().Write("projects/App.dpr", "");
  dir().Write("projects/Other.dpr", "");

  settings->edProjFile = project;
  EXPECT_TRUE(settings->SetFolder());
  // A single project gives its folder with a trailing slash, while folder mode below gives the
  // folder as entered.
  EXPECT_EQ(settings->edDefBase, projects + "/");

  settings->edProjFile = projects;  // a folder is no project file
  EXPECT_FALSE(settings->SetFolder());
  EXPECT_EQ(Messages().back(), "Error Selected File Not Exists");

  settings->rbSingleProj = false;
  settings->edSrcPrjFolder = projects;
  EXPECT_TRUE(settings->SetFolder());
  EXPECT_EQ(settings->lbxPrj, (Strings{project, projects + "/Other.dpr"}));
  EXPECT_EQ(settings->edDefBase, projects);

  // SetFolder filled the empty lbxPrj above; now it has an entry, so the user's selection stays
  // and Other.dpr does not return.
  settings->lbxPrj = {project};  // trimmed by the user
  EXPECT_TRUE(settings->SetFolder());
  EXPECT_EQ(settings->lbxPrj, Strings{project});

  settings->edSrcPrjFolder = project;
  EXPECT_FALSE(settings->SetFolder());
  EXPECT_EQ(Messages().back(), "Error Selected Project Folder Not Exists");
}

TEST_F(SettingsTest, SetTempPathMakesOneAnalysisFolderPerRun) {
  // The temp folder does not exist yet but its parent does, so one level is created. The folder
  // inside it is named Analyzer_ plus the stamp given to the constructor.
  settings->edTempDir = root + "temp";
  ASSERT_TRUE(settings->SetTempPath());
  const std::string analysis = root + "temp/Analyzer_01_02_2030 10_20_30";
  EXPECT_EQ(AnalysisTempFolder(), analysis);
  EXPECT_TRUE(fs::is_directory(analysis));
  EXPECT_NE(IniText().find("TEMPDIR=" + root + "temp\r\n"), std::string::npos);

  // With the old file gone, its absence after the second run proves that turning cbxSaveSet off
  // skips the save.
  fs::remove(root + "Korvane.ini");
  settings->cbxSaveSet = false;
  settings->edTempDir = root + "temp/";
  // A second run started in the same second gets a folder of its own.
  ASSERT_TRUE(settings->SetTempPath());
  EXPECT_EQ(AnalysisTempFolder(), analysis + "_2");
  EXPECT_TRUE(fs::is_directory(analysis + "_2"));
  EXPECT_FALSE(fs::exists(root + "Korvane.ini"));
}

TEST_F(SettingsTest, SetTempPathFailuresLeaveNoAnalysisFolder) {
  const std::string temp = Folder("temp");
  dir().Write("temp/Analyzer_01_02_2030 10_20_30", "a file in the way");
  struct Case {
    std::string tempDir;
    std::string message;
  };
  // A missing parent is not created, and an empty path is refused. In the last case a plain file
  // holds the analysis name: that is an error, whereas an existing folder of that name leads to
  // _2.
  const Case cases[] = {
      {root + "missing/temp", "Failed to Created Temp Folder [" + root + "missing/temp]"},
      {"", "Failed to Created Temp Folder []"},
      {temp, "Failed to Created Analyzer Temp Folder [" + temp + "/Analyzer_01_02_2030 10_20_30]"},
  };
  for (const Case& c : cases) {
    // A value left from an earlier run shows that failure clears the shared name.
    AnalysisTempFolder() = "/previous";
    settings->edTempDir = c.tempDir;
    EXPECT_FALSE(settings->SetTempPath()) << c.tempDir;
    EXPECT_EQ(Messages().back(), "Error SetTempPath: " + c.message);
    EXPECT_EQ(AnalysisTempFolder(), "");
  }
  EXPECT_FALSE(fs::exists(root + "missing"));
  EXPECT_FALSE(fs::exists(root + "Korvane.ini"));
}

TEST_F(SettingsTest, SearchPathAddTakesNewExistingFoldersOnly) {
  const std::string lib = Folder("lib");
  const std::string other = Folder("other");
  Strings list = {lib};
  const size_t before = memo.lines.size();
  settings->SearchPathAdd("  ", list);
  // The repeat has to be found by comparing names without case before the disk is asked; otherwise
  // LIB could be logged as missing.
  settings->SearchPathAdd(root + "LIB", list);  // the same folder, though no such folder exists
  EXPECT_EQ(list, Strings{lib});
  EXPECT_EQ(memo.lines.size(), before);

  settings->SearchPathAdd(other, list);
  settings->SearchPathAdd(root + "gone", list);
  EXPECT_EQ(list, (Strings{lib, other}));
  EXPECT_EQ(Messages().back(), "Error Folder Not Exists!");
}

TEST_F(SettingsTest, DefaultTempFolderFollowsTheDataFolder) {
  EXPECT_EQ(DefaultTempFolder(), defaultTemp);
  {
    ScopedEnv relative("XDG_DATA_HOME", "relative/data");
    ScopedEnv home("HOME", (root + "home").c_str());
    EXPECT_EQ(DefaultTempFolder(), root + "home/.local/share/Korvane");
  }
  {
    dir().Write("blocked", "a file, not a folder");
    // A data folder that is really a file gives an empty result, since no folder can be made
    // beneath it.
    ScopedEnv blocked("XDG_DATA_HOME", (root + "blocked").c_str());
    EXPECT_EQ(DefaultTempFolder(), "");
  }
  ScopedEnv noData("XDG_DATA_HOME", nullptr);
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_EQ(DefaultTempFolder(), "");
}

}  // namespace
}  // namespace korvane
