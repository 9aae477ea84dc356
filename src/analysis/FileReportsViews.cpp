/*
 * Describes how the report trees look: their columns, row styles, suffix texts and first sort
 * order. A column holds functions that read the row's record when asked, so figures a builder
 * changes later need no change here. The constructor of TkvFileReports calls the set-up functions
 * once for each tree, before any row exists. The progress calculations serve the process tree,
 * where Loc and Count mean the line reached and the length.
 */
#include "analysis/FileReportsViews.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/FileReports.h"
#include "analysis/ReportRows.h"
#include "log/SharedRoutines.h"
#include "pascal/source/PasFile.h"

namespace korvane {

// Six entries, as many as the levels 0 to 5 that BuildProcessTree assigns, so their order matters.
// This palette and the next differ only in the last entry.
const std::vector<TkvRowStyle> kPaletteU = {{false, true, kBlack},  {false, true, kNavy},
                                            {false, false, kBlack}, {false, false, kGray},
                                            {false, false, kNavy},  {false, false, kMaroon}};
const std::vector<TkvRowStyle> kPaletteF = {{false, true, kBlack},  {false, true, kNavy},
                                            {false, false, kBlack}, {false, false, kGray},
                                            {false, false, kNavy},  {false, true, kMaroon}};
const std::vector<TkvRowStyle> kPaletteM = {{false, true, kBlack},  {false, false, kNavy},
                                            {false, false, kBlack}, {false, false, kMaroon},
                                            {true, false, kBlack},  {true, false, kBlack}};

namespace {

using Text = std::function<std::string(const TkvReportRow&)>;
using Compare = std::function<int(const TkvReportRow&, const TkvReportRow&)>;

const TFileNodeRec& R(const TkvReportRow& aRow) {
  return FileRec(aRow);
}

// Zero and negative values give an empty text, which keeps cells without a figure blank.
std::string Grouped(int64_t aValue) {
  return aValue > 0 ? FormatThousands(aValue) : std::string();
}

template <class T>
int Order(T a, T b) {
  // Compared instead of subtracted, since the difference of two large values of opposite sign
  // could overflow.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A number column: grouped, blank at 0, sorted by the number.
TkvReportColumn NumberColumn(std::string aHeader, int32_t aPosition,
                             int32_t (*aField)(const TFileNodeRec&)) {
  // The functions capture aField by value, so they stay valid after this call returns. Comparing
  // the numbers puts 900 before 1,000, which the shown texts would not do.
  return {std::move(aHeader),
          aPosition,
          true,
          TkvAlign::Left,
          [aField](const TkvReportRow& r) { return Grouped(aField(R(r))); },
          [aField](const TkvReportRow& a, const TkvReportRow& b) {
            return Order(aField(R(a)), aField(R(b)));
          },
          {},
          kBlack,
          kBlack,
          true};
}

// A text column sorted by `aKey`, case ignored.
TkvReportColumn TextColumn(std::string aHeader, int32_t aPosition, Text aText, Text aKey) {
  // Text and key are separate so that a column can show one thing and sort by another, as the
  // location column of the units view does.
  return {std::move(aHeader),
          aPosition,
          true,
          TkvAlign::Left,
          std::move(aText),
          [aKey](const TkvReportRow& a, const TkvReportRow& b) {
            return CompareText(aKey(a), aKey(b));
          }};
}

TkvReportColumn NameColumn(int32_t aPosition) {
  Text name = [](const TkvReportRow& r) { return R(r).Name; };
  return TextColumn("File Name", aPosition, name, name);
}

std::string FolderOfFile(const TkvReportRow& aRow) {
  return ExtractFilePath(R(aRow).FileName);
}

// The folder of the compiled unit for a file made from one.
std::string FolderOfSource(const TkvReportRow& aRow) {
  const TFileNodeRec& rec = R(aRow);
  // PasFile is null on rows whose file was not loaded, so it is tested first and such rows fall
  // back to their own file name.
  if (rec.PasFile && rec.PasFile->IsDecompiledDCU) return ExtractFilePath(rec.PasFile->FileDCU);
  return ExtractFilePath(rec.FileName);
}

std::string ProcessFolder(const TkvReportRow& aRow) {
  const TFileNodeRec& rec = R(aRow);
  // The process builder copies the flag and the compiled unit's path into the record, so the file
  // object is not needed here.
  return ExtractFilePath(rec.IsDecompiled ? rec.FileDCU : rec.FileName);
}

std::string CountSuffix(const TkvReportRow& aRow) {
  const int32_t count = R(aRow).Count;
  // A count of 12 gives "[12]"; rows without a count get no suffix.
  if (count <= 0) return {};
  std::string text = "[";
  text += std::to_string(count);
  text += ']';
  return text;
}

int32_t LevelField(const TkvReportRow& aRow) {
  return R(aRow).Level;
}

int32_t LocField(const TFileNodeRec& rec) {
  return rec.Loc;
}
int32_t CountField(const TFileNodeRec& rec) {
  return rec.Count;
}
int32_t RefCountField(const TFileNodeRec& rec) {
  return rec.RefCount;
}
int32_t SequenceField(const TFileNodeRec& rec) {
  return rec.Sequence;
}

// Larger reference counts first, then names; headings stay where they are.
int CompareMissing(const TkvReportRow& a, const TkvReportRow& b) {
  // A pair with a heading in it compares equal, so neither its count nor its name can move it.
  if (R(a).Meta || R(b).Meta) return 0;
  // The larger count is ordered first by the comparison itself: 5 references come before 2, and
  // equal counts fall through to the name.
  if (R(a).RefCount != R(b).RefCount) return R(a).RefCount > R(b).RefCount ? -1 : 1;
  return CompareText(R(a).Name, R(b).Name);
}

// The share of the file parsed, as a bar with its percentage; all rows sort equal.
TkvReportColumn ProgressColumn() {
  TkvReportColumn column{"Progress",
                         3,
                         true,
                         TkvAlign::Left,
                         [](const TkvReportRow& r) { return ProcessProgressText(R(r)); },
                         [](const TkvReportRow&, const TkvReportRow&) { return 0; }};
  column.BarOf = [](const TkvReportRow& r) {
    // A row without lines gives -1 instead of the 0.0 that ProcessProgressFraction returns, which
    // keeps it distinct from a file that is not begun.
    return R(r).Count > 0 ? ProcessProgressFraction(R(r)) : -1.0;
  };
  column.BarOuter = kProgressOuter;
  column.BarInner = kProgressInner;
  return column;
}

}  // namespace

std::string ProcessProgressText(const TFileNodeRec& aRec) {
  // Also keeps the division below from a zero divisor.
  if (aRec.Count <= 0) return {};
  const double exact = double(aRec.Loc) / double(aRec.Count) * 100.0 + 0.5;
  // Rounded to the nearest integer, a half to the even neighbour.
  const double floor = std::floor(exact);
  const double rest = exact - floor;
  double rounded = rest > 0.5 ? floor + 1 : floor;
  if (rest == 0.5 && std::fmod(floor, 2.0) != 0.0) rounded = floor + 1;
  // The line reached may lie beyond the line count, so the figure is capped: 120 of 100 still
  // reads 100%.
  const long percent = std::min(100L, static_cast<long>(rounded));
  return std::to_string(percent) + "%";
}

double ProcessProgressFraction(const TFileNodeRec& aRec) {
  if (aRec.Count <= 0) return 0.0;
  // Held within the cell at both ends: 50 of 200 gives 0.25, and 300 of 200 gives 1.0.
  return std::clamp(double(aRec.Loc) / double(aRec.Count), 0.0, 1.0);
}

void SetUpProcessView(TkvReportTree& vst) {
  TkvReportColumn sequence = NumberColumn("Sequence", 0, SequenceField);
  sequence.Alignment = TkvAlign::Center;
  TkvReportColumn lineNum = NumberColumn("Line Num", 5, LocField);
  lineNum.Visible = false;
  Text type = [](const TkvReportRow& r) { return R(r).FileType; };
  // The order in this list is not the order on screen, which the position argument sets: the name
  // stands first here but has position 1, behind the sequence at 0.
  vst.Columns = {NameColumn(1),
                 sequence,
                 NumberColumn("Lines of Code", 4, CountField),
                 lineNum,
                 TextColumn("Location", 6, ProcessFolder, ProcessFolder),
                 TextColumn("Type", 2, type, type),
                 ProgressColumn()};
  vst.Palette = kPaletteU;
  vst.LevelOf = LevelField;
  vst.SetSort(1, TkvSortDirection::Ascending);
}

void SetUpUnitsView(TkvReportTree& vst) {
  vst.Columns = {NameColumn(0), NumberColumn("Lines of Code", 1, LocField),
                 NumberColumn("References", 2, RefCountField),
                 TextColumn("Location", 3, FolderOfFile, FolderOfSource)};
  vst.Palette = kPaletteU;
  vst.LevelOf = LevelField;
  vst.StaticTextOf = CountSuffix;
  vst.SetSort(2, TkvSortDirection::Descending);
}

void SetUpCategoryView(TkvReportTree& vst, bool aSorted) {
  vst.Columns = {NameColumn(0), NumberColumn("Lines of Code", 2, LocField),
                 NumberColumn("References", 3, RefCountField),
                 TextColumn("Location", 1, FolderOfSource, FolderOfSource)};
  vst.Palette = kPaletteF;
  vst.LevelOf = LevelField;
  vst.StaticTextOf = CountSuffix;
  // The four category trees share one set of handlers.
  vst.SetHandlerName("vstLocal");
  // Without the flag no sort is set here.
  if (aSorted) vst.SetSort(0, TkvSortDirection::Ascending);
}

void SetUpMissView(TkvReportTree& vst) {
  vst.Columns = {NameColumn(0), NumberColumn("References", 1, RefCountField)};
  // Both columns get the same comparison, replacing their own, so the choice of sort column does
  // not change how rows compare.
  for (TkvReportColumn& column : vst.Columns) column.Compare = CompareMissing;
  vst.Palette = kPaletteM;
  vst.LevelOf = LevelField;
  vst.StaticTextOf = CountSuffix;
}

}  // namespace korvane
