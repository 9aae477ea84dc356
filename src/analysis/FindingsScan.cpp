#include "analysis/FindingsScan.h"

#include <algorithm>

#include "forms/DFMFile.h"
#include "log/CaseText.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

using TkvNameSet = std::unordered_set<std::string>;

bool IsUndefinedRecord(const TkvPasBaseObject* o) {
  return !o->FFile && !o->FParent && o->FType == "Undefined";
}

bool IsSignificant(const TkvPasToken& t) {
  return t.Valid() && !t.IsWhiteSpace() && !t.IsComment() && !t.IsCompilerDirective();
}

bool IsName(const TkvPasToken& t) {
  return t.TType == tt::Ident || t.TType == tt::Word;
}

// A name without its generic parameters, folded for look-ups.
std::string BareKey(std::string_view aName) {
  return FoldCase(aName.substr(0, std::min(aName.find('<'), aName.size())));
}

std::string LastDotted(std::string_view aName) {
  const size_t dot = aName.rfind('.');
  return std::string(dot == std::string_view::npos ? aName : aName.substr(dot + 1));
}

bool IsPrivate(const TkvPasBaseObject* o) {
  return o->AccessType == TAccessType::atPrivate || o->AccessType == TAccessType::atStrictPrivate;
}

bool HasDirective(const TkvPasBaseCode* aRoutine, std::initializer_list<std::string_view> aWords) {
  for (const auto& d : aRoutine->DirectiveList)
    for (std::string_view w : aWords)
      if (SameText(d->Name(), w)) return true;
  return false;
}

// Directives that bind a method to more than its callers: it is called
// through a table, by the runtime, or from outside the program.
bool IsBoundElsewhere(const TkvPasBaseCode* aMethod) {
  return HasDirective(aMethod, {"virtual", "dynamic", "override", "abstract", "message", "export",
                                "external", "forward", "final"});
}

// Words that end a routine heading's directives: the next declaration or
// the body.
bool EndsHeading(const TkvPasToken& t) {
  static constexpr std::string_view kWords[] = {"begin",
                                                "var",
                                                "const",
                                                "type",
                                                "label",
                                                "asm",
                                                "procedure",
                                                "function",
                                                "constructor",
                                                "destructor",
                                                "resourcestring",
                                                "end",
                                                "implementation",
                                                "threadvar",
                                                "exports",
                                                "class",
                                                "operator",
                                                "initialization",
                                                "finalization",
                                                "property",
                                                "uses"};
  for (std::string_view w : kWords)
    if (SameText(t.Text(), w)) return true;
  return false;
}

// Directives that change nothing about who may call a routine.
bool IsPlainDirective(const TkvPasToken& t) {
  static constexpr std::string_view kWords[] = {
      "overload",   "inline",   "cdecl",        "stdcall",     "register", "pascal", "safecall",
      "deprecated", "platform", "experimental", "reintroduce", "static",   "unsafe", "varargs",
      "winapi",     "far",      "near",         "local",       "assembler"};
  for (std::string_view w : kWords)
    if (SameText(t.Text(), w)) return true;
  return false;
}

TkvPasToken* NextSignificant(TkvPasToken* t) {
  for (t = t ? t->NextAnyToken() : nullptr; t && !IsSignificant(*t); t = t->NextAnyToken()) {
  }
  return t;
}

// The heading that `aName` starts carries only directives that keep a
// routine private to its callers: no `external`, `export`, `forward`, no
// bracketed or unknown directives (Free Pascal's `[public, alias: ...]`,
// `compilerproc`), which make it reachable in ways the code does not show.
bool HeadingIsPlain(TkvPasToken* aName) {
  int depth = 0;
  bool inType = false;
  int steps = 0;
  for (TkvPasToken* t = NextSignificant(aName); t && steps < 400; t = NextSignificant(t), ++steps) {
    const std::string_view text = t->Text();
    if (text == "(") {
      ++depth;
    } else if (text == ")") {
      --depth;
    } else if (depth > 0) {
      continue;
    } else if (text == "[" || text == "=") {
      return false;
    } else if (text == ":") {
      inType = true;
    } else if (text == ";") {
      inType = false;
    } else if (IsName(*t) && !inType) {
      if (EndsHeading(*t)) return true;
      if (!IsPlainDirective(*t)) return false;
    }
  }
  return true;
}

