/*
 * Loads Pascal source into a chain of tokenized lines and keeps the chain, its numbering and the
 * progress display in step. LoadFile reads the bytes, hands the buffer to the store and cuts it
 * into views; LoadLines makes a line of each view, links it to the one before and reports
 * progress, which may run UI handlers in mid-load. ReIndex rebuilds links and numbers from Lines
 * after that vector has been changed. Files belong to the run's global unit list, and a halt is a
 * flag in the shared run state, so it concerns the whole run and not one file.
 */
#include "pascal/PasFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "log/UiHooks.h"
#include "pascal/PasObjects.h"
#include "pascal/RunState.h"

namespace korvane {

namespace {

// Splits at CR LF, LF or CR; a final line end does not start another line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line: "a\r\nb" gives
    // "a" and "b", while "a\n\nb" gives "a", "" and "b".
    if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.push_back(text.substr(start));
  return lines;
}

struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
};

// Takes the size from fstat only as a first guess and reads until read() returns 0. Closer shuts
// the descriptor on every way out, including the throws.
FileBytes ReadWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw KvError(std::string("Cannot Open File: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw KvError("Not A Regular File");
  FileBytes bytes;
  size_t capacity = size_t(st.st_size);
  bytes.data = std::make_unique<char[]>(capacity ? capacity : 1);
  // The size may change while we read; read what is there.
  while (true) {
    // A read of zero bytes would look like the end of the file, so a full buffer must grow before
    // the next read. A 100-byte file fills its 100 bytes, grows to 200, and the following read
    // returns 0 and ends the loop.
    if (bytes.size == capacity) {
      size_t grown = capacity ? capacity * 2 : 4096;
      auto bigger = std::make_unique<char[]>(grown);
      std::memcpy(bigger.get(), bytes.data.get(), bytes.size);
      bytes.data = std::move(bigger);
      capacity = grown;
    }
    ssize_t got = ::read(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw KvError(std::string("Cannot Read File: ") + std::strerror(errno));
    }
    if (got == 0) break;
    bytes.size += size_t(got);
  }
  return bytes;
}

// True for folders too; ReadWholeFile turns those down later with its own message.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// "/src/a.pas" gives "/src/", and "a.pas" gives "".
std::string ExtractFilePath(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

TkvPasFile::TkvPasFile(TKVDisplay* aDisplay) : kvDisplay(aDisplay) {}

// Clear consults kvDisplay, so a display must outlive the files that were given it.
TkvPasFile::~TkvPasFile() {
  try {
    Clear();
  } catch (const std::exception&) {
    // A destructor has no one to report to; Clear has logged already.
  }
}

// The list owns the file; callers must not delete the returned pointer. The halt flag is reset
// only when the unit list is first marked as created, so files made later in a halted run do not
// lift the halt.
TkvPasFile* TkvPasFile::Create(const std::string& fname, TKVDisplay* aDisplay) {
  (void)fname;
  TkvRunState& run = RunState();
  if (!run.UnitListCreated) {
    run.UnitListCreated = true;
    run.GlobalHalt = false;
  }
  std::unique_ptr<TkvPasFile> file(new TkvPasFile(aDisplay));
  file->ProjectFile = run.GlobalProjectFile;
  // Taken before push_back, so it equals the file's position: with three files in the list the new
  // one gets 3.
  file->FUnitOrder = int32_t(run.GlobalUnitList.size());
  run.GlobalUnitList.push_back(std::move(file));
  return run.GlobalUnitList.back().get();
}

void TkvPasFile::SetFileName(const std::string& fname) {
  FileName = fname;
  BaseFolder = ExtractFilePath(fname);
}

// The line is built in place inside FLineArena, so it must not be deleted singly; Clear releases
// it with the others.
TkvPasLine* TkvPasFile::NewLine() {
  return FLineArena.Allocate(1, [this](TkvPasLine* where) {
    TkvPasLine* line = new (where) TkvPasLine();
    line->FFile = this;
  });
}

void TkvPasFile::LoadFile(const std::string& fname) {
  try {
    Log(nullptr, "LoadFile: " + fname, DISPLAY_TYPE::dsInfo);
    SetFileName(fname);
    if (!FileExists(fname)) throw KvError("File Not Found!");
    if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(nullptr, "LoadFile: Start " + fname, DISPLAY_TYPE::dsDebug);
    FileBytes bytes = ReadWholeFile(fname);
    // The view has to be made before the buffer is handed over, since bytes.data is null after the
    // move. The lines are then loaded as stable because the store keeps that buffer.
    std::string_view text(bytes.data.get(), bytes.size);
    FStore.text.Adopt(std::move(bytes.data));
    std::vector<std::string_view> lines = SplitLines(text);
    if (LogPasses(DISPLAY_TYPE::dsDebug)) {
      Log(nullptr, "LoadFile: End " + fname, DISPLAY_TYPE::dsDebug);
      Log(nullptr,
          "LoadFile: [Name=" + fname + "] [Count=" + std::to_string(lines.size()) + "] ",
          DISPLAY_TYPE::dsDebug);
      Log(nullptr, "LoadFile: Tokenizer Start " + fname, DISPLAY_TYPE::dsDebug);
    }
    LoadLines(lines, true);
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "LoadFile: Tokenizer End " + fname, DISPLAY_TYPE::dsDebug);
  } catch (const std::exception& e) {
    throw KvError(std::string("LoadFile: ") + e.what());
  }
}

// The strings belong to the caller and may be gone after the call, hence stable is false. FileName
// is left as it was.
void TkvPasFile::LoadFileFromList(const std::vector<std::string>& sl) {
  std::vector<std::string_view> lines(sl.begin(), sl.end());
  LoadLines(lines, false);
}

void TkvPasFile::LoadLines(const std::vector<std::string_view>& lines, bool stable) {
  const int32_t count = int32_t(lines.size());
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "LoadFileFromList: Start [Count=" + std::to_string(count) + "] ",
          DISPLAY_TYPE::dsDebug);
    // Set once per load, not per line, and the same variable goes to every parse call, so the
    // lines must be parsed in file order.
    int32_t parseState = 0;
    FTokenCounter = 0;
    FirstToken = nullptr;
    Lines.reserve(Lines.size() + lines.size());
    for (int32_t i = 0; i < count; ++i) {
      // A halt ends the load without an exception and leaves the lines read so far in Lines, so a
      // normal return does not prove that the whole text was loaded.
      if (IsHalted()) return;
      TkvPasLine* line = NewLine();
      // Read before push_back; afterwards Lines.back() would be the new line itself, and it would
      // be linked to itself.
      TkvPasLine* prev = Lines.empty() ? nullptr : Lines.back();
      Lines.push_back(line);
      line->LineNum = i;
      if (stable)
        line->ParseStableText(lines[size_t(i)], parseState);
      else
        line->ParseLine(lines[size_t(i)], parseState);
      if (prev) {
        prev->NextLine = line;
        line->PrevLine = prev;
      }
      ReportLoadProgress(FileName, count, i);
      // Stays open until some line supplies a token, so leading lines that return null are passed
      // over.
      if (!FirstToken) FirstToken = line->FirstTokenOfLine();
      FTokenCounter += int32_t(line->TokenCount());
    }
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr,
          "LoadFileFromList: Finish [Count=" + std::to_string(count) + "] TokenCounter " +
              std::to_string(FTokenCounter),
          DISPLAY_TYPE::dsDebug);
  } catch (const std::exception& e) {
    std::string msg = std::string("LoadFileFromList: ") + e.what();
    Log(nullptr, msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

// Lines is the authority here: after lines are inserted or removed, the neighbour links, line
// numbers and token indexes are stale until this has run.
void TkvPasFile::ReIndex() {
  try {
    Log(nullptr, "ReIndex", DISPLAY_TYPE::dsDebug);
    // Starts at -1 because it is incremented before use, giving the first token index 0. Five
    // tokens leave the counter at 4, the last index, whereas LoadLines leaves it at 5, the count.
    FTokenCounter = -1;
    FirstToken = !Lines.empty() ? Lines[0]->FirstTokenOfLine() : nullptr;
    const size_t n = Lines.size();
    for (size_t i = 0; i < n; ++i) {
      TkvPasLine* line = Lines[i];
      line->FFile = this;
      line->LineNum = int32_t(i);
      line->PrevLine = i > 0 ? Lines[i - 1] : nullptr;
      line->NextLine = i + 1 < n ? Lines[i + 1] : nullptr;
      for (TkvPasToken& t : *line) {
        t.FIndex = ++FTokenCounter;
        t.Line = line;
      }
      if (i % 1000 == 0 && LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "ReIndex Line " + std::to_string(i), DISPLAY_TYPE::dsDebug);
    }
  } catch (const std::exception& e) {
    throw KvError(std::string("ReIndex: ") + e.what());
  }
}

void TkvPasFile::Clear() {
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "TkvPasFile.Clear " + FileName, DISPLAY_TYPE::dsDebug);
    FSearchPath.clear();
    FSystemSearchPath.clear();
    // The pointers go first and the memory behind them after: lines, then their tokens, then the
    // text. Line and token pointers held elsewhere are invalid from here on.
    Lines.clear();
    FirstToken = nullptr;
    FLineArena.Release();
    FStore.tokens.Release();
    FStore.text.Release();
    FTokenCounter = 0;
    FileName.clear();
    DefList.clear();
  } catch (const std::exception& e) {
    throw KvError(std::string("TkvPasFile.Clear: ") + e.what());
  }
}

