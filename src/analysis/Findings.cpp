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

constexpr TkvKindInfo kKinds[] = {
    {TkvFindingKind::UnusedUses, "unused-uses", "Unused Uses"},
    {TkvFindingKind::InitializationOnlyUses, "initialization-only-uses",
     "Initialization-Only Uses"},
    {TkvFindingKind::UsesToImplementation, "uses-to-implementation", "Uses To Implementation"},
    {TkvFindingKind::UnusedDeclarations, "unused-declarations", "Unused Declarations"},
    {TkvFindingKind::UnitCycles, "unit-cycles", "Unit Cycles"},
};

TkvFinding FindingAt(TkvFindingKind aKind, const TkvPasToken* aToken, const TkvPasFile& aFile) {
  TkvFinding f;
  f.Kind = aKind;
  const TkvSourcePlace place = SourcePlaceOf(aToken, &aFile);
  f.File = place.Line > 0 ? std::string(place.File) : aFile.FileName;
  f.Line = place.Line;
  f.Col = place.Col;
  f.Unit = UnitNameOf(aFile);
  return f;
}

// The uses findings of one unit of our own.
void FindUsesFindings(const TkvPasFile& aFile, const TkvInsightFacts& aFacts,
                      std::vector<TkvFinding>& aOut) {
  const TkvPasUsesList* lists[] = {
      &aFile.FInterface->UsesList,
      aFile.FImplementation ? &aFile.FImplementation->UsesList : nullptr};
  // A unit named twice: the later entry is the finding, and neither is
  // judged alone (the references were recorded on one of them).
  std::unordered_map<const TkvPasFile*, const TkvPasUses*> firstOf;
  std::unordered_set<const TkvPasFile*> twice;
  for (const TkvPasUsesList* list : lists) {
    if (!list) continue;
    for (const auto& entry : *list) {
      if (!entry->ObjectFile) continue;
      auto [it, added] = firstOf.emplace(entry->ObjectFile, entry.get());
      if (added) continue;
      twice.insert(entry->ObjectFile);
      TkvFinding f = FindingAt(TkvFindingKind::UnusedUses, entry->token, aFile);
      f.Name = entry->Name();
      f.DeclKind = "Uses";
      f.Object = entry.get();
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
      // A unit not found, or found but not read, tells nothing.
      if (!used || !used->FInterface || twice.count(used)) continue;
      const TkvUsesFacts facts = aFacts.UsesOf(aFile, *entry);
      const bool unused = !facts.Used();
      if (!unused && !(interfaceUses && facts.OnlyFromImplementation())) continue;
      if (aFacts.Doubtful(aFile, *used)) continue;
      if (unused) {
        const bool startUp = HasStartUpCode(*used);
        TkvFinding f =
            FindingAt(startUp ? TkvFindingKind::InitializationOnlyUses : TkvFindingKind::UnusedUses,
                      entry->token, aFile);
        f.Name = entry->Name();
        f.DeclKind = "Uses";
        f.Object = entry.get();
        f.Message =
            startUp ? "Unit " + f.Name + " is used by " + f.Unit + " only for its initialization"
                    : "Unit " + f.Name + " is not used by " + f.Unit +
                          (interfaceUses ? " (interface uses)" : " (implementation uses)");
        aOut.push_back(std::move(f));
      } else if (interfaceUses && facts.OnlyFromImplementation()) {
        TkvFinding f = FindingAt(TkvFindingKind::UsesToImplementation, entry->token, aFile);
        f.Name = entry->Name();
        f.DeclKind = "Uses";
        f.Object = entry.get();
        f.Message = "Unit " + f.Name + " is used only by the implementation of " + f.Unit +
                    "; it can move to the implementation uses";
        aOut.push_back(std::move(f));
      }
    }
  }
}