bool HasAsm(const TkvPasBaseCode* aRoutine) {
  for (const TkvPasLine* line : aRoutine->Lines)
    for (const TkvPasToken& t : *line)
      if (t.Valid() && t.Is_Asm()) return true;
  return false;
}

bool HasStatementBetween(const TkvPasFile& aFile, const TkvPasToken* aFrom,
                         const TkvPasToken* aEnd) {
  bool inside = false;
  for (const TkvPasLine* line : aFile.Lines)
    for (const TkvPasToken& t : *line) {
      if (&t == aFrom) {
        inside = true;
        continue;
      }
      if (!inside) continue;
      if (&t == aEnd) return false;
      if (!IsSignificant(t)) continue;
      if (t.Is_End() || t.Text() == ";" || t.Text() == ".") continue;
      if (t.Is_finalization()) return false;
      return true;
    }
  return false;
}

}  // namespace

bool IsOwnFile(const TkvPasFile& aFile) {
  return aFile.IsProjectFile || aFile.IsMainFile || aFile.IsBaseCodeFile;
}

bool HasStartUpCode(const TkvPasFile& aFile) {
  if (aFile.FInitialization &&
      HasStatementBetween(aFile, aFile.FInitialization, aFile.FInitialization->EndToken()))
    return true;
  if (aFile.FFinalization &&
      HasStatementBetween(aFile, aFile.FFinalization, aFile.FFinalization->EndToken()))
    return true;
  if (aFile.FInitialization || !aFile.FImplementation) return false;
  // Free Pascal also closes a unit with `begin ... end.`: a `begin` that no
  // routine owns.
  const TkvPasToken* impl = aFile.FImplementation->token;
  for (const TkvPasLine* line : aFile.Lines)
    for (const TkvPasToken& t : *line)
      if (t.Valid() && t.Is_Begin() && (t.Owner() == impl || !t.Owner()))
        return HasStatementBetween(aFile, &t, nullptr);
  return false;
}

// ---------------------------------------------------------------------------

struct TkvInsightFacts::TkvState {
  explicit TkvState(const TkvRun& aRun) : Run(aRun) {}

  struct TkvUsesSeen {
    bool FromInterface = false;
    bool FromImplementation = false;
    std::unordered_set<const TkvPasBaseObject*> ImplementationDecls;
  };
  enum class TkvPlace { Interface, Implementation, Other };
  struct TkvCandidate {
    const TkvPasBaseObject* Decl;
    std::string What;
    // The declarations that stand for the same thing (a routine's heading
    // and body, overloads, a forward declaration): used when any is.
    std::string Group;
    TkvPlace Place = TkvPlace::Other;
    // For a parameter: its routine's group, whose callers must all call.
    std::string RoutineGroup;
    bool IsMethodParam = false;
  };

  const TkvRun& Run;
  std::unordered_set<const TkvPasBaseObject*> Referenced;
  // Routines referred to other than by a call: their parameter lists are
  // fixed by a procedural type.
  std::unordered_set<const TkvPasBaseObject*> NotCalled;
  std::unordered_set<const TkvPasToken*> TypeDeclTokens;
  std::unordered_map<const TkvPasFile*, TkvNameSet> FileDoubt;
  TkvNameSet AllDoubt;
  std::unordered_map<const TkvPasUses*, TkvUsesSeen> Uses;
  mutable std::unordered_map<const TkvPasFile*, TkvNameSet> InterfaceNames;
  std::vector<TkvCandidate> Candidates;
  std::unordered_map<std::string, std::vector<const TkvPasBaseObject*>> Groups;
  std::unordered_set<std::string> GroupsWithInterface;
  // Routine groups whose parameters may be judged: every member's heading
  // is plain (routines) or the class binds the method nowhere else.
  std::unordered_map<std::string, bool> ParamsJudged;

