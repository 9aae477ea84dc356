#pragma once

#include <string_view>

#include "pascal/model/PasObjectLists.h"
#include "pascal/source/FileStage.h"

namespace korvane {

enum class TUnitType : uint8_t;

// A unit's end and the words that open its sections.
struct TkvUnitOutline {
  TkvPasToken* unitEnd = nullptr;
  TkvPasToken* intf = nullptr;
  TkvPasToken* impl = nullptr;
  TkvPasToken* init = nullptr;
  TkvPasToken* fin = nullptr;
};

// The unit structure: the kind of file, its sections, their token
// ownership and uses clauses, and the walk of each section that hands
// every declaration to its parser.
class TkvUnitParser : public TkvFileStage {
 public:
  explicit TkvUnitParser(TkvPasFile& aFile) : TkvFileStage(aFile) {}

  void Parse();
  // What Parse does first, which needs nothing outside the file: the
  // directive pass. A worker thread may do it ahead of the analysis.
  void ReadDirectives();
  // What a worker may do after the directive pass of a unit: read its head
  // (ReadUnitHead), kept in `ahead` for Parse_Unit.
  void ParseAhead(TkvReadAhead& ahead);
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
  // Links the interface declarations to what they name; resolution fills it.
  void LinkInterface();

 private:
  // Walks from the section token to its end token (or the end of the
  // file), giving each token the section as owner.
  void OwnSection(TkvPasToken* section);
  // Walks from the header's `;` owning every token to the unit token, to
  // the final "end."; returns that end (or the last token walked).
  TkvPasToken* OwnUnitBody(TkvPasToken* headerEnd);
  // One walk of a unit that finds its outline and gives every token of the
  // body its final owner: the section word it lies after, else the unit
  // word (the unit's token). False when the unit is not laid out in the
  // usual order (interface, implementation, then initialization before any
  // finalization); the walk's owners are then to be overwritten by the
  // general path.
  bool OutlineUnit(TkvPasToken* unitToken, TkvPasToken* headerEnd, TkvUnitOutline& outline);
  // The word that opens the file (program, unit, library or package), the
  // first one from `start` on.
  TkvPasToken* HeadingWord(TkvPasToken* start);
  // What Parse_Unit reads first, which needs nothing outside the file: the
  // unit's heading, outline and sections, and the interface's declarations
  // (ParseInterface). A worker may read it ahead of the analysis.
  TkvUnitHead ReadUnitHead(TkvPasToken* token);
  // The head a worker read of this file, taken from it in Parse.
  TkvUnitHead FHeadAhead;
  // Writes what a worker logged in the directive pass of this file, loading
  // the form file where the pass named it; throws what the pass threw.
  void TakeDirectivesReadAhead();
  // Writes what a worker logged while it read the unit's head, looking for
  // the units of its uses entries where the worker left them.
  TkvUnitHead TakeHeadAhead();
  // Finds the file of a uses entry and has it read ahead.
  void LocateAndReadAhead(TkvPasUses* entry);
  // Makes this file the project of the run.
  void BecomeProject();
  void LoadUsedUnits(bool onlyWhenLoadUses);
  // Reads a statement part outside routines (up to `aStop`, not read) with
  // a scope object of its own named `aName`, which the file keeps.
  void ParseStatementPart(TkvPasToken* aSection, TkvPasToken* aStop, std::string_view aName);
  // A program's first `begin` opens its implementation section; when it is
  // not the main block's, it is the body of the routine declared last
  // before it, which the section's walk does not read as a body.
  void ParseFirstRoutineBody(TkvPasToken* aBegin);
  // The `begin` of a program's main block: the one the final `end.` closes.
  TkvPasToken* MainBlockBegin(TkvPasToken* aHeaderEnd, TkvPasToken* aUnitEnd);
};

}  // namespace korvane
