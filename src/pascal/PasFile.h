#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/DisplayType.h"
#include "pascal/PasLine.h"
#include "pascal/PasObjectLists.h"
#include "pascal/PasToken.h"
#include "pascal/TokenStore.h"

namespace korvane {

class TKVDisplay;
class TkvPasBaseObject;
class TkvPasData;
class TkvPasImplementation;
class TkvPasInterface;
class TkvPasUnit;
class TkvPasUses;
class TkvDFMFile;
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
  static TkvPasFile* Create(const std::string& fname, TKVDisplay* aDisplay);
  // Makes a file, loads `fname` and parses it.
  static TkvPasFile* CreateFromFile(const std::string& fname, TKVDisplay* aDisplay);
  // Makes a file named `fname` from the lines of `sl` and parses it.
  static TkvPasFile* CreateFromStringList(const std::string& fname,
                                          const std::vector<std::string>* sl, TKVDisplay* aDisplay);
  ~TkvPasFile() override;
  TkvPasFile(const TkvPasFile&) = delete;
  TkvPasFile& operator=(const TkvPasFile&) = delete;

  void LoadFile(const std::string& fname);
  void LoadFileFromList(const std::vector<std::string>& sl);
  void ReIndex();
  void Clear();

  // Logging and progress.
  void Log(TkvPasToken* token, std::string_view msgText, DISPLAY_TYPE msgType);
  // Whether a message of this level would be written; check before formatting.
  bool LogPasses(DISPLAY_TYPE msgType) const;
  int32_t LineInProcess() const { return FLineInProcess; }
  void SetLineInProcess(int32_t value);
  void ReportLoadProgress(const std::string& aFileName, int32_t aLineCount, int32_t aLine);
  void Halt();

  // Navigation.
  TkvPasToken* NextToken(TkvPasToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                         int32_t aStep);
  TkvPasToken* NextAnyToken(TkvPasToken* aTokenStart);
  TkvPasToken* NextWord(TkvPasToken* aTokenStart);
  TkvPasToken* PrevAnyToken(TkvPasToken* aTokenStart);
  TkvPasToken* PrevToken(TkvPasToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                         int32_t aStep);
  TkvPasToken* FindToken(TkvPasToken* aTokenStart, std::string_view aText, int32_t aTokenType,
                         int32_t aEndType);
  TkvPasToken* TokenIndex(int32_t aIndex);

  // Conditional compilation and include files.
  void LoadDefs();
  void GetDirective(TkvPasToken* aToken, std::string& aCommand, std::string& aSymbol);
  TkvPasToken* ParseDirectives(TkvPasToken* StartToken);
  TkvPasToken* ValidateDirectives(TkvPasToken* drToken, bool IsValid);
  TkvPasToken* RemoveDirectives(TkvPasToken* token);
  void LoadIncludeFile(TkvPasToken* token, const std::string& aFileName);
  bool Solve_If_Defined(std::string_view aText);
  bool Solve_Directive_If_Condition(std::string_view aText);
  // Loads the form file that DFMFile names.
  void LoadDFMFile();

  // Unit structure.
  void Parse();
  TkvPasToken* Parse_Unit(TkvPasToken* token);
  TkvPasToken* Parse_Program(TkvPasToken* token);
  TkvPasToken* Parse_Library(TkvPasToken* token);
  TkvPasToken* Parse_Package(TkvPasToken* token);
  TkvPasToken* InitUnit(TkvPasToken* token, TUnitType aUnitType);
  void InitInterface(TkvPasToken* token);
  void InitImplementation(TkvPasToken* token);
  void Own_Interface();
  void Own_Implementation();
  void Own_Initialization();
  void Own_Finalization();
  void ParseInterface();
  void ParseImplementation();
  TkvPasToken* Parse_Initialization();
  TkvPasToken* Parse_Finalization();
  TkvPasToken* ParseUses(TkvPasToken* token, TkvPasToken* aEndToken, TkvPasUsesList* aUsesList);