  void Doubt(const TkvPasFile& aFile, std::string_view aName) {
    std::string key = FoldCase(aName);
    AllDoubt.insert(key);
    FileDoubt[&aFile].insert(std::move(key));
  }
  void InGroup(const std::string& aGroup, const TkvPasBaseObject* aDecl) {
    Groups[aGroup].push_back(aDecl);
  }
  // A heading's parameters stand for the same as its body's.
  void GroupParams(const std::string& aGroup, const TkvPasBaseCode* aRoutine) {
    for (const auto& p : aRoutine->ParamList) InGroup(aGroup + "|" + FoldCase(p->Name()), p.get());
  }
  void JudgeParams(const std::string& aGroup, bool aJudged) {
    auto [it, added] = ParamsJudged.emplace(aGroup, aJudged);
    if (!added) it->second = it->second && aJudged;
  }
  void Candidate(const TkvPasBaseObject* aDecl, std::string aWhat, std::string aGroup,
                 TkvPlace aPlace = TkvPlace::Other) {
    if (!aDecl->token || aDecl->Name().empty()) return;
    Candidates.push_back({aDecl, std::move(aWhat), std::move(aGroup), aPlace, {}, false});
  }

  static std::string Key(const TkvPasFile& aFile, std::string_view aKind, std::string_view aName) {
    return aFile.FileName + "|" + std::string(aKind) + "|" + BareKey(aName);
  }
  static std::string MethodKey(const TkvPasFile& aFile, std::string_view aType,
                               std::string_view aMethod) {
    return Key(aFile, "M" + BareKey(LastDotted(aType)), aMethod);
  }

  void WalkFile(const TkvPasFile& aFile);
  template <class Section>
  void WalkSection(const TkvPasFile& aFile, const Section& aSection, bool aInterface, bool aUnit);
  void WalkType(const TkvPasFile& aFile, const TkvPasType* aType);
  void WalkStructure(const TkvPasFile& aFile, const TkvPasType* aType,
                     const TkvPasBaseObject* aStructure);
  void WalkRoutine(const TkvPasFile& aFile, const TkvPasBaseCode* aRoutine,
                   const std::string& aGroup, bool aIsMethod);
  void ScanTokens(const TkvPasFile& aFile);
  void NoteForms(const TkvPasFile& aFile);
  void NoteUndefined();

  bool GroupUsed(const std::string& aGroup, const TkvPasBaseObject* aDecl) const;
  bool Unused(const TkvCandidate& c) const;
  const TkvNameSet& NamesOf(const TkvPasFile& aFile) const;
};

void TkvInsightFacts::TkvState::WalkFile(const TkvPasFile& aFile) {
  const bool unit = aFile.FUnit && aFile.FUnit->UnitType == TUnitType::utPasUnit;
  if (aFile.FInterface) WalkSection(aFile, *aFile.FInterface, true, unit);
  if (aFile.FImplementation) {
    WalkSection(aFile, *aFile.FImplementation, false, unit);
    for (const auto& r : aFile.FImplementation->ConstructorList)
      WalkRoutine(aFile, r.get(), MethodKey(aFile, r->ClassName, r->MethodName), true);
    for (const auto& r : aFile.FImplementation->DestructorList)
      WalkRoutine(aFile, r.get(), MethodKey(aFile, r->ClassName, r->MethodName), true);
    for (const auto& r : aFile.FImplementation->Operators)
      WalkRoutine(aFile, r.get(), MethodKey(aFile, r->ClassName, r->MethodName), true);
  }
  for (const auto& part : aFile.FStatementParts) WalkRoutine(aFile, part.get(), {}, false);
}

