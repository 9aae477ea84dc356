/*
 * Walks the interface and implementation sections of a unit token by token and hands each
 * declaration to the parser for its keyword, which fills the section's lists and returns the token
 * to go on from. A uses clause met on the way goes to ParseUses, which adds an entry per unit and,
 * when the file loads its uses, has each one located and read ahead. Both walks need the section
 * object and its token set beforehand, and take their limit from that token's end token. A
 * standard exception that reaches a walk ends it with a warning, and the declarations already
 * listed stay there.
 */
#include "log/KvError.h"
#include "pascal/bodies/BodyParser.h"
#include "pascal/declarations/ConstVarParser.h"
#include "pascal/declarations/RoutineHeadingParser.h"
#include "pascal/declarations/TypeParser.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/structure/UnitParser.h"

namespace korvane {

namespace {

// Only picks the wording of the debug line: a token with no keyword branch is stepped over by one
// whether this holds or not.
bool IsSkippable(const TkvPasToken* t) {
  return !t->Valid() || t->IsWhiteSpace() || t->IsComment() || t->TType == tt::Semicolon;
}

}  // namespace

// The section walks below dispatch on each keyword; a parser returns the
// token to go on from. A parser that comes back without progress is stepped
// past, so that no input can hold the walk in place.

void TkvUnitParser::ParseInterface() {
  // A file with no interface section, or one whose section word was not found, leaves the lists
  // untouched.
  if (!FFile.FInterface || !FFile.FInterface->token) return;
  TkvPasToken* section = FFile.FInterface->token;
  TkvPasToken* end = section->EndToken();
  TkvPasToken* token = NextToken(section, 0, true, 1);
  try {
    Log(nullptr, "ParseInterface", DISPLAY_TYPE::dsDebug);
    // Without an end token the walk runs until the tokens run out. The end token itself is still
    // dispatched here, while the implementation walk stops before its own.
    while (token && (!end || token->Index() <= end->Index()) && !IsHalted()) {
      // Reports progress only at token indexes divisible by 100, and tests the level first so that
      // the text is not built when nobody will see it.
      if (token->Index() % 100 == 0 && LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr,
            "ParseInterface: [Line=" + std::to_string(token->Line->LineNum) +
                "] [TokenIndex =" + std::to_string(token->Index()) + "] ",
            DISPLAY_TYPE::dsDebug);
      TkvPasToken* next = nullptr;
      TkvTypeParser types(FFile);
      TkvConstVarParser sections(FFile);
      TkvRoutineHeadingParser headings(FFile);
      auto& intf = *FFile.FInterface;
      if (token->Is_Uses()) {
        next = ParseUses(token, end, &intf.UsesList);
      } else if (token->Is_Type()) {
        next = types.ParseType(token, end, &intf.TypeList, TSegmentType::stInterface,
                               TAccessType::atPublic);
      } else if (token->Is_Const()) {
        next = sections.ParseConst(token, end, &intf.ConstList, TSegmentType::stInterface,
                                   TAccessType::atPublic);
      } else if (token->Is_Var() || token->Is_threadvar()) {
        next = sections.ParseVar(token, end, &intf.VarList, TSegmentType::stInterface,
                                 TAccessType::atPublic);
      } else if (token->Is_ResourceString()) {
        next = sections.ParseResourceString(token, end, &intf.ResourceList);
      } else if (token->Is_Procedure()) {
        next = headings.ParseIntfProcedure(token, &intf.ProcList, TSegmentType::stInterface,
                                           TAccessType::atPublic);
      } else if (token->Is_Function()) {
        next = headings.ParseIntfFunction(token, &intf.FuncList, TSegmentType::stInterface,
                                          TAccessType::atPublic);
      } else if (token->TType == tt::OpenSquareBraket) {
        Log(nullptr, "Interface: Ignores []", DISPLAY_TYPE::dsDebug);
        // The whole bracket group is passed over in one step, so words inside it are not
        // dispatched as declarations. It keeps the owner of its opening bracket. With no closing
        // bracket found, next is null and the walk ends.
        TkvPasToken* close = OwnToken(token, token->Owner(), tt::CloseSquareBraket, true);
        next = close ? NextToken(close, 0, true, 1) : nullptr;
      } else {
        Log(nullptr,
            IsSkippable(token) ? "Interface: Token Ignored" : "Interface: Invalid or Unknown Token",
            DISPLAY_TYPE::dsDebug);
        next = NextToken(token, 0, true, 1);
      }
      // If a parser called at index 40 returns index 40 or 38, the walk goes on from the token
      // after 40. A null result is left alone, as it means there is nothing more to read.
      if (next && next->Index() <= token->Index()) next = NextToken(token, 0, true, 1);
      token = next;
    }
  } catch (const std::exception& e) {
    Log(token, std::string("ParseInterface: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

// Unlike the interface walk, this one uses the body parser for routines, so a routine's heading
// and body are consumed by one call.
void TkvUnitParser::ParseImplementation() {
  if (!FFile.FImplementation || !FFile.FImplementation->token) return;
  TkvPasToken* section = FFile.FImplementation->token;
  TkvPasToken* end = section->EndToken();
  TkvPasToken* token = NextToken(section, 0, true, 1);
  try {
    auto& impl = *FFile.FImplementation;
    TkvTypeParser types(FFile);
    TkvConstVarParser sections(FFile);
    TkvBodyParser routines(FFile);
    while (token && (!end || token->Index() < end->Index()) && !IsHalted()) {
      Log(nullptr, "ParseImplementation", DISPLAY_TYPE::dsDebug);
      TkvPasToken* next = nullptr;
      if (token->Is_Uses()) {
        next = ParseUses(token, end, &impl.UsesList);
      } else if (token->Is_Type()) {
        next = types.ParseType(token, end, &impl.TypeList, TSegmentType::stImplementation,
                               TAccessType::atPublic);
      } else if (token->Is_Const()) {
        next = sections.ParseConst(token, end, &impl.ConstList, TSegmentType::stImplementation,
                                   TAccessType::atPublic);
      } else if (token->Is_Var() || token->Is_threadvar()) {
        next = sections.ParseVar(token, end, &impl.VarList, TSegmentType::stImplementation,
                                 TAccessType::atPublic);
      } else if (token->Is_ResourceString()) {
        next = sections.ParseResourceString(token, end, &impl.ResourceList);
      } else if (token->Is_Class()) {
        // Only the word `class` is stepped over. In `class function Foo`, the next round sees
        // `function` and takes the ordinary function branch.
        next = NextToken(token, 0, true, 1);
      } else if (token->Is_Procedure()) {
        next = routines.ParseImpl_Procedure(token, &impl.ProcList);
      } else if (token->Is_Function()) {
        next = routines.ParseImpl_Function(token, &impl.FuncList);
      } else if (token->Is_operator()) {
        next = routines.ParseImpl_Operator(token, &impl.Operators);
      } else if (token->Is_Constructor()) {
        next = routines.ParseImpl_Constructor(token, &impl.ConstructorList);
      } else if (token->Is_Destructor()) {
        next = routines.ParseImpl_Destructor(token, &impl.DestructorList);
      } else if (token->Is_exports()) {
        token->isParent = true;
        // The token where this walk stops becomes the end of the exports clause and also the place
        // where the section walk resumes.
        next = OwnTokens_InBrakets_Until_LineBrk(NextAnyToken(token), token);
        token->SetEndToken(next);
      } else if (token->TType == tt::OpenSquareBraket) {
        Log(nullptr, "Implementation: Ignores []", DISPLAY_TYPE::dsDebug);
        TkvPasToken* close = OwnToken(token, token->Owner(), tt::CloseSquareBraket, true);
        next = close ? NextToken(close, 0, true, 1) : nullptr;
      } else {
        Log(nullptr,
            IsSkippable(token) ? "Implementation: Token Ignored"
                               : "Implementation: Invalid or Unknown Token",
            DISPLAY_TYPE::dsDebug);
        next = NextToken(token, 0, true, 1);
      }
      if (next && next->Index() <= token->Index()) next = NextToken(token, 0, true, 1);
      token = next;
    }
  } catch (const std::exception& e) {
    Log(token, std::string("ParseImplementation: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

// The entry must already carry its full dotted name and any path from its `in` part, which is why
// ParseUses calls this last for each unit.
void TkvUnitParser::LocateAndReadAhead(TkvPasUses* entry) {
  // Where a unit is found depends on what the analysis has loaded so far:
  // a worker leaves a mark where the analysis looks for it.
  if (TkvReadAhead* ahead = FFile.ReadAhead(); ahead && ahead->onWorker) {
    ahead->Mark(TkvReadAhead::Kind::LocateUses, entry);
    TkvUnitLoader(FFile).ReadAheadLikely(*entry);
    return;
  }
  TkvUnitLoader loader(FFile);
  loader.FindUnitLocation(entry);
  loader.ReadAhead(entry);
}

// Reads a uses, contains or requires clause and returns its closing semicolon, which the section
// walks then skip as an ordinary token. The list owns the entries; the name tokens only point to
// them.
TkvPasToken* TkvUnitParser::ParseUses(TkvPasToken* token, TkvPasToken* aEndToken,
                                      TkvPasUsesList* aUsesList) {
  TkvPasToken* current = token;
  try {
    Log(nullptr, "ParseUses", DISPLAY_TYPE::dsDebug);
    // These throws are caught below, so a wrong call costs a warning and moves the caller one
    // token on.
    if (!aUsesList) throw KvError("Invalid Uses List");
    if (!token || !(token->Is_Uses() || token->Is_contains() || token->Is_requires()))
      throw KvError("Invalid Token!");
    token->isParent = true;
    TkvPasToken* stop = NextAnyToken(token);
    for (; stop; stop = NextAnyToken(stop)) {
      current = stop;
      if (IsHalted()) return stop;
      // The semicolon is not owned inside the loop; the OwnToken call after it does that. The end
      // token bounds a clause that lacks its semicolon, so the loop does not run into the next
      // section.
      if (stop->TType == tt::Semicolon || (aEndToken && stop->Index() >= aEndToken->Index())) break;
      stop->SetOwner(token);
      // Commas and other tokens between the names get the clause as owner but start no entry.
      if (stop->TType != tt::Ident) continue;

      TkvPasToken* name = stop;
      auto* entry = aUsesList->Add(std::make_unique<TkvPasUses>(aUsesList->FParent, &FFile));
      entry->FName = name->Text();
      entry->token = name;
      name->FObject = entry;
      std::string unitName(name->Text());
      TkvPasToken* afterName = NextToken(name, 0, true, 1);
      // Joins a dotted name: for `System.SysUtils` the entry starts as `System`, then `.` and
      // `SysUtils` are appended. Moving stop along keeps the outer loop from taking `SysUtils` for
      // a second unit.
      for (TkvPasToken* part = afterName;
           part && (part->TType == tt::Dot || part->TType == tt::Ident);
           part = NextToken(part, 0, true, 1)) {
        stop = part;
        unitName += part->Text();
        part->FObject = entry;
        part->SetOwner(token);
      }
      entry->FName = unitName;
      if (afterName && afterName->Is_in()) {
        // An `in` part marks a project file only in the main file; elsewhere the path is still
        // read.
        if (FFile.IsMainFile) entry->IsProjectFile = true;
        stop = afterName;
        TkvPasToken* path = NextToken(afterName, 0, true, 1);
        if (path && path->TType == tt::Quote) {
          stop = path;
          // The token text includes its quotes, so `'src\Foo.pas'` is stored as `src\Foo.pas`.
          for (char c : path->Text())
            if (c != '\'') entry->Location += c;
          if (FFile.FLoadUses) LocateAndReadAhead(entry);
        }
        // Goes over the entry again from its name to the last token read, so that tokens NextToken
        // passed over in between also belong to the clause.
        TkvPasToken* reached = OwnToken_UntilToken(name, token, stop, true);
        if (reached) stop = reached;
      } else if (FFile.FLoadUses) {
        LocateAndReadAhead(entry);
      }
    }
    TkvPasToken* semicolon = OwnToken(stop, token, tt::Semicolon, true);
    token->SetEndToken(semicolon);
    return semicolon;
  } catch (const std::exception& e) {
    Log(current, std::string("ParseUses: ") + e.what(), DISPLAY_TYPE::dsWarning);
    // Resumes just after the last token reached, so one bad entry does not end the caller's walk;
    // entries added before it remain in the list.
    return current ? NextAnyToken(current) : nullptr;
  }
}

}  // namespace korvane
