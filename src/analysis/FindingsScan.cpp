#include "analysis/FindingsScan.h"

#include <algorithm>
#include <cctype>
#include <deque>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "forms/DFMFile.h"
#include "log/CaseText.h"
#include "log/UiHooks.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// Names held as views into the run's files and declarations, which outlive
// the findings' walk.
using TkvNameSet = absl::flat_hash_set<std::string_view, TkvCaseBlindHash, TkvCaseBlindEqual>;
// Numbered names: millions of doubted names reduce to a few thousand, each
// hashed once when met and compared as a number after.
using TkvNameIds = std::vector<uint32_t>;

// The finalizer of MurmurHash3: every input bit reaches every output bit.
uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// What makes declarations stand for the same thing: a routine's heading and
// body, overloads, forward declarations, a method in its type and its body,
// a parameter of any of them; an enumeration type and its values. Groups
// are told apart by a 64-bit digest of their key, so the table of hundreds
// of thousands of them holds no texts and compares none. Two keys digest
// alike once in billions of runs, and then only two groups merge.
struct TkvGroupKey {
  uint64_t Digest;
};

// `aScope` is the file, or the routine that nests; `aKind` 'T' type, 'R'
// routine, 'M' method, 'N' nested routine; `aOwner` a method's type.
TkvGroupKey MakeKey(const void* aScope, char aKind, std::string_view aOwner,
                    std::string_view aName) {
  uint64_t h = Mix(reinterpret_cast<uintptr_t>(aScope) ^ (uint64_t(uint8_t(aKind)) << 56));
  h = Mix(h ^ CaseBlindHash(aOwner));
  return {Mix(h ^ CaseBlindHash(aName))};
}

// A parameter of the routines of `aRoutine`.
TkvGroupKey ParamKey(TkvGroupKey aRoutine, std::string_view aParam) {
  return {Mix(aRoutine.Digest ^ CaseBlindHash(aParam))};
}

bool IsUndefinedRecord(const TkvPasBaseObject* o) {
  return !o->FFile && !o->FParent && o->FType == "Undefined";
}

bool IsSignificant(const TkvPasToken& t) {
  return t.Valid() && !t.IsWhiteSpace() && !t.IsComment() && !t.IsCompilerDirective();
}

bool IsName(const TkvPasToken& t) {
  return t.TType == tt::Ident || t.TType == tt::Word;
}

// A name without its generic parameters.
std::string_view Bare(std::string_view aName) {
  return aName.substr(0, std::min(aName.find('<'), aName.size()));
}