template <class Section>
void TkvInsightFacts::TkvState::WalkSection(const TkvPasFile& aFile, const Section& aSection,
                                            bool aInterface, bool aUnit) {
  // Interface declarations count as unused only in a unit of our own that
  // nothing refers to them from; a program's declarations all sit in its
  // body.
  const bool reportable = !aInterface || aUnit;
  const TkvPlace place = aInterface ? TkvPlace::Interface : TkvPlace::Implementation;
  const std::string where = aInterface ? "Interface " : "Implementation ";
  for (const auto& type : aSection.TypeList) {
    const std::string group = Key(aFile, "T", type->Name());
    InGroup(group, type.get());
    if (aInterface) GroupsWithInterface.insert(group);
    if (reportable) Candidate(type.get(), where + "type", group, place);
    WalkType(aFile, type.get());
  }
  for (const auto& v : aSection.VarList)
    if (reportable) Candidate(v.get(), where + "variable", {}, place);
  for (const auto& c : aSection.ConstList)
    if (reportable) Candidate(c.get(), where + "constant", {}, place);
  for (const auto& r : aSection.ResourceList)
    if (reportable) Candidate(r.get(), where + "resource string", {}, place);
  auto routines = [&](const auto& aList) {
    for (const auto& r : aList) {
      if (!r->ClassName.empty()) {
        WalkRoutine(aFile, r.get(), MethodKey(aFile, r->ClassName, r->MethodName), true);
        continue;
      }
      const std::string group = Key(aFile, "R", r->Name());
      InGroup(group, r.get());
      if (aInterface) GroupsWithInterface.insert(group);
      const bool plain = r->token && HeadingIsPlain(r->token);
      JudgeParams(group, plain);
      GroupParams(group, r.get());
      if (reportable && plain) Candidate(r.get(), where + "routine", group, place);
      if (!r->FHeaderOnly) WalkRoutine(aFile, r.get(), group, false);
    }
  };
  routines(aSection.FuncList);
  routines(aSection.ProcList);
}

void TkvInsightFacts::TkvState::WalkType(const TkvPasFile& aFile, const TkvPasType* aType) {
  TypeDeclTokens.insert(aType->token);
  const TkvPasBaseObject* structure = aType->FObject.get();
  if (!structure) return;
  switch (structure->Kind()) {
    case TkvObjectKind::Enum:
      // Code names an enumeration's values without its type.
      for (const auto& value : static_cast<const TkvPasEnum*>(structure)->Members)
        InGroup(Key(aFile, "T", aType->Name()), value.get());
      break;
    case TkvObjectKind::Class:
    case TkvObjectKind::Record:
      WalkStructure(aFile, aType, structure);
      break;
    default:
      break;
  }
}

void TkvInsightFacts::TkvState::WalkStructure(const TkvPasFile& aFile, const TkvPasType* aType,
                                              const TkvPasBaseObject* aStructure) {
  // The members of a generic type are reached through its specializations,
  // which resolution does not always trace back.
  const bool generic = aType->IsGeneric || aType->Name().find('<') != std::string::npos;
  const std::string typeName = aType->Name();
  // Methods that may implement an interface the class lists; when an
  // ancestor is not known, any method may.
  TkvNameSet interfaceNames;
  bool ancestorsKnown = true;
  if (aStructure->Kind() == TkvObjectKind::Class) {
    const auto* cls = static_cast<const TkvPasClass*>(aStructure);
    for (const auto& ancestor : cls->Ancestors) {
      const TkvPasBaseObject* source = ancestor->SourceObject;
      const TkvPasBaseObject* s = source ? source->FObject.get() : nullptr;
      if (!s || IsUndefinedRecord(source)) {
        ancestorsKnown = false;
        continue;
      }
      if (s->Kind() != TkvObjectKind::TypeInterface) continue;
      const auto* intf = static_cast<const TkvPasTypeInterface*>(s);
      for (const auto& f : intf->Functions) interfaceNames.insert(FoldCase(f->Name()));
      for (const auto& p : intf->Procedures) interfaceNames.insert(FoldCase(p->Name()));
      for (const auto& p : intf->Properties) interfaceNames.insert(FoldCase(p->Name()));
      if (!intf->ParentObject.empty() && !SameText(intf->ParentObject, "IInterface") &&
          !SameText(intf->ParentObject, "IUnknown"))
        ancestorsKnown = false;
    }
  }
  auto members = [&](const auto& aList, const char* aWhat) {
    for (const auto& m : aList)
      if (!generic && IsPrivate(m.get())) Candidate(m.get(), aWhat, {});
  };
  auto methods = [&](const auto& aList) {
    for (const auto& m : aList) {
      const std::string group = MethodKey(aFile, typeName, m->Name());
      InGroup(group, m.get());
      const bool bound = IsBoundElsewhere(m.get()) || interfaceNames.count(FoldCase(m->Name())) ||
                         !ancestorsKnown || generic || m->AccessType == TAccessType::atPublished;
      JudgeParams(group, !bound);
      GroupParams(group, m.get());
      if (!bound && IsPrivate(m.get())) Candidate(m.get(), "Private method", group);
    }
  };
  auto bindOnly = [&](const auto& aList) {
    for (const auto& m : aList) {
      const std::string group = MethodKey(aFile, typeName, m->Name());
      InGroup(group, m.get());
      JudgeParams(group, false);
    }
  };
  auto nested = [&](const auto& aList) {
    for (const auto& t : aList) {
      if (!generic && IsPrivate(t.get())) Candidate(t.get(), "Private type", {});
      WalkType(aFile, t.get());
    }
  };
  if (aStructure->Kind() == TkvObjectKind::Class) {
    const auto* cls = static_cast<const TkvPasClass*>(aStructure);
    members(cls->Members, "Private field");
    members(cls->VarList, "Private class variable");
    members(cls->ConstList, "Private constant");
    members(cls->Properties, "Private property");
    methods(cls->Functions);
    methods(cls->Procedures);
    bindOnly(cls->ConstructorList);
    bindOnly(cls->DestructorList);
    nested(cls->TypeList);
  } else {
    const auto* rec = static_cast<const TkvPasRecord*>(aStructure);
    members(rec->Members, "Private field");
    members(rec->VarList, "Private class variable");
    members(rec->ConstList, "Private constant");
    members(rec->Properties, "Private property");
    methods(rec->Functions);
    methods(rec->Procedures);
    bindOnly(rec->ConstructorList);
    bindOnly(rec->Operators);
    nested(rec->TypeList);
  }
}

