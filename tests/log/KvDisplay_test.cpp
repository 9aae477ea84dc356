/*
 * Runs the log display against real files and reads back what it wrote. The fixture gives each
 * test a private program folder and a new display, then a test sends messages and compares the log
 * file with two recorders, one for the mirrored memo and one for message boxes. The program
 * folder, the UI hooks and the current directory are shared by the whole process, so the fixture
 * sets them up before the display exists and puts them back in reverse dependency order. Several
 * tests compare line counts before and after a call, which works only while the display stays on
 * the same file.
 */
#include "log/KvDisplay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "log/KvError.h"
#include "log/LogTestSupport.h"
#include "log/ProgramInfo.h"
#include "log/SharedRoutines.h"
#include "log/UiHooks.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using enum DISPLAY_TYPE;

// Keeps the mirrored lines in memory. Erasing from an empty vector is undefined, so
// DeleteFirstLine relies on its caller having checked LineCount. With failAppend set, AppendLine
// throws before it stores anything, so a failed append leaves no trace in the lines.
class FakeMemo : public TLogMemo {
 public:
  int LineCount() const override { return static_cast<int>(lines.size()); }
  void DeleteFirstLine() override { lines.erase(lines.begin()); }
  void AppendLine(const std::string& line) override {
    if (failAppend) throw std::runtime_error("memo gone");
    lines.push_back(line);
  }
  // Numbers the lines from 0, so the first line left after a cut tells how many were deleted: "old
  // 501" at the front means that 501 lines went.
  void Fill(int count) {
    lines.clear();
    for (int i = 0; i < count; ++i) lines.push_back("old " + std::to_string(i));
  }
  std::vector<std::string> lines;
  bool failAppend = false;
};

class RecordingUi : public UiHooks {
 public:
  void ShowMessageBox(TMsgKind kind, const std::string& text) override {
    boxes.emplace_back(kind, text);
  }
  std::vector<std::pair<TMsgKind, std::string>> boxes;
};

// A file that cannot be opened reads as empty text, so FileLines gives no lines for a missing log
// instead of failing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a log file; every line must end in CR LF.
std::vector<std::string> FileLines(const std::string& path) {
  const std::string text = ReadAll(path);
  std::vector<std::string> lines;
  size_t start = 0;
  // Each step jumps over the two end characters. For "a\r\nb\r\n" start goes 0, 3, 6 and stops at
  // the text size; text after the last CR LF would leave start short of the size and trip the
  // check below the loop.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "unterminated last line in " << path;
  return lines;
}

std::string LastFileLine(const std::string& path) {
  auto lines = FileLines(path);
  return lines.empty() ? std::string() : lines.back();
}

// Each test gets its own program folder in the temp area and a fresh display.
class LogDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // Once a display has been created the current directory is the program folder, so the old one
    // is saved here for TearDown to restore.
    savedFolder_ = fs::current_path();
    // The process id and the test name keep test processes that run at the same time out of each
    // other's folders.
    folder_ = fs::temp_directory_path() /
              ("korvane_log_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // This has to come before the display is made, because its constructor creates the Log folder
    // under the program folder.
    SetProgramFolder(folder_.string());
    SetUiHooks(&ui_);
    display_ = std::make_unique<TKVDisplay>();
  }
  void TearDown() override {
    // The display goes first, while its hooks and folder still exist. The hooks are cleared next,
    // since they point at a member of this fixture, and the current directory leaves the folder
    // before the folder is deleted.
    display_.reset();
    SetUiHooks(nullptr);
    SetProgramFolder("");
    fs::current_path(savedFolder_);
    fs::remove_all(folder_);
  }

  // Counts the current log file only. If the display moves to another file between two calls,
  // their difference says nothing about the messages written.
  int FileLineCount() { return static_cast<int>(FileLines(display_->LogFile()).size()); }

  fs::path savedFolder_;
  fs::path folder_;
  RecordingUi ui_;
  FakeMemo memo_;
  std::unique_ptr<TKVDisplay> display_;
};

using logtest::HasShape;
constexpr std::string_view kStamped = "[##/##/#### ##:##:##] ";

