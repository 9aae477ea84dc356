#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "log/DisplayType.h"
#include "log/FilePaths.h"
#include "log/KvDisplay.h"
#include "pascal/source/BuildOptions.h"
#include "pascal/source/LineOrigins.h"
#include "pascal/source/PasLine.h"
#include "pascal/source/PasToken.h"
#include "pascal/source/ReadAhead.h"
#include "pascal/source/TokenStore.h"

namespace korvane {

class TKVDisplay;
class TkvRun;
class TkvPasBaseObject;
class TkvPasData;
class TkvPasImplementation;
class TkvPasInterface;
class TkvPasProcedure;
class TkvPasUnit;
class TkvPasUses;
class TkvDFMFile;
class TkvCodeObjects;
enum class TSegmentType : uint8_t;
enum class TAccessType : uint8_t;
enum class TUnitType : uint8_t;

// What source files and form files have in common.
class TkvBaseFile {
 public:
  virtual ~TkvBaseFile() = default;
  std::string FileName;
};

// One Pascal source file: its lines of tokens, its options, and the token
// navigation every parser routine is written with. Files are owned by the
// run's unit list; make them with Create.
class TkvPasFile : public TkvBaseFile {
 public:
  // Makes a file owned by the run's unit list. `fname` is not kept; load
  // the file with LoadFile.
  static TkvPasFile* Create(TkvRun& aRun, const std::string& fname, TKVDisplay* aDisplay);
  // Makes a file, loads `fname` and parses it.
  static TkvPasFile* CreateFromFile(TkvRun& aRun, const std::string& fname, TKVDisplay* aDisplay);
  // Makes a file named `fname` from the lines of `sl` and parses it.
  static TkvPasFile* CreateFromStringList(TkvRun& aRun, const std::string& fname,
                                          const std::vector<std::string>* sl, TKVDisplay* aDisplay);
  // Makes a file outside the run's unit list, to be read ahead on a worker
  // thread: it holds its messages back and publishes no progress until
  // Adopt puts it in the list. The run is only read through it: the halt
  // flag, the definitions file and the folder listings.
  // `aLogLevel` is the display's level, read by the caller on the
  // analysis's thread.
  static std::unique_ptr<TkvPasFile> CreateReadAhead(TkvRun& aRun, TKVDisplay* aDisplay,
                                                     int32_t aLogLevel);
  // Puts a file read ahead at the end of the run's unit list, where Create
  // would have made it, and writes what it logged while it was loaded.
  // Throws what LoadFile threw on the worker.
  static TkvPasFile* Adopt(TkvRun& aRun, std::unique_ptr<TkvPasFile> aFile);
  ~TkvPasFile() override;
  TkvPasFile(const TkvPasFile&) = delete;
  TkvPasFile& operator=(const TkvPasFile&) = delete;

  void LoadFile(const std::string& fname);
  void LoadFileFromList(const std::vector<std::string>& sl);
  void ReIndex();
  void Clear();

  // Logging and progress. A message without a token that will not be
  // written costs no call: walks log one at nearly every step.
  void Log(TkvPasToken* token, std::string_view msgText, DISPLAY_TYPE msgType) {
    if (token || LogPasses(msgType)) LogWritten(token, msgText, msgType);
  }
  // Whether a message of this level would be written; check before formatting.
  bool LogPasses(DISPLAY_TYPE msgType) const;
  int32_t LineInProcess() const { return FLineInProcess; }
  void SetLineInProcess(int32_t value);
  void ReportLoadProgress(const std::string& aFileName, int32_t aLineCount, int32_t aLine);
  void Halt();
  TkvRun& Run() const { return *FRun; }
  // Where a line of this file was read from: the file itself or one of its
  // include files, and the line there.
  TkvLineOrigin LineOrigin(const TkvPasLine* aLine) const {
    return FLineOrigins.Of(aLine ? aLine->LineNum : -1);
  }
  // The line's number on disk from 1, as the user sees it: "28", or
  // "Version.inc:3" for a line read from an include file.
  std::string LineLabel(const TkvPasLine* aLine) const;
  // The path of the file a line was read from.
  const std::string& LineFile(const TkvLineOrigin& aOrigin) const {
    return aOrigin.IncludePath ? *aOrigin.IncludePath : FileName;
  }
  // Bytes of the include files spliced into this file.
  int64_t IncludedBytes() const { return FIncluded.bytes; }
  // Asked at every step of every walk, so it is a relaxed read.
  bool IsHalted() const { return FHalted->load(std::memory_order_relaxed); }
  // What a worker did to this file ahead of the analysis; null for a file
  // read in place, and once the analysis has taken all of it.
  TkvReadAhead* ReadAhead() const { return FReadAhead.get(); }
  // Writes the messages held back up to the next point where the analysis
  // steps in, and returns that point (null when all are out).
  const TkvReadAhead::Entry* ReplayReadAhead();
  // Forgets the read-ahead state once the analysis has taken all of it.
  void EndReadAhead();