void TkvInsightFacts::TkvState::WalkRoutine(const TkvPasFile& aFile, const TkvPasBaseCode* aRoutine,
                                            const std::string& aGroup, bool aIsMethod) {
  if (aIsMethod) InGroup(aGroup, aRoutine);
  // Assembler code names locals and parameters that resolution does not see.
  const bool judged = !aRoutine->FHeaderOnly && !aRoutine->FAnonymous && !HasAsm(aRoutine);
  for (const auto& t : aRoutine->TypeList) {
    if (judged) Candidate(t.get(), "Local type", Key(aFile, "T", t->Name()));
    InGroup(Key(aFile, "T", t->Name()), t.get());
    WalkType(aFile, t.get());
  }
  for (const auto& v : aRoutine->VarList)
    if (judged) Candidate(v.get(), "Local variable", {});
  for (const auto& c : aRoutine->ConstList)
    if (judged) Candidate(c.get(), "Local constant", {});
  auto nested = [&](const auto& aList) {
    for (const auto& r : aList) {
      const std::string group =
          Key(aFile, "N" + std::to_string(reinterpret_cast<uintptr_t>(aRoutine)), r->Name());
      InGroup(group, r.get());
      const bool plain = r->token && HeadingIsPlain(r->token);
      JudgeParams(group, plain);
      if (judged && plain) Candidate(r.get(), "Nested routine", group);
      if (!r->FHeaderOnly) WalkRoutine(aFile, r.get(), group, false);
    }
  };
  nested(aRoutine->FuncList);
  nested(aRoutine->ProcList);
  if (aGroup.empty()) return;
  const bool paramsJudged = judged && (aRoutine->Kind() == TkvObjectKind::Function ||
                                       aRoutine->Kind() == TkvObjectKind::Procedure);
  GroupParams(aGroup, aRoutine);
  for (const auto& p : aRoutine->ParamList) {
    const std::string group = aGroup + "|" + FoldCase(p->Name());
    if (!paramsJudged || !p->token || p->Name().empty()) continue;
    Candidates.push_back({p.get(), "Parameter", group, TkvPlace::Other, aGroup, aIsMethod});
  }
}

