/*
 * Turns what is known about a run's own units into one ordered list of findings. FindInsights
 * builds a single TkvInsightFacts, which every later step queries, and passes it with one output
 * vector through the uses, declaration and cycle searches, then sorts the result. The searches
 * start their findings from FindingAt, so place and unit are filled in the same way, and then add
 * name, message and object. Findings keep raw pointers into the run's files, so the run must
 * outlive them. The kind table at the top translates between kinds, names and headings.
 */
#include "analysis/Findings.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "analysis/FindingsScan.h"
#include "analysis/UnitCycles.h"
#include "analysis/UnitGraph.h"
#include "analysis/Xref.h"
#include "log/CaseText.h"
#include "log/UiHooks.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

struct TkvKindInfo {
  TkvFindingKind Kind;
  const char* Name;
  const char* Title;
};

// The lookups search this table by Kind or Name, so row order is free, but a kind without a row
// yields an empty name and title.
constexpr TkvKindInfo kKinds[] = {
    {TkvFindingKind::UnusedUses, "unused-uses", "Unused Uses"},
    {TkvFindingKind::InitializationOnlyUses, "initialization-only-uses",
     "Initialization-Only Uses"},
    {TkvFindingKind::UsesToImplementation, "uses-to-implementation", "Uses To Implementation"},
    {TkvFindingKind::UnusedDeclarations, "unused-declarations", "Unused Declarations"},
    {TkvFindingKind::UnitCycles, "unit-cycles", "Unit Cycles"},
};

// Fills in everything about a finding that follows from its token. When the token has no place on
// disk (Line is 0), File falls back to the analysed file's own name; without a line behind the
// token, LineNum keeps its default of -1.
TkvFinding FindingAt(TkvFindingKind aKind, const TkvPasToken* aToken, const TkvPasFile& aFile) {
  TkvFinding f;
  f.Kind = aKind;
  const TkvSourcePlace place = SourcePlaceOf(aToken, &aFile);
  f.File = place.Line > 0 ? std::string(place.File) : aFile.FileName;
  f.Line = place.Line;
  f.Col = place.Col;
  f.Unit = UnitNameOf(aFile);
  f.SourceFile = &aFile;
  if (aToken && aToken->Line) f.LineNum = aToken->Line->LineNum;
  return f;
}

// A unit that declares nothing and runs no code: it is there to pull its
// uses into a build, as a program's uses clause does.
bool IsUmbrellaUnit(const TkvPasFile& aFile) {
  // Generic because the interface and implementation sections are different types that share these
  // six lists.
  auto empty = [](const auto& s) {
    return s.TypeList.Count() == 0 && s.VarList.Count() == 0 && s.ConstList.Count() == 0 &&
           s.ResourceList.Count() == 0 && s.FuncList.Count() == 0 && s.ProcList.Count() == 0;
  };
  // Dereferences FInterface unchecked, so callers must first make sure the file has one. The
  // start-up test comes last because it may walk the file's tokens.
  return empty(*aFile.FInterface) && (!aFile.FImplementation || empty(*aFile.FImplementation)) &&
         !HasStartUpCode(aFile);
}

// A finding about the uses entry `aEntry` of `aFile`, its message still to say.
TkvFinding UsesEntryFinding(TkvFindingKind aKind, const TkvPasUses& aEntry,
                            const TkvPasFile& aFile) {
  TkvFinding f = FindingAt(aKind, aEntry.token, aFile);
  f.Name = aEntry.Name();
  f.DeclKind = "Uses";
  f.Object = &aEntry;
  return f;
}