  // Ownership helpers for the parsers.
  TkvPasToken* OwnToken(TkvPasToken* StartToken, TkvPasToken* TokenOwner, int32_t EndType,
                        bool includeEnd);
  TkvPasToken* OwnToken_UntilToken(TkvPasToken* StartToken, TkvPasToken* TokenOwner,
                                   TkvPasToken* EndToken, bool includeEnd);
  TkvPasToken* OwnTokens_InBrakets_Until_LineBrk(TkvPasToken* StartToken, TkvPasToken* TokenOwner);
  TkvPasToken* FindLineEnd(TkvPasToken* StartToken);
  std::string GetText(TkvPasToken* aStartToken, TkvPasToken* aEndToken, bool aIncludeEnd);

  // Declaration sections and routines. Each takes the token its construct
  // starts with and returns the token to go on from.
  TkvPasToken* ParseType(TkvPasToken* token, TkvPasToken* aEndToken, TkvPasTypeList* aTypeList,
                         TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseConst(TkvPasToken* token, TkvPasToken* aEndToken, TkvPasConstList* aConstList,
                          TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseVar(TkvPasToken* token, TkvPasToken* aEndToken, TkvPasVarList* aVarList,
                        TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseResourceString(TkvPasToken* token, TkvPasToken* aEndToken,
                                   TkvPasResourceList* aResourceList);
  TkvPasToken* ParseIntfProcedure(TkvPasToken* token, TkvPasProcList* aProcList,
                                  TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseIntfFunction(TkvPasToken* token, TkvPasFuncList* aFuncList,
                                 TSegmentType aSegmentType, TAccessType aAccessType);
  TkvPasToken* ParseImpl_Procedure(TkvPasToken* token, TkvPasProcList* aProcList);
  TkvPasToken* ParseImpl_Function(TkvPasToken* token, TkvPasFuncList* aFuncList);
  TkvPasToken* ParseImpl_Operator(TkvPasToken* token, TkvPasOperatorsList* aOperators);
  TkvPasToken* ParseImpl_Constructor(TkvPasToken* token, TkvPasConstructorList* aList);
  TkvPasToken* ParseImpl_Destructor(TkvPasToken* token, TkvPasDestructorList* aList);
  // Links the interface declarations to what they name.
  void LinkInterface();

  // Unit location and loading.
  bool FindUnitLocation(TkvPasUses* aUses);
  TkvPasFile* LoadUsesUnit(TkvPasUses* aUses);
  TkvPasFile* LoadSystemFile();

  std::string FindFile(const std::string& aFileName, const std::string& aFolder, bool aSubFolders);
  std::string FindLibraryFileLocation(const std::string& aFileName);
  std::string FindSystemFileLocation(const std::string& aFileName);
  // Runs the compiled-unit dumper; the path of the Pascal text it made, or "".
  std::string DecompileDCU(const std::string& aDCUFile);
  // Copies a form file to the temporary folder and has the converter turn
  // the copy into text; the copy's path, or "" when there is no converter.
  std::string ConvertDFMFile(const std::string& aDFMFile);

  // Text export.
  void FileToStringList(std::vector<std::string>& slFile);
  std::string FileToText();
  void SaveLineToFile(const std::string& aFile);

  int32_t TokenCounter() const { return FTokenCounter; }
  int32_t RefCount() const { return FRefCount; }
  TKVDisplay* Display() const { return kvDisplay; }
  // Where the lines keep their tokens and texts.
  TkvLineStore& Store() { return FStore; }
  // Position in the run's unit list.
  int32_t UnitOrder() const { return FUnitOrder; }
  // A new empty line owned by this file; the caller places it in Lines.
  TkvPasLine* NewLine();

  std::vector<std::string> DefList;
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
  std::string FileDCU;
  bool IsDFMFile = false;
  // In file order; the lines themselves live in this file's store.
  std::vector<TkvPasLine*> Lines;
  TkvPasToken* FirstToken = nullptr;
  std::unique_ptr<TkvPasUnit> FUnit;
  std::unique_ptr<TkvPasInterface> FInterface;
  std::unique_ptr<TkvPasImplementation> FImplementation;
  TkvPasToken* FInitialization = nullptr;
  TkvPasToken* FFinalization = nullptr;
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
  TkvPasFile* ProjectFile = nullptr;
  std::string DFMFile;
  TkvDFMFile* DFMObject = nullptr;
  TkvPasFile* PASObject = nullptr;
  std::string RESFile;
  bool FSearchInSubDir = true;
  bool FSystemSearchInSubDir = true;
  bool FUserBaseSearchInSubDir = true;
  std::vector<std::string> FSearchPath;
  std::vector<std::string> FSystemSearchPath;
  std::vector<TkvPasFile*> FUnitList;
  int32_t ProcessLine = 0;
  TkvPasFile* ProcessSender = nullptr;
  TKVDisplay* kvDisplay = nullptr;

 private:
  explicit TkvPasFile(TKVDisplay* aDisplay);
  void SetFileName(const std::string& fname);
  // Tokenizes `texts` into new lines of this file, not yet placed in Lines:
  // line i gets LineNum i, token indexes count from `firstIndex`. `stable`
  // says the texts outlive the file (they point into a buffer the store
  // keeps). Stops early when the run is halted.
  std::vector<TkvPasLine*> MakeLines(const std::vector<std::string_view>& texts, bool stable,
                                     int32_t firstIndex);
  // Tokenizes `texts` into new lines appended to Lines.
  void LoadLines(const std::vector<std::string_view>& texts, bool stable);

  bool IsDefined(std::string_view symbol) const;
  // Walks from `token` with NextAnyToken, up to and without `end` (or the
  // end of the file), giving each token `owner`.
  void OwnSection(TkvPasToken* token);
  // Walks from the header's `;` owning every token to the unit token, to
  // the final "end."; returns that end (or the last token walked).
  TkvPasToken* OwnUnitBody(TkvPasToken* headerEnd);
  // Gives a file this one loads the search folders and the analysis options
  // every loaded file shares.
  void PassOnSearchAndOptions(TkvPasFile* loaded) const;
  // Makes this file the project of the run.
  void BecomeProject();
  void LoadUsedUnits(bool onlyWhenLoadUses);
  // Skips a declaration section or routine the way its parser returns.
  TkvPasToken* SkipSection(TkvPasToken* token, TkvPasToken* aEndToken);
  TkvPasToken* SkipDeclaration(TkvPasToken* start, TkvPasToken* aEndToken);
  // Returns the heading's last token; `hasBody` tells whether a body follows.
  TkvPasToken* SkipHeading(TkvPasToken* token, bool* hasBody);
  TkvPasToken* SkipRoutine(TkvPasToken* token, int nesting);
  TkvPasToken* SkipBlock(TkvPasToken* begin);

  std::string FindOnPath(const std::vector<std::string>& folders, bool subFolders,
                         const std::string& aFileName, const char* caller);
  bool SolveCondition(std::string_view aText, int depth);
  // Finds an include file the way the directive names it; "" when none.
  std::string LocateIncludeFile(const std::string& name);
  // Splices `texts`, framed by the include marker lines, after `after`.
  void SpliceInclude(TkvPasLine* after, const std::string& path,
                     const std::vector<std::string_view>& texts);

  // Include files spliced in by the directive pass, by their start marker
  // line, and those the walk is inside of, innermost last.
  struct SplicedInclude {
    std::string path;
    TkvPasLine* endMarker;
  };
  std::unordered_map<const TkvPasLine*, SplicedInclude> FSplicedIncludes;
  std::vector<SplicedInclude> FOpenIncludes;
  // Keeps FOpenIncludes in step with the walk entering `line`.
  void TrackIncludes(const TkvPasLine* line);
  // Brings Lines and the numbering in line with the lines spliced in.
  void CommitSplicedLines();
  bool FInDirectivePass = false;
  bool FLinesSpliced = false;

  TkvLineStore FStore;
  ChunkedArena<TkvPasLine, 32> FLineArena;
  int32_t FUnitOrder = -1;
  // The line whose number Log published last.
  const TkvPasLine* FPublishedLine = nullptr;
};

// The folder part of a path, with a trailing delimiter ("" when none).
std::string ExtractFilePath(const std::string& path);

}  // namespace korvane
