/*
 * Sets up the benchmarks that need a whole folder of Pascal units analysed. AnalyseFolder joins
 * the steps: it collects the unit names, writes a program whose uses clause lists them, and loads
 * and parses that program so that the units are pulled in through it. PrepareBenchHome stands
 * apart, and a caller runs it first so that logs go to the temporary folder.
 */
#include "FolderProject.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>

#include "log/KvDisplay.h"
#include "log/ProgramInfo.h"
#include "pascal/lex/Keywords.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace fs = std::filesystem;

namespace korvane {

fs::path PrepareBenchHome(TKVDisplay& aDisplay) {
  const fs::path home = fs::temp_directory_path() / "korvane-bench";
  fs::create_directories(home);
  SetProgramFolder(home.string());
  aDisplay.ShowErrors = false;
  aDisplay.SetDebugMode(1);
  return home;
}

std::vector<std::string> UnitNames(const fs::path& aRoot) {
  std::set<std::string> seen;
  std::vector<std::string> names;
  std::error_code ec;
  // Walk errors go to the error code instead of being thrown: a root that cannot be opened gives
  // an empty list, and a later failure keeps the names found so far.
  for (fs::recursive_directory_iterator it(aRoot, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (FoldCase(it->path().extension().string()) != ".pas") continue;
    std::string name = it->path().stem().string();
    // The insert comes last, so only names that pass the other tests are remembered. Of Foo.pas
    // and foo.PAS, the one met first keeps its spelling.
    if (!IsIdentifier(name) || IsReservedWord(name) || !seen.insert(FoldCase(name)).second)
      continue;
    names.push_back(name);
  }
  return names;
}

std::string WriteProgramUsing(const fs::path& aHome, const std::string& aName,
                              const std::vector<std::string>& aUnits) {
  fs::create_directories(aHome);
  const std::string program = (aHome / (aName + ".dpr")).string();
  std::ofstream out(program);
  out << "program " << aName << ";\nuses\n";
  for (size_t i = 0; i < aUnits.size(); ++i)
    out << "  " << aUnits[i] << (i + 1 < aUnits.size() ? ",\n" : ";\n");
  out << "begin\nend.\n";
  return program;
}

void AnalyseFolder(TkvRun& aRun, TKVDisplay& aDisplay, const fs::path& aRoot) {
  const std::string program = WriteProgramUsing(fs::temp_directory_path() / "korvane-bench",
                                                "CodeBenchProject", UnitNames(aRoot));
  // Started after the folder walk and the writing of the program, which are therefore not in the
  // printed seconds.
  const auto start = std::chrono::steady_clock::now();
  TkvPasFile* project = TkvPasFile::Create(aRun, program, &aDisplay);
  project->IsProjectFile = project->IsMainFile = true;
  // These switches and the search path are set before LoadFile and Parse, which do the work they
  // govern.
  project->FLoadUses = project->FLoadInclude = project->FLinkRef = true;
  project->FRefAll = project->FFullScan = true;
  project->FSearchPath = {aRoot.string()};
  project->FSearchInSubDir = true;
  project->LoadFile(program);
  project->Parse();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("analysis: units=%zu seconds=%.2f\n", aRun.GlobalUnitList.size(), seconds);
}

}  // namespace korvane
