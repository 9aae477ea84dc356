/*
 * Loads a form's text into lines of tokens and offers the steps, ownership marks and logging that
 * work on them. LoadFile reads the bytes, LoadText keeps them in FBuffer and splits them, and
 * LoadLines has each line scan itself into tokens. Token texts are views into FBuffer or the text
 * arena, and lines and tokens live in arenas too, so pointers and views taken from a file end with
 * its Clear. The scan state runs from one line into the next, so lines must be parsed in order.
 */
#include "forms/DFMFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "forms/DFMObjects.h"
#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "pascal/lex/Keywords.h"
#include "pascal/run/Run.h"
#include "pascal/source/FileLookup.h"
#include "pascal/source/TextFile.h"

namespace korvane {

bool TkvDFMFile::IsHalted() const {
  return FRun && FRun->IsHalted();
}

namespace {

// Shared by the end-of-line tokens. Text() hides it, but FullText() of such a token returns it.
constexpr std::string_view kEOLText = "$EOL";

// One vector serves all lines, so its capacity is reused instead of allocated per line. The next
// call wipes the previous result, so a line must be done with its raw tokens by then, and lines
// must not be parsed on two threads at once.
std::vector<RawToken>& ScratchTokens() {
  static std::vector<RawToken> raw;
  raw.clear();
  return raw;
}

std::string ReadBytes(const std::string& path) {
  // Binary mode keeps line ends and control characters exactly as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw KvError("Can not read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return std::move(s).str();
}

}  // namespace

// --- TkvDFMToken ---

void TkvDFMToken::Clear() {
  // Drops only the links to other tokens and objects; text, type, position and line remain.
  FOwner = EndToken = nullptr;
  FObject = nullptr;
  isParent = false;
}

void TkvDFMToken::SetOwner(TkvDFMToken* aOwner) {
  // A fixed owner stays unchanged and the caller gets no result to test. The refusal is logged
  // only for a token whose line belongs to a file.
  if (FAccess) {
    FOwner = aOwner;
    return;
  }
  if (Line && Line->FFile && Line->FFile->LogPasses(DISPLAY_TYPE::dsWarning))
    Line->FFile->Log(this, "Access Denied For Token: " + std::string(Text()),
                     DISPLAY_TYPE::dsWarning);
}

bool TkvDFMToken::IsWord(std::string_view aText) const {
  return TType == tt::Word && !FIgnore && SameText(FText, aText);
}

bool TkvDFMToken::IsExtendedWord(std::string_view aText) const {
  // Text() is empty for an ignored token, so such a token matches no real word.
  if (!SameText(Text(), aText)) return false;
  return TType == tt::Word || (TType == tt::Ident && IsDirectiveWord(aText));
}

bool TkvDFMToken::IsExtendedWord() const {
  // Looks at the type alone for words, so an ignored word still counts here, unlike in the
  // overload that takes a text.
  return TType == tt::Word || (TType == tt::Ident && IsDirectiveWord(Text()));
}

// --- TkvDFMLine ---

TkvDFMLine::~TkvDFMLine() = default;

void TkvDFMLine::MakeTokens(std::string_view text, const std::vector<RawToken>& raw,
                            int32_t firstIndex) {
  // One more than the scanner found, for the end-of-line token; an empty line thus still has one
  // token.
  const uint32_t n = uint32_t(raw.size()) + 1;
  TkvDFMToken* tokens = nullptr;
  if (FFile) {
    tokens = FFile->AllocateTokens(n);
  } else {
    FOwn->tokens = std::make_unique<TkvDFMToken[]>(n);
    tokens = FOwn->tokens.get();
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    const RawToken& r = raw[i];
    TkvDFMToken& t = tokens[i];
    if (r.control) {
      // The text of a control character is generated and is no slice of the line, so it needs
      // storage that lives as long as the token.
      std::string code = ControlCharText(uint8_t(text[r.offset]));
      if (FFile) {
        t.FText = FFile->StoreText(code);
      } else {
        FOwn->controls.push_back(std::move(code));
        t.FText = FOwn->controls.back();
      }
    } else {
      t.FText = text.substr(r.offset, r.length);
    }
    t.TType = r.type;
  }
  tokens[n - 1].FText = kEOLText;
  tokens[n - 1].TType = tt::EndOfLine;
  for (uint32_t i = 0; i < n; ++i) {
    tokens[i].Line = this;
    tokens[i].FPos = i;
    // FPos counts within the line, FIndex through the file. With three raw tokens and a
    // `firstIndex` of 40, the indexes are 40 to 43 and the next line starts at 44.
    tokens[i].FIndex = firstIndex + int32_t(i);
  }
  // Set last, so a new line whose tokens could not be made still reports a count of 0.
  FTokens = tokens;
  FTokenCount = n;
}

void TkvDFMLine::ParseLine(std::string_view sText, int32_t& parseState) {
  try {
    std::string_view text;
    if (FFile) {
      text = FFile->StoreText(sText);
    } else {
      FOwn = std::make_unique<OwnStorage>();
      FOwn->text = std::string(sText);
      // Tokens hold views into these strings, and a short string keeps its characters inside the
      // string object. Reserving a slot per character of the line keeps the vector from growing
      // and moving them.
      FOwn->controls.reserve(sText.size());
      text = FOwn->text;
    }
    std::vector<RawToken>& raw = ScratchTokens();
    ScanFormLine(text, parseState, raw);
    MakeTokens(text, raw, FFile ? FFile->FTokenCounter : 0);
  } catch (const std::exception& e) {
    std::string message = std::string("TkvDFMLine.ParseLine Error: ") + e.what();
    if (FFile && FFile->LogPasses(DISPLAY_TYPE::dsWarning))
      FFile->Log(nullptr, message, DISPLAY_TYPE::dsWarning);
    // Logged and then thrown on, so one bad line ends the loading of the file.
    throw KvError(message);
  }
}

std::string TkvDFMLine::Text() const {
  std::string s;
  // Leaves out the end-of-line token. Writing the test as `i + 1 < FTokenCount` also holds for a
  // cleared line, where `FTokenCount - 1` would wrap around to a huge number.
  for (uint32_t i = 0; i + 1 < FTokenCount; ++i) s += FTokens[i].Text();
  return s;
}

std::string TkvDFMLine::FullText() const {
  std::string s;
  // FText is read directly, so ignored tokens are included.
  for (uint32_t i = 0; i + 1 < FTokenCount; ++i) s += FTokens[i].FText;
  return s;
}

// Tokens of a line in a file stay in the file's arena until that is released; only a line outside
// a file frees its own here.
void TkvDFMLine::Clear() {
  FTokens = nullptr;
  FTokenCount = 0;
  FOwn.reset();
}

// --- TkvDFMRefList ---

template <class TEntry>
TEntry* TkvDFMRefList<TEntry>::Find(std::string_view aName) const {
  // Keys are folded when added and again when looked up, which makes the search blind to case.
  auto it = FByName.find(FoldCase(aName));
  return it == FByName.end() ? nullptr : it->second;
}

template <class TEntry>
TEntry* TkvDFMRefList<TEntry>::Add(std::unique_ptr<TEntry> aEntry) {
  TEntry* raw = aEntry.get();
  // emplace leaves an existing key alone, so the first entry of a name is the one Find returns;
  // later ones are reached by position only. The key is a copy of the name, so renaming an entry
  // afterwards does not change how it is found.
  FByName.emplace(FoldCase(raw->Name()), raw);
  FList.push_back(std::move(aEntry));
  return raw;
}

// The template's methods are defined in this source file, so a list of another entry type needs
// its own line here to link.
template class TkvDFMRefList<TkvDFMBaseObject>;
template class TkvDFMRefList<TkvDFMMember>;

// --- TkvDFMFile ---

TkvDFMFile::TkvDFMFile() = default;

TkvDFMFile::~TkvDFMFile() {
  // The tree and the reference entries point at each other and at tokens;
  // drop the entries first, then the tree, then the lines.
  Object_RefList.Clear();
  Type_RefList.Clear();
  Member_RefList.Clear();
  Data_RefList.Clear();
  Code_RefList.Clear();
  MainObject.reset();
  FUnit.reset();
}

TkvDFMToken* TkvDFMFile::AllocateTokens(uint32_t n) {
  // The tokens must lie side by side, because a line reaches them by pointer plus position.
  return FTokenArena.Allocate(n, [](TkvDFMToken* where) { new (where) TkvDFMToken(); });
}

// The returned view holds until Clear, or until LoadText replaces the buffer.
std::string_view TkvDFMFile::StoreText(std::string_view text) {
  // Texts that are slices of the loaded buffer need no copy.
  if (!FBuffer.empty() && text.data() >= FBuffer.data() &&
      text.data() + text.size() <= FBuffer.data() + FBuffer.size())
    return text;
  if (text.empty()) return {};
  return {FTextArena.Store(text), text.size()};
}

bool TkvDFMFile::LogPasses(DISPLAY_TYPE msgType) const {
  // Without a display nothing passes, so callers can test this before building a message and may
  // use kvDisplay when it is true.
  return kvDisplay && kvDisplay->Passes(msgType);
}

void TkvDFMFile::PublishLine(const TkvDFMLine* line) {
  ProcessLine = line->LineNum;
  FLineInProcess = line->LineNum;
  if (!kvDisplay) return;
  // Skips repeated work for the same line, unless another file has taken over the display in the
  // meantime.
  if (FPublishedLine == line && kvDisplay->FProgressOwner == this) return;
  FPublishedLine = line;
  kvDisplay->FLineCount = int32_t(Lines.size());
  if (kvDisplay->FProgressOwner != this) {
    kvDisplay->FFileInProcess = OriginalFilePath;
    kvDisplay->FProgressOwner = this;
  }
  kvDisplay->FLineInProcess = line->LineNum;
}

void TkvDFMFile::Log(TkvDFMToken* token, std::string_view msgText, DISPLAY_TYPE msgType) {
  try {
    if (!kvDisplay) return;
    if (token) {
      if (!token->Line) return;
      // Comes before the filter, so the displayed progress moves on even when the message itself
      // is not shown.
      PublishLine(token->Line);
      if (!kvDisplay->Passes(msgType) || msgText.empty()) return;
      const TkvDFMLine* line = token->Line;
      std::string fileName = line->FFile ? line->FFile->FileName : std::string();
      std::string text = std::string(msgText) + " [" + std::string(token->Text()) + "] [Line " +
                         std::to_string(line->LineNum) + "] [Token " +
                         std::to_string(token->Index()) + "] ";
      if (token->FOwner && token->FOwner->FObject)
        text += "[Owner=" + token->FOwner->FObject->Name() + "]";
      else
        text += "[" + std::string(token->Text()) + "]";
      kvDisplay->Display(text + " [File=" + fileName + "]", msgType);
      return;
    }
    if (kvDisplay->Passes(msgType) && !msgText.empty())
      kvDisplay->Display(std::string(msgText), msgType);
  } catch (const std::exception& e) {
    // Log runs inside other methods' catch blocks, so its own failure is displayed rather than
    // thrown.
    if (kvDisplay)
      kvDisplay->Display(std::string("TkvDFMFile.Log Error: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

void TkvDFMFile::LoadFile(const std::string& fname) {
  try {
    if (LogPasses(DISPLAY_TYPE::dsInfo)) Log(nullptr, "LoadFile: " + fname, DISPLAY_TYPE::dsInfo);
    std::error_code ec;
    // With an error code the test does not throw; a missing path and a directory both end in the
    // same message.
    if (!std::filesystem::is_regular_file(fname, ec)) throw KvError("File Not Found! " + fname);
    LoadText(fname, ReadBytes(fname));
  } catch (const std::exception& e) {
    // LoadText may not have been reached, so the name is set here for whoever handles the error.
    FileName = fname;
    throw KvError(std::string("TkvDFMFile.LoadFile: ") + e.what());
  }
}

void TkvDFMFile::LoadFile(const std::string& fname, std::string bytes) {
  try {
    if (LogPasses(DISPLAY_TYPE::dsInfo)) Log(nullptr, "LoadFile: " + fname, DISPLAY_TYPE::dsInfo);
    LoadText(fname, std::move(bytes));
  } catch (const std::exception& e) {
    FileName = fname;
    throw KvError(std::string("TkvDFMFile.LoadFile: ") + e.what());
  }
}

void TkvDFMFile::LoadText(const std::string& fname, std::string text) {
  FileName = fname;
  BaseFolder = ExtractFilePath(fname);
  const bool debug = LogPasses(DISPLAY_TYPE::dsDebug);
  if (debug) Log(nullptr, "LoadFile: Start " + fname, DISPLAY_TYPE::dsDebug);
  // Must precede the split, whose views point into FBuffer. Clear has to come before a second
  // load, since replacing the buffer would leave the views of earlier tokens dangling.
  FBuffer = std::move(text);
  std::vector<std::string_view> texts = SplitLines(FBuffer);
  if (debug) {
    Log(nullptr, "LoadFile: End " + fname, DISPLAY_TYPE::dsDebug);
    Log(nullptr, "LoadFile: [Name=" + fname + "] [Count=" + std::to_string(texts.size()) + "] ",
        DISPLAY_TYPE::dsDebug);
    Log(nullptr, "LoadFile: Tokenizer Start " + fname, DISPLAY_TYPE::dsDebug);
  }
  LoadLines(texts);
  if (debug) Log(nullptr, "LoadFile: Tokenizer End " + fname, DISPLAY_TYPE::dsDebug);
}

void TkvDFMFile::LoadFileFromList(const std::vector<std::string>& sl) {
  // These views point at the caller's strings, not into FBuffer, so StoreText copies each text and
  // the list may go away afterwards.
  std::vector<std::string_view> texts(sl.begin(), sl.end());
  LoadLines(texts);
}

void TkvDFMFile::LoadLines(const std::vector<std::string_view>& texts) {
  try {
    const bool debug = LogPasses(DISPLAY_TYPE::dsDebug);
    if (debug)
      Log(nullptr,
          "TkvDFMFile.LoadFileFromList: Start [Count=" + std::to_string(texts.size()) + "] ",
          DISPLAY_TYPE::dsDebug);
    int32_t parseState = 0;
    FTokenCounter = 0;
    FirstToken = nullptr;
    Lines.reserve(texts.size());
    const std::string progress = "Parsing " + OriginalFilePath;
    // A halted run ends the loop without an error and keeps the lines read so far.
    for (size_t i = 0; i < texts.size() && !IsHalted(); ++i) {
      TkvDFMLine* line =
          FLineArena.Allocate(1, [](TkvDFMLine* where) { new (where) TkvDFMLine(); });
      TkvDFMLine* prev = Lines.empty() ? nullptr : Lines.back();
      // Added before it is parsed, so a line that fails is still the last in Lines, but without
      // tokens and not yet linked to its neighbour.
      Lines.push_back(line);
      line->FFile = this;
      line->LineNum = int32_t(i);
      line->ParseLine(texts[i], parseState);
      line->PrevLine = prev;
      if (prev) prev->NextLine = line;
      PublishLine(line);
      if (kvDisplay) kvDisplay->UserLog(progress, DISPLAY_TYPE::dsInfo);
      // A parsed line has at least its end-of-line token, so this is set by the first line, even a
      // blank one.
      if (!FirstToken) FirstToken = line->FirstTokenOfLine();
      // Advanced only after the line is parsed, because ParseLine numbers its tokens from the old
      // value.
      FTokenCounter += int32_t(line->TokenCount());
    }
    if (debug)
      Log(nullptr,
          "TkvDFMFile.LoadFileFromList: Finish [Count=" + std::to_string(texts.size()) +
              "] TokenCounter " + std::to_string(FTokenCounter),
          DISPLAY_TYPE::dsDebug);
  } catch (const std::exception& e) {
    std::string message = std::string("TkvDFMFile.LoadFileFromList: ") + e.what();
    if (LogPasses(DISPLAY_TYPE::dsWarning)) Log(nullptr, message, DISPLAY_TYPE::dsWarning);
    throw KvError(message);
  }
}

void TkvDFMFile::Clear() {
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug))
      kvDisplay->Display("TkvDFMFile.Clear " + FileName, DISPLAY_TYPE::dsDebug);
    // Lines holds plain pointers into the line arena, so it is emptied before the arena is
    // released.
    Lines.clear();
    FirstToken = nullptr;
    // A later line could be given the same address and would then pass for one already published.
    FPublishedLine = nullptr;
    FLineArena.Release();
    FTokenArena.Release();
    FTextArena.Release();
    FBuffer.clear();
    FTokenCounter = 0;
    FileName.clear();
  } catch (const std::exception& e) {
    throw KvError(std::string("TkvDFMFile.Clear: ") + e.what());
  }
}

// --- navigation ---

TkvDFMToken* TkvDFMFile::NextToken(TkvDFMToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                                   int32_t aStep) {
  try {
    if (aTokenStart && aTokenStart->Line) PublishLine(aTokenStart->Line);
    int32_t count = 0;
    TkvDFMToken* cur = aTokenStart;
    while (cur && cur->Line) {
      TkvDFMLine* line = cur->Line;
      if (cur->FPos + 1 >= line->TokenCount()) return nullptr;
      TkvDFMToken* next = line->Token(cur->FPos + 1);
      if (next->Is_EOL()) return next;
      if (next->Valid() && (!aIgnoreSpace || !next->IsWhiteSpace()) &&
          (aTokenType == 0 || next->TType == aTokenType)) {
        // A step of 0 or less is never reached, so the search then runs to the end-of-line token.
        if (++count == aStep) return next;
      } else if (cur->Index() >= next->Index()) {
        throw KvError("Infinit Seach");
      }
      cur = next;
    }
  } catch (const std::exception& e) {
    Log(aTokenStart, std::string("NextToken: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  return nullptr;
}

TkvDFMToken* TkvDFMFile::NextAnyToken(TkvDFMToken* aTokenStart) {
  if (!aTokenStart) {
    if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(nullptr, "Invalid Token", DISPLAY_TYPE::dsDebug);
    return nullptr;
  }
  // Blanks count here, but ignored tokens are still stepped over, whereas PrevAnyToken returns
  // them too.
  return NextToken(aTokenStart, 0, false, 1);
}

TkvDFMToken* TkvDFMFile::PrevAnyToken(TkvDFMToken* aTokenStart) {
  if (!aTokenStart || !aTokenStart->Line || aTokenStart->FPos == 0) return nullptr;
  return aTokenStart->Line->Token(aTokenStart->FPos - 1);
}

// Counts backwards from the token before the start. Reaching the start of the line gives null,
// with no marker token as in NextToken.
TkvDFMToken* TkvDFMFile::PrevToken(TkvDFMToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                                   int32_t aStep) {
  int32_t count = 0;
  for (TkvDFMToken* cur = PrevAnyToken(aTokenStart); cur; cur = PrevAnyToken(cur)) {
    if (aTokenType != 0 && cur->TType != aTokenType) continue;
    if (aIgnoreSpace && cur->IsWhiteSpace()) continue;
    if (++count == aStep) return cur;
  }
  return nullptr;
}

bool TkvDFMFile::StandsOnLine(TkvDFMToken* token, int32_t aTokenType) {
  TkvDFMToken* found = NextToken(token, aTokenType, true, 1);
  // NextToken answers a miss with the end-of-line token, so a non-null result alone proves
  // nothing.
  return found && !found->Is_EOL();
}

// Marks the tokens from StartToken, itself included, up to the end of its line and returns the
// end-of-line token. A token with a fixed owner refuses the mark without stopping the loop. If
// either argument is invalid, the failure is logged and StartToken comes back, which may be null.
TkvDFMToken* TkvDFMFile::OwnTokenUntilLineBrk(TkvDFMToken* StartToken, TkvDFMToken* TokenOwner) {
  TkvDFMToken* cur = StartToken;
  try {
    if (LogPasses(DISPLAY_TYPE::dsFull))
      Log(StartToken, "OwnTokenUntilLineBrk", DISPLAY_TYPE::dsFull);
    if (!StartToken || !StartToken->Line) throw KvError("Invalid StartToken");
    if (!TokenOwner) throw KvError("Invalid TokenOwner");
    TkvDFMLine* line = StartToken->Line;
    for (uint32_t i = StartToken->FPos; i < line->TokenCount(); ++i) {
      cur = line->Token(i);
      if (cur->Is_EOL()) return cur;
      cur->SetOwner(TokenOwner);
    }
  } catch (const std::exception& e) {
    Log(cur, std::string("OwnToken: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  return cur;
}

}  // namespace korvane
