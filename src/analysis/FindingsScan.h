#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pascal/run/Run.h"

namespace korvane {

class TkvPasBaseCode;
class TkvPasBaseObject;
class TkvPasClass;
class TkvPasFile;
class TkvPasToken;
class TkvPasType;
class TkvPasUses;
struct TkvTokenFacts;

// The project's own code: the project file, main files and local files.
bool IsOwnFile(const TkvPasFile& aFile);
// The unit runs code when the program starts or ends: its initialization or
// finalization section, or a closing `begin ... end.`, holds a statement.
bool HasStartUpCode(const TkvPasFile& aFile);

// How a file uses one of its uses entries.
struct TkvUsesFacts {
  bool FromInterface = false;
  bool FromImplementation = false;
  // Resolution recorded declarations of the unit through the entry.
  bool Recorded = false;
  // Every declaration recorded through the entry was also seen named from
  // the implementation.
  bool RecordedSeenInImplementation = true;

  bool Used() const { return FromInterface || FromImplementation || Recorded; }
  bool OnlyFromImplementation() const {
    return FromImplementation && !FromInterface && RecordedSeenInImplementation;
  }
};

// A declaration that nothing refers to, with the words that say what it is
// ("Private field", "Local variable", ...).
struct TkvUnusedDeclaration {
  const TkvPasBaseObject* Decl = nullptr;
  const char* What = "";
};

// Reads the tokens of the run's own files as each file's analysis ends,
// while they are still in the cache; the findings take what it gathered.
class TkvTokenScan : public TkvFileWatcher {
 public:
  explicit TkvTokenScan(const TkvRun& aRun);
  ~TkvTokenScan() override;
  TkvTokenScan(const TkvTokenScan&) = delete;
  TkvTokenScan& operator=(const TkvTokenScan&) = delete;

  void FileAnalysed(const TkvPasFile& aFile) override;

 private:
  friend class TkvInsightFacts;
  std::unique_ptr<TkvTokenFacts> FFacts;
};

// What one walk over the run's own files learns: which declarations are
// referred to (and whether only by calls), which uses entries are used from
// which section, and the names the recorded facts cannot settle.
class TkvInsightFacts {
 public:
  // Files `aScan` read as they were analysed are not read again.
  explicit TkvInsightFacts(const TkvRun& aRun, TkvTokenScan* aScan = nullptr);
  ~TkvInsightFacts();
  TkvInsightFacts(const TkvInsightFacts&) = delete;
  TkvInsightFacts& operator=(const TkvInsightFacts&) = delete;

  // How the file that holds `aEntry` uses it.
  TkvUsesFacts UsesOf(const TkvPasUses& aEntry) const;
  // `aFile` names something, in code compiled out or left unresolved, that
  // `aUsed` declares: whether it uses that unit cannot be told.
  bool Doubtful(const TkvPasFile& aFile, const TkvPasFile& aUsed) const;
  // What was read of the file is not what a compiler reads: an include
  // file was missing, or it holds conditional directives of a kind not
  // evaluated (the Mac Pascal `{$IFC}` family), both sides of which were
  // read as code.
  bool Uncertain(const TkvPasFile& aFile) const;
  // Candidates nothing refers to, in walk order.
  std::vector<TkvUnusedDeclaration> UnusedDeclarations() const;

 private:
  struct TkvState;
  std::unique_ptr<TkvState> FState;
};

}  // namespace korvane
