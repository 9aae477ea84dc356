#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvane {

class TKVDisplay;
class TkvRun;

// The folder the benchmarks write into, made and made the program folder
// (so the logs go there), and `aDisplay` set to log errors only.
std::filesystem::path PrepareBenchHome(TKVDisplay& aDisplay);

// The unit names of the Pascal units below `aRoot`, each once (case
// ignored), leaving out names that are no identifiers or reserved words.
std::vector<std::string> UnitNames(const std::filesystem::path& aRoot);

// Writes `aHome`/`aName`.dpr, a program that uses `aUnits`; returns its path.
std::string WriteProgramUsing(const std::filesystem::path& aHome, const std::string& aName,
                              const std::vector<std::string>& aUnits);

// Analyses a program that uses every unit below `aRoot`, as the window
// analyses by default (whole units, references recorded, the folder and its
// sub-folders as search path), and prints the units loaded and the seconds.
void AnalyseFolder(TkvRun& aRun, TKVDisplay& aDisplay, const std::filesystem::path& aRoot);

}  // namespace korvane