  // Navigation. Inline for the common step, the next qualifying token of
  // the same line.
  TkvPasToken* NextToken(TkvPasToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                         int32_t aStep);
  // Inline for the common step, the next valid token of the same line.
  TkvPasToken* NextAnyToken(TkvPasToken* aTokenStart);
  TkvPasToken* NextWord(TkvPasToken* aTokenStart);
  TkvPasToken* PrevAnyToken(TkvPasToken* aTokenStart);
  TkvPasToken* PrevToken(TkvPasToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                         int32_t aStep);
  TkvPasToken* FindToken(TkvPasToken* aTokenStart, std::string_view aText, int32_t aTokenType,
                         int32_t aEndType);
  TkvPasToken* TokenIndex(int32_t aIndex);

  // Reads the file's structure, declarations and the units it uses.
  void Parse();

  // Text export.
  void FileToStringList(std::vector<std::string>& slFile);
  std::string FileToText();
  void SaveLineToFile(const std::string& aFile);

  int32_t TokenCounter() const { return FTokenCounter; }
  int32_t RefCount() const { return FRefCount; }
  TKVDisplay* Display() const { return kvDisplay; }
  // Where the lines keep their tokens and texts.
  TkvLineStore& Store() { return FStore; }
  const TkvLineStore& Store() const { return FStore; }
  // Position in the run's unit list.
  int32_t UnitOrder() const { return FUnitOrder; }
  // A new empty line owned by this file; the caller places it in Lines.
  TkvPasLine* NewLine();

  std::vector<std::string> DefList;
  // The live {$SCOPEDENUMS} switches in file order: where, and whether on.
  std::vector<std::pair<const TkvPasToken*, bool>> ScopedEnumSwitches;
  int32_t FRefCount = 0;
  int32_t FTokenCounter = 0;
  std::string UserBaseFolder;
  std::string BaseFolder;
  std::string ProjectBaseFolder;
  bool IsMainFile = false;
  bool IsProjectFile = false;
  bool IsBaseCodeFile = false;
  bool IsSystemFile = false;
  bool IsLibraryFile = false;
  bool IsDecompiledDCU = false;
  // A library or system unit loads the units it uses only in a full scan.
  bool LoadsNoUsedUnits() const { return (IsSystemFile || IsLibraryFile) && !FFullScan; }
  std::string FileDCU;
  bool IsDFMFile = false;
  // An include file the code names could not be read in: the text read
  // lacks it.
  bool IncludeMissing = false;
  // In file order; the lines themselves live in this file's store.
  TkvLineList Lines;
  TkvPasToken* FirstToken = nullptr;
  std::unique_ptr<TkvPasUnit> FUnit;
  std::unique_ptr<TkvPasInterface> FInterface;
  std::unique_ptr<TkvPasImplementation> FImplementation;
  TkvPasToken* FInitialization = nullptr;
  TkvPasToken* FFinalization = nullptr;
  // The statement parts outside routines (a program's main block, a unit's
  // initialization and finalization), each read as the body of a routine
  // without heading, so that what they use is resolved and counted.
  std::vector<std::unique_ptr<TkvPasProcedure>> FStatementParts;
  int32_t FLineInProcess = 0;
  bool FFullScan = false;
  bool FLinkRef = false;
  bool FRefAll = false;
  bool FOwnRef = false;
  bool FLoadUses = false;
  bool FLoadDFM = false;
  bool FLoadInclude = false;
  std::string FTempDir;
  std::vector<TkvPasBaseObject*> RefList;
  std::vector<TkvPasFile*> RefUnits;
  std::vector<std::unique_ptr<TkvPasData>> DataList;
  // What the routine bodies hang on their tokens; made by the first body.
  std::unique_ptr<TkvCodeObjects> CodeObjects;
  TkvPasFile* ProjectFile = nullptr;
  std::string DFMFile;
  TkvDFMFile* DFMObject = nullptr;
  TkvPasFile* PASObject = nullptr;
  std::string RESFile;
  bool FSearchInSubDir = true;
  bool FSystemSearchInSubDir = true;
  bool FUserBaseSearchInSubDir = true;
  std::vector<std::string> FSearchPath;
  // Null: no project settings, the unit scope prefixes of old.
  std::shared_ptr<const TkvBuildOptions> FBuild;
  std::vector<std::string> FSystemSearchPath;
  std::vector<TkvPasFile*> FUnitList;
  int32_t ProcessLine = 0;
  TkvPasFile* ProcessSender = nullptr;
  TKVDisplay* kvDisplay = nullptr;

 private:
  // The stages splice include lines in and make new lines.
  friend class TkvDirectivePass;

