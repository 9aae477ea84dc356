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
  for (fs::recursive_directory_iterator it(aRoot, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (FoldCase(it->path().extension().string()) != ".pas") continue;
    std::string name = it->path().stem().string();
    if (!IsIdentifier(name) || IsReservedWord(name) || !seen.insert(FoldCase(name)).second)
      continue;
    names.push_back(name);
  }
  return names;
}

void AnalyseFolder(TkvRun& aRun, TKVDisplay& aDisplay, const fs::path& aRoot) {
  const std::vector<std::string> names = UnitNames(aRoot);
  const fs::path home = fs::temp_directory_path() / "korvane-bench";
  fs::create_directories(home);
  const std::string program = (home / "CodeBenchProject.dpr").string();
  {
    std::ofstream out(program);
    out << "program CodeBenchProject;\nuses\n";
    for (size_t i = 0; i < names.size(); ++i)
      out << "  " << names[i] << (i + 1 < names.size() ? ",\n" : ";\n");
    out << "begin\nend.\n";
  }
  const auto start = std::chrono::steady_clock::now();
  TkvPasFile* project = TkvPasFile::Create(aRun, program, &aDisplay);
  project->IsProjectFile = project->IsMainFile = true;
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
