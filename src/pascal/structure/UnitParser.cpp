/*
 * Takes a loaded file from its directives to parsed declarations and bodies. Parse has the
 * directives handled first, in place or by replaying what a worker read ahead, then looks for the
 * heading word and hands over to the parse for that kind of file. Units and programs set up their
 * sections, read the interface, link it and go on to the bodies; libraries and packages read their
 * lists of used units. Order matters throughout: the section walks need end tokens that are
 * already set, and a section's word refuses a new owner once the section is set up.
 */
#include "pascal/structure/UnitParser.h"

#include "log/KvError.h"
#include "log/UiHooks.h"
#include "pascal/bodies/BodyParser.h"
#include "pascal/directives/DirectivePass.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/model/PasObjects.h"
#include "pascal/resolve/Resolver.h"
#include "pascal/run/Run.h"

namespace korvane {

namespace {

bool IsSignificant(const TkvPasToken* t) {
  return t->Valid() && !t->IsWhiteSpace() && !t->IsComment();
}

}  // namespace

void TkvUnitParser::ReadDirectives() {
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "Parse " + FFile.FileName, DISPLAY_TYPE::dsDebug);
  TkvDirectivePass directives(FFile);
  directives.ParseDirectives(FFile.FirstToken);
  if (!directives.DirectivesRemoved()) directives.RemoveDirectives(FFile.FirstToken);
}

// The start token itself counts, since NextToken begins behind the token it is given; a blank or
// comment there is stepped over first. Other words are passed over rather than refused, and a halt
// gives null just as a file without a heading does.
TkvPasToken* TkvUnitParser::HeadingWord(TkvPasToken* start) {
  TkvPasToken* token = start;
  if (token && !IsSignificant(token)) token = NextToken(token, 0, true, 1);
  for (; token && !IsHalted(); token = NextToken(token, 0, true, 1))
    if (token->Is_Program() || token->Is_Unit() || token->Is_Library() || token->Is_Package())
      return token;
  return nullptr;
}

void TkvUnitParser::ParseAhead(TkvReadAhead& ahead) {
  // The mark has to precede the messages of the head: TakeDirectivesReadAhead stops replaying here
  // and leaves the later entries to TakeHeadAhead.
  ahead.Mark(TkvReadAhead::Kind::EndOfDirectives);
  // As Parse would go on to a unit's parse.
  if (!FFile.FirstToken || !NextToken(FFile.FirstToken, 0, true, 1)) return;
  TkvPasToken* unit = HeadingWord(ahead.parseStart);
  // For a program, library or package the head stays empty, and the analysis reads the heading
  // itself.
  if (!unit || !unit->Is_Unit() || IsHalted()) return;
  ahead.head = ReadUnitHead(unit);
}

// Stands in for ReadDirectives when a worker has done that pass. Head and error are moved out
// early, so `ahead` is not touched again after EndReadAhead.
void TkvUnitParser::TakeDirectivesReadAhead() {
  TkvReadAhead& ahead = *FFile.ReadAhead();
  FHeadAhead = std::move(ahead.head);
  for (const TkvReadAhead::Entry* at;
       (at = FFile.ReplayReadAhead()) && at->kind != TkvReadAhead::Kind::EndOfDirectives;)
    if (at->kind == TkvReadAhead::Kind::LoadForm) TkvUnitLoader(FFile).LoadDFMFile();
  const std::string error = std::move(ahead.parseError);
  // The head's messages wait for Parse_Unit.
  if (!FHeadAhead.unit) FFile.EndReadAhead();
  // Thrown only after the held messages are written, so that Parse logs the error behind them, as
  // it would had the pass failed in place.
  if (!error.empty()) throw KvError(error);
}

// Replays what is left behind the directive mark. Look-ups of used units were put off to these
// points, so each one happens between the same messages as in a direct read.
TkvUnitHead TkvUnitParser::TakeHeadAhead() {
  for (const TkvReadAhead::Entry* at; (at = FFile.ReplayReadAhead());) {
    if (at->kind != TkvReadAhead::Kind::LocateUses) continue;
    LocateAndReadAhead(at->uses);
    // Each look-up may search the disk; no walk gives the window its turn here.
    YieldToUi();
  }
  FFile.EndReadAhead();
  return std::move(FHeadAhead);
}

