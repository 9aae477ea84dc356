#include "pascal/source/PasFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "log/UiHooks.h"
#include "pascal/bodies/CodeObjects.h"
#include "pascal/lex/Tokenizer.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/TextFile.h"
#include "pascal/structure/UnitParser.h"

namespace korvane {

namespace {

// The tokens of a line run from its firstRaw to the firstRaw of the next line, or to the end of
// the raw list for the last one.
struct ScannedLine {
  size_t firstRaw;
  std::string_view text;
};

struct LoadScratch {
  std::vector<RawToken> raw;
  std::vector<ScannedLine> scanned;
  bool inUse = false;
};

// The loader's scratch space, kept between files so that loading thousands
// of files does not allocate it thousands of times; one per thread. A load
// started from a UI event while another one yields gets a scratch of its own.
class ScratchLease {
 public:
  ScratchLease() {
    thread_local LoadScratch shared;
    if (shared.inUse) {
      own_ = std::make_unique<LoadScratch>();
      s_ = own_.get();
    } else {
      s_ = &shared;
    }
    s_->inUse = true;
    s_->raw.clear();
    s_->scanned.clear();
  }
  ~ScratchLease() {
    s_->inUse = false;
    // A large file should not pin its scratch space for the rest of the run:
    // every thread that loads files keeps one.
    if (s_->raw.capacity() > (size_t(1) << 18)) {
      // Swapping with a fresh vector gives the memory back, which clear would not. The limit is
      // 262,144 raw tokens; the scanned lines are released on the same test.
      std::vector<RawToken>().swap(s_->raw);
      std::vector<ScannedLine>().swap(s_->scanned);
    }
  }
  // A copy would mark the scratch free twice, the first time while the other lease may still be
  // filling it.
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  LoadScratch& get() { return *s_; }

