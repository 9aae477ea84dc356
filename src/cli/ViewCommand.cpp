/*
 * Prints one reference page of an analysed project. The page name is resolved before the analysis
 * starts, so a wrong name gives 2 without that work. The lines are fetched and written inside the
 * analysis callback, while its result is at hand.
 */
#include "cli/ViewCommand.h"

#include <vector>

#include "analysis/AnalysisDriver.h"
#include "analysis/RefViews.h"

namespace korvane {

int RunViewCommand(const ViewOptions& options, TKVDisplay* display, std::FILE* out,
                   std::FILE* err) {
  TkvRefPage page{};
  if (!RefPageByName(options.page, page)) {
    std::fprintf(err, "korvane-cli: unknown page '%s'\n", options.page.c_str());
    return 2;
  }
  bool shown = false;
  const int status = RunAnalysis(options.analysis, display, err, [&](const AnalysisResult& r) {
    std::vector<std::string> lines;
    std::string error;
    shown = ListRefView(r.driver.Run(), r.driver.DFMUnitList, page, options.target, options.lines,
                        display, lines, error, options.order == "objects");
    if (!shown) {
      std::fprintf(err, "korvane-cli: %s\n", error.c_str());
      return;
    }
    std::string text;
    for (const std::string& line : lines) text.append(line).push_back('\n');
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
  });
  // Stays false both when the callback never ran and when the target could not be shown.
  return shown ? status : 1;
}

}  // namespace korvane
