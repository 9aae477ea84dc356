/*
 * Turns a message into a stamped line and passes it to the log file, the memo and the error box,
 * each under its own condition. Display drives this: it formats, rolls the file over, trims and
 * fills the memo, writes, then yields to the UI. The file is opened by the first write after a
 * name change, so SetLogFileName only has to close the old one. User messages take a separate path
 * and wait in a single slot, where a newer one replaces the older.
 */
#include "log/KvDisplay.h"

#include <filesystem>
#include <system_error>

#include "log/KvError.h"
#include "log/ProgramInfo.h"
#include "log/SharedRoutines.h"
#include "log/UiHooks.h"

namespace korvane {

TKVDisplay::TKVDisplay() {
  try {
    FPath = ProgramFolder();
    // Taken once, so that the split files of one run share a stamp.
    FLogName = GetDateTimeStamp();
    // Later look-ups of files beside the program rely on the current folder.
    std::filesystem::current_path(FPath);
    if (FPath.empty() || FPath.back() != '/') FPath += '/';
    FPath += "Log/";
    // A folder that cannot be made is noticed only as lost log lines.
    std::error_code ignored;
    std::filesystem::create_directory(FPath, ignored);
    SetLogFileName();
  } catch (...) {
    throw KvError("Error Create Log Directory");
  }
}

void TKVDisplay::Display(const std::string& s, DISPLAY_TYPE aType) {
  try {
    LogMessage.clear();
    const bool passes = Passes(aType);
    const bool toMemo = DebugList != nullptr && FDebugShow && passes;
    const bool toFile = FWriteToFile && passes;
    const std::string line = (toMemo || toFile) ? FormatLine(s, aType) : std::string();
    RollOverWhenFull();
    // Called even when the line is not for the memo, because the trimming happens there.
    if (DebugList != nullptr) ShowInMemo(line, toMemo);
    if (toFile) {
      LogMessage = s;
      WriteToFile(line);
    }
    // Independent of the level and of FWriteToFile: an error can pop up even when no line is
    // written.
    if (aType == DISPLAY_TYPE::dsError && ShowErrors) ShowErrorBox(s);
    YieldToUi();
  } catch (...) {
    // Logging must never break the code that logs; the message is lost.
  }
}

std::string TKVDisplay::FormatLine(const std::string& s, DISPLAY_TYPE aType) const {
  const std::string_view level =
      aType == DISPLAY_TYPE::dsNone ? std::string_view() : DisplayTypeName(aType);
  std::string line;
  line.reserve(s.size() + level.size() + 32);
  line.append("[").append(GetDateTimeText()).append("] [").append(level).append("] ").append(s);
  return line;
}

void TKVDisplay::RollOverWhenFull() {
  // Checked before the write, so once 100,000 lines are counted the next message moves the log on
  // to a file ending in ".LOG1".
  if (FLinesCnt < kMaxLinesPerFile) return;
  ++FSplitCnt;
  FLinesCnt = 0;
  SetLogFileName();
}

void TKVDisplay::ShowInMemo(const std::string& line, bool passes) {
  // Cuts in bulk: at 1001 lines it drops 501 and keeps 500, so the next cut is some 500 lines
  // away.
  if (DebugList->LineCount() > kMemoMaxLines) {
    DebugList->DeleteFirstLines(DebugList->LineCount() - kMemoKeptLines);
  }
  if (!passes) return;
  DebugList->AppendLine(line);
  YieldToUi();
}

void TKVDisplay::WriteToFile(const std::string& line) {
  // The "e" closes the file on exec, so that programs started from here do not inherit the log.
  if (!FFile) FFile.reset(std::fopen(FLogFile.c_str(), "abe"));
  if (!FFile) return;
  const bool written = std::fwrite(line.data(), 1, line.size(), FFile.get()) == line.size() &&
                       std::fwrite("\r\n", 1, 2, FFile.get()) == 2 && std::fflush(FFile.get()) == 0;
  if (written) {
    ++FLinesCnt;
  } else {
    // Try a fresh open with the next line (the folder may have gone or come back).
    FFile.reset();
  }
}

void TKVDisplay::SetDebugMode(int aDebug) {
  FDebug = aDebug;
  Display("Debug Mode Changed to = " + std::to_string(aDebug), DISPLAY_TYPE::dsNone);
}

void TKVDisplay::SetLogPath(const std::string& aPath) {
  std::error_code ec;
  if (!std::filesystem::is_directory(aPath, ec)) {
    Display("Path Change Denied: " + aPath, DISPLAY_TYPE::dsWarning);
    return;
  }
  FPath = aPath;
  SetLogFileName();
  Display("Path Change Accepted: " + aPath, DISPLAY_TYPE::dsInfo);
}

void TKVDisplay::SetLogFileName() {
  FLogFile = FPath + ProgramName() + "_" + FLogName + ".LOG";
  if (FSplitCnt > 0) FLogFile += std::to_string(FSplitCnt);
  FFile.reset();
}

void TKVDisplay::UserLog(const std::string& aText, DISPLAY_TYPE aType) {
  UserMessage = aText;
  UserMessageType = aType;
  UserMessageCounter = 0;
  YieldToUi();
}

std::string TKVDisplay::UserMessageText() const {
  if (UserMessage.empty()) return {};
  switch (UserMessageType) {
    case DISPLAY_TYPE::dsError:
      return "[ERROR] " + UserMessage;
    case DISPLAY_TYPE::dsWarning:
      return "[WARNING] " + UserMessage;
    default:
      return "[INFO] " + UserMessage;
  }
}

std::string TKVDisplay::GetUserMessage() {
  std::string text = UserMessageText();
  if (!text.empty()) {
    // A moved-from string has no guaranteed content, and UserMessageText takes empty as none
    // pending, so the clear is what empties the slot.
    LastMessage = std::move(UserMessage);
    UserMessage.clear();
  }
  return text;
}

std::string TKVDisplay::GetLastMessage() const {
  return UserMessageText();
}

TKorvane::TKorvane() {
  try {
    FDisplay = std::make_unique<TKVDisplay>();
  } catch (const std::exception& e) {
    const std::string message = "TKorvane Create: " + std::string(e.what());
    Display(message, DISPLAY_TYPE::dsError);
    throw KvError(message);
  }
}

void TKorvane::Display(const std::string& s, DISPLAY_TYPE aType) {
  // Still null when the constructor's catch calls this.
  if (FDisplay) FDisplay->Display(s, aType);
}

}  // namespace korvane