// The uses findings of one unit of our own.
void FindUsesFindings(const TkvPasFile& aFile, const TkvInsightFacts& aFacts,
                      std::vector<TkvFinding>& aOut) {
  // Index 0 is the interface list and index 1 the implementation list, null if there is no
  // implementation; the second loop below tells the sections apart by this index.
  const TkvPasUsesList* lists[] = {
      &aFile.FInterface->UsesList,
      aFile.FImplementation ? &aFile.FImplementation->UsesList : nullptr};
  // A unit named twice: the later entry is the finding, and neither is
  // judged alone (the references were recorded on one of them).
  std::unordered_map<const TkvPasFile*, const TkvPasUses*> firstOf;
  std::unordered_set<const TkvPasFile*> twice;
  // This pass must finish before entries are judged, since a repeat may sit in the implementation
  // list. The emplace keeps the first entry, so a unit listed three times gives two findings, on
  // the second and third entries.
  for (const TkvPasUsesList* list : lists) {
    if (!list) continue;
    for (const auto& entry : *list) {
      if (!entry->ObjectFile) continue;
      auto [it, added] = firstOf.emplace(entry->ObjectFile, entry.get());
      if (added) continue;
      twice.insert(entry->ObjectFile);
      TkvFinding f = UsesEntryFinding(TkvFindingKind::UnusedUses, *entry, aFile);
      f.Message = "Unit " + f.Name + " is listed twice in the uses clauses of " + f.Unit +
                  "; this entry can go";
      aOut.push_back(std::move(f));
    }
  }
  for (size_t section = 0; section < 2; ++section) {
    if (!lists[section]) continue;
    const bool interfaceUses = section == 0;
    for (const auto& entry : *lists[section]) {
      const TkvPasFile* used = entry->ObjectFile;
      // A unit not found, found but not read, or a file that is no unit
      // (a program of that name found first), tells nothing.
      if (!used || !used->FInterface || !used->FUnit ||
          used->FUnit->UnitType != TUnitType::utPasUnit || twice.count(used))
        continue;
      const TkvUsesFacts facts = aFacts.UsesOf(*entry);
      const bool unused = !facts.Used();
      // An unused entry goes on from either section. One that is used goes on only if it is in the
      // interface and its uses come only from the implementation.
      if (!unused && !(interfaceUses && facts.OnlyFromImplementation())) continue;
      // A doubted name might belong to the used unit, so the entry is left unreported. Asked only
      // now because the answer may need a walk over all the names of that unit's interface.
      if (aFacts.Doubtful(aFile, *used)) continue;
      if (unused) {
        // Removing a unit that has start-up code would change what the program runs, so such an
        // entry gets its own kind instead of being called unused.
        const bool startUp = HasStartUpCode(*used);
        TkvFinding f = UsesEntryFinding(
            startUp ? TkvFindingKind::InitializationOnlyUses : TkvFindingKind::UnusedUses, *entry,
            aFile);
        f.Message =
            startUp ? "Unit " + f.Name + " is used by " + f.Unit + " only for its initialization"
                    : "Unit " + f.Name + " is not used by " + f.Unit +
                          (interfaceUses ? " (interface uses)" : " (implementation uses)");
        aOut.push_back(std::move(f));
      } else if (interfaceUses && facts.OnlyFromImplementation()) {
        TkvFinding f = UsesEntryFinding(TkvFindingKind::UsesToImplementation, *entry, aFile);
        f.Message = "Unit " + f.Name + " is used only by the implementation of " + f.Unit +
                    "; it can move to the implementation uses";
        aOut.push_back(std::move(f));
      }
    }
  }
}

// The project's own units, one node per file (units of one name in two
// places are two units), and their uses entries between them.
struct TkvOwnUnitGraph {
  TkvUnitGraph Graph;
  std::vector<const TkvPasFile*> Files;
  // Per edge: the entry it stands for (the first, for a unit named twice).
  std::unordered_map<uint64_t, const TkvPasUses*> Entries;
};

// Builds the graph from both uses sections of each own file. A used file may get its node before
// its own turn in the unit list, so node numbers follow the order of first meeting.
TkvOwnUnitGraph OwnUnitGraph(const TkvRun& aRun, const TkvInsightFacts& aFacts) {
  TkvOwnUnitGraph own;
  std::unordered_map<const TkvPasFile*, size_t> nodeOf;
  auto node = [&](const TkvPasFile& aFile) {
    // The new number is the current size of Files, and the graph node and the file are then added
    // together. This keeps Files[n] the file of node n, which FindCycleFindings relies on.
    auto [it, added] = nodeOf.try_emplace(&aFile, own.Files.size());
    if (added) {
      TkvUnitNode n;
      // Graph nodes are told apart by name: the path makes each file's own.
      n.Name = aFile.FileName;
      n.FileName = aFile.FileName;
      own.Graph.AddNode(std::move(n));
      own.Files.push_back(&aFile);
    }
    return it->second;
  };
  for (const auto& file : aRun.GlobalUnitList) {
    // A unit whose conditions were not all understood may list uses that
    // are compiled out.
    if (!IsOwnFile(*file) || !file->FUnit || aFacts.Uncertain(*file)) continue;
    const size_t from = node(*file);
    for (const bool interfaceUses : {true, false}) {
      const TkvPasBaseObject* section =
          interfaceUses ? static_cast<const TkvPasBaseObject*>(file->FInterface.get())
                        : static_cast<const TkvPasBaseObject*>(file->FImplementation.get());
      if (!section) continue;
      const TkvPasUsesList& list =
          interfaceUses ? static_cast<const TkvPasInterface*>(section)->UsesList
                        : static_cast<const TkvPasImplementation*>(section)->UsesList;
      for (const auto& entry : list) {
        const TkvPasFile* used = entry->ObjectFile;
        if (!used || !IsOwnFile(*used) || !used->FUnit || aFacts.Uncertain(*used)) continue;
        const size_t to = node(*used);
        own.Graph.AddEdge(from, to, interfaceUses, 1);
        // The key packs both node numbers: from 3 to 5 gives (3 << 32) | 5 = 12884901893.
        // try_emplace keeps the first entry, so an interface entry wins over an implementation
        // entry for the same unit.
        own.Entries.try_emplace((uint64_t(from) << 32) | to, entry.get());
      }
    }
  }
  return own;
}