void TkvInsightFacts::TkvState::ScanTokens(const TkvPasFile& aFile) {
  const TkvPasToken* implToken = aFile.FImplementation ? aFile.FImplementation->token : nullptr;
  // Each used unit's entries in this file (a unit may be named twice).
  std::unordered_map<const TkvPasFile*, std::vector<const TkvPasUses*>> entries;
  for (const TkvPasBaseObject* section :
       {static_cast<const TkvPasBaseObject*>(aFile.FInterface.get()),
        static_cast<const TkvPasBaseObject*>(aFile.FImplementation.get())}) {
    if (!section) continue;
    const TkvPasUsesList& list = section->Kind() == TkvObjectKind::Interface
                                     ? static_cast<const TkvPasInterface*>(section)->UsesList
                                     : static_cast<const TkvPasImplementation*>(section)->UsesList;
    for (const auto& e : list)
      if (e->ObjectFile) entries[e->ObjectFile].push_back(e.get());
  }
  bool inImplementation = false;
  const TkvPasBaseObject* pending = nullptr;
  std::string_view previous;
  auto noteUse = [&](const TkvPasFile* aUsed, const TkvPasBaseObject* aDecl) {
    auto found = entries.find(aUsed);
    if (found == entries.end()) return;
    for (const TkvPasUses* e : found->second) {
      TkvUsesSeen& seen = Uses[e];
      (inImplementation ? seen.FromImplementation : seen.FromInterface) = true;
      if (inImplementation) seen.ImplementationDecls.insert(aDecl);
    }
  };
  for (const TkvPasLine* line : aFile.Lines) {
    for (const TkvPasToken& t : *line) {
      if (&t == implToken) inImplementation = true;
      if (!t.Valid()) {
        if (t.TType == tt::Ident) Doubt(aFile, t.FullText());
        continue;
      }
      if (!IsSignificant(t)) continue;
      const std::string_view text = t.Text();
      if (pending) {
        if (text != "(") NotCalled.insert(pending);
        pending = nullptr;
      }
      const TkvPasBaseObject* object = IsName(t) ? t.FObject : nullptr;
      if (IsName(t) && !object) {
        if (t.TType == tt::Ident) Doubt(aFile, text);
      } else if (object && object->SourceObject) {
        const TkvPasBaseObject* source = object->SourceObject;
        if (IsUndefinedRecord(source)) {
          Doubt(aFile, text);
        } else if (source != Run.SystemInternalType && source != Run.SystemWordType) {
          Referenced.insert(source);
          if (source->Kind() == TkvObjectKind::Uses && source->FFile == &aFile)
            noteUse(static_cast<const TkvPasUses*>(source)->ObjectFile, source);
          else if (source->FFile && source->FFile != &aFile)
            noteUse(source->FFile, source);
          if (IsRoutineObject(source)) {
            if (previous == "@")
              NotCalled.insert(source);
            else
              pending = source;
          }
        }
      } else if (object && (object->Kind() == TkvObjectKind::BaseObject ||
                            (object->Kind() == TkvObjectKind::Type && !TypeDeclTokens.count(&t)))) {
        // A name resolution met but could not settle.
        Doubt(aFile, text);
      }
      previous = text;
    }
  }
  if (pending) NotCalled.insert(pending);
}

