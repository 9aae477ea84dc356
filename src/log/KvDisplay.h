#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "log/DisplayType.h"

namespace korvane {

// What the display needs of the debug window's log memo.
class TLogMemo {
 public:
  virtual ~TLogMemo() = default;
  virtual int LineCount() const = 0;
  virtual void DeleteFirstLine() = 0;
  virtual void AppendLine(const std::string& line) = 0;
  // Removes the first `count` lines; a memo that can do it at once should.
  virtual void DeleteFirstLines(int count) {
    for (; count > 0; --count) DeleteFirstLine();
  }
};

// Carries every diagnostic message of a run: stamps it, appends it to the log
// file (a new file every 100,000 lines), mirrors it into the debug memo and pops
// up an error box for errors. Also holds the pending user message and the
// progress fields the analysis timer reads.
class TKVDisplay {
 public:
  static constexpr int32_t kMaxLinesPerFile = 100000;
  static constexpr int kMemoMaxLines = 1000;
  static constexpr int kMemoKeptLines = 500;

  // Sets up the log folder beside the program and makes the program folder the
  // current folder. Throws KvError("Error Create Log Directory") on failure.
  TKVDisplay();
  TKVDisplay(const TKVDisplay&) = delete;
  TKVDisplay& operator=(const TKVDisplay&) = delete;

  // Logs one message. Never throws; a message that cannot be written is lost.
  void Display(const std::string& s, DISPLAY_TYPE aType);

  // Whether a message of this level is written. Check it before building an
  // expensive message.
  bool Passes(DISPLAY_TYPE aType) const { return FDebug >= static_cast<int32_t>(aType); }

  int DebugMode() const { return FDebug; }
  void SetDebugMode(int aDebug);

  const std::string& LogPath() const { return FPath; }
  // Moves the log files into an existing folder; any other folder is refused.
  void SetLogPath(const std::string& aPath);

  const std::string& LogFile() const { return FLogFile; }
  void SetLogFileName();

  // Posts the user message that the progress display shows next.
  void UserLog(const std::string& aText, DISPLAY_TYPE aType);
  // Takes the pending user message, prefixed with its level; "" when none.
  std::string GetUserMessage();
  // The pending user message, prefixed with its level, left pending.
  std::string GetLastMessage() const;

  // Progress of the file in process; written by the file objects.
  int32_t FUnitOrder = 0;
  // The object that wrote the progress fields last, so that a writer can
  // skip copying its file name on every step.
  const void* FProgressOwner = nullptr;
  int32_t FLineInProcess = 0;
  int32_t FLineCount = 0;
  std::string FFileInProcess;

  bool FDebugShow = true;
  bool FWriteToFile = true;
  bool ShowErrors = true;
  TLogMemo* DebugList = nullptr;  // not owned

  std::string LogMessage;  // text of the last message written to the file
  std::string UserMessage;
  std::string LastMessage;
  DISPLAY_TYPE UserMessageType = DISPLAY_TYPE::dsNone;
  int32_t UserMessageCounter = 0;

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  std::string FormatLine(const std::string& s, DISPLAY_TYPE aType) const;
  void RollOverWhenFull();
  void ShowInMemo(const std::string& line, bool passes);
  void WriteToFile(const std::string& line);
  std::string UserMessageText() const;

  std::string FPath;
  std::string FLogName;
  std::string FLogFile;
  int32_t FLinesCnt = 0;
  int32_t FSplitCnt = 0;
  int32_t FDebug = 3;
  // Kept open between lines and flushed after each, so nothing is lost when the
  // program dies; closed whenever the file name changes.
  std::unique_ptr<std::FILE, FileCloser> FFile;
};

// Root service object: owns the one log display of the program run.
class TKorvane {
 public:
  // Throws KvError("TKorvane Create: " + reason) when the display cannot be set up.
  TKorvane();

  void Display(const std::string& s, DISPLAY_TYPE aType);
  TKVDisplay* KVDisplay() const { return FDisplay.get(); }

 private:
  std::unique_ptr<TKVDisplay> FDisplay;
};

}  // namespace korvane