void FindCycleFindings(const TkvRun& aRun, const TkvInsightFacts& aFacts,
                       std::vector<TkvFinding>& aOut) {
  const TkvOwnUnitGraph own = OwnUnitGraph(aRun, aFacts);
  for (const TkvUnitCycle& cycle : FindUnitCycles(own.Graph)) {
    const std::vector<size_t>& ring = cycle.ShortestCycle;
    if (ring.empty()) continue;
    const size_t first = ring.front();
    // A ring of one node is a unit that uses itself, so the step leads back to the same node.
    const size_t next = ring[ring.size() > 1 ? 1 : 0];
    const auto entry = own.Entries.find((uint64_t(first) << 32) | next);
    if (entry == own.Entries.end()) continue;
    TkvFinding f = FindingAt(TkvFindingKind::UnitCycles, entry->second->token, *own.Files[first]);
    // Node names are file paths, so the unit names for display come from the files. A ring of A
    // and B becomes A, B, A and reads "A -> B -> A".
    for (size_t n : ring) f.Cycle.push_back(UnitNameOf(*own.Files[n]));
    f.Cycle.push_back(f.Cycle.front());
    f.ImplementationOnly = cycle.ImplementationOnly;
    f.DeclKind = "Cycle";
    f.Object = entry->second;
    std::string text;
    for (const std::string& unit : f.Cycle) text += (text.empty() ? "" : " -> ") + unit;
    f.Name = text;
    f.Message = "Unit cycle: " + text;
    if (cycle.ImplementationOnly) f.Message += " (through implementation uses only)";
    aOut.push_back(std::move(f));
  }
}

// Reports the candidates the facts judge unused, except those in files with unread includes or
// unevaluated conditions, where a use could be hidden.
void FindDeclarationFindings(const TkvInsightFacts& aFacts, std::vector<TkvFinding>& aOut) {
  const std::vector<TkvUnusedDeclaration> unused = aFacts.UnusedDeclarations();
  aOut.reserve(aOut.size() + unused.size());
  for (const TkvUnusedDeclaration& d : unused) {
    YieldToUi();
    if (aFacts.Uncertain(*d.Decl->FFile)) continue;
    TkvFinding f = FindingAt(TkvFindingKind::UnusedDeclarations, d.Decl->token, *d.Decl->FFile);
    f.Name = QualifiedName(d.Decl);
    f.DeclKind = std::string(DeclarationKind(d.Decl));
    f.Object = d.Decl;
    // What supplies the start of the sentence, as in "Local variable X is never used".
    f.Message = std::string(d.What) + " " + f.Name + " is never used";
    aOut.push_back(std::move(f));
  }
}

}  // namespace

const char* FindingKindName(TkvFindingKind aKind) {
  for (const TkvKindInfo& k : kKinds)
    if (k.Kind == aKind) return k.Name;
  return "";
}

const char* FindingKindTitle(TkvFindingKind aKind) {
  for (const TkvKindInfo& k : kKinds)
    if (k.Kind == aKind) return k.Title;
  return "";
}

// Matches the exact spelling, case included. On failure aKind is left as it was.
bool FindingKindByName(std::string_view aName, TkvFindingKind& aKind) {
  for (const TkvKindInfo& k : kKinds)
    if (aName == k.Name) {
      aKind = k.Kind;
      return true;
    }
  return false;
}

// A halt seen in the loop returns the findings gathered so far, unsorted and without declarations
// or cycles.
std::vector<TkvFinding> FindInsights(const TkvRun& aRun, TkvTokenScan* aScan) {
  std::vector<TkvFinding> out;
  // Takes over the facts of aScan if they belong to this run, which leaves the scan empty, so one
  // scan serves one call.
  TkvInsightFacts facts(aRun, aScan);
  for (const auto& file : aRun.GlobalUnitList) {
    if (aRun.IsHalted()) return out;
    // A program, library or package lists units to make them part of the
    // project: its uses clause is never a finding.
    if (!IsOwnFile(*file) || !file->FUnit || file->FUnit->UnitType != TUnitType::utPasUnit ||
        !file->FInterface || facts.Uncertain(*file) || IsUmbrellaUnit(*file))
      continue;
    FindUsesFindings(*file, facts, out);
    YieldToUi();
  }
  FindDeclarationFindings(facts, out);
  FindCycleFindings(aRun, facts, out);
  // Kinds sort by their enum values, so the declaration order of TkvFindingKind sets the output
  // order. Findings that tie on all four keys stay in the order they were found.
  std::stable_sort(out.begin(), out.end(), [](const TkvFinding& a, const TkvFinding& b) {
    return std::tie(a.Kind, a.File, a.Line, a.Col) < std::tie(b.Kind, b.File, b.Line, b.Col);
  });
  return out;
}

// The enum value is the index, so a UnitCycles finding raises counts[4]. A sixth kind would need a
// larger array here and in the header.
std::array<size_t, 5> CountByKind(const std::vector<TkvFinding>& aFindings) {
  std::array<size_t, 5> counts{};
  for (const TkvFinding& f : aFindings) ++counts[static_cast<size_t>(f.Kind)];
  return counts;
}

}  // namespace korvane
