#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "forms/DFMTokenizer.h"
#include "log/DisplayType.h"
#include "pascal/lex/TokenTypes.h"
#include "pascal/source/PasFile.h"
#include "pascal/source/TokenStore.h"

namespace korvane {

class TKVDisplay;
class TkvRun;
class TkvDFMBaseObject;
class TkvDFMFile;
class TkvDFMLine;
class TkvDFMMember;
class TkvDFMMemberData;
class TkvDFMMemberItems;
class TkvDFMMemberLines;
class TkvDFMItem;
class TkvDFMObject;
class TkvDFMUnit;

// One token of a form line. Its text is a view into storage its file owns,
// and it knows its place in the line, so a step to a neighbour is O(1).
class TkvDFMToken {
 public:
  TkvDFMToken() = default;
  TkvDFMToken(std::string_view aText, int32_t aType) : FText(aText), TType(int8_t(aType)) {}
  TkvDFMToken(const TkvDFMToken&) = delete;
  TkvDFMToken& operator=(const TkvDFMToken&) = delete;

  void Clear();

  // Empty for an ignored token and for the end-of-line token.
  std::string_view Text() const {
    return FIgnore || TType == tt::EndOfLine ? std::string_view() : FText;
  }
  std::string_view FullText() const { return FText; }
  std::string_view IgnoredText() const { return FIgnore ? FText : std::string_view(); }
  bool Valid() const { return !FIgnore; }
  int32_t Index() const { return FIndex; }

  TkvDFMToken* Owner() const { return FOwner; }
  // Refused, with a warning in the file's log, when the token's owner is fixed.
  void SetOwner(TkvDFMToken* aOwner);

  bool IsWord(std::string_view aText) const;
  bool IsExtendedWord(std::string_view aText) const;
  bool IsExtendedWord() const;
  bool IsWhiteSpace() const {
    return FIgnore || TType == tt::EmptyLine || TType == tt::Null || TType == tt::Space ||
           TType == tt::Tab;
  }
  bool Is_End() const { return IsWord("END"); }
  bool Is_object() const { return IsWord("OBJECT"); }
  bool Is_inherited() const { return IsExtendedWord("INHERITED"); }
  bool Is_inline() const { return IsExtendedWord("INLINE"); }
  bool Is_EOL() const { return TType == tt::EndOfLine; }
  // `object`, `inherited` or `inline`: a line that opens a form object.
  bool IsObjectKeyword() const { return Is_object() || Is_inherited() || Is_inline(); }

  std::string_view FText;
  TkvDFMToken* FOwner = nullptr;
  TkvDFMToken* EndToken = nullptr;
  TkvDFMBaseObject* FObject = nullptr;
  TkvDFMLine* Line = nullptr;
  int32_t FIndex = 0;
  // Position in the line's token array.
  uint32_t FPos = 0;
  int8_t TType = tt::Start;
  bool FIgnore = false;
  bool FAccess = true;
  bool isParent = false;
};

// One line of a form file; its tokens always end with the end-of-line token.
class TkvDFMLine {
 public:
  TkvDFMLine() = default;
  ~TkvDFMLine();
  TkvDFMLine(const TkvDFMLine&) = delete;
  TkvDFMLine& operator=(const TkvDFMLine&) = delete;

  // Tokenizes `sText` into this line, carrying `parseState` between lines.
  void ParseLine(std::string_view sText, int32_t& parseState);

  static int32_t GetTokenType(std::string_view s) { return GetFormTokenType(s); }
  static void Tokenize(std::string_view aText, std::vector<std::pair<std::string, int32_t>>& aList,
                       int32_t& parseState) {
    TokenizeForm(aText, aList, parseState);
  }

  std::string Text() const;
  std::string FullText() const;
  void Clear();