void TkvInsightFacts::TkvState::NoteForms(const TkvPasFile& aFile) {
  // A form file names components, their classes and event handlers that
  // the code may never name.
  const TkvDFMFile* form = aFile.DFMObject;
  if (!form) return;
  for (const TkvDFMLine* line : form->Lines)
    for (const TkvDFMToken& t : *line) {
      const std::string_view text = t.Text();
      if (!text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        Doubt(aFile, text);
    }
}

void TkvInsightFacts::TkvState::NoteUndefined() {
  if (!Run.GlobalUndefList) return;
  for (const auto& record : *Run.GlobalUndefList)
    for (const TkvPasBaseObject* referrer : record->RefList)
      if (referrer->FFile && IsOwnFile(*referrer->FFile)) Doubt(*referrer->FFile, record->Name());
}

bool TkvInsightFacts::TkvState::GroupUsed(const std::string& aGroup,
                                          const TkvPasBaseObject* aDecl) const {
  auto used = [this](const TkvPasBaseObject* d) {
    return Referenced.count(d) || !d->RefList.empty();
  };
  if (aGroup.empty()) return used(aDecl);
  auto found = Groups.find(aGroup);
  if (found == Groups.end()) return used(aDecl);
  return std::any_of(found->second.begin(), found->second.end(), used);
}

bool TkvInsightFacts::TkvState::Unused(const TkvCandidate& c) const {
  if (AllDoubt.count(FoldCase(c.Decl->Name()))) return false;
  if (!c.RoutineGroup.empty()) {
    // A parameter: its routine is called, only called, and free to change.
    auto judged = ParamsJudged.find(c.RoutineGroup);
    if (judged == ParamsJudged.end() || !judged->second) return false;
    if (!GroupUsed(c.RoutineGroup, c.Decl)) return false;
    const auto& routines = Groups.at(c.RoutineGroup);
    if (std::any_of(routines.begin(), routines.end(),
                    [this](const TkvPasBaseObject* r) { return NotCalled.count(r) > 0; }))
      return false;
    return !GroupUsed(c.Group, c.Decl);
  }
  // A body whose heading the interface declares is judged there.
  if (c.Place == TkvPlace::Implementation && GroupsWithInterface.count(c.Group)) return false;
  return !GroupUsed(c.Group, c.Decl);
}

const TkvNameSet& TkvInsightFacts::TkvState::NamesOf(const TkvPasFile& aFile) const {
  auto found = InterfaceNames.find(&aFile);
  if (found != InterfaceNames.end()) return found->second;
  TkvNameSet& names = InterfaceNames[&aFile];
  if (aFile.FInterface)
    ForEachDescendant(*const_cast<TkvPasInterface*>(aFile.FInterface.get()),
                      [&names](TkvPasBaseObject& o) {
                        if (!o.Name().empty()) names.insert(FoldCase(o.Name()));
                      });
  return names;
}

// ---------------------------------------------------------------------------

TkvInsightFacts::TkvInsightFacts(const TkvRun& aRun) : FState(std::make_unique<TkvState>(aRun)) {
  TkvState& s = *FState;
  for (const auto& file : aRun.GlobalUnitList)
    if (IsOwnFile(*file)) s.WalkFile(*file);
  for (const auto& file : aRun.GlobalUnitList) {
    if (aRun.IsHalted()) return;
    if (!IsOwnFile(*file)) continue;
    s.ScanTokens(*file);
    s.NoteForms(*file);
  }
  s.NoteUndefined();
}

TkvInsightFacts::~TkvInsightFacts() = default;

TkvUsesFacts TkvInsightFacts::UsesOf(const TkvPasFile& aFile, const TkvPasUses& aEntry) const {
  (void)aFile;
  TkvUsesFacts facts;
  auto seen = FState->Uses.find(&aEntry);
  if (seen != FState->Uses.end()) {
    facts.FromInterface = seen->second.FromInterface;
    facts.FromImplementation = seen->second.FromImplementation;
  }
  facts.Recorded =
      aEntry.UsedRefCount > 0 || aEntry.UsedRefList.Count() > 0 || !aEntry.RefList.empty();
  for (const TkvPasBaseObject* decl : aEntry.UsedRefList)
    if (seen == FState->Uses.end() || !seen->second.ImplementationDecls.count(decl))
      facts.RecordedSeenInImplementation = false;
  if (!aEntry.RefList.empty() && seen == FState->Uses.end())
    facts.RecordedSeenInImplementation = false;
  return facts;
}

bool TkvInsightFacts::Doubtful(const TkvPasFile& aFile, const TkvPasFile& aUsed) const {
  auto doubts = FState->FileDoubt.find(&aFile);
  if (doubts == FState->FileDoubt.end()) return false;
  const TkvNameSet& names = FState->NamesOf(aUsed);
  for (const std::string& name : doubts->second)
    if (names.count(name)) return true;
  return false;
}

std::vector<TkvUnusedDeclaration> TkvInsightFacts::UnusedDeclarations() const {
  std::vector<TkvUnusedDeclaration> out;
  for (const TkvState::TkvCandidate& c : FState->Candidates)
    if (FState->Unused(c)) out.push_back({c.Decl, c.What});
  return out;
}

}  // namespace korvane
