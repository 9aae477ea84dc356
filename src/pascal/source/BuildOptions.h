#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace korvane {

// How the project a file belongs to is built, beyond its search paths: what
// the compiler is told on its command line or by the project file. Every
// file of a project shares one.
struct TkvBuildOptions {
  std::vector<std::string> IncludePath;
  // Defined before the first line of every file.
  std::vector<std::string> Defines;
  // Tried, in order, as prefixes of a unit name found by no other means.
  std::vector<std::string> UnitScopes;
  // Units the project lists with their paths, by upper-case unit name;
  // found there before any search, as an in-clause would find them.
  std::unordered_map<std::string, std::string> UnitFiles;
};

}  // namespace korvane
