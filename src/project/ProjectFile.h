#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "project/MsBuildEval.h"

namespace korvane {

enum class TkvProjectKind { DelphiProject, DelphiGroup, LazarusProject, LazarusPackage };

// Which build of a project file to read; empty names take the file's own
// defaults.
struct TkvProjectChoice {
  std::string config;
  std::string platform;
  TkvEnvironment environment = ProcessEnvironment;
};

// A unit the project file lists with its path.
struct TkvProjectUnit {
  std::string name;
  std::string path;
};

// What a project file says about how its project is built, for the chosen
// configuration and platform. Paths are absolute with '/' delimiters.
struct TkvProjectFile {
  std::string fileName;
  TkvProjectKind kind = TkvProjectKind::DelphiProject;
  // The program, library or package source; "" when the file names none.
  std::string mainSource;
  std::string config;
  std::string platform;
  // The configurations (Lazarus build modes) the file defines.
  std::vector<std::string> configs;
  std::vector<std::string> searchPath;
  std::vector<std::string> includePath;
  std::vector<std::string> defines;
  // Whether the file sets unit scope names (then even an empty list holds).
  bool hasUnitScopes = false;
  std::vector<std::string> unitScopes;
  std::vector<TkvProjectUnit> units;
  // The projects of a group, in its order.
  std::vector<std::string> projects;
  // What was read but could not be used (unknown roots, odd conditions).
  std::vector<std::string> warnings;
};

// A project file that cannot be read; what() names the file and, for one
// that could be read but not understood, the line.
class TkvProjectFileError : public std::runtime_error {
 public:
  TkvProjectFileError(const std::string& file, int line, const std::string& message);
  std::string file;
  int line;
};

// .dproj, .groupproj, .lpi and .lpk, blind to case.
bool IsProjectFileName(const std::string& path);

// Reads a project file; throws TkvProjectFileError when it cannot be read
// or is no project file of its kind.
TkvProjectFile ReadProjectFile(const std::string& path, const TkvProjectChoice& choice);
// The same from text already read; `path` gives the kind and the folder
// relative paths start from. Never touches the disk.
TkvProjectFile ReadProjectText(const std::string& text, const std::string& path,
                               const TkvProjectChoice& choice);

}  // namespace korvane