  uint32_t TokenCount() const { return FTokenCount; }
  TkvDFMToken* Token(uint32_t i) const { return FTokens + i; }
  TkvDFMToken* FirstTokenOfLine() const { return FTokenCount ? FTokens : nullptr; }
  TkvDFMToken* EndOfLine() const { return FTokenCount ? FTokens + FTokenCount - 1 : nullptr; }
  TkvDFMToken* begin() const { return FTokens; }
  TkvDFMToken* end() const { return FTokens + FTokenCount; }

  int32_t LineNum = -1;
  TkvDFMFile* FFile = nullptr;
  TkvDFMLine* NextLine = nullptr;
  TkvDFMLine* PrevLine = nullptr;

 private:
  friend class TkvDFMFile;
  // Makes the tokens of `raw` (slices of `text`, which outlives the line)
  // and the end-of-line token, numbered from `firstIndex`.
  void MakeTokens(std::string_view text, const std::vector<RawToken>& raw, int32_t firstIndex);

  TkvDFMToken* FTokens = nullptr;
  uint32_t FTokenCount = 0;
  // What a line outside any file keeps itself.
  struct OwnStorage {
    std::string text;
    std::vector<std::string> controls;
    std::unique_ptr<TkvDFMToken[]> tokens;
  };
  std::unique_ptr<OwnStorage> FOwn;
};

// An owning list of reference entries, found by name blind to case.
template <class TEntry>
class TkvDFMRefList {
 public:
  size_t Count() const { return FList.size(); }
  TEntry* Item(size_t i) const { return FList[i].get(); }
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }
  // The first entry named `aName`, case ignored; nullptr when none.
  TEntry* Find(std::string_view aName) const;
  TEntry* Add(std::unique_ptr<TEntry> aEntry);
  void Clear() {
    FByName.clear();
    FList.clear();
  }

 private:
  std::vector<std::unique_ptr<TEntry>> FList;
  std::unordered_map<std::string, TEntry*> FByName;
};

// One form file of the run: its lines of tokens, its object tree and its
// reference lists. Form files are owned by the run's form-file list.
class TkvDFMFile : public TkvBaseFile {
 public:
  TkvDFMFile();
  ~TkvDFMFile() override;
  TkvDFMFile(const TkvDFMFile&) = delete;
  TkvDFMFile& operator=(const TkvDFMFile&) = delete;

  void LoadFile(const std::string& fname);
  // Loads `bytes`, read from `fname` already, as LoadFile does.
  void LoadFile(const std::string& fname, std::string bytes);
  // Reads `text` as the content of the file `fname`.
  void LoadText(const std::string& fname, std::string text);
  void LoadFileFromList(const std::vector<std::string>& sl);
  void Clear();

  void Log(TkvDFMToken* token, std::string_view msgText, DISPLAY_TYPE msgType);
  bool LogPasses(DISPLAY_TYPE msgType) const;

  TkvDFMToken* NextToken(TkvDFMToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                         int32_t aStep);
  TkvDFMToken* NextAnyToken(TkvDFMToken* aTokenStart);
  TkvDFMToken* PrevAnyToken(TkvDFMToken* aTokenStart);
  TkvDFMToken* PrevToken(TkvDFMToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                         int32_t aStep);
  TkvDFMToken* OwnTokenUntilLineBrk(TkvDFMToken* StartToken, TkvDFMToken* TokenOwner);
  // Whether a token of `aTokenType` follows `token` on its line.
  bool StandsOnLine(TkvDFMToken* token, int32_t aTokenType);

