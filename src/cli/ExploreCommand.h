#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace korvane {

class TKVDisplay;
class TkvPasFile;
class TkvRun;

// The analysed file `name` names: the same path, or else the same file name
// blind to case.
TkvPasFile* AnalysedFile(TkvRun& run, const std::string& name);

// Whether `name` names a form file by its extension (.dfm, .lfm, .fmx, .xfm).
bool IsFormFileName(const std::string& name);

// How `explore` reads source files: as the analysis does, with the
// definitions file and search paths given, and used units only on request.
struct ExploreOptions {
  std::string definitionsFile;
  std::vector<std::string> searchPath;
  std::vector<std::string> systemPath;
  std::string base;
  bool loadUses = false;
  // Threads that may read used units ahead; 0 for one per core.
  unsigned jobs = 0;
};

// Prints the explorer tree of each file, one row a line with four blanks per
// depth level: the DFM Explorer of a form file (.dfm, .lfm, .fmx, .xfm), the
// Objects Explorer of any other file, which is read as Pascal source. With
// several files each tree follows a line "== FILE ==". A binary form is
// converted first. Returns 0, or 1 when a file cannot be read whole (told on
// `err`; what was read of a damaged form is printed all the same).
struct AnalyzeOptions;

// Runs the whole analysis of a project as `analyze` does, then prints the
// Objects Explorer of each named file among the analysed ones (the DFM
// Explorer of a form file), matched by path or else by file name blind to
// case, with its final reference counts. A named file the analysis did not
// reach is told on `err` and gives 1.
int RunExploreProjectCommand(const std::vector<std::string>& files, AnalyzeOptions options,
                             TKVDisplay* display, std::FILE* out, std::FILE* err);

int RunExploreCommand(const std::vector<std::string>& files, const ExploreOptions& options,
                      TKVDisplay* display, std::FILE* out, std::FILE* err);

}  // namespace korvane
