/*
 * Checks the shared text, hashing, date, message box, yield and shell command routines, mostly
 * through tables whose loops print the failing input. The message box and yield tests install a
 * UiHooks object of their own with SetUiHooks and put nullptr back, because that object lives no
 * longer than its test. The command tests run real shell commands, so they need a POSIX shell and
 * a writable temp folder.
 */
#include "log/SharedRoutines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "log/CaseText.h"
#include "log/KvError.h"
#include "log/LogTestSupport.h"
#include "log/UiHooks.h"

namespace korvane {
namespace {

TEST(LogCaseBlindHash, NamesEqualBlindToCaseHashAlikeAndEveryByteCounts) {
  // Lengths on both sides of the eight-byte step.
  const std::pair<std::string_view, std::string_view> same[] = {
      {"", ""},
      {"_x9", "_X9"},
      {"TForm1", "tform1"},
      {"ABCDEFGH", "abcdefgh"},
      {"AbCdEfGhIjKlMnOpQ", "aBcDeFgHiJkLmNoPq"}};
  for (const auto& [a, b] : same) EXPECT_EQ(CaseBlindHash(a), CaseBlindHash(b)) << a;
  // Each pair differs in one place: "abcdefgh1" and "abcdefgh2" only in the ninth byte, past a
  // full eight-byte step, and "abcdefgh_" only by being longer. Unequal hashes are expected of
  // these pairs, not of any two names.
  const std::pair<std::string_view, std::string_view> differ[] = {
      {"Name", "Nama"}, {"abcdefgh1", "abcdefgh2"}, {"abcdefgh", "abcdefgh_"}, {"x", "xx"}};
  for (const auto& [a, b] : differ) EXPECT_NE(CaseBlindHash(a), CaseBlindHash(b)) << a;
}

TEST(LogFormatThousands, GroupsTextsOfFourToThirteenCharacters) {
  // Grouping stops after 1,234,567,890,123, whose text has 13 digits; with 14 digits or more the
  // number comes back without commas.
  const struct {
    int64_t value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {12345678, "12,345,678"},
      {1234567890, "1,234,567,890"},
      {1234567890123, "1,234,567,890,123"},
      {12345678901234, "12345678901234"},
      {INT64_MAX, "9223372036854775807"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatThousands(c.value), c.expected) << c.value;
}

TEST(LogParseDelimited, SplitsTrimsAndKeepsEmptyPieces) {
  using List = std::vector<std::string>;
  // A value with n delimiters gives n + 1 pieces, so "" gives one empty piece and "a;" ends with
  // one.
  const struct {
    const char* value;
    const char* delimiter;
    List expected;
  } cases[] = {
      {"a;b;;c", ";", {"a", "b", "", "c"}},
      {"", ";", {""}},
      {" C:\\lib ; D:\\src\t", ";", {"C:\\lib", "D:\\src"}},
      {"a;", ";", {"a", ""}},
      {"one", ";", {"one"}},
      {"x::y::z", "::", {"x", "y", "z"}},
  };
  for (const auto& c : cases) {
    // The old entry proves that the list is replaced, not appended to.
    List sl = {"left over"};
    ParseDelimited(sl, c.value, c.delimiter);
    EXPECT_EQ(sl, c.expected) << '"' << c.value << '"';
  }
}

TEST(LogParseDelimited, EmptyDelimiterFailsWithPrefix) {
  std::vector<std::string> sl;
  try {
    ParseDelimited(sl, "a;b", "");
    FAIL() << "no exception";
  } catch (const KvError& e) {
    // rfind with position 0 can match only at the start, so the message must begin with the
    // prefix.
    EXPECT_EQ(std::string(e.what()).rfind("ParseDelimited: ", 0), 0u) << e.what();
  }
}

TEST(LogVersionInfo, StandardKeysHaveValuesOthersAreEmpty) {
  for (const char* key : {"FileVersion", "ProductVersion", "ProductName", "InternalName",
                          "CompanyName", "FileDescription", "LegalCopyright", "OriginalFilename"}) {
    EXPECT_FALSE(GetVersionInfoValue(key).empty()) << key;
  }
  EXPECT_EQ(GetVersionInfoValue("ProductName"), GetVersionInfoValue("productname"));
  EXPECT_NE(GetVersionInfoValue("ProductName"), GetVersionInfoValue("ProductVersion"));
  EXPECT_EQ(GetVersionInfoValue("Comments"), "");
  EXPECT_EQ(GetVersionInfoValue(""), "");
}

TEST(LogDateTime, StampIsTheLogTextSafeForFileNames) {
  const std::string text = GetDateTimeText();
  // The clock may tick between the two calls, so only their shapes are compared, not their digits.
  const std::string stamp = GetDateTimeStamp();
  EXPECT_TRUE(logtest::HasShape(text, "##/##/#### ##:##:##")) << text;
  EXPECT_TRUE(logtest::HasShape(stamp, "##_##_#### ##_##_##")) << stamp;
}

class RecordingBoxes : public UiHooks {
 public:
  void ShowMessageBox(TMsgKind kind, const std::string& text) override {
    // Throws before recording, so a failed box never shows up in shown.
    if (fail) throw std::runtime_error("no display");
    shown.emplace_back(kind, text);
  }
  bool fail = false;
  std::vector<std::pair<TMsgKind, std::string>> shown;
};

class LogMessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override { SetUiHooks(&ui_); }
  // Takes the hooks out before ui_ is destroyed, also after a failed assertion.
  void TearDown() override { SetUiHooks(nullptr); }
  RecordingBoxes ui_;
};

TEST_F(LogMessageBoxes, ShowTheirKindAndSwallowFailures) {
  ShowWarningBox("careful");
  ShowErrorBox("broken");
  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(ui_.shown[0], std::make_pair(TMsgKind::Warning, std::string("careful")));
  EXPECT_EQ(ui_.shown[1], std::make_pair(TMsgKind::Error, std::string("broken")));

  ui_.fail = true;
  EXPECT_NO_THROW(ShowWarningBox("x"));
  EXPECT_NO_THROW(ShowErrorBox("x"));
}

// Workers run code that yields: only the thread that installed the hooks
// reaches the event loop.
TEST(LogYields, ReachTheEventLoopOnlyFromTheWindowsThread) {
  struct CountingUi : UiHooks {
    void ProcessEvents() override { ++events; }
    // Atomic because a wrongly forwarded yield would count on the worker thread.
    std::atomic<int> events = 0;
  } ui;
  SetUiHooks(&ui);
  std::thread([] {
    for (int i = 0; i < 1000; ++i) YieldToUi();
    YieldToUiNow();
  }).join();
  EXPECT_EQ(ui.events, 0);
  YieldToUiNow();
  EXPECT_EQ(ui.events, 1);
  // With the hooks taken out, a further yield must leave the old object alone, so the count stays
  // 1.
  SetUiHooks(nullptr);
  YieldToUiNow();
  EXPECT_EQ(ui.events, 1);
}

TEST(LogCommandOutput, CollectsBothStreamsInPipeOrder) {
  // The interleaved row shows that both streams share one pipe. The exit code does not matter, and
  // the text ends at the first zero byte: "ab\0cd" gives "ab".
  const struct {
    const char* command;
    const char* expected;
  } cases[] = {
      {"true", ""},
      {"printf 'a\\r\\nb'", "a\r\nb"},
      {"printf out1; printf err1 >&2; printf out2; printf err2 >&2", "out1err1out2err2"},
      {"echo done; exit 3", "done\n"},
      {"no_such_command_here 2>/dev/null", ""},
      {"printf 'ab\\000cd'", "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetCommandOutput(c.command, ""), c.expected) << c.command;
}

TEST(LogCommandOutput, RunsInTheGivenFolder) {
  // pwd -P prints the path with links resolved, so the expected folder has to be canonical too.
  const auto folder = std::filesystem::canonical(std::filesystem::temp_directory_path());
  const auto before = std::filesystem::current_path();
  EXPECT_EQ(GetCommandOutput("pwd -P", folder.string()), folder.string() + "\n");
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST(LogCommandOutput, WaitsForTheCommandToEnd) {
  const auto marker = std::filesystem::temp_directory_path() / "korvane_log_wait_marker";
  // A marker left by an earlier run would let the check pass without any waiting.
  std::filesystem::remove(marker);
  // The exec lets go of the output pipe at once, while the command still sleeps. A routine that
  // returned at end of output would come back before the marker exists.
  EXPECT_EQ(
      GetCommandOutput("exec >/dev/null 2>&1; sleep 0.2; touch '" + marker.string() + "'", ""), "");
  EXPECT_TRUE(std::filesystem::exists(marker));
  std::filesystem::remove(marker);
}

TEST(LogCommandOutput, CommandThatCannotStartGivesEmptyText) {
  // The command must not fall back to running in the caller's folder, which would give "hello".
  EXPECT_EQ(GetCommandOutput("echo hello", "/no/such/folder/anywhere"), "");
}

}  // namespace
}  // namespace korvane