bool TkvPasFile::LogPasses(DISPLAY_TYPE msgType) const {
  return kvDisplay && kvDisplay->Passes(msgType);
}

// With a token, the call also moves the progress display and may yield to the UI, even if the text
// is empty or its level is filtered out. A token without a line drops the message. Exceptions
// raised on the way, also by UI handlers, become a warning.
void TkvPasFile::Log(TkvPasToken* token, std::string_view msgText, DISPLAY_TYPE msgType) {
  if (!kvDisplay) return;
  try {
    if (token) {
      if (!token->Line) return;
      TkvPasLine* line = token->Line;
      ProcessLine = line->LineNum;
      SetLineInProcess(line->LineNum);
      if (msgText.empty() || !kvDisplay->Passes(msgType)) return;
      std::string text(msgText);
      text += " [" + std::string(token->Text()) + "] [Line " + std::to_string(line->LineNum) +
              "] [Token " + std::to_string(token->Index()) + "] [";
      if (token->FOwner && token->FOwner->FObject)
        text += "Owner=" + token->FOwner->FObject->Name();
      else
        text += token->Text();
      text += "] [File=" + (line->FFile ? line->FFile->FileName : std::string()) + "]";
      kvDisplay->Display(text, msgType);
      return;
    }
    if (!msgText.empty() && kvDisplay->Passes(msgType))
      kvDisplay->Display(std::string(msgText), msgType);
  } catch (const std::exception& e) {
    kvDisplay->Display(std::string("Log Error: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

void TkvPasFile::SetLineInProcess(int32_t value) {
  FLineInProcess = value;
  if (kvDisplay) {
    kvDisplay->FUnitOrder = FUnitOrder;
    kvDisplay->FLineCount = int32_t(Lines.size());
    if (kvDisplay->FFileInProcess != FileName) kvDisplay->FFileInProcess = FileName;
    kvDisplay->FLineInProcess = value;
  }
  YieldToUi();
}

// The total is passed in because Lines is still growing during a load: at index 10 of 500 lines it
// holds only 11.
void TkvPasFile::ReportLoadProgress(const std::string& aFileName, int32_t aLineCount,
                                    int32_t aLine) {
  FLineInProcess = aLine;
  if (kvDisplay) {
    kvDisplay->FLineCount = aLineCount;
    if (kvDisplay->FFileInProcess != aFileName) kvDisplay->FFileInProcess = aFileName;
    kvDisplay->FLineInProcess = aLine;
  }
  YieldToUi();
}

// Only raises the flag and returns; work in progress stops when it next checks, which in LoadLines
// is at the next line.
void TkvPasFile::Halt() {
  RunState().GlobalHalt = true;
  // A single blank, since Log discards empty text.
  Log(nullptr, " ", DISPLAY_TYPE::dsWarning);
  Log(nullptr, "H" + std::string(60, 'A') + "LT!!!", DISPLAY_TYPE::dsWarning);
  Log(nullptr, " ", DISPLAY_TYPE::dsWarning);
}

}  // namespace korvane