// The uses entry of `aFrom` that names `aTo`, interface uses first.
const TkvPasUses* EntryNaming(const TkvPasFile& aFrom, const TkvPasFile& aTo) {
  for (const TkvPasBaseObject* section :
       {static_cast<const TkvPasBaseObject*>(aFrom.FInterface.get()),
        static_cast<const TkvPasBaseObject*>(aFrom.FImplementation.get())}) {
    if (!section) continue;
    const TkvPasUsesList& list = section->Kind() == TkvObjectKind::Interface
                                     ? static_cast<const TkvPasInterface*>(section)->UsesList
                                     : static_cast<const TkvPasImplementation*>(section)->UsesList;
    for (const auto& entry : list)
      if (entry->ObjectFile == &aTo) return entry.get();
  }
  return nullptr;
}

void FindCycleFindings(const TkvRun& aRun, std::vector<TkvFinding>& aOut) {
  TkvGraphFilter own;
  own.Scope = TkvGraphScope::Own;
  const TkvUnitGraph graph = FilterUnitGraph(BuildUnitGraph(aRun), own);
  for (const TkvUnitCycle& cycle : FindUnitCycles(graph)) {
    if (cycle.ShortestCycle.empty()) continue;
    const TkvUnitNode& first = graph.Nodes[cycle.ShortestCycle.front()];
    const TkvUnitNode& next =
        graph.Nodes[cycle.ShortestCycle[cycle.ShortestCycle.size() > 1 ? 1 : 0]];
    if (!first.File || !next.File) continue;
    const TkvPasUses* entry = EntryNaming(*first.File, *next.File);
    TkvFinding f =
        FindingAt(TkvFindingKind::UnitCycles, entry ? entry->token : nullptr, *first.File);
    for (size_t n : cycle.ShortestCycle) f.Cycle.push_back(graph.Nodes[n].Name);
    f.Cycle.push_back(first.Name);
    f.ImplementationOnly = cycle.ImplementationOnly;
    f.DeclKind = "Cycle";
    f.Object = entry;
    std::string ring;
    for (const std::string& unit : f.Cycle) ring += (ring.empty() ? "" : " -> ") + unit;
    f.Name = ring;
    f.Message = "Unit cycle: " + ring;
    if (cycle.Units.size() > cycle.ShortestCycle.size())
      f.Message += " (" + std::to_string(cycle.Units.size()) + " units reach each other)";
    if (cycle.ImplementationOnly) f.Message += " (through implementation uses only)";
    aOut.push_back(std::move(f));
  }
}

void FindDeclarationFindings(const TkvInsightFacts& aFacts, std::vector<TkvFinding>& aOut) {
  for (const TkvUnusedDeclaration& d : aFacts.UnusedDeclarations()) {
    TkvFinding f = FindingAt(TkvFindingKind::UnusedDeclarations, d.Decl->token, *d.Decl->FFile);
    f.Name = QualifiedName(d.Decl);
    f.DeclKind = std::string(DeclarationKind(d.Decl));
    f.Object = d.Decl;
    f.Message = d.What + " " + f.Name + " is never used";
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

bool FindingKindByName(std::string_view aName, TkvFindingKind& aKind) {
  for (const TkvKindInfo& k : kKinds)
    if (aName == k.Name) {
      aKind = k.Kind;
      return true;
    }
  return false;
}

std::vector<TkvFinding> FindInsights(const TkvRun& aRun) {
  std::vector<TkvFinding> out;
  TkvInsightFacts facts(aRun);
  for (const auto& file : aRun.GlobalUnitList) {
    if (aRun.IsHalted()) return out;
    // A program, library or package lists units to make them part of the
    // project: its uses clause is never a finding.
    if (!IsOwnFile(*file) || !file->FUnit || file->FUnit->UnitType != TUnitType::utPasUnit ||
        !file->FInterface)
      continue;
    FindUsesFindings(*file, facts, out);
  }
  FindDeclarationFindings(facts, out);
  FindCycleFindings(aRun, out);
  std::stable_sort(out.begin(), out.end(), [](const TkvFinding& a, const TkvFinding& b) {
    return std::tie(a.Kind, a.File, a.Line, a.Col) < std::tie(b.Kind, b.File, b.Line, b.Col);
  });
  return out;
}

std::array<size_t, 5> CountByKind(const std::vector<TkvFinding>& aFindings) {
  std::array<size_t, 5> counts{};
  for (const TkvFinding& f : aFindings) ++counts[static_cast<size_t>(f.Kind)];
  return counts;
}

}  // namespace korvane