  // Parsing (the object tree and the reference lists).
  void Parse();
  TkvDFMToken* InitUnit(TkvDFMToken* token);
  TkvDFMToken* Parse_DFM_Object(TkvDFMToken* token, TkvDFMObject* tOwner);
  TkvDFMToken* Parse_DFM_Items(TkvDFMToken* token, TkvDFMMemberItems* tOwner);
  TkvDFMToken* Parse_DFM_Item(TkvDFMToken* token, TkvDFMItem* tOwner);
  TkvDFMToken* Parse_DFM_Data(TkvDFMToken* token, TkvDFMMemberData* tOwner);
  TkvDFMToken* Parse_DFM_Lines(TkvDFMToken* token, TkvDFMMemberLines* tOwner);
  TkvDFMToken* Parse_DFM_StringLines(TkvDFMToken* token, TkvDFMMemberLines* tOwner);
  bool GetObjectKeyValue(TkvDFMToken* aToken, std::string& aKey, std::string& aValue,
                         int32_t& aValueType, int32_t aDevider);
  TkvDFMBaseObject* AddObject_ToRefList(TkvDFMBaseObject* oMem);
  TkvDFMBaseObject* AddType_ToRefList(TkvDFMBaseObject* oMem);
  TkvDFMBaseObject* AddMember_ToRefList(TkvDFMBaseObject* oMem);
  TkvDFMMember* AddData_ToRefList(TkvDFMMember* oMem);

  int32_t TokenCounter() const { return FTokenCounter; }
  int32_t RefCount() const { return FRefCount; }
  TKVDisplay* Display() const { return kvDisplay; }
  // Whether the run this form was read for has been stopped; a form read on
  // its own is never stopped.
  bool IsHalted() const;

  // Why the form could not be read whole ("Syntax Error: Missing DFM File
  // Type", "No Line ...", a binary form's damage), the first reason only;
  // empty for a form read to its end.
  const std::string& ReadProblem() const { return FReadProblem; }

  int32_t FRefCount = 0;
  int32_t FTokenCounter = 0;
  std::string BaseFolder;
  std::string OriginalFilePath;
  std::string TempFilePath;
  std::string ProjectBaseFolder;
  bool IsMainFile = false;
  bool IsBaseCodeFile = false;
  std::vector<TkvDFMLine*> Lines;
  TkvDFMToken* FirstToken = nullptr;
  std::unique_ptr<TkvDFMUnit> FUnit;
  int32_t FLineInProcess = 0;
  bool FLinkRef = false;
  bool FRefAll = false;
  bool FOwnRef = false;
  TkvDFMRefList<TkvDFMBaseObject> Object_RefList;
  TkvDFMRefList<TkvDFMBaseObject> Type_RefList;
  TkvDFMRefList<TkvDFMBaseObject> Member_RefList;
  TkvDFMRefList<TkvDFMMember> Data_RefList;
  TkvDFMRefList<TkvDFMMember> Code_RefList;
  std::unique_ptr<TkvDFMObject> MainObject;
  int32_t ProcessLine = 0;
  TKVDisplay* kvDisplay = nullptr;
  TkvRun* FRun = nullptr;

 private:
  friend class TkvDFMLine;
  // Where lines keep tokens and the texts that are not slices of the file.
  TkvDFMToken* AllocateTokens(uint32_t n);
  std::string_view StoreText(std::string_view text);
  void LoadLines(const std::vector<std::string_view>& texts);
  void PublishLine(const TkvDFMLine* line);
  // Shows "No Line", once per file: the form ends inside an object.
  void NoLine(TkvDFMToken* token);
  void NoteReadProblem(const std::string& aText);
  // Logs why the first token opens no object.
  void NoFormStart();
  // A token to skip white space from: the token, or the next significant one.
  TkvDFMToken* SkipWhite(TkvDFMToken* token);
  TkvDFMToken* ParseObjectBody(TkvDFMToken* header, TkvDFMObject* tOwner);
  TkvDFMToken* ParseObjectLine(TkvDFMToken* t, TkvDFMObject* tOwner);
  TkvDFMToken* ParseSimpleMember(TkvDFMToken* t, TkvDFMObject* tOwner);

  std::string FBuffer;
  ChunkedArena<TkvDFMToken, 1024> FTokenArena;
  ChunkedArena<TkvDFMLine, 256> FLineArena;
  TextArena FTextArena;
  const TkvDFMLine* FPublishedLine = nullptr;
  // How deep the object and collection parsers are nested.
  int32_t FNesting = 0;
  std::string FReadProblem;
};

}  // namespace korvane
