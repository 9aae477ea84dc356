#pragma once

#include <filesystem>
#include <string>

#include "cli/AnalyzeCommand.h"

namespace korvane::test {

// The bundled sample as the command tests analyse it: its library and
// stand-in system folders, temporary files below `aDir`.
inline AnalyzeOptions SampleAnalysis(const std::filesystem::path& aDir) {
  const std::string examples = KORVANE_EXAMPLES;
  AnalyzeOptions o;
  o.project = examples + "/Sample/Greetings.dpr";
  o.searchPathGiven = o.systemPathGiven = true;
  o.searchPath = {examples + "/Library"};
  o.systemPath = {examples + "/System"};
  o.temp = (aDir / "temp").string();
  return o;
}

}  // namespace korvane::test