TEST_F(LogDisplay, CreationSetsUpTheLogFolderBesideTheProgram) {
  const std::string logFolder = (folder_ / "Log").string() + "/";
  EXPECT_EQ(display_->LogPath(), logFolder);
  EXPECT_TRUE(fs::is_directory(logFolder));
  EXPECT_EQ(fs::current_path(), folder_);
  EXPECT_TRUE(HasShape(display_->LogFile(), logFolder + ProgramName() + "_##_##_#### ##_##_##.LOG"))
      << display_->LogFile();
  EXPECT_EQ(display_->DebugMode(), 3);
  EXPECT_TRUE(display_->ShowErrors && display_->FDebugShow && display_->FWriteToFile);
}

TEST_F(LogDisplay, CreationFailsWhenTheProgramFolderIsMissing) {
  // The fixture's own display was built while the folder was valid, so only the displays created
  // below meet the missing parent. The Log folder is not created together with that parent.
  SetProgramFolder((folder_ / "missing").string());
  try {
    TKVDisplay display;
    FAIL() << "no exception";
  } catch (const KvError& e) {
    EXPECT_STREQ(e.what(), "Error Create Log Directory");
  }
  try {
    TKorvane korvane;
    FAIL() << "no exception";
  } catch (const KvError& e) {
    // The root object puts its own prefix before the text of the display's error.
    EXPECT_STREQ(e.what(), "TKorvane Create: Error Create Log Directory");
  }
}

TEST_F(LogDisplay, RootObjectForwardsToItsDisplay) {
  TKorvane korvane;
  korvane.Display("through the root", dsInfo);
  EXPECT_EQ(korvane.KVDisplay()->LogMessage, "through the root");
}

TEST_F(LogDisplay, WritesAndMirrorsOnlyMessagesTheLevelLetsThrough) {
  // The pairs sit on the borders of the levels: Info is dropped at 2 and passes at 3, Full is
  // dropped at 4 and passes at 5, and dsNone passes even at 0.
  const struct {
    int level;
    DISPLAY_TYPE type;
    bool passes;
  } cases[] = {
      {0, dsNone, true}, {0, dsError, false}, {2, dsWarning, true}, {2, dsInfo, false},
      {3, dsInfo, true}, {4, dsFull, false},  {5, dsFull, true},
  };
  display_->DebugList = &memo_;
  for (const auto& c : cases) {
    display_->SetDebugMode(c.level);
    display_->ShowErrors = false;
    // SetDebugMode logs a line of its own, so the memo is emptied and the file counted only after
    // that call.
    memo_.lines.clear();
    const int before = FileLineCount();
    display_->Display("message", c.type);
    const int expected = c.passes ? 1 : 0;
    SCOPED_TRACE("level " + std::to_string(c.level) + ", type " +
                 std::to_string(static_cast<int>(c.type)));
    EXPECT_EQ(FileLineCount() - before, expected);
    EXPECT_EQ(static_cast<int>(memo_.lines.size()), expected);
    // A filtered message leaves LogMessage empty, not holding an earlier text.
    EXPECT_EQ(display_->LogMessage, c.passes ? "message" : "");
  }
}

TEST_F(LogDisplay, LinesCarryDateTimeAndLevelNameAndEndInCrLf) {
  display_->DebugList = &memo_;
  display_->Display("hello", dsWarning);
  display_->Display("about the log", dsNone);
  const auto lines = FileLines(display_->LogFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(HasShape(lines[0], std::string(kStamped) + "[Warning] hello")) << lines[0];
  // dsNone has an empty level name, but its brackets are still written.
  EXPECT_TRUE(HasShape(lines[1], std::string(kStamped) + "[] about the log")) << lines[1];
  EXPECT_EQ(memo_.lines, lines);
}

TEST_F(LogDisplay, MirrorSwitchesAreIndependent) {
  display_->DebugList = &memo_;
  display_->FWriteToFile = false;
  display_->Display("memo only", dsInfo);
  display_->FWriteToFile = true;
  display_->FDebugShow = false;
  display_->Display("file only", dsInfo);
  ASSERT_EQ(memo_.lines.size(), 1u);
  EXPECT_NE(memo_.lines[0].find("memo only"), std::string::npos);
  const auto lines = FileLines(display_->LogFile());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("file only"), std::string::npos);
}

