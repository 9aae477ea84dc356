#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "log/DisplayType.h"
#include "pascal/source/PasFile.h"

namespace korvane {

class TkvRun;

// Base of the classes that do one stage of the work on one file (directive
// pass, unit structure, declarations, loading). A stage is given the file,
// and through it the run and the file's log and progress; it keeps no other
// state between calls, so a stage object is made where it is needed.
class TkvFileStage {
 public:
  explicit TkvFileStage(TkvPasFile& aFile) : FFile(aFile), FRun(aFile.Run()) {}

  // Ownership helpers every parser is written with.
  TkvPasToken* OwnToken(TkvPasToken* StartToken, TkvPasToken* TokenOwner, int32_t EndType,
                        bool includeEnd);
  TkvPasToken* OwnToken_UntilToken(TkvPasToken* StartToken, TkvPasToken* TokenOwner,
                                   TkvPasToken* EndToken, bool includeEnd);
  TkvPasToken* OwnTokens_InBrakets_Until_LineBrk(TkvPasToken* StartToken, TkvPasToken* TokenOwner);
  TkvPasToken* FindLineEnd(TkvPasToken* StartToken);
  std::string GetText(TkvPasToken* aStartToken, TkvPasToken* aEndToken, bool aIncludeEnd);

 protected:
  bool IsHalted() const { return FFile.IsHalted(); }
  void Log(TkvPasToken* token, std::string_view msgText, DISPLAY_TYPE msgType) {
    FFile.Log(token, msgText, msgType);
  }
  bool LogPasses(DISPLAY_TYPE msgType) const { return FFile.LogPasses(msgType); }

  TkvPasToken* NextToken(TkvPasToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                         int32_t aStep) {
    return FFile.NextToken(aTokenStart, aTokenType, aIgnoreSpace, aStep);
  }
  TkvPasToken* NextAnyToken(TkvPasToken* aTokenStart) { return FFile.NextAnyToken(aTokenStart); }
  TkvPasToken* NextWord(TkvPasToken* aTokenStart) { return FFile.NextWord(aTokenStart); }
  TkvPasToken* PrevAnyToken(TkvPasToken* aTokenStart) { return FFile.PrevAnyToken(aTokenStart); }
  TkvPasToken* PrevToken(TkvPasToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                         int32_t aStep) {
    return FFile.PrevToken(aTokenStart, aTokenType, aIgnoreSpace, aStep);
  }
  TkvPasToken* FindToken(TkvPasToken* aTokenStart, std::string_view aText, int32_t aTokenType,
                         int32_t aEndType) {
    return FFile.FindToken(aTokenStart, aText, aTokenType, aEndType);
  }

  TkvPasFile& FFile;
  TkvRun& FRun;
};

}  // namespace korvane
