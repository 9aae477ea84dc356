#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/AnalyzeCommand.h"

namespace korvane {

class TKVDisplay;

struct XrefOptions {
  // The project and how it is analysed, as for `analyze`.
  AnalyzeOptions analysis;
  // The files whose occurrences are printed; every analysed source file
  // when empty.
  std::vector<std::string> files;
  // "tsv" (default) or "json".
  std::string format = "tsv";
};

const std::vector<std::string>& XrefFormatNames();

// Analyses the project and prints one row per identifier occurrence of the
// chosen files, in file and line order: where it stands, what resolution
// made of it and, for declarations and references, the declaration. Returns
// 0, or 1 when the analysis failed or a named file was not analysed (told
// on `err`).
int RunXrefCommand(const XrefOptions& options, TKVDisplay* display, std::FILE* out, std::FILE* err);

}  // namespace korvane