TEST_F(LogDisplay, DebugModeChangeIsAlwaysLogged) {
  display_->SetDebugMode(0);
  EXPECT_EQ(display_->DebugMode(), 0);
  // At level 0 an Info message would be dropped; the empty brackets show that the change is logged
  // as dsNone, which passes at that level.
  EXPECT_TRUE(HasShape(LastFileLine(display_->LogFile()),
                       std::string(kStamped) + "[] Debug Mode Changed to = 0"));
}

TEST_F(LogDisplay, MemoIsCutBackBeforeItPassesThousandAndOneLines) {
  const struct {
    int initial;
    bool show;
    DISPLAY_TYPE type;
    int expectedCount;
    const char* expectedFirst;
  } cases[] = {
      {1000, true, dsInfo, 1001, "old 0"},
      {1001, true, dsInfo, 501, "old 501"},
      {1001, true, dsDebug, 500, "old 501"},  // filtered out, still cut
      {1001, false, dsInfo, 500, "old 501"},
  };
  display_->DebugList = &memo_;
  for (const auto& c : cases) {
    memo_.Fill(c.initial);
    display_->FDebugShow = c.show;
    display_->Display("new line", c.type);
    SCOPED_TRACE(c.initial);
    ASSERT_EQ(static_cast<int>(memo_.lines.size()), c.expectedCount);
    EXPECT_EQ(memo_.lines.front(), c.expectedFirst);
  }
}

TEST_F(LogDisplay, ErrorsPopUpTheBareMessageWhenShowErrorsIsSet) {
  // The box depends on ShowErrors and the type, not on the level: at level 0 an error is kept out
  // of the file and still pops up.
  const struct {
    int level;
    bool showErrors;
    DISPLAY_TYPE type;
    bool expectBox;
    bool expectWritten;
  } cases[] = {
      {0, true, dsError, true, false},
      {3, true, dsError, true, true},
      {3, false, dsError, false, true},
      {5, true, dsWarning, false, true},
  };
  for (const auto& c : cases) {
    display_->SetDebugMode(c.level);
    display_->ShowErrors = c.showErrors;
    ui_.boxes.clear();
    const int before = FileLineCount();
    display_->Display("it broke", c.type);
    SCOPED_TRACE(c.level);
    EXPECT_EQ(FileLineCount() - before, c.expectWritten ? 1 : 0);
    if (c.expectBox) {
      ASSERT_EQ(ui_.boxes.size(), 1u);
      EXPECT_EQ(ui_.boxes[0], std::make_pair(TMsgKind::Error, std::string("it broke")));
    } else {
      EXPECT_TRUE(ui_.boxes.empty());
    }
  }
}

TEST_F(LogDisplay, FailuresLoseTheMessageButNotTheDisplay) {
  fs::remove_all(display_->LogPath());
  EXPECT_NO_THROW(display_->Display("lost", dsInfo));
  // The display does not recreate a log folder that has disappeared, so the message is lost and no
  // file comes back.
  EXPECT_FALSE(fs::exists(display_->LogFile()));

  fs::create_directories(display_->LogPath());
  display_->DebugList = &memo_;
  memo_.failAppend = true;
  EXPECT_NO_THROW(display_->Display("memo fails", dsInfo));
  memo_.failAppend = false;
  display_->Display("kept", dsInfo);
  const auto lines = FileLines(display_->LogFile());
  // A memo that throws costs the message its line in the file too, so "kept" is the only one
  // there.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("kept"), std::string::npos);
}

TEST_F(LogDisplay, LogPathMovesOnlyIntoExistingFolders) {
  const std::string oldFile = display_->LogFile();
  display_->Display("first", dsInfo);

  display_->SetLogPath((folder_ / "nowhere").string() + "/");
  EXPECT_EQ(display_->LogFile(), oldFile);
  // A refused move is logged as a warning in the file that stays in use.
  EXPECT_NE(LastFileLine(oldFile).find(
                "[Warning] Path Change Denied: " + (folder_ / "nowhere").string() + "/"),
            std::string::npos);

  const std::string analysis = (folder_ / "analysis").string() + "/";
  fs::create_directories(analysis);
  display_->SetLogPath(analysis);
  EXPECT_EQ(display_->LogPath(), analysis);
  // Only the folder changes; the file keeps its name and with it the time stamp.
  EXPECT_EQ(display_->LogFile(), analysis + fs::path(oldFile).filename().string());
  const auto lines = FileLines(display_->LogFile());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[Info] Path Change Accepted: " + analysis), std::string::npos);
  // The old file holds "first" and the refusal. The acceptance is the first line of the new file.
  EXPECT_EQ(FileLines(oldFile).size(), 2u);
}

