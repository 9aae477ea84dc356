#pragma once

#include <cstdio>
#include <string>

#include "cli/AnalyzeCommand.h"

namespace korvane {

class TKVDisplay;

struct ViewOptions {
  // The project and how it is analysed, as for `analyze`.
  AnalyzeOptions analysis;
  // A page name RefPageByName knows.
  std::string page;
  // What the page shows: a file, "NAME:TYPE:OBJECTTYPE", a name, ...
  std::string target;
  // Source-line rows are printed unless left out.
  bool lines = true;
  // The order of the References page: "units" or "objects".
  std::string order = "units";
};

// Analyses the project and prints one reference page of it as the window's
// EXPORT writes it, LF after every line. Returns 0, 1 when the analysis
// failed or the target names nothing the page can show, 2 for an unknown
// page (each told on `err`).
int RunViewCommand(const ViewOptions& options, TKVDisplay* display, std::FILE* out, std::FILE* err);

}  // namespace korvane
