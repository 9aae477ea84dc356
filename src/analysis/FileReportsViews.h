#pragma once

#include <vector>

#include "analysis/ReportTree.h"

namespace korvane {

// Row styles by level of the unit, file-category and missing-unit trees.
extern const std::vector<TkvRowStyle> kPaletteU;
extern const std::vector<TkvRowStyle> kPaletteF;
extern const std::vector<TkvRowStyle> kPaletteM;

// Columns, palettes, "[n]" texts and initial sort of each file report.
void SetUpProcessView(TkvReportTree& vst);
void SetUpUnitsView(TkvReportTree& vst);
// `aSorted`: sorted by name at first (projects, local files) or kept in
// load order (libraries, system files).
void SetUpCategoryView(TkvReportTree& vst, bool aSorted);
void SetUpMissView(TkvReportTree& vst);

}  // namespace korvane