void TkvUnitParser::Parse() {
  if (IsHalted()) return;
  // Taken before the directive pass runs. On the other path parseStart is the matching token, so
  // the heading search begins at the same place either way.
  TkvPasToken* token = FFile.FirstToken;
  try {
    if (TkvReadAhead* ahead = FFile.ReadAhead(); ahead && ahead->directivesRead) {
      token = ahead->parseStart;
      TakeDirectivesReadAhead();
    } else {
      FFile.EndReadAhead();
      ReadDirectives();
    }
    if (!FFile.FirstToken || !NextToken(FFile.FirstToken, 0, true, 1)) {
      Log(nullptr, "Unknown Text File", DISPLAY_TYPE::dsWarning);
      return;
    }
    if (FFile.IsProjectFile) BecomeProject();
    TkvPasToken* reached = nullptr;
    token = HeadingWord(token);
    if (token && token->Is_Program())
      reached = Parse_Program(token);
    else if (token && token->Is_Unit())
      reached = Parse_Unit(token);
    else if (token && token->Is_Library())
      reached = Parse_Library(token);
    else if (token)
      reached = Parse_Package(token);
    // A null result counts as the whole file done: with 200 lines ProcessLine becomes 201.
    // Parse_Library returns null even on success, so libraries and packages take this way.
    FFile.ProcessLine =
        reached && reached->Line ? reached->Line->LineNum + 1 : int32_t(FFile.Lines.size()) + 1;
  } catch (const std::exception& e) {
    Log(token, std::string("Parse: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  // A head read ahead that a halt kept the parse from taking.
  FFile.EndReadAhead();
  // Also reached after a failure that was logged above, but not after the early returns.
  if (FRun.FileWatcher && !IsHalted()) FRun.FileWatcher->FileAnalysed(FFile);
}

void TkvUnitParser::BecomeProject() {
  FRun.GlobalProjectFile = &FFile;
  FFile.ProjectFile = &FFile;
}

// Creates the file's unit object and returns the token that ends the heading, or for utDFM the
// token behind the name. A missing name gives null, which the callers turn into their own error;
// by then the heading word is already marked as a parent and locked.
TkvPasToken* TkvUnitParser::InitUnit(TkvPasToken* token, TUnitType aUnitType) {
  try {
    Log(nullptr, "InitUnit: ", DISPLAY_TYPE::dsDebug);
    if (!token || !(token->Is_Program() || token->Is_Unit() || token->Is_object() ||
                    token->Is_inherited() || token->Is_Library() || token->Is_Package()))
      throw KvError("Syntax Error! Invalid Unit Token");
    if (FFile.FUnit) throw KvError("Unit Already Assigned!");
    token->isParent = true;
    // From here on SetOwner on this token logs a refusal and changes nothing, so a later walk
    // cannot put the unit word under another token.
    token->FAccess = false;
    TkvPasToken* name = NextToken(token, tt::Ident, true, 1);
    if (!name) return nullptr;
    FFile.FUnit = std::make_unique<TkvPasUnit>(&FFile);
    FFile.FUnit->token = token;
    name->FObject = FFile.FUnit.get();
    std::string unitName(name->Text());
    // A dotted name is joined from its parts without blanks or comments: `unit Foo . Bar;` gives
    // "Foo.Bar". Each part behind the first is owned by the unit word here and refers to the same
    // unit object.
    for (TkvPasToken* t = NextToken(name, 0, true, 1); t && t->TType != tt::Semicolon;
         t = NextToken(t, 0, true, 1)) {
      unitName += t->Text();
      t->SetOwner(token);
      t->FObject = FFile.FUnit.get();
    }
    FFile.FUnit->FName = unitName;
    FFile.FUnit->FType = std::string(UnitTypeName(aUnitType));
    FFile.FUnit->UnitType = aUnitType;
    if (aUnitType == TUnitType::utDFM) return NextToken(name, 0, true, 1);
    return OwnToken(name, token, tt::Semicolon, true);
  } catch (const std::exception& e) {
    std::string msg = std::string("InitUnit Error: ") + e.what();
    Log(token, msg, DISPLAY_TYPE::dsWarning);
    // Thrown again with its prefix after logging, so the caller logs it a second time, for example
    // as "Parse_Unit: InitUnit Error: Unit Already Assigned!".
    throw KvError(msg);
  }
}

namespace {

// Shared by the two section constructors, which differ in names only.
template <class Section>
void InitSection(TkvPasFile* file, std::unique_ptr<Section>& section, TkvPasToken* token,
                 const char* kind) {
  std::string prefix = std::string("Init") + kind + ": ";
  try {
    file->Log(nullptr, prefix, DISPLAY_TYPE::dsDebug);
    // A file holds at most one section of each kind; a second call fails and leaves the first
    // section in place.
    if (section) throw KvError(std::string(kind) + " Already Assigned!");
    if (!token) throw KvError("Invalid Token");
    section = std::make_unique<Section>(file->FUnit.get(), file);
    section->FName = kind;
    section->FType = kind;
    section->token = token;
    token->FObject = section.get();
    token->isParent = true;
    // The owner must be set before FAccess is cleared, because SetOwner refuses afterwards. The
    // lock is what keeps the section word with the unit during later walks.
    token->SetOwner(file->FUnit ? file->FUnit->token : nullptr);
    token->FAccess = false;
  } catch (const std::exception& e) {
    if (token) token->FAccess = false;
    file->Log(token, prefix + e.what(), DISPLAY_TYPE::dsWarning);
    throw KvError(std::string("Init") + kind + " Error: " + e.what());
  }
}

// Does an `initialization` or `finalization` word open its section, or
// name a procedure (`procedure Initialization;`) or a member?
bool OpensSection(TkvPasFile& file, TkvPasToken* t) {
  TkvPasToken* before = file.PrevToken(t, 0, true, 1);
  return !before || !(before->Is_Procedure() || before->TType == tt::Dot);
}

// The `initialization` and `finalization` words that open their sections,
// found in one walk from `from`; a word already found is kept.
void FindSectionWords(TkvPasFile& file, TkvPasToken* from, TkvPasToken*& init, TkvPasToken*& fin) {
  for (TkvPasToken* t = from; t && (!init || !fin); t = file.NextToken(t, tt::Word, true, 1)) {
    if (!init && t->Is_initialization() && OpensSection(file, t))
      init = t;
    else if (!fin && t->Is_finalization() && OpensSection(file, t))
      fin = t;
  }
}

}  // namespace

void TkvUnitParser::InitInterface(TkvPasToken* token) {
  InitSection(&FFile, FFile.FInterface, token, "Interface");
}

void TkvUnitParser::InitImplementation(TkvPasToken* token) {
  InitSection(&FFile, FFile.FImplementation, token, "Implementation");
}

// Gives the tokens strictly between a section's word and its end token to the section. The end
// token keeps the owner it has, which is the unit after OwnUnitBody. Without an end token the walk
// runs on to the end of the file.
void TkvUnitParser::OwnSection(TkvPasToken* section) {
  if (!section || IsHalted()) return;
  TkvPasToken* end = section->EndToken();
  // A section that ends where it starts (the next section's keyword follows
  // at once) owns nothing.
  if (end && end->Index() <= section->Index()) return;
  for (TkvPasToken* t = NextAnyToken(section); t && t != end && !IsHalted(); t = NextAnyToken(t))
    t->SetOwner(section);
}

void TkvUnitParser::Own_Interface() {
  OwnSection(FFile.FInterface ? FFile.FInterface->token : nullptr);
}

void TkvUnitParser::Own_Implementation() {
  OwnSection(FFile.FImplementation ? FFile.FImplementation->token : nullptr);
}

void TkvUnitParser::Own_Initialization() {
  OwnSection(FFile.FInitialization);
}

void TkvUnitParser::Own_Finalization() {
  OwnSection(FFile.FFinalization);
}

// Gives the whole body to the unit first; the section walks then take their parts from it, so they
// have to run later. The unit's end is its `end.`, or the last token reached when there is none or
// a halt comes first.
TkvPasToken* TkvUnitParser::OwnUnitBody(TkvPasToken* headerEnd) {
  TkvPasToken* unitToken = FFile.FUnit ? FFile.FUnit->token : nullptr;
  TkvPasToken* last = headerEnd;
  for (TkvPasToken* t = headerEnd ? NextAnyToken(headerEnd) : nullptr; t && !IsHalted();
       t = NextAnyToken(t)) {
    t->SetOwner(unitToken);
    last = t;
    if (t->Is_End_Unit()) break;
  }
  if (unitToken) unitToken->SetEndToken(last);
  return last;
}

// Finds the section words and the unit's end and gives out owners in a single walk, where the
// separate searches need several. False means the result might differ from theirs: ReadUnitHead
// then discards the outline and has OwnUnitBody and the section walks set the owners anew.
bool TkvUnitParser::OutlineUnit(TkvPasToken* unitToken, TkvPasToken* headerEnd,
                                TkvUnitOutline& outline) {
  // The words are searched from the unit word, as a search of the whole
  // file would; owners are given from the header's end.
  bool inBody = false, endFound = false;
  // A unit without implementation section has its initialization and
  // finalization words searched from the unit word on.
  bool wordBeforeImplementation = false;
  TkvPasToken* owner = unitToken;
  TkvPasToken* before = nullptr;
  outline.unitEnd = headerEnd;
  for (TkvPasToken* t = unitToken; t; t = NextAnyToken(t)) {
    if (inBody && IsHalted()) return false;
    TkvPasToken* opened = nullptr;
    if (t->TType == tt::Word) {
      // The first match wins, so the `interface` of a later type such as `IFoo = interface` is not
      // taken for the section. The implementation word counts only after it, and the two closing
      // sections only after that.
      if (!outline.intf && t->FKeyword == TkvKeyword::Interface) {
        opened = outline.intf = t;
      } else if (outline.intf && !outline.impl && t->FKeyword == TkvKeyword::Implementation) {
        opened = outline.impl = t;
      } else if (!outline.impl) {
        if ((t->Is_initialization() || t->Is_finalization()) && OpensSection(FFile, t))
          wordBeforeImplementation = true;
      } else if (!outline.init && t->Is_initialization() && OpensSection(FFile, t)) {
        opened = outline.init = t;
      } else if (!outline.fin && t->Is_finalization() && OpensSection(FFile, t)) {
        opened = outline.fin = t;
      }
    }
    // Up to the heading's end no owners are given, since InitUnit has dealt with those tokens. A
    // section word among them leaves the file to the separate searches.
    if (!inBody) {
      if (opened) return false;
      inBody = t == headerEnd;
      continue;
    }
    outline.unitEnd = t;
    // In `interface A B implementation C`, A and B first go to the interface. On reaching
    // `implementation`, B is handed back to the unit, because it is the interface's end token and
    // OwnSection would leave it out too. C then goes to the implementation.
    if (opened) {
      // A section ends at the token before the next one's word: that token
      // and the word belong to the unit.
      if (before) before->SetOwner(unitToken);
      t->SetOwner(unitToken);
      owner = t;
    } else {
      t->SetOwner(owner);
    }
    before = t;
    if (t->Is_End_Unit()) {
      endFound = true;
      break;
    }
  }
  if (!inBody) return false;
  // The last section ends at the unit's end, which belongs to the unit.
  if (outline.unitEnd != headerEnd) outline.unitEnd->SetOwner(unitToken);
  unitToken->SetEndToken(outline.unitEnd);
  // With a finalization but no initialization, ReadUnitHead ends the implementation at the unit's
  // end, across the finalization word. This walk has split the tokens at that word instead, so its
  // owners would not fit.
  if (!outline.intf || (outline.fin && !outline.init)) return false;
  if (!outline.impl && (wordBeforeImplementation ||
                        (endFound && FindToken(outline.unitEnd, "implementation", tt::Word, 0))))
    return false;
  if (endFound && (!outline.init || !outline.fin)) {
    // A section word after the final "end." still counts.
    TkvPasToken* init = outline.init;
    TkvPasToken* fin = outline.fin;
    FindSectionWords(FFile, outline.unitEnd, init, fin);
    if (init != outline.init || fin != outline.fin) return false;
  }
  return true;
}

// Exceptions end here: the text goes into head.error, and head.current tells how far the read
// came, the unit word at first and the unit's end once that is known. Parse_Unit raises the error
// again in its turn, which lets a worker run this as well.
TkvUnitHead TkvUnitParser::ReadUnitHead(TkvPasToken* token) {
  TkvUnitHead head;
  head.unit = token;
  head.current = token;
  try {
    Log(nullptr, "Parse_Unit", DISPLAY_TYPE::dsDebug);
    TkvPasToken* headerEnd = InitUnit(token, TUnitType::utPasUnit);
    if (!headerEnd) throw KvError("Unit Name Not Found");
    TkvUnitOutline outline;
    const bool owned = OutlineUnit(token, headerEnd, outline);
    if (!owned) {
      // The outline may be half filled, so it is emptied before the separate searches start over.
      outline = {};
      outline.unitEnd = OwnUnitBody(headerEnd);
      outline.intf = FindToken(token, "interface", tt::Word, 0);
    }
    TkvPasToken* unitEnd = outline.unitEnd;
    head.unitEnd = unitEnd;
    head.current = unitEnd;
    TkvPasToken* intf = outline.intf;
    if (!intf) throw KvError("Interface Section Not Found");
    TkvPasToken* impl = owned ? outline.impl : FindToken(intf, "implementation", tt::Word, 0);
    FFile.FInitialization = outline.init;
    FFile.FFinalization = outline.fin;
    // The search starts at the implementation word where there is one, which keeps earlier words
    // out of it.
    if (!owned)
      FindSectionWords(FFile, impl ? impl : token, FFile.FInitialization, FFile.FFinalization);

    InitInterface(intf);
    // Each section ends at the token before the next section's word, and the last one at the
    // unit's end. With `implementation` at index 50, `initialization` at 90 and the unit's end at
    // 120, the interface ends at 49, the implementation at 89 and the initialization at 120.
    if (impl) {
      InitImplementation(impl);
      intf->SetEndToken(PrevAnyToken(impl));
      impl->SetEndToken(FFile.FInitialization ? PrevAnyToken(FFile.FInitialization) : unitEnd);
    } else {
      intf->SetEndToken(unitEnd);
    }
    if (FFile.FInitialization) {
      FFile.FInitialization->isParent = true;
      if (FFile.FFinalization) {
        FFile.FInitialization->SetEndToken(PrevAnyToken(FFile.FFinalization));
        FFile.FFinalization->isParent = true;
        FFile.FFinalization->SetEndToken(unitEnd);
      } else {
        FFile.FInitialization->SetEndToken(unitEnd);
      }
    }
    // OwnSection reads the end tokens set above, so these calls cannot come earlier. After a
    // successful OutlineUnit the owners are already in place.
    if (!owned) {
      Own_Interface();
      Own_Implementation();
      Own_Initialization();
      Own_Finalization();
    }
    ParseInterface();
  } catch (const std::exception& e) {
    head.error = e.what();
  }
  return head;
}

TkvPasToken* TkvUnitParser::Parse_Unit(TkvPasToken* token) {
  // A head read ahead is used only if it was read from this very word. TakeHeadAhead writes its
  // messages first, so an error from the head is logged after them.
  const TkvUnitHead head = FHeadAhead.unit == token ? TakeHeadAhead() : ReadUnitHead(token);
  TkvPasToken* current = head.current;
  try {
    if (!head.error.empty()) throw KvError(head.error);
    if (FFile.FLinkRef) LinkInterface();
    if (FFile.FImplementation) ParseImplementation();
    if (FFile.FInitialization) Parse_Initialization();
    if (FFile.FFinalization) Parse_Finalization();
    return head.unitEnd;
  } catch (const std::exception& e) {
    Log(current, std::string("Parse_Unit: ") + e.what(), DISPLAY_TYPE::dsWarning);
    // The token behind the stopping point, from which Parse works out the line it reports as
    // reached.
    return current ? NextAnyToken(current) : nullptr;
  }
}

// Loads the units of the interface's uses list in order, passing over entries that already have
// their file. Programs pass true and so follow FLoadUses; libraries and packages load regardless
// of it.
void TkvUnitParser::LoadUsedUnits(bool onlyWhenLoadUses) {
  if (!FFile.FInterface || (onlyWhenLoadUses && !FFile.FLoadUses)) return;
  for (size_t i = 0; i < FFile.FInterface->UsesList.Count() && !IsHalted(); ++i) {
    TkvPasUses* entry = FFile.FInterface->UsesList[i];
    if (!entry->ObjectFile) TkvUnitLoader(FFile).LoadUsesUnit(entry);
  }
}

// A program has no section words, so the token ending its heading stands in for `interface` and
// the first `begin` for `implementation`. That `begin` may belong to a routine, which is why the
// main block is looked up separately further down.
TkvPasToken* TkvUnitParser::Parse_Program(TkvPasToken* token) {
  try {
    Log(nullptr, "Parse_Program", DISPLAY_TYPE::dsDebug);
    TkvPasToken* headerEnd = InitUnit(token, TUnitType::utProgram);
    if (!headerEnd) throw KvError("Program Name Not Found");
    FFile.IsMainFile = true;
    FFile.IsProjectFile = true;
    BecomeProject();
    // Has to run before InitImplementation, which locks the `begin`: this walk would pass over
    // that token and have its owner refused.
    TkvPasToken* unitEnd = OwnUnitBody(headerEnd);
    InitInterface(headerEnd);
    if (TkvPasToken* begin = FindToken(headerEnd, "begin", tt::Word, 0)) {
      InitImplementation(begin);
      headerEnd->SetEndToken(PrevAnyToken(begin));
      begin->SetEndToken(unitEnd);
    } else {
      headerEnd->SetEndToken(unitEnd);
    }
    Own_Interface();
    Own_Implementation();
    ParseInterface();
    // The used units load in the order listed; then the program's
    // declarations are linked as a unit's interface is.
    LoadUsedUnits(true);
    if (FFile.FLinkRef) LinkInterface();
    if (FFile.FImplementation) ParseImplementation();
    TkvPasToken* mainBegin = MainBlockBegin(headerEnd, unitEnd);
    // When the first `begin` is not the main block's, the body it opens is parsed here for the
    // routine declared above it.
    if (FFile.FImplementation && FFile.FImplementation->token != mainBegin)
      ParseFirstRoutineBody(FFile.FImplementation->token);
    ParseStatementPart(mainBegin, nullptr,
                       FFile.FUnit ? std::string_view(FFile.FUnit->Name()) : "begin");
    return unitEnd;
  } catch (const std::exception& e) {
    Log(token, std::string("Parse_Program: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

// Serves packages too, telling them apart by the heading word. The whole body counts as interface,
// and the walk acts only on `uses` and `exports` in a library, and on `requires` and `contains` in
// a package.
TkvPasToken* TkvUnitParser::Parse_Library(TkvPasToken* token) {
  bool library = token && token->Is_Library();
  const char* prefix = library ? "Parse_Library: " : "Parse_Package: ";
  try {
    Log(nullptr, library ? "Parse_Library" : "Parse_Package", DISPLAY_TYPE::dsDebug);
    TkvPasToken* headerEnd = InitUnit(token, library ? TUnitType::utLibrary : TUnitType::utPackage);
    if (!headerEnd) throw KvError("Name Not Found");
    FFile.IsMainFile = true;
    FFile.IsProjectFile = true;
    BecomeProject();
    TkvPasToken* unitEnd = OwnUnitBody(headerEnd);
    InitInterface(headerEnd);
    headerEnd->SetEndToken(unitEnd);
    for (TkvPasToken* t = NextToken(headerEnd, 0, true, 1); t && !IsHalted();
         t = NextToken(t, 0, true, 1)) {
      if (library && t->Is_Uses()) {
        // The walk goes on behind the token ParseUses returns, so the names in the list are not
        // looked at again; null ends the loop.
        t = ParseUses(t, unitEnd, &FFile.FInterface->UsesList);
      } else if (library && t->Is_exports()) {
        t->isParent = true;
        TkvPasToken* end = OwnTokens_InBrakets_Until_LineBrk(NextAnyToken(t), t);
        t->SetEndToken(end);
        t = end;
      } else if (!library && (t->Is_requires() || t->Is_contains())) {
        t = ParseUses(t, unitEnd, &FFile.FInterface->UsesList);
      }
      if (!t) break;
    }
    LoadUsedUnits(false);
    return nullptr;
  } catch (const std::exception& e) {
    Log(token, prefix + std::string(e.what()), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasToken* TkvUnitParser::Parse_Package(TkvPasToken* token) {
  return Parse_Library(token);
}

TkvPasToken* TkvUnitParser::Parse_Initialization() {
  Log(nullptr, "Parse_Initialization", DISPLAY_TYPE::dsDebug);
  if (!FFile.FInitialization) return nullptr;
  // The finalization word is passed as the stop, so its statements are left to Parse_Finalization;
  // it is null when the unit has no such section.
  ParseStatementPart(FFile.FInitialization, FFile.FFinalization, FFile.FInitialization->Text());
  return NextToken(FFile.FInitialization, 0, true, 1);
}

TkvPasToken* TkvUnitParser::Parse_Finalization() {
  Log(nullptr, "Parse_Finalization", DISPLAY_TYPE::dsDebug);
  if (!FFile.FFinalization) return nullptr;
  ParseStatementPart(FFile.FFinalization, nullptr, FFile.FFinalization->Text());
  return NextToken(FFile.FFinalization, 0, true, 1);
}

// The body parser works on a routine, so statements that belong to none get a procedure object
// made for them, placed under the implementation or, without one, under the unit. FStatementParts
// owns it; `raw` stays valid because the move transfers the pointer, not the object.
void TkvUnitParser::ParseStatementPart(TkvPasToken* aSection, TkvPasToken* aStop,
                                       std::string_view aName) {
  if (!aSection || IsHalted()) return;
  TkvPasBaseObject* parent = FFile.FImplementation
                                 ? static_cast<TkvPasBaseObject*>(FFile.FImplementation.get())
                                 : FFile.FUnit.get();
  auto scope = std::make_unique<TkvPasProcedure>(parent, &FFile);
  scope->FName = std::string(aName);
  scope->token = aSection;
  TkvPasProcedure* raw = scope.get();
  FFile.FStatementParts.push_back(std::move(scope));
  TkvBodyParser(FFile).ParseImpl_StatementPart(aSection, aStop, raw);
}

// Procedures and functions are kept in separate lists, so both are searched for the highest index
// below that of `aBegin`. With headings at 20 and 60 and the `begin` at 75, the one at 60 is
// taken; with no heading before it, nothing is parsed.
void TkvUnitParser::ParseFirstRoutineBody(TkvPasToken* aBegin) {
  if (!aBegin || !FFile.FInterface || IsHalted()) return;
  // The routine whose heading is the last one before that `begin`.
  TkvPasBaseCode* routine = nullptr;
  auto take = [&](auto& aList) {
    for (size_t i = 0; i < aList.Count(); ++i) {
      TkvPasBaseCode* r = aList[i];
      if (r->token && r->token->Index() < aBegin->Index() &&
          (!routine || r->token->Index() > routine->token->Index()))
        routine = r;
    }
  };
  take(FFile.FInterface->ProcList);
  take(FFile.FInterface->FuncList);
  if (routine) TkvBodyParser(FFile).ParseImpl_StatementPart(aBegin, nullptr, routine);
}

TkvPasToken* TkvUnitParser::MainBlockBegin(TkvPasToken* aHeaderEnd, TkvPasToken* aUnitEnd) {
  // Back from the closing `end.` to the `begin` it closes, over the blocks
  // of the statements between; the first `begin` of the program may be a
  // routine's.
  if (!aUnitEnd || !aUnitEnd->Is_End()) return nullptr;
  int depth = 0;
  // For `begin if a then begin end; end.` the depth goes 1, 2, 1, 0 from the back, and the first
  // `begin` is returned. In a balanced program the walk stops there, so the `end` of a record or
  // class declared above is not counted.
  for (TkvPasToken* t = aUnitEnd; t && t != aHeaderEnd && !IsHalted();
       t = PrevToken(t, tt::Word, true, 1)) {
    if (t->Is_End()) {
      ++depth;
    } else if (t->Is_Begin() || t->Is_Try() || t->Is_Case() || t->Is_Asm()) {
      // If the word that brings the depth to zero is `try`, `case` or `asm`, the blocks do not
      // pair up as a main block, and the result is null.
      if (--depth == 0) return t->Is_Begin() ? t : nullptr;
    }
  }
  return nullptr;
}

void TkvUnitParser::LinkInterface() {
  TkvResolver(FFile).LinkInterface();
}

}  // namespace korvane