TEST_F(LogDisplay, RollsOverToNumberedFilesEveryHundredThousandLines) {
  const std::string first = display_->LogFile();
  for (int i = 1; i <= TKVDisplay::kMaxLinesPerFile; ++i) display_->Display("line", dsInfo);
  // Filling the file does not switch it; the switch waits for the next message.
  EXPECT_EQ(display_->LogFile(), first);
  EXPECT_EQ(FileLineCount(), TKVDisplay::kMaxLinesPerFile);

  // The file is full: even a message that is not written switches to the next one.
  display_->Display("not written", dsDebug);
  EXPECT_EQ(display_->LogFile(), first + "1");
  // The switch changes the name only, and the new file appears with its first written line.
  EXPECT_FALSE(fs::exists(display_->LogFile()));

  for (int i = 1; i <= TKVDisplay::kMaxLinesPerFile; ++i) display_->Display("line", dsInfo);
  EXPECT_EQ(display_->LogFile(), first + "1");
  display_->Display("line 200001", dsInfo);
  // The number is put after the first file's full name, extension included, so it replaces the "1"
  // and does not make "12".
  EXPECT_EQ(display_->LogFile(), first + "2");
  EXPECT_EQ(FileLines(first + "1").size(), static_cast<size_t>(TKVDisplay::kMaxLinesPerFile));
  EXPECT_NE(LastFileLine(first + "2").find("line 200001"), std::string::npos);

  // A new folder keeps the running number.
  const std::string analysis = (folder_ / "analysis").string() + "/";
  fs::create_directories(analysis);
  display_->SetLogPath(analysis);
  EXPECT_EQ(display_->LogFile(), analysis + fs::path(first).filename().string() + "2");
}

TEST_F(LogDisplay, CommandsDoNotInheritTheOpenLogFile) {
  display_->Display("keeps the file open", dsInfo);
  // The ls process reads its own /proc/self/fd, so it lists the descriptors it inherited from this
  // process.
  const std::string descriptors = GetCommandOutput("ls -l /proc/self/fd/", "");
  // Without this check a command that printed nothing would pass the search below.
  ASSERT_FALSE(descriptors.empty());
  EXPECT_EQ(descriptors.find(".LOG"), std::string::npos) << descriptors;
}

TEST_F(LogDisplay, UserMessageIsTakenOnceWithItsLevelPrefix) {
  const struct {
    DISPLAY_TYPE type;
    const char* expected;
  } cases[] = {
      {dsError, "[ERROR] Parsing a.dfm"}, {dsWarning, "[WARNING] Parsing a.dfm"},
      {dsInfo, "[INFO] Parsing a.dfm"},   {dsNone, "[INFO] Parsing a.dfm"},
      {dsFull, "[INFO] Parsing a.dfm"},
  };
  for (const auto& c : cases) {
    display_->UserLog("Parsing a.dfm", c.type);
    // GetLastMessage only looks, while GetUserMessage takes the message and empties both, so the
    // order of these calls matters. LastMessage keeps the text without its prefix even then.
    EXPECT_EQ(display_->GetLastMessage(), c.expected);
    EXPECT_EQ(display_->GetUserMessage(), c.expected);
    EXPECT_EQ(display_->LastMessage, "Parsing a.dfm");
    EXPECT_EQ(display_->GetUserMessage(), "");
    EXPECT_EQ(display_->GetLastMessage(), "");
  }
}

TEST_F(LogDisplay, LaterUserMessageReplacesAnUntakenOne) {
  display_->UserLog("first", dsInfo);
  // A nonzero value shows that the next UserLog sets the counter back to 0.
  display_->UserMessageCounter = 7;
  display_->UserLog("second", dsWarning);
  EXPECT_EQ(display_->UserMessageCounter, 0);
  EXPECT_EQ(display_->GetUserMessage(), "[WARNING] second");
}

}  // namespace
}  // namespace korvane