  TkvPasFile(TkvRun& aRun, TKVDisplay* aDisplay);
  void SetFileName(const std::string& fname);
  // Tokenizes `texts` into new lines of this file, not yet placed in Lines:
  // line i gets LineNum i, token indexes count from `firstIndex`. `stable`
  // says the texts outlive the file (they point into a buffer the store
  // keeps). Stops early when the run is halted. When the texts end inside
  // a comment, `openComment` (if given) gets the 0-based line it opens on.
  std::vector<TkvPasLine*> MakeLines(const std::vector<std::string_view>& texts, bool stable,
                                     int32_t firstIndex, int32_t* openComment = nullptr);
  // The text of an include file, read once a run and kept by the run: read
  // as bytes, without a UTF-8 byte order mark, UTF-16 read as UTF-8.
  std::string_view ReadIncludeText(const std::string& path);
  // Tokenizes `texts` into new lines appended to Lines.
  void LoadLines(const std::vector<std::string_view>& texts, bool stable);

  // What navigation does at each step: publishes the line in process when
  // it changed and lets the UI breathe, every kStepsPerNote steps.
  void NoteStep(TkvPasToken* aToken) {
    if (--FStepsToNote <= 0) PublishStep(aToken);
  }
  void PublishStep(TkvPasToken* aToken);
  TkvPasToken* NextAnyTokenOutOfLine(TkvPasToken* aTokenStart);
  TkvPasToken* NextTokenOutOfLine(TkvPasToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                                  int32_t aStep);
  static constexpr int32_t kStepsPerNote = 32;
  int32_t FStepsToNote = 1;

  // What Log does when a token's line is to be published or the message
  // written.
  void LogWritten(TkvPasToken* token, std::string_view msgText, DISPLAY_TYPE msgType);
  // Writes a finished message to the display, or holds it back on a worker.
  void Emit(std::string text, DISPLAY_TYPE msgType);
  // Progress of a file on a worker: only its own fields.
  void NoteLineOnWorker(TkvPasLine* line);

  TkvRun* FRun;
  const std::atomic<bool>* FHalted;
  std::unique_ptr<TkvReadAhead> FReadAhead;
  // What the directive pass has spliced into this file so far, in all.
  struct IncludedTotals {
    int32_t files = 0;
    int64_t lines = 0;
    int64_t bytes = 0;
    bool limitReached = false;
  } FIncluded;
  TkvLineStore FStore;
  ChunkedArena<TkvPasLine, 32, true> FLineArena;
  TkvLineOrigins FLineOrigins;
  int32_t FUnitOrder = -1;
  // The line whose number Log published last.
  const TkvPasLine* FPublishedLine = nullptr;
};

// Asked before nearly every debug message, most of which are not written.
inline bool TkvPasFile::LogPasses(DISPLAY_TYPE msgType) const {
  if (!kvDisplay) return false;
  return FReadAhead && FReadAhead->onWorker ? FReadAhead->Passes(msgType)
                                            : kvDisplay->Passes(msgType);
}

inline TkvPasToken* TkvPasFile::NextToken(TkvPasToken* aTokenStart, int32_t aTokenType,
                                          bool aIgnoreSpace, int32_t aStep) {
  if (aStep == 1 && aTokenStart && FStepsToNote > 1)
    if (TkvPasLine* line = aTokenStart->Line) {
      auto first = [&](TkvPasToken* t, TkvPasToken* end) -> TkvPasToken* {
        for (; t != end; ++t)
          if (t->Qualifies(aTokenType, aIgnoreSpace)) return t;
        return nullptr;
      };
      TkvPasToken* found = first(aTokenStart + 1, line->end());
      // On to the next line when it follows this one.
      TkvPasLine* next = line->NextLine;
      if (!found && next && next->TokenCount() &&
          line->FFirstIndex + int32_t(line->TokenCount()) - 1 < next->FFirstIndex)
        found = first(next->begin(), next->end());
      if (found) {
        --FStepsToNote;
        return found;
      }
    }
  return NextTokenOutOfLine(aTokenStart, aTokenType, aIgnoreSpace, aStep);
}

inline TkvPasToken* TkvPasFile::NextAnyToken(TkvPasToken* aTokenStart) {
  // The next token of the line, or the first of the next line: every walk
  // crosses every line end.
  if (aTokenStart && FStepsToNote > 1)
    if (TkvPasLine* line = aTokenStart->Line) {
      TkvPasToken* next = aTokenStart + 1;
      if (next == line->end()) {
        TkvPasLine* nextLine = line->NextLine;
        next = nextLine && nextLine->TokenCount() ? nextLine->begin() : nullptr;
      }
      if (next && next->Valid()) {
        --FStepsToNote;
        return next;
      }
    }
  return NextAnyTokenOutOfLine(aTokenStart);
}

}  // namespace korvane