// A method's type: the last part of a dotted class name, without generics.
std::string_view LastDotted(std::string_view aName) {
  aName = Bare(aName);
  const size_t dot = aName.rfind('.');
  return dot == std::string_view::npos ? aName : aName.substr(dot + 1);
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

bool IsOneOf(const TkvPasToken& t, std::initializer_list<TkvKeyword> aWords) {
  const TkvKeyword word = t.Keyword();
  if (word == TkvKeyword::NotKeyword) return false;
  for (TkvKeyword w : aWords)
    if (word == w) return true;
  return false;
}

// Words that end a routine heading's directives: the next declaration or
// the body.
bool EndsHeading(const TkvPasToken& t) {
  using K = TkvKeyword;
  return IsOneOf(t, {K::Begin,
                     K::Var,
                     K::Const,
                     K::Type,
                     K::Label,
                     K::Asm,
                     K::Procedure,
                     K::Function,
                     K::Constructor,
                     K::Destructor,
                     K::ResourceString,
                     K::End,
                     K::Implementation,
                     K::Threadvar,
                     K::Exports,
                     K::Class,
                     K::Operator,
                     K::Initialization,
                     K::Finalization,
                     K::Property,
                     K::Uses});
}

// Directives that change nothing about who may call a routine.
bool IsPlainDirective(const TkvPasToken& t) {
  using K = TkvKeyword;
  return IsOneOf(t,
                 {K::Overload, K::Inline, K::Cdecl, K::Stdcall, K::Register, K::Pascal, K::Safecall,
                  K::Deprecated, K::Platform, K::Experimental, K::Reintroduce, K::Static, K::Unsafe,
                  K::Varargs, K::Winapi, K::Far, K::Near, K::Local, K::Assembler});
}

// The next significant token after `t`, read straight from the lines: the
// file's own navigation would publish each step as its line in process.
const TkvPasToken* NextSignificant(const TkvPasFile& aFile, const TkvPasToken* t) {
  const TkvPasLine* line = t->Line;
  const TkvPasToken* p = t + 1;
  for (;;) {
    for (; p != line->end(); ++p)
      if (IsSignificant(*p)) return p;
    const int32_t next = line->LineNum + 1;
    if (line->LineNum < 0 || size_t(next) >= aFile.Lines.size() ||
        aFile.Lines[size_t(line->LineNum)] != line)
      return nullptr;
    line = aFile.Lines[size_t(next)];
    p = line->begin();
  }
}

// The significant token before `t`, read as NextSignificant reads.
const TkvPasToken* PreviousSignificant(const TkvPasFile& aFile, const TkvPasToken* t) {
  const TkvPasLine* line = t->Line;
  const TkvPasToken* p = t;
  for (;;) {
    while (p != line->begin())
      if (IsSignificant(*--p)) return p;
    if (line->LineNum <= 0 || size_t(line->LineNum) >= aFile.Lines.size() ||
        aFile.Lines[size_t(line->LineNum)] != line)
      return nullptr;
    line = aFile.Lines[size_t(line->LineNum) - 1];
    p = line->end();
  }
}

// The heading that `aName` starts carries only directives that keep a
// routine private to its callers: no `external`, `export`, `forward`, no
// bracketed or unknown directives (Free Pascal's `[public, alias: ...]`,
// `compilerproc`), which make it reachable in ways the code does not show.
bool HeadingIsPlain(const TkvPasFile& aFile, const TkvPasToken* aName) {
  if (!aName->Line) return false;
  int depth = 0;
  bool inType = false;
  int steps = 0;
  for (const TkvPasToken* t = NextSignificant(aFile, aName); t && steps < 400;
       t = NextSignificant(aFile, t), ++steps) {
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

// `{$IFC ...}` and its kin: conditions the directive pass leaves alone.
bool IsUnevaluatedCondition(std::string_view aDirective) {
  const size_t dollar = aDirective.find('$');
  if (dollar == std::string_view::npos) return false;
  std::string_view word = aDirective.substr(dollar + 1);
  size_t end = 0;
  while (end < word.size() && std::isalpha(static_cast<unsigned char>(word[end]))) ++end;
  word = word.substr(0, end);
  for (std::string_view w : {"ifc", "elifc", "elsec", "endc", "setc"})
    if (SameText(word, w)) return true;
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

// What the tokens of the run's own files tell: which declarations they
// name and how, which uses entries they use from which section, and the
// names resolution could not settle.
struct TkvTokenFacts {
  struct TkvUsesSeen {
    bool FromInterface = false;
    bool FromImplementation = false;
    // Sorted once the scan is done.
    std::vector<const TkvPasBaseObject*> ImplementationDecls;
  };

  const TkvRun* Run = nullptr;
  absl::flat_hash_set<const TkvPasFile*> Scanned;
  absl::flat_hash_set<const TkvPasBaseObject*> Referenced;
  absl::flat_hash_set<const TkvPasBaseObject*> NotCalled;
  // Names of type parts met in the scan that have no declaration behind
  // them, unless they turn out to be declared types' own names.
  std::vector<std::pair<const TkvPasFile*, const TkvPasToken*>> TypePartTokens;
  // Files whose code holds a condition that was not evaluated.
  absl::flat_hash_set<const TkvPasFile*> UncertainFiles;
  // The names resolution could not settle, numbered, and the numbers of
  // those each file names (sorted once the walks are done).
  // Keyed by the names' case-blind hashes: two names that hash alike are
  // both doubted, which only ever makes fewer findings.
  absl::flat_hash_map<uint64_t, uint32_t> DoubtIds;
  std::unordered_map<const TkvPasFile*, TkvNameIds> FileDoubt;
  struct TkvRecentDoubt {
    uint64_t Hash = 0;
    const TkvNameIds* List = nullptr;
  };
  TkvRecentDoubt RecentDoubts[4096];
  std::unordered_map<const TkvPasUses*, TkvUsesSeen> Uses;

  void Doubt(TkvNameIds& aFileDoubt, std::string_view aName) {
    // A file names the same few names over and over: the last name met in
    // each slot is known to be on this file's list already. What repeats
    // past that goes when the lists are sorted.
    const uint64_t hash = CaseBlindHash(aName);
    TkvRecentDoubt& recent = RecentDoubts[hash % std::size(RecentDoubts)];
    if (recent.List == &aFileDoubt && recent.Hash == hash) return;
    recent = {hash, &aFileDoubt};
    aFileDoubt.push_back(DoubtIds.try_emplace(hash, uint32_t(DoubtIds.size())).first->second);
  }
  void Scan(const TkvPasFile& aFile) {
    if (Scanned.insert(&aFile).second) ScanTokens(aFile);
  }
  void ScanTokens(const TkvPasFile& aFile);
};

struct TkvInsightFacts::TkvState : TkvTokenFacts {
  explicit TkvState(const TkvRun& aRun) { Run = &aRun; }

  static constexpr uint32_t kNoGroup = UINT32_MAX;

  enum class TkvPlace : uint8_t { Interface, Implementation, Other };
  struct TkvCandidate {
    const TkvPasBaseObject* Decl;
    const char* What;
    // Used when any declaration of its group is.
    uint32_t Group = kNoGroup;
    TkvPlace Place = TkvPlace::Other;
    // For a parameter: its routine's group, whose callers must all call.
    uint32_t RoutineGroup = kNoGroup;
  };
  struct TkvGroup {
    bool Used = false;
    // A member is referred to other than by a call: its parameter list is
    // fixed by a procedural type.
    bool NotCalled = false;
    bool HasInterface = false;
    // Routine groups whose parameters may be judged: every member's heading
    // is plain (routines), or the type binds the method nowhere else.
    bool ParamsJudged = true;
    bool ParamsKnown = false;
  };

  absl::flat_hash_set<const TkvPasToken*> TypeDeclTokens;
  // The doubted names each used unit's interface declares, sorted.
  mutable std::unordered_map<const TkvPasFile*, TkvNameIds> InterfaceNames;
  // Hundreds of thousands: a deque grows without copying what it holds.
  std::deque<TkvCandidate> Candidates;
  // The groups of the file being walked.
  absl::flat_hash_map<uint64_t, uint32_t> GroupIndex;
  std::vector<TkvGroup> Groups;

  template <class T>
  static void SortUnique(std::vector<T>& aList) {
    std::sort(aList.begin(), aList.end());
    aList.erase(std::unique(aList.begin(), aList.end()), aList.end());
  }
  void SortScanned() {
    for (auto& [file, ids] : FileDoubt) SortUnique(ids);
    for (auto& [entry, seen] : Uses) SortUnique(seen.ImplementationDecls);
  }
  uint32_t Group(const TkvGroupKey& aKey) {
    auto [it, added] = GroupIndex.try_emplace(aKey.Digest, uint32_t(Groups.size()));
    if (added) Groups.emplace_back();
    return it->second;
  }
  // The code names the declaration: resolution recorded it, or the scan met it.
  bool Referred(const TkvPasBaseObject* aDecl) const {
    return !aDecl->RefList.empty() || Referenced.contains(aDecl);
  }
  // The scan is done: a member the code refers to marks its group at once.
  void InGroup(uint32_t aGroup, const TkvPasBaseObject* aDecl) {
    TkvGroup& g = Groups[aGroup];
    if (!g.Used && Referred(aDecl)) g.Used = true;
    if (!g.NotCalled && NotCalled.contains(aDecl)) g.NotCalled = true;
  }
  // A heading's parameters stand for the same as its body's.
  void GroupParams(const TkvGroupKey& aRoutine, const TkvPasBaseCode* aCode) {
    for (const auto& p : aCode->ParamList) InGroup(Group(ParamKey(aRoutine, p->Name())), p.get());
  }
  void JudgeParams(uint32_t aGroup, bool aJudged) {
    Groups[aGroup].ParamsJudged = Groups[aGroup].ParamsJudged && aJudged;
    Groups[aGroup].ParamsKnown = true;
  }
  void Candidate(const TkvPasBaseObject* aDecl, const char* aWhat, uint32_t aGroup = kNoGroup,
                 TkvPlace aPlace = TkvPlace::Other) {
    // Most declarations are used: those the code names are no candidates.
    if (!aDecl->token || aDecl->Name().empty() || Referred(aDecl)) return;
    Candidates.push_back({aDecl, aWhat, aGroup, aPlace, kNoGroup});
  }

  static TkvGroupKey TypeKey(const TkvPasFile& aFile, std::string_view aName) {
    return MakeKey(&aFile, 'T', {}, Bare(aName));
  }
  static TkvGroupKey RoutineKey(const TkvPasFile& aFile, std::string_view aName) {
    return MakeKey(&aFile, 'R', {}, Bare(aName));
  }
  static TkvGroupKey MethodKey(const TkvPasFile& aFile, std::string_view aType,
                               std::string_view aMethod) {
    return MakeKey(&aFile, 'M', LastDotted(aType), Bare(aMethod));
  }

  void WalkFile(const TkvPasFile& aFile);
  template <class Section>
  void WalkSection(const TkvPasFile& aFile, const Section& aSection, bool aInterface, bool aUnit);
  void WalkType(const TkvPasFile& aFile, const TkvPasType* aType);
  void WalkStructure(const TkvPasFile& aFile, const TkvPasType* aType,
                     const TkvPasBaseObject* aStructure);
  // `aGroup` is the routine's own group key; none for a statement part.
  void WalkRoutine(const TkvPasFile& aFile, const TkvPasBaseCode* aRoutine,
                   const TkvGroupKey* aGroup, bool aIsMethod);
  void NoteForms(const TkvPasFile& aFile);
  void NoteUndefined();

  bool Unused(const TkvCandidate& c) const;
  const TkvNameIds& NamesOf(const TkvPasFile& aFile) const;
};

void TkvInsightFacts::TkvState::WalkFile(const TkvPasFile& aFile) {
  // Every group key is scoped by the file or by a routine of it, so no
  // group spans two files: a table per file stays small and in the cache.
  GroupIndex.clear();
  const bool unit = aFile.FUnit && aFile.FUnit->UnitType == TUnitType::utPasUnit;
  if (aFile.FInterface) WalkSection(aFile, *aFile.FInterface, true, unit);
  if (aFile.FImplementation) {
    WalkSection(aFile, *aFile.FImplementation, false, unit);
    auto bodies = [&](const auto& aList) {
      for (const auto& r : aList) {
        const TkvGroupKey key = MethodKey(aFile, r->ClassName, r->MethodName);
        WalkRoutine(aFile, r.get(), &key, true);
      }
    };
    bodies(aFile.FImplementation->ConstructorList);
    bodies(aFile.FImplementation->DestructorList);
    bodies(aFile.FImplementation->Operators);
  }
  for (const auto& part : aFile.FStatementParts) WalkRoutine(aFile, part.get(), nullptr, false);
}

template <class Section>
void TkvInsightFacts::TkvState::WalkSection(const TkvPasFile& aFile, const Section& aSection,
                                            bool aInterface, bool aUnit) {
  // Interface declarations count as unused only in a unit of our own that
  // nothing refers to them from; a program's declarations all sit in its
  // body.
  const bool reportable = !aInterface || aUnit;
  const TkvPlace place = aInterface ? TkvPlace::Interface : TkvPlace::Implementation;
  for (const auto& type : aSection.TypeList) {
    const uint32_t group = Group(TypeKey(aFile, type->Name()));
    InGroup(group, type.get());
    if (aInterface) Groups[group].HasInterface = true;
    if (reportable)
      Candidate(type.get(), aInterface ? "Interface type" : "Implementation type", group, place);
    WalkType(aFile, type.get());
  }
  if (reportable) {
    for (const auto& v : aSection.VarList)
      Candidate(v.get(), aInterface ? "Interface variable" : "Implementation variable", kNoGroup,
                place);
    for (const auto& c : aSection.ConstList)
      Candidate(c.get(), aInterface ? "Interface constant" : "Implementation constant", kNoGroup,
                place);
    for (const auto& r : aSection.ResourceList)
      Candidate(r.get(),
                aInterface ? "Interface resource string" : "Implementation resource string",
                kNoGroup, place);
  }
  auto routines = [&](const auto& aList) {
    for (const auto& r : aList) {
      if (!r->ClassName.empty()) {
        const TkvGroupKey key = MethodKey(aFile, r->ClassName, r->MethodName);
        WalkRoutine(aFile, r.get(), &key, true);
        continue;
      }
      const TkvGroupKey key = RoutineKey(aFile, r->Name());
      const uint32_t group = Group(key);
      InGroup(group, r.get());
      if (aInterface) Groups[group].HasInterface = true;
      const bool plain = r->token && HeadingIsPlain(aFile, r->token);
      JudgeParams(group, plain);
      if (plain) GroupParams(key, r.get());
      if (reportable && plain)
        Candidate(r.get(), aInterface ? "Interface routine" : "Implementation routine", group,
                  place);
      if (!r->FHeaderOnly) WalkRoutine(aFile, r.get(), &key, false);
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
    case TkvObjectKind::Enum: {
      // Code names an enumeration's values without its type.
      const uint32_t group = Group(TypeKey(aFile, aType->Name()));
      for (const auto& value : static_cast<const TkvPasEnum*>(structure)->Members)
        InGroup(group, value.get());
      break;
    }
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
  const std::string_view typeName = aType->Name();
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
      for (const auto& f : intf->Functions) interfaceNames.insert(f->Name());
      for (const auto& p : intf->Procedures) interfaceNames.insert(p->Name());
      for (const auto& p : intf->Properties) interfaceNames.insert(p->Name());
      if (!intf->ParentObject.empty() && !SameText(intf->ParentObject, "IInterface") &&
          !SameText(intf->ParentObject, "IUnknown"))
        ancestorsKnown = false;
    }
  }
  auto members = [&](const auto& aList, const char* aWhat) {
    for (const auto& m : aList)
      if (!generic && IsPrivate(m.get())) Candidate(m.get(), aWhat);
  };
  auto methods = [&](const auto& aList) {
    for (const auto& m : aList) {
      const TkvGroupKey key = MethodKey(aFile, typeName, m->Name());
      const uint32_t group = Group(key);
      InGroup(group, m.get());
      const bool bound = IsBoundElsewhere(m.get()) || interfaceNames.count(m->Name()) ||
                         !ancestorsKnown || generic || m->AccessType == TAccessType::atPublished;
      JudgeParams(group, !bound);
      if (bound) continue;
      GroupParams(key, m.get());
      if (IsPrivate(m.get())) Candidate(m.get(), "Private method", group);
    }
  };
  auto bindOnly = [&](const auto& aList) {
    for (const auto& m : aList) {
      const TkvGroupKey key = MethodKey(aFile, typeName, m->Name());
      const uint32_t group = Group(key);
      InGroup(group, m.get());
      JudgeParams(group, false);
    }
  };
  auto nested = [&](const auto& aList) {
    for (const auto& t : aList) {
      if (!generic && IsPrivate(t.get())) Candidate(t.get(), "Private type");
      WalkType(aFile, t.get());
    }
  };
  // Classes and records hold the same lists, but for destructors and
  // operators, which only bind.
  auto walk = [&](const auto& aType, const auto& aBoundOnly) {
    members(aType.Members, "Private field");
    members(aType.VarList, "Private class variable");
    members(aType.ConstList, "Private constant");
    members(aType.Properties, "Private property");
    methods(aType.Functions);
    methods(aType.Procedures);
    bindOnly(aType.ConstructorList);
    bindOnly(aBoundOnly);
    nested(aType.TypeList);
  };
  if (aStructure->Kind() == TkvObjectKind::Class) {
    const auto& cls = static_cast<const TkvPasClass&>(*aStructure);
    walk(cls, cls.DestructorList);
  } else {
    const auto& rec = static_cast<const TkvPasRecord&>(*aStructure);
    walk(rec, rec.Operators);
  }
}

void TkvInsightFacts::TkvState::WalkRoutine(const TkvPasFile& aFile, const TkvPasBaseCode* aRoutine,
                                            const TkvGroupKey* aGroup, bool aIsMethod) {
  const uint32_t group = aGroup ? Group(*aGroup) : kNoGroup;
  if (aIsMethod) InGroup(group, aRoutine);
  const bool judged = !aRoutine->FHeaderOnly && !aRoutine->FAnonymous && !aRoutine->FHasAsm;
  for (const auto& t : aRoutine->TypeList) {
    const uint32_t typeGroup = Group(MakeKey(aRoutine, 'T', {}, Bare(t->Name())));
    InGroup(typeGroup, t.get());
    if (judged) Candidate(t.get(), "Local type", typeGroup);
    WalkType(aFile, t.get());
  }
  if (judged) {
    for (const auto& v : aRoutine->VarList) Candidate(v.get(), "Local variable");
    for (const auto& c : aRoutine->ConstList) Candidate(c.get(), "Local constant");
  }
  auto nested = [&](const auto& aList) {
    for (const auto& r : aList) {
      const TkvGroupKey key = MakeKey(aRoutine, 'N', {}, Bare(r->Name()));
      const uint32_t nestedGroup = Group(key);
      InGroup(nestedGroup, r.get());
      const bool plain = r->token && HeadingIsPlain(aFile, r->token);
      JudgeParams(nestedGroup, plain);
      if (judged && plain) Candidate(r.get(), "Nested routine", nestedGroup);
      if (!r->FHeaderOnly) WalkRoutine(aFile, r.get(), &key, false);
    }
  };
  nested(aRoutine->FuncList);
  nested(aRoutine->ProcList);
  // Parameters are judged only where the routine's group may be.
  if (!aGroup || !Groups[group].ParamsJudged) return;
  const bool paramsJudged = judged && (aRoutine->Kind() == TkvObjectKind::Function ||
                                       aRoutine->Kind() == TkvObjectKind::Procedure);
  for (const auto& p : aRoutine->ParamList) {
    const uint32_t paramGroup = Group(ParamKey(*aGroup, p->Name()));
    InGroup(paramGroup, p.get());
    if (paramsJudged && p->token && !p->Name().empty() && !Referred(p.get()))
      Candidates.push_back({p.get(), "Parameter", paramGroup, TkvPlace::Other, group});
  }
}

void TkvTokenFacts::ScanTokens(const TkvPasFile& aFile) {
  const TkvPasToken* implToken = aFile.FImplementation ? aFile.FImplementation->token : nullptr;
  // What this file's code makes of each used unit, through each of its
  // entries (a unit may be named twice).
  struct TkvEntrySeen {
    TkvUsesSeen* Seen;
    bool Interface;
  };
  std::unordered_map<const TkvPasFile*, std::vector<TkvEntrySeen>> entries;
  for (const TkvPasBaseObject* section :
       {static_cast<const TkvPasBaseObject*>(aFile.FInterface.get()),
        static_cast<const TkvPasBaseObject*>(aFile.FImplementation.get())}) {
    if (!section) continue;
    const bool interfaceUses = section->Kind() == TkvObjectKind::Interface;
    const TkvPasUsesList& list = interfaceUses
                                     ? static_cast<const TkvPasInterface*>(section)->UsesList
                                     : static_cast<const TkvPasImplementation*>(section)->UsesList;
    for (const auto& e : list)
      if (e->ObjectFile) entries[e->ObjectFile].push_back({&Uses[e.get()], interfaceUses});
  }
  TkvNameIds& doubt = FileDoubt[&aFile];
  // A file read in one piece (no include file, no line replaced) has its
  // tokens in one run, in file order: a token's place is its address.
  uintptr_t runEnd = 0;
  bool oneRun = true;
  // Names without an object: compiled out, or not resolved.
  for (const TkvPasLine* line : aFile.Lines) {
    if (line->TokenCount()) {
      if (runEnd && reinterpret_cast<uintptr_t>(line->begin()) != runEnd) oneRun = false;
      runEnd = reinterpret_cast<uintptr_t>(line->end());
    }
    for (const TkvPasToken& t : *line) {
      const int32_t type = t.TType;
      if (type == tt::Ident) {
        if (!t.Valid())
          Doubt(doubt, t.FullText());
        else if (!t.FObject.Has())
          Doubt(doubt, t.Text());
      } else if (t.IsCompilerDirective() && IsUnevaluatedCondition(t.FullText())) {
        // Directives are marked ignored once read.
        UncertainFiles.insert(&aFile);
      }
    }
  }
  // Names with an object, straight from the file's table of them, in no
  // order: what needs a token's place reads it. A token of a line no longer
  // in the file counts as a use from the interface, which makes no finding.
  const TkvPasLine* implLine = nullptr;
  if (implToken) implLine = implToken->Line;
  const uint32_t implPos = implLine ? implToken->PosInLine() : 0;
  auto inFile = [&aFile](const TkvPasLine* aLine) {
    return aLine && aLine->LineNum >= 0 && size_t(aLine->LineNum) < aFile.Lines.size() &&
           aFile.Lines[size_t(aLine->LineNum)] == aLine;
  };
  const bool implInFile = inFile(implLine);
  const uintptr_t implAddress = reinterpret_cast<uintptr_t>(implToken);
  auto isInImplementation = [&](const TkvPasToken& t) {
    if (!implInFile) return false;
    if (oneRun) {
      const uintptr_t at = reinterpret_cast<uintptr_t>(&t);
      return at >= implAddress && at < runEnd;
    }
    const TkvPasLine* line = t.Line;
    return inFile(line) &&
           (line->LineNum > implLine->LineNum || (line == implLine && t.PosInLine() >= implPos));
  };
  // The same few units answer most names: the last look-up is kept.
  const TkvPasFile* lastUsed = nullptr;
  const std::vector<TkvEntrySeen>* lastEntries = nullptr;
  const auto& objects = aFile.Store().aside.objects;
  // The table keeps tokens in order, and their objects mostly are too, but
  // not so close that the processor reads ahead by itself: what the entry
  // a few places on points to is asked for early.
  auto ahead = objects.begin();
  for (int i = 0; i < 8 && ahead != objects.end(); ++i) ++ahead;
  for (const auto& [key, address] : objects) {
    if (ahead != objects.end()) {
      if (const TkvPasBaseObject* next = ahead->second) __builtin_prefetch(&next->SourceObject);
      __builtin_prefetch(TkvTokenAside::TokenOf(ahead->first));
      ++ahead;
    }
    const TkvPasToken& t = *TkvTokenAside::TokenOf(key);
    const TkvPasBaseObject* object = address;
    if ((t.TType != tt::Ident && t.TType != tt::Word) || !t.Valid() || !object) continue;
    const TkvPasBaseObject* source = object->SourceObject;
    if (!source) {
      if (object->Kind() == TkvObjectKind::BaseObject)
        // A name resolution met but could not settle.
        Doubt(doubt, t.Text());
      else if (object->Kind() == TkvObjectKind::Type)
        TypePartTokens.emplace_back(&aFile, &t);
      continue;
    }
    if (IsUndefinedRecord(source)) {
      Doubt(doubt, t.Text());
      continue;
    }
    if (source == Run->SystemInternalType || source == Run->SystemWordType) continue;
    // What resolution recorded on the declaration already counts.
    if (source->RefList.empty()) Referenced.insert(source);
    const TkvPasFile* used = nullptr;
    if (source->FFile == &aFile) {
      if (source->Kind() == TkvObjectKind::Uses)
        used = static_cast<const TkvPasUses*>(source)->ObjectFile;
    } else {
      used = source->FFile;
    }
    if (used) {
      if (used != lastUsed) {
        auto found = entries.find(used);
        lastUsed = used;
        lastEntries = found == entries.end() ? nullptr : &found->second;
      }
      if (lastEntries) {
        const bool inImplementation = isInImplementation(t);
        for (const TkvEntrySeen& e : *lastEntries) {
          (inImplementation ? e.Seen->FromImplementation : e.Seen->FromInterface) = true;
          // Only an interface entry is asked what its recorded uses came from.
          if (inImplementation && e.Interface) e.Seen->ImplementationDecls.push_back(source);
        }
      }
    }
    // A routine named but not called: its address taken, or handed on.
    if (IsRoutineObject(source)) {
      const TkvPasToken* before = PreviousSignificant(aFile, &t);
      const TkvPasToken* after = NextSignificant(aFile, &t);
      if ((before && before->TType == tt::Addr) || !after || after->TType != tt::OpenBraket)
        NotCalled.insert(source);
    }
  }
}

void TkvInsightFacts::TkvState::NoteForms(const TkvPasFile& aFile) {
  // A form file names components, their classes and event handlers that
  // the code may never name.
  const TkvDFMFile* form = aFile.DFMObject;
  if (!form) return;
  TkvNameIds& doubt = FileDoubt[&aFile];
  for (const TkvDFMLine* line : form->Lines)
    for (const TkvDFMToken& t : *line) {
      const std::string_view text = t.Text();
      if (!text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        Doubt(doubt, text);
    }
}

void TkvInsightFacts::TkvState::NoteUndefined() {
  if (!Run->GlobalUndefList) return;
  for (const auto& record : *Run->GlobalUndefList)
    for (const TkvPasBaseObject* referrer : record->RefList)
      if (referrer->FFile && IsOwnFile(*referrer->FFile))
        Doubt(FileDoubt[referrer->FFile], record->Name());
}

bool TkvInsightFacts::TkvState::Unused(const TkvCandidate& c) const {
  if (c.RoutineGroup != kNoGroup) {
    // A parameter: its routine is called, only called, and free to change.
    const TkvGroup& routine = Groups[c.RoutineGroup];
    if (!routine.ParamsKnown || !routine.ParamsJudged || !routine.Used || routine.NotCalled)
      return false;
  } else if (c.Place == TkvPlace::Implementation && c.Group != kNoGroup &&
             Groups[c.Group].HasInterface) {
    // A body whose heading the interface declares is judged there.
    return false;
  }
  // A candidate is no declaration the code names (that was settled when it
  // was taken); another of its group may be. The name look-up last.
  if (c.Group != kNoGroup && Groups[c.Group].Used) return false;
  return !DoubtIds.count(CaseBlindHash(c.Decl->Name()));
}

const TkvNameIds& TkvInsightFacts::TkvState::NamesOf(const TkvPasFile& aFile) const {
  auto found = InterfaceNames.find(&aFile);
  if (found != InterfaceNames.end()) return found->second;
  TkvNameIds& names = InterfaceNames[&aFile];
  if (aFile.FInterface)
    ForEachDescendant(*const_cast<TkvPasInterface*>(aFile.FInterface.get()),
                      [this, &names](TkvPasBaseObject& o) {
                        auto id = DoubtIds.find(CaseBlindHash(o.Name()));
                        if (id != DoubtIds.end()) names.push_back(id->second);
                      });
  std::sort(names.begin(), names.end());
  return names;
}

// ---------------------------------------------------------------------------

TkvTokenScan::TkvTokenScan(const TkvRun& aRun) : FFacts(std::make_unique<TkvTokenFacts>()) {
  FFacts->Run = &aRun;
}

TkvTokenScan::~TkvTokenScan() = default;

void TkvTokenScan::FileAnalysed(const TkvPasFile& aFile) {
  if (!FFacts || !IsOwnFile(aFile)) return;
  // A uses entry not looked up yet may still load a unit before the
  // findings are made: such a file is read then.
  for (const TkvPasUsesList* list :
       {aFile.FInterface ? &aFile.FInterface->UsesList : nullptr,
        aFile.FImplementation ? &aFile.FImplementation->UsesList : nullptr})
    if (list)
      for (const auto& entry : *list)
        if (!entry->ObjectFile && !entry->IsMiss) return;
  FFacts->Scan(aFile);
}

// ---------------------------------------------------------------------------

TkvInsightFacts::TkvInsightFacts(const TkvRun& aRun, TkvTokenScan* aScan)
    : FState(std::make_unique<TkvState>(aRun)) {
  TkvState& s = *FState;
  if (aScan && aScan->FFacts && aScan->FFacts->Run == &aRun) {
    static_cast<TkvTokenFacts&>(s) = std::move(*aScan->FFacts);
    aScan->FFacts.reset();
  }
  // The scan first: the walk asks which routines hold assembler code and
  // which declarations the code names. Both give the window its turns: a
  // large project's findings take a while.
  for (const auto& file : aRun.GlobalUnitList) {
    if (aRun.IsHalted()) return;
    if (!IsOwnFile(*file)) continue;
    s.Scan(*file);
    s.NoteForms(*file);
    YieldToUi();
  }
  s.NoteUndefined();
  for (const auto& file : aRun.GlobalUnitList) {
    if (!IsOwnFile(*file)) continue;
    s.WalkFile(*file);
    YieldToUi();
  }
  for (const auto& [file, token] : s.TypePartTokens)
    if (!s.TypeDeclTokens.count(token)) s.Doubt(s.FileDoubt[file], token->Text());
  s.SortScanned();
}

TkvInsightFacts::~TkvInsightFacts() = default;

TkvUsesFacts TkvInsightFacts::UsesOf(const TkvPasUses& aEntry) const {
  TkvUsesFacts facts;
  auto seen = FState->Uses.find(&aEntry);
  if (seen != FState->Uses.end()) {
    facts.FromInterface = seen->second.FromInterface;
    facts.FromImplementation = seen->second.FromImplementation;
  }
  facts.Recorded =
      aEntry.UsedRefCount > 0 || aEntry.UsedRefList.Count() > 0 || !aEntry.RefList.empty();
  for (const TkvPasBaseObject* decl : aEntry.UsedRefList)
    if (seen == FState->Uses.end() ||
        !std::binary_search(seen->second.ImplementationDecls.begin(),
                            seen->second.ImplementationDecls.end(), decl))
      facts.RecordedSeenInImplementation = false;
  if (!aEntry.RefList.empty() && seen == FState->Uses.end())
    facts.RecordedSeenInImplementation = false;
  return facts;
}

bool TkvInsightFacts::Doubtful(const TkvPasFile& aFile, const TkvPasFile& aUsed) const {
  // Names from an include file that was not read are not known.
  if (Uncertain(aUsed)) return true;
  auto doubts = FState->FileDoubt.find(&aFile);
  if (doubts == FState->FileDoubt.end() || doubts->second.empty()) return false;
  const TkvNameIds& names = FState->NamesOf(aUsed);
  const TkvNameIds& doubted = doubts->second;
  for (auto a = names.begin(), b = doubted.begin(); a != names.end() && b != doubted.end();) {
    if (*a == *b) return true;
    if (*a < *b)
      ++a;
    else
      ++b;
  }
  return false;
}

bool TkvInsightFacts::Uncertain(const TkvPasFile& aFile) const {
  return aFile.IncludeMissing || FState->UncertainFiles.count(&aFile) > 0;
}

std::vector<TkvUnusedDeclaration> TkvInsightFacts::UnusedDeclarations() const {
  std::vector<TkvUnusedDeclaration> out;
  for (const TkvState::TkvCandidate& c : FState->Candidates) {
    if (FState->Unused(c)) out.push_back({c.Decl, c.What});
    YieldToUi();
  }
  return out;
}

}  // namespace korvane