 private:
  std::unique_ptr<LoadScratch> own_;
  LoadScratch* s_;
};

}  // namespace

// FHalted points into the run, so the run must stay alive while the file is used. FUnitOrder stays
// -1 until Create or Adopt gives the file its place.
TkvPasFile::TkvPasFile(TkvRun& aRun, TKVDisplay* aDisplay)
    : kvDisplay(aDisplay), FRun(&aRun), FHalted(&aRun.GlobalHalt) {}

TkvPasFile::~TkvPasFile() {
  // The display may be gone when the run's files are freed last of all.
  kvDisplay = nullptr;
  try {
    Clear();
  } catch (const std::exception&) {
    // A destructor has no one to report to.
  }
}

TkvPasFile* TkvPasFile::Create(TkvRun& run, const std::string& fname, TKVDisplay* aDisplay) {
  (void)fname;
  run.CreateRunLists();
  std::unique_ptr<TkvPasFile> file(new TkvPasFile(run, aDisplay));
  file->ProjectFile = run.GlobalProjectFile;
  // The list size before the push is the index the file gets: with three files already there, the
  // new one has order 3.
  file->FUnitOrder = int32_t(run.GlobalUnitList.size());
  run.GlobalUnitList.push_back(std::move(file));
  return run.GlobalUnitList.back().get();
}

std::unique_ptr<TkvPasFile> TkvPasFile::CreateReadAhead(TkvRun& aRun, TKVDisplay* aDisplay,
                                                        int32_t aLogLevel) {
  std::unique_ptr<TkvPasFile> file(new TkvPasFile(aRun, aDisplay));
  file->FReadAhead = std::make_unique<TkvReadAhead>(aLogLevel);
  return file;
}

TkvPasFile* TkvPasFile::Adopt(TkvRun& aRun, std::unique_ptr<TkvPasFile> aFile) {
  aRun.CreateRunLists();
  aFile->FReadAhead->onWorker = false;
  aFile->ProjectFile = aRun.GlobalProjectFile;
  aFile->FUnitOrder = int32_t(aRun.GlobalUnitList.size());
  aRun.GlobalUnitList.push_back(std::move(aFile));
  TkvPasFile* file = aRun.GlobalUnitList.back().get();
  aRun.NoteFileName(file);
  file->ReplayReadAhead();
  if (!file->FReadAhead->loadError.empty()) {
    // The text is moved out before EndReadAhead frees the object that holds it. The file stays in
    // the run's list when this throws.
    std::string error = std::move(file->FReadAhead->loadError);
    file->EndReadAhead();
    throw KvError(error);
  }
  return file;
}

const TkvReadAhead::Entry* TkvPasFile::ReplayReadAhead() {
  TkvReadAhead& ahead = *FReadAhead;
  while (ahead.replayed < ahead.entries.size()) {
    TkvReadAhead::Entry& entry = ahead.entries[ahead.replayed++];
    if (entry.kind != TkvReadAhead::Kind::Message) return &entry;
    if (kvDisplay) kvDisplay->Display(entry.text, entry.type);
    std::string().swap(entry.text);
  }
  return nullptr;
}

void TkvPasFile::EndReadAhead() {
  if (!FReadAhead) return;
  // The display names the file in process as it would after reading it in
  // place.
  const bool ownsProgress = FReadAhead->ownsProgress;
  // Freed before the progress calls below, so ownsProgress has to be copied first.
  FReadAhead.reset();
  if (!kvDisplay) return;
  if (ownsProgress)
    SetLineInProcess(FLineInProcess);
  else if (kvDisplay->FProgressOwner == this)
    kvDisplay->FProgressOwner = nullptr;
}

// An empty name gives an unloaded, unparsed file in the run's list. A failure in LoadFile or Parse
// comes after Create, so that file remains in the list too.
TkvPasFile* TkvPasFile::CreateFromFile(TkvRun& aRun, const std::string& fname,
                                       TKVDisplay* aDisplay) {
  // Checked first, so that a failed construction leaves nothing in the run.
  if (!fname.empty() && !PathExists(fname)) throw KvError("TkvPasFile.Create: File Not Found!");
  TkvPasFile* file = Create(aRun, fname, aDisplay);
  if (fname.empty()) return file;
  file->SetFileName(fname);
  file->LoadFile(fname);
  file->Parse();
  return file;
}

TkvPasFile* TkvPasFile::CreateFromStringList(TkvRun& aRun, const std::string& fname,
                                             const std::vector<std::string>* sl,
                                             TKVDisplay* aDisplay) {
  if (!sl) throw KvError("Create: Invalid String List!");
  TkvPasFile* file = Create(aRun, fname, aDisplay);
  file->SetFileName(fname);
  file->LoadFileFromList(*sl);
  file->Parse();
  return file;
}

void TkvPasFile::Parse() {
  TkvUnitParser(*this).Parse();
}

void TkvPasFile::SetFileName(const std::string& fname) {
  FileName = fname;
  BaseFolder = ExtractFilePath(fname);
  // A file read ahead is noted when it joins the list.
  if (FUnitOrder >= 0) FRun->NoteFileName(this);
}

// LineNum and the neighbour links are left at their defaults; ReIndex sets them once the caller
// has put the line in Lines.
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
    auto logStart = [&] {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "LoadFile: Start " + fname, DISPLAY_TYPE::dsDebug);
    };
    // Why a read failed is asked only when it failed: units are read by
    // the thousand.
    std::string_view text;
    try {
      text = ReadWholeFile(fname, FStore.text);
    } catch (const KvError&) {
      if (!PathExists(fname)) throw KvError("File Not Found!");
      logStart();
      throw;
    }
    logStart();
    // Units saved as UTF-16 are read as UTF-8, as include files are.
    if (std::string utf8; DecodeUtf16(text, utf8)) {
      text = {FStore.text.Store(utf8), utf8.size()};
      Log(nullptr, "LoadFile: Converted From UTF-16 To UTF-8 " + fname, DISPLAY_TYPE::dsInfo);
    }
    std::vector<std::string_view> lines = SplitLines(text);
    if (LogPasses(DISPLAY_TYPE::dsDebug)) {
      Log(nullptr, "LoadFile: End " + fname, DISPLAY_TYPE::dsDebug);
      Log(nullptr, "LoadFile: [Name=" + fname + "] [Count=" + std::to_string(lines.size()) + "] ",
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

std::string_view TkvPasFile::ReadIncludeText(const std::string& path) {
  return FRun->IncludeTexts.Text(path);
}

void TkvPasFile::LoadFileFromList(const std::vector<std::string>& sl) {
  // These views point into the caller's strings, so LoadLines is told they are not stable and the
  // text of each line is copied into the store.
  std::vector<std::string_view> lines(sl.begin(), sl.end());
  LoadLines(lines, false);
}

namespace {

// A state the tokenizer carries to the next line: inside a "{" or "(*"
// comment or directive.
bool InsideComment(int32_t state) {
  return state == tt::RemarkBrace || state == tt::RemarkParen || state == tt::Directive ||
         state == tt::Directive2;
}

}  // namespace

std::vector<TkvPasLine*> TkvPasFile::MakeLines(const std::vector<std::string_view>& texts,
                                               bool stable, int32_t firstIndex,
                                               int32_t* openComment) {
  // First scan every line, so that the tokens and lines can be made in one
  // array each, of exactly the size needed.
  ScratchLease lease;
  std::vector<RawToken>& raw = lease.get().raw;
  std::vector<ScannedLine>& scanned = lease.get().scanned;
  const int32_t count = int32_t(texts.size());
  int32_t parseState = 0;
  int32_t commentLine = -1;
  for (int32_t i = 0; i < count && !IsHalted(); ++i) {
    std::string_view text = texts[size_t(i)];
    size_t first = raw.size();
    const bool wasInside = InsideComment(parseState);
    const bool sawControl = ScanLine(text, parseState, raw);
    if (!wasInside && InsideComment(parseState)) commentLine = i;
    if (sawControl) {
      std::string rewritten =
          TkvPasLine::RewriteControlChars(text, raw.data() + first, raw.size() - first);
      text = {FStore.text.Store(rewritten), rewritten.size()};
    } else if (!stable) {
      text = {FStore.text.Store(text), text.size()};
    }
    scanned.push_back({first, text});
    // The display is told every few hundred lines; the UI gets its turn
    // as often as it asks.
    if (i % 256 == 0 || i == count - 1)
      ReportLoadProgress(FileName, count, i);
    else
      YieldToUi();
  }
  if (openComment) *openComment = InsideComment(parseState) ? commentLine : -1;

  const size_t n = scanned.size();
  size_t li = 0;
  TkvPasLine* made = FLineArena.Allocate(n, [&](TkvPasLine* where) {
    TkvPasLine* line = new (where) TkvPasLine();
    line->FFile = this;
    line->LineNum = int32_t(li++);
  });
  size_t ti = 0;
  TkvPasToken* tokens = FStore.tokens.Allocate(raw.size(), [&](TkvPasToken* where) {
    // A large file's tokens land on fresh pages, which take the kernel a
    // while to clear: the window keeps its turns meanwhile.
    if (ti % 4096 == 0) YieldToUi();
    TkvPasToken* tok = new (where) TkvPasToken();
    tok->FTextOffset = raw[ti].offset;
    tok->TType = raw[ti].type;
    tok->FKeyword = TkvKeyword(raw[ti].keyword);
    ++ti;
  });
  std::vector<TkvPasLine*> lines(n);
  for (size_t i = 0; i < n; ++i) {
    TkvPasLine* line = made + i;
    size_t first = scanned[i].firstRaw;
    size_t last = i + 1 < n ? scanned[i + 1].firstRaw : raw.size();
    line->AttachTokens(tokens + first, uint32_t(last - first), scanned[i].text,
                       firstIndex + int32_t(first));
    // Named in 32 bits once, then copied to each token.
    const TkvBulkPointer<TkvPasLine> named(line);
    for (TkvPasToken& t : *line) t.Line = named;
    lines[i] = line;
    if (i % 1024 == 0) YieldToUi();
  }
  return lines;
}

void TkvPasFile::LoadLines(const std::vector<std::string_view>& texts, bool stable) {
  const int32_t count = int32_t(texts.size());
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "LoadFileFromList: Start [Count=" + std::to_string(count) + "] ",
          DISPLAY_TYPE::dsDebug);
    FTokenCounter = 0;
    FirstToken = nullptr;
    int32_t openComment = -1;
    std::vector<TkvPasLine*> made = MakeLines(texts, stable, 0, &openComment);
    if (openComment >= 0)
      Log(nullptr,
          "Unterminated Comment: the comment opened at line " + std::to_string(openComment + 1) +
              " runs to the end of " + FileName,
          DISPLAY_TYPE::dsWarning);
    Lines.reserve(Lines.size() + made.size());
    for (TkvPasLine* line : made) {
      if (!Lines.empty()) {
        Lines.back()->NextLine = line;
        line->PrevLine = Lines.back();
      }
      Lines.push_back(line);
      if (!FirstToken) FirstToken = line->FirstTokenOfLine();
      FTokenCounter += int32_t(line->TokenCount());
    }
    // A halted scan returns fewer lines than it was given, so the finish message is left out.
    if (int32_t(made.size()) == count && LogPasses(DISPLAY_TYPE::dsDebug))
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

void TkvPasFile::ReIndex() {
  try {
    Log(nullptr, "ReIndex", DISPLAY_TYPE::dsDebug);
    // Starting at -1 makes the counter the index of the last token seen, so the next line starts
    // one higher. Lines of 3 and 2 tokens get first indexes 0 and 3, and the counter ends at 4,
    // where LoadLines would leave the count, 5.
    FTokenCounter = -1;
    // Line numbers can change here, so the next Log with a token publishes its line even if it is
    // the same line object.
    FPublishedLine = nullptr;
    FirstToken = !Lines.empty() ? Lines[0]->FirstTokenOfLine() : nullptr;
    const size_t n = Lines.size();
    for (size_t i = 0; i < n; ++i) {
      TkvPasLine* line = Lines[i];
      line->FFile = this;
      line->LineNum = int32_t(i);
      line->PrevLine = i > 0 ? Lines[i - 1] : nullptr;
      line->NextLine = i + 1 < n ? Lines[i + 1] : nullptr;
      // Tokens never move between lines, so only the lines need renumbering.
      line->FFirstIndex = FTokenCounter + 1;
      FTokenCounter += int32_t(line->TokenCount());
      if (i % 1000 == 0 && LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "ReIndex Line " + std::to_string(i), DISPLAY_TYPE::dsDebug);
    }
  } catch (const std::exception& e) {
    throw KvError(std::string("ReIndex: ") + e.what());
  }
}

std::string TkvPasFile::LineLabel(const TkvPasLine* aLine) const {
  // A null line is looked up as number -1, so its label comes out as "0".
  TkvLineOrigin origin = LineOrigin(aLine);
  std::string label;
  if (origin.IncludePath) {
    label = ExtractFileName(*origin.IncludePath);
    label += ':';
  }
  label += std::to_string(origin.Line + 1);
  return label;
}

void TkvPasFile::Clear() {
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      Log(nullptr, "TkvPasFile.Clear " + FileName, DISPLAY_TYPE::dsDebug);
    // Declarations point at tokens, so they go before the lines.
    CodeObjects.reset();
    FStatementParts.clear();
    FImplementation.reset();
    FInterface.reset();
    FUnit.reset();
    FSearchPath.clear();
    FSystemSearchPath.clear();
    // Lines holds bare pointers into FLineArena, so it is emptied before that arena is released.
    // The lines in turn go before the token and text arenas they point into.
    Lines.clear();
    FLineOrigins.Clear();
    FirstToken = nullptr;
    FPublishedLine = nullptr;
    FLineArena.Release();
    FStore.tokens.Release();
    FStore.text.Release();
    FStore.aside = TkvTokenAside();
    DataList.clear();
    FTokenCounter = 0;
    FileName.clear();
    DefList.clear();
  } catch (const std::exception& e) {
    throw KvError(std::string("TkvPasFile.Clear: ") + e.what());
  }
}

// Off a worker the display must not be null; Log checks this before it gets here.
void TkvPasFile::Emit(std::string text, DISPLAY_TYPE msgType) {
  if (FReadAhead && FReadAhead->onWorker)
    FReadAhead->entries.push_back({TkvReadAhead::Kind::Message, msgType, std::move(text)});
  else
    kvDisplay->Display(text, msgType);
}

void TkvPasFile::NoteLineOnWorker(TkvPasLine* line) {
  if (line == FPublishedLine && FReadAhead->ownsProgress) return;
  ProcessLine = line->LineNum;
  FLineInProcess = line->LineNum;
  FPublishedLine = line;
  FReadAhead->ownsProgress = true;
}

void TkvPasFile::LogWritten(TkvPasToken* token, std::string_view msgText, DISPLAY_TYPE msgType) {
  if (!kvDisplay) return;
  try {
    if (token) {
      if (!token->Line) return;
      TkvPasLine* line = token->Line;
      if (FReadAhead && FReadAhead->onWorker) {
        // The analysis reads files ahead too while it waits for a worker:
        // the window keeps its turns then.
        YieldToUi();
        NoteLineOnWorker(line);
      } else if (line != FPublishedLine || kvDisplay->FProgressOwner != this) {
        // Steps within the line already published only give the UI its turn.
        ProcessLine = line->LineNum;
        SetLineInProcess(line->LineNum);
        FPublishedLine = line;
      } else {
        YieldToUi();
      }
      if (msgText.empty() || !LogPasses(msgType)) return;
      std::string text(msgText);
      text += " [" + std::string(token->Text()) + "] [Line " + std::to_string(line->LineNum) +
              "] [Token " + std::to_string(token->Index()) + "] [";
      if (token->FOwner && token->FOwner->FObject)
        text += "Owner=" + token->FOwner->FObject->Name();
      else
        text += token->Text();
      text += "] [File=" + (line->FFile ? line->FFile->FileName : std::string()) + "]";
      Emit(std::move(text), msgType);
      return;
    }
    if (!msgText.empty() && LogPasses(msgType)) Emit(std::string(msgText), msgType);
  } catch (const std::exception& e) {
    Emit(std::string("Log Error: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

void TkvPasFile::SetLineInProcess(int32_t value) {
  FLineInProcess = value;
  // A worker changes the file's own field but not the display's, which the analysis thread uses;
  // EndReadAhead publishes the line later if ownsProgress is set.
  if (FReadAhead && FReadAhead->onWorker) return;
  if (kvDisplay) {
    kvDisplay->FUnitOrder = FUnitOrder;
    kvDisplay->FLineCount = int32_t(Lines.size());
    // Navigation publishes on every step; the name is copied only when
    // another writer came in between or the name changed.
    if (kvDisplay->FProgressOwner != this || kvDisplay->FFileInProcess.size() != FileName.size()) {
      kvDisplay->FFileInProcess = FileName;
      kvDisplay->FProgressOwner = this;
    }
    kvDisplay->FLineInProcess = value;
  }
  YieldToUi();
}

void TkvPasFile::ReportLoadProgress(const std::string& aFileName, int32_t aLineCount,
                                    int32_t aLine) {
  FLineInProcess = aLine;
  if (FReadAhead && FReadAhead->onWorker) {
    FReadAhead->ownsProgress = false;
    return;
  }
  if (kvDisplay) {
    kvDisplay->FLineCount = aLineCount;
    if (kvDisplay->FFileInProcess != aFileName) kvDisplay->FFileInProcess = aFileName;
    // With no owner, the next SetLineInProcess copies the file name again, and Log republishes
    // even an unchanged line.
    kvDisplay->FProgressOwner = nullptr;
    kvDisplay->FLineInProcess = aLine;
  }
  YieldToUi();
}

void TkvPasFile::Halt() {
  // The flag belongs to the run, so IsHalted turns true for each of its files, and a scan in
  // MakeLines stops before its next line.
  FRun->GlobalHalt = true;
  Log(nullptr, " ", DISPLAY_TYPE::dsWarning);
  Log(nullptr, "H" + std::string(60, 'A') + "LT!!!", DISPLAY_TYPE::dsWarning);
  Log(nullptr, " ", DISPLAY_TYPE::dsWarning);
}

}  // namespace korvane
