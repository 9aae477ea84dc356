#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pascal/source/FileStage.h"

namespace korvane {

// Conditional compilation and include files: reads the definitions, splices
// include files in, builds the directive tree and marks the code that is
// compiled out.
class TkvDirectivePass : public TkvFileStage {
 public:
  explicit TkvDirectivePass(TkvPasFile& aFile) : TkvFileStage(aFile) {}

  void LoadDefs();
  // The defines the project file or the user gives, added to those read.
  void AddProjectDefines();
  void GetDirective(TkvPasToken* aToken, std::string& aCommand, std::string& aSymbol);
  TkvPasToken* ParseDirectives(TkvPasToken* StartToken);
  TkvPasToken* ValidateDirectives(TkvPasToken* drToken, bool IsValid);
  TkvPasToken* RemoveDirectives(TkvPasToken* token);
  // Whether ParseDirectives validated the whole file: its walk then marked
  // every directive as it went, and RemoveDirectives would find none left.
  bool DirectivesRemoved() const { return FDirectivesRemoved; }
  void LoadIncludeFile(TkvPasToken* token, const std::string& aFileName);
  bool Solve_If_Defined(std::string_view aText);
  bool Solve_Directive_If_Condition(std::string_view aText);

 private:
  // Evaluates the directives from `next` (examined too) up to `end` (or
  // the end of the file); returns the token it stopped at.
  TkvPasToken* ValidateBlock(TkvPasToken* next, TkvPasToken* end, bool IsValid);
  // Whether the condition of an IFDEF, IFNDEF, IFOPT, IF or ELSEIF holds.
  // Evaluated once per directive and pass: the walk that collects the
  // blocks and the validation see the same definitions at each directive.
  bool Condition(const TkvPasToken* token, const std::string& command, const std::string& arg);
  // DEFINE or UNDEF `arg`.
  void ApplyDefinition(const std::string& command, const std::string& arg);
  bool IsDefined(std::string_view symbol) const;
  bool SolveCondition(std::string_view aText, int depth);
  // Loads the form file {$R *.DFM} names.
  void LoadFormFile();
  // Finds an include file the way the directive names it; "" when none.
  std::string LocateIncludeFile(const std::string& name);
  // Counts an include of `lines` lines and `bytes` bytes against what one
  // file may splice in; false (and a warning, once) past the limit.
  bool WithinIncludeLimits(const std::string& path, size_t lines, size_t bytes);
  // Splices `texts`, framed by the include marker lines, after `after`.
  void SpliceInclude(TkvPasLine* after, const std::string& path,
                     const std::vector<std::string_view>& texts);

  // Include files spliced in by the pass, by their start marker line, and
  // those the walk is inside of, innermost last.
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
  std::unordered_map<const TkvPasToken*, bool> FConditions;
  bool FInDirectivePass = false;
  bool FDirectivesRemoved = false;
  // Set when a validation walk stops before its end (a stop request, an
  // error), leaving directives unmarked.
  bool FValidationCut = false;
  bool FLinesSpliced = false;
};

// Whether enumeration types declared at `aToken` keep their values to
// themselves ({$SCOPEDENUMS ON} in force there).
bool ScopedEnumsAt(const TkvPasFile& aFile, const TkvPasToken* aToken);

}  // namespace korvane
