/*
 * Builds the section structure of a Pascal source file from its loaded tokens. The two factories
 * create a file, load its text and call Parse, which deals with directives, looks for the token
 * that opens a program, unit, library or package, and hands it to the matching method. That method
 * reads the header, assigns the body tokens to the unit, sets up sections with their end tokens,
 * and only then parses their content. Programs, libraries and packages also register as the
 * project of the run before the units they use are loaded. Loops test IsHalted, so a halted run
 * can leave a file partly processed.
 */
#include <sys/stat.h>

#include "log/KvError.h"
#include "pascal/PasFile.h"
#include "pascal/PasObjects.h"
#include "pascal/RunState.h"

namespace korvane {

namespace {

bool IsSignificant(const TkvPasToken* t) {
  return t->Valid() && !t->IsWhiteSpace() && !t->IsComment();
}

}  // namespace

TkvPasFile* TkvPasFile::CreateFromFile(const std::string& fname, TKVDisplay* aDisplay) {
  // Checked first, so that a failed construction leaves nothing in the run.
  struct stat st {};
  if (!fname.empty() && ::stat(fname.c_str(), &st) != 0)
    throw KvError("TkvPasFile.Create: File Not Found!");
  TkvPasFile* file = Create(fname, aDisplay);
  // An empty name is allowed and gives a file object that has been neither loaded nor parsed.
  if (fname.empty()) return file;
  file->SetFileName(fname);
  file->LoadFile(fname);
  file->Parse();
  return file;
}

TkvPasFile* TkvPasFile::CreateFromStringList(const std::string& fname,
                                             const std::vector<std::string>* sl,
                                             TKVDisplay* aDisplay) {
  // Tested before Create, so a null list leaves no file behind. An empty list passes this test,
  // and fname is not checked against the disk here.
  if (!sl) throw KvError("Create: Invalid String List!");
  TkvPasFile* file = Create(fname, aDisplay);
  file->SetFileName(fname);
  file->LoadFileFromList(*sl);
  file->Parse();
  return file;
}

void TkvPasFile::Parse() {
  if (IsHalted()) return;
  TkvPasToken* token = FirstToken;
  try {
    if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(nullptr, "Parse " + FileName, DISPLAY_TYPE::dsDebug);
    ParseDirectives(FirstToken);
    RemoveDirectives(FirstToken);
    // A file with no first token, or with nothing for NextToken to step to after it, is logged as
    // unknown text and gets no sections.
    if (!FirstToken || !NextToken(FirstToken, 0, true, 1)) {
      Log(nullptr, "Unknown Text File", DISPLAY_TYPE::dsWarning);
      return;
    }
    if (IsProjectFile) BecomeProject();
    // NextToken filters only the tokens it steps to, so a blank or comment in first place has to
    // be skipped separately.
    if (!IsSignificant(token)) token = NextToken(token, 0, true, 1);
    TkvPasToken* reached = nullptr;
    // The first opening keyword decides the kind of file and ends the scan; tokens in front of it
    // are passed over.
    for (; token && !IsHalted(); token = NextToken(token, 0, true, 1)) {
      if (token->Is_Program()) {
        reached = Parse_Program(token);
        break;
      }
      if (token->Is_Unit()) {
        reached = Parse_Unit(token);
        break;
      }
      if (token->Is_Library()) {
        reached = Parse_Library(token);
        break;
      }
      if (token->Is_Package()) {
        reached = Parse_Package(token);
        break;
      }
    }
    ProcessLine = reached && reached->Line ? reached->Line->LineNum + 1 : int32_t(Lines.size()) + 1;
  } catch (const std::exception& e) {
    Log(token, std::string("Parse: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

// The run state holds a single project, so a later call replaces the earlier one. LoadUsesUnit
// copies the base folders from ProjectFile, which is why this must happen before used units are
// loaded.
void TkvPasFile::BecomeProject() {
  RunState().GlobalProjectFile = this;
  ProjectFile = this;
}

// Reads the header and creates FUnit. Null means that no identifier followed the keyword, in which
// case FUnit is still unset; a wrong token or a second call is logged and thrown on as KvError.
TkvPasToken* TkvPasFile::InitUnit(TkvPasToken* token, TUnitType aUnitType) {
  try {
    Log(nullptr, "InitUnit: ", DISPLAY_TYPE::dsDebug);
    if (!token || !(token->Is_Program() || token->Is_Unit() || token->Is_object() ||
                    token->Is_inherited() || token->Is_Library() || token->Is_Package()))
      throw KvError("Syntax Error! Invalid Unit Token");
    // Tokens keep raw pointers to the unit in FObject, so replacing the unit would leave them
    // dangling.
    if (FUnit) throw KvError("Unit Already Assigned!");
    token->isParent = true;
    token->FAccess = false;
    TkvPasToken* name = NextToken(token, tt::Ident, true, 1);
    if (!name) return nullptr;
    FUnit = std::make_unique<TkvPasUnit>(this);
    FUnit->token = token;
    std::string unitName(name->Text());
    // All text up to the semicolon is joined to the name, so the tokens Vcl, "." and Forms give
    // "Vcl.Forms". Those extra tokens are also tied to the unit.
    for (TkvPasToken* t = NextToken(name, 0, true, 1); t && t->TType != tt::Semicolon;
         t = NextToken(t, 0, true, 1)) {
      unitName += t->Text();
      t->SetOwner(token);
      t->FObject = FUnit.get();
    }
    FUnit->FName = unitName;
    FUnit->FType = std::string(UnitTypeName(aUnitType));
    FUnit->UnitType = aUnitType;
    // For utDFM the token after the name is returned at once, with no search for a semicolon.
    if (aUnitType == TUnitType::utDFM) return NextToken(name, 0, true, 1);
    return OwnToken(name, token, tt::Semicolon, true);
  } catch (const std::exception& e) {
    std::string msg = std::string("InitUnit Error: ") + e.what();
    Log(token, msg, DISPLAY_TYPE::dsWarning);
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
    // A second section of the same kind is refused, because the first one's token points at the
    // object that would be destroyed.
    if (section) throw KvError(std::string(kind) + " Already Assigned!");
    if (!token) throw KvError("Invalid Token");
    section = std::make_unique<Section>(file->FUnit.get(), file);
    section->FName = kind;
    section->FType = kind;
    section->token = token;
    token->FObject = section.get();
    token->isParent = true;
    // The section token belongs to the unit token, and OwnSection later puts the content under the
    // section token, which makes a chain of unit, section, content.
    token->SetOwner(file->FUnit ? file->FUnit->token : nullptr);
    token->FAccess = false;
  } catch (const std::exception& e) {
    if (token) token->FAccess = false;
    file->Log(token, prefix + e.what(), DISPLAY_TYPE::dsWarning);
    // Thrown on so that the calling parse method stops; it would otherwise go on to parse a
    // section that was not set up.
    throw KvError(std::string("Init") + kind + " Error: " + e.what());
  }
}

}  // namespace

void TkvPasFile::InitInterface(TkvPasToken* token) {
  InitSection(this, FInterface, token, "Interface");
}

void TkvPasFile::InitImplementation(TkvPasToken* token) {
  InitSection(this, FImplementation, token, "Implementation");
}

// Moves the tokens strictly between a section token and its end token to that section. With the
// section at index 10 and its end at 20, tokens 11 to 19 change owner and 20 keeps the one it had.
// The end token must be set beforehand: with a null end the loop runs to the last token of the
// file.
void TkvPasFile::OwnSection(TkvPasToken* section) {
  if (!section || IsHalted()) return;
  TkvPasToken* end = section->EndToken();
  for (TkvPasToken* t = NextAnyToken(section); t && t != end && !IsHalted(); t = NextAnyToken(t))
    t->SetOwner(section);
}

void TkvPasFile::Own_Interface() {
  OwnSection(FInterface ? FInterface->token : nullptr);
}

void TkvPasFile::Own_Implementation() {
  OwnSection(FImplementation ? FImplementation->token : nullptr);
}

void TkvPasFile::Own_Initialization() {
  OwnSection(FInitialization);
}

void TkvPasFile::Own_Finalization() {
  OwnSection(FFinalization);
}

// Gives the tokens after the header to the unit token as a first pass, which OwnSection later
// refines. The closing token is included and becomes the unit's end; without one the last token
// visited serves, or headerEnd itself when nothing follows.
TkvPasToken* TkvPasFile::OwnUnitBody(TkvPasToken* headerEnd) {
  TkvPasToken* unitToken = FUnit ? FUnit->token : nullptr;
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

TkvPasToken* TkvPasFile::Parse_Unit(TkvPasToken* token) {
  TkvPasToken* current = token;
  try {
    Log(nullptr, "Parse_Unit", DISPLAY_TYPE::dsDebug);
    TkvPasToken* headerEnd = InitUnit(token, TUnitType::utPasUnit);
    if (!headerEnd) throw KvError("Unit Name Not Found");
    // Done before the sections are looked up, since unitEnd is the fallback end for whichever
    // section comes last.
    TkvPasToken* unitEnd = OwnUnitBody(headerEnd);
    current = unitEnd;
    TkvPasToken* intf = FindToken(token, "interface", tt::Word, 0);
    if (!intf) throw KvError("Interface Section Not Found");
    TkvPasToken* impl = FindToken(intf, "implementation", tt::Word, 0);
    FInitialization = FindToken(token, "initialization", tt::Word, 0);
    FFinalization = FindToken(token, "finalization", tt::Word, 0);

    InitInterface(intf);
    if (impl) {
      InitImplementation(impl);
      // Each section ends on the token just before the next section keyword. With interface at 5,
      // implementation at 40, initialization at 90, finalization at 100 and the unit end at 120,
      // the ends are 39, 89, 99 and 120.
      intf->SetEndToken(PrevAnyToken(impl));
      impl->SetEndToken(FInitialization ? PrevAnyToken(FInitialization) : unitEnd);
    } else {
      intf->SetEndToken(unitEnd);
    }
    if (FInitialization) {
      FInitialization->isParent = true;
      if (FFinalization) {
        FInitialization->SetEndToken(PrevAnyToken(FFinalization));
        FFinalization->isParent = true;
        FFinalization->SetEndToken(unitEnd);
      } else {
        FInitialization->SetEndToken(unitEnd);
      }
    }
    // These calls read the end tokens set above, so they cannot move up. A section that does not
    // exist passes null and is skipped.
    Own_Interface();
    Own_Implementation();
    Own_Initialization();
    Own_Finalization();

    ParseInterface();
    if (FLinkRef) LinkInterface();
    if (FImplementation) ParseImplementation();
    if (FInitialization) Parse_Initialization();
    if (FFinalization) Parse_Finalization();
    return unitEnd;
  } catch (const std::exception& e) {
    Log(current, std::string("Parse_Unit: ") + e.what(), DISPLAY_TYPE::dsWarning);
    // After a failure the token following current is returned. That is near the header if the
    // header failed, and past the unit's end if a later step did, and Parse derives ProcessLine
    // from it.
    return current ? NextAnyToken(current) : nullptr;
  }
}

// Programs pass true and so respect FLoadUses; libraries and packages pass false and load
// regardless of it. Entries that already have an ObjectFile are skipped, so no unit is loaded
// twice for one entry.
void TkvPasFile::LoadUsedUnits(bool onlyWhenLoadUses) {
  if (!FInterface || (onlyWhenLoadUses && !FLoadUses)) return;
  for (size_t i = 0; i < FInterface->UsesList.Count() && !IsHalted(); ++i) {
    TkvPasUses* entry = FInterface->UsesList[i];
    if (!entry->ObjectFile) LoadUsesUnit(entry);
  }
}

TkvPasToken* TkvPasFile::Parse_Program(TkvPasToken* token) {
  try {
    Log(nullptr, "Parse_Program", DISPLAY_TYPE::dsDebug);
    TkvPasToken* headerEnd = InitUnit(token, TUnitType::utProgram);
    if (!headerEnd) throw KvError("Program Name Not Found");
    IsMainFile = true;
    IsProjectFile = true;
    // Must come before LoadUsedUnits, so that loaded units can take over the project's base
    // folders.
    BecomeProject();
    TkvPasToken* unitEnd = OwnUnitBody(headerEnd);
    // A program has no interface keyword, so the token ending the header stands in for it, and the
    // "begin" found next stands in for implementation. With header end at 3, begin at 50 and unit
    // end at 80, the first section ends at 49 and the second at 80.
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
    if (FImplementation) ParseImplementation();
    LoadUsedUnits(true);
    return unitEnd;
  } catch (const std::exception& e) {
    Log(token, std::string("Parse_Program: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasToken* TkvPasFile::Parse_Library(TkvPasToken* token) {
  // The token itself tells a library from a package. A null token counts as a package here and is
  // then rejected by InitUnit.
  bool library = token && token->Is_Library();
  const char* prefix = library ? "Parse_Library: " : "Parse_Package: ";
  try {
    Log(nullptr, library ? "Parse_Library" : "Parse_Package", DISPLAY_TYPE::dsDebug);
    TkvPasToken* headerEnd = InitUnit(token, library ? TUnitType::utLibrary : TUnitType::utPackage);
    if (!headerEnd) throw KvError("Name Not Found");
    IsMainFile = true;
    IsProjectFile = true;
    BecomeProject();
    TkvPasToken* unitEnd = OwnUnitBody(headerEnd);
    InitInterface(headerEnd);
    // No implementation section is made, so the interface section reaches to the end of the unit.
    headerEnd->SetEndToken(unitEnd);
    for (TkvPasToken* t = NextToken(headerEnd, 0, true, 1); t && !IsHalted();
         t = NextToken(t, 0, true, 1)) {
      if (library && t->Is_Uses()) {
        // ParseUses moves the scan forward to the token it returns, and the loop steps on from
        // there. Null means there is nothing to continue from and ends the loop below.
        t = ParseUses(t, unitEnd, &FInterface->UsesList);
      } else if (library && t->Is_exports()) {
        t->isParent = true;
        TkvPasToken* end = OwnTokens_InBrakets_Until_LineBrk(NextAnyToken(t), t);
        t->SetEndToken(end);
        t = end;
      } else if (!library && (t->Is_requires() || t->Is_contains())) {
        t = ParseUses(t, unitEnd, &FInterface->UsesList);
      }
      if (!t) break;
    }
    LoadUsedUnits(false);
    // Null is returned on success too, so Parse bases ProcessLine on the number of lines.
    return nullptr;
  } catch (const std::exception& e) {
    Log(token, prefix + std::string(e.what()), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasToken* TkvPasFile::Parse_Package(TkvPasToken* token) {
  return Parse_Library(token);
}

TkvPasToken* TkvPasFile::Parse_Initialization() {
  Log(nullptr, "Parse_Initialization", DISPLAY_TYPE::dsDebug);
  // Returns the first token after the keyword without analysing the statements; their ownership
  // and end token were already settled in Parse_Unit.
  return FInitialization ? NextToken(FInitialization, 0, true, 1) : nullptr;
}

TkvPasToken* TkvPasFile::Parse_Finalization() {
  Log(nullptr, "Parse_Finalization", DISPLAY_TYPE::dsDebug);
  return FFinalization ? NextToken(FFinalization, 0, true, 1) : nullptr;
}

}  // namespace korvane
