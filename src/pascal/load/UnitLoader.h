#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pascal/source/FileStage.h"

namespace korvane {

class TkvPasUses;

// The unit-scope prefixes tried, in order, for a unit found by no other
// means, when the file has no project settings that name its own.
extern const std::array<std::string_view, 27> UnitScopePrefixes;

// Finds the files a unit's uses entries name (beside the unit, among the
// loaded files, below the base folder, on the library and system paths,
// as compiled units) and loads them into the run; also the form file.
class TkvUnitLoader : public TkvFileStage {
 public:
  explicit TkvUnitLoader(TkvPasFile& aFile) : TkvFileStage(aFile) {}

  bool FindUnitLocation(TkvPasUses* aUses);
  // Has the run's workers read the unit a located entry names, when this
  // file would load it, so that LoadUsesUnit finds it read.
  void ReadAhead(TkvPasUses* aUses);
  // What a worker does for an entry of a unit it reads ahead, which the
  // analysis is to locate later: has the file it will most likely find read
  // too, so that the workers keep ahead of the analysis through a chain of
  // uses. Logs nothing and changes nothing but the workers' queue.
  void ReadAheadLikely(const TkvPasUses& aEntry);
  TkvPasFile* LoadUsesUnit(TkvPasUses* aUses);
  TkvPasFile* LoadSystemFile();
  // Loads the form file that DFMFile names.
  void LoadDFMFile();

  std::string FindFile(const std::string& aFileName, const std::string& aFolder, bool aSubFolders);
  std::string FindLibraryFileLocation(const std::string& aFileName);
  std::string FindSystemFileLocation(const std::string& aFileName);
  // Runs the compiled-unit dumper; the path of the Pascal text it made, or "".
  std::string DecompileDCU(const std::string& aDCUFile);

 private:
  std::string FindOnPath(const std::vector<std::string>& folders, bool subFolders,
                         const std::string& aFileName, const char* caller);
  // A unit's file names to look for, in order.
  static std::vector<std::string> UnitFileNames(const std::string& unitName);
  std::vector<std::string> UnitScopes() const;
  // The search steps for one file name: beside this file and among the
  // loaded files; then the base folder and the search paths.
  bool FoundNearby(TkvPasUses* aUses, const std::string& fileName);
  bool FoundOnPaths(TkvPasUses* aUses, const std::string& fileName);
  // A unit the project file lists with its path.
  bool FoundAsListed(TkvPasUses* aUses);
  // The search for a unit a uses clause names, in the compiler's order: as
  // the project lists it, beside this file, along the paths, then with each
  // unit scope in front. `aKnownMissing` settles the search before the
  // paths when it answers true. A halt stops it among the unit scopes.
  enum class TkvSearch { Found, NotFound, Halted };
  template <class KnownMissing>
  TkvSearch FoundBySearch(TkvPasUses* aUses, const KnownMissing& aKnownMissing);
  // A loader for a worker's guess: its search steps say nothing and leave
  // out the loaded files, which are the analysis's.
  struct Quietly {};
  TkvUnitLoader(TkvPasFile& aFile, Quietly) : TkvFileStage(aFile), FQuiet(true) {}
  // Where FindUnitLocation will most likely find `aProbe`'s unit, leaving
  // out what depends on the analysis so far (the loaded and the missing
  // units) and compiled units; on a quiet loader.
  bool FoundLikely(TkvPasUses& aProbe);
  // The existing file a path names, matched blind to case; "" when none.
  std::string Existing(const std::string& path);
  // Gives a file this one loads the search folders and the analysis options
  // every loaded file shares.
  void PassOnSearchAndOptions(TkvPasFile* loaded) const;
  const bool FQuiet = false;
};

}  // namespace korvane
