#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TkvPasBaseObject;
class TkvPasFile;
class TkvRun;
class TkvTokenScan;

// What a clean-up of the project's own code can act on. Each kind is told
// apart in every output by its name.
enum class TkvFindingKind : uint8_t {
  UnusedUses,              // a uses entry nothing is used from, or one listed twice
  InitializationOnlyUses,  // a uses entry kept only for the unit's start-up code
  UsesToImplementation,    // an interface uses entry only the implementation needs
  UnusedDeclarations,      // a declaration nothing refers to
  UnitCycles               // units that reach each other through uses clauses
};
inline constexpr std::array<TkvFindingKind, 5> AllFindingKinds = {
    TkvFindingKind::UnusedUses, TkvFindingKind::InitializationOnlyUses,
    TkvFindingKind::UsesToImplementation, TkvFindingKind::UnusedDeclarations,
    TkvFindingKind::UnitCycles};

// "unused-uses", "initialization-only-uses", "uses-to-implementation",
// "unused-declarations", "unit-cycles".
const char* FindingKindName(TkvFindingKind aKind);
bool FindingKindByName(std::string_view aName, TkvFindingKind& aKind);
// A short heading for a kind ("Unused Uses", ...).
const char* FindingKindTitle(TkvFindingKind aKind);

struct TkvFinding {
  TkvFindingKind Kind = TkvFindingKind::UnusedUses;
  std::string Message;
  // Where the name the finding is about is written: the uses entry, the
  // declaration's name, or for a cycle the first unit's entry of the next.
  std::string File;
  int32_t Line = 0;  // 1-based, on disk
  int32_t Col = 0;   // 1-based byte column
  // The unit whose source holds that name, and where the viewer shows it:
  // the analysed file and its 0-based line there (include files spliced in).
  std::string Unit;
  const TkvPasFile* SourceFile = nullptr;
  int32_t LineNum = -1;
  // The used unit, or the declaration's qualified name.
  std::string Name;
  // For a declaration: its kind ("Var", "Procedure", ...); "Uses" for a
  // uses entry; "Cycle" for a cycle.
  std::string DeclKind;
  // The uses entry or declaration concerned; nullptr for a cycle. Valid
  // while the run's files live.
  const TkvPasBaseObject* Object = nullptr;
  // A cycle's units in order, the first repeated at the end.
  std::vector<std::string> Cycle;
  // A cycle none of whose steps is an interface use.
  bool ImplementationOnly = false;
};

// Works out every finding of the run's own code (the project, main and
// local files) from what resolution recorded. Whatever the recorded facts
// cannot settle (names left unresolved, code compiled out, names a form
// file gives, ancestors not found) leaves a candidate unreported. In kind
// order, then by file, line and column. The files `aScan` read as they
// were analysed are not read again.
std::vector<TkvFinding> FindInsights(const TkvRun& aRun, TkvTokenScan* aScan = nullptr);

// How many findings of each kind, by AllFindingKinds order.
std::array<size_t, 5> CountByKind(const std::vector<TkvFinding>& aFindings);

}  // namespace korvane
