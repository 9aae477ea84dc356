/*
 * Keeps report rows in a tree that owns them, finds them by case-folded path and name keys, sorts
 * siblings and writes the tree as indented text. Rows enter through Attach and can be looked up
 * once SetPathKey or SetNameKey has filed them in the index maps. Appending, clearing and sort
 * changes go through a counted update, whose outermost end sorts the rows before the listener is
 * told. Look-ups rank several matches by FIndex, which sorting renumbers, so the winner follows
 * the current order. The maps and the focus hold plain pointers to rows owned by FRows.
 */
#include "analysis/ReportTree.h"

#include <algorithm>
#include <exception>

#include "log/CaseText.h"
#include "log/KvDisplay.h"

namespace korvane {

namespace {

// Folds only A to Z, whatever the locale; bytes of multi-byte characters pass unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

void EraseFrom(std::vector<TkvReportRow*>& aBucket, const TkvReportRow* aRow) {
  aBucket.erase(std::remove(aBucket.begin(), aBucket.end(), aRow), aBucket.end());
}

// The row's ancestors from the top-level row down to the row itself.
std::vector<const TkvReportRow*> Lineage(const TkvReportRow* aRow) {
  std::vector<const TkvReportRow*> chain;
  // The root has no parent, so it is left out of every chain and its own chain is empty.
  for (; aRow && aRow->Parent(); aRow = aRow->Parent()) chain.push_back(aRow);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

// The first differing byte after folding decides; when one text is a prefix of the other the
// shorter sorts first, so "Ab" against "abc" gives -1.
int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared unsigned, so bytes above 127 sort after ASCII even where char is signed.
    const auto ca = static_cast<unsigned char>(Lower(a[i]));
    const auto cb = static_cast<unsigned char>(Lower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

size_t TkvReportTree::ChildKeyHash::operator()(const ChildKey& aKey) const {
  // A collision costs only time, since ChildKey's equality still compares both the parent and the
  // name.
  return std::hash<std::string>()(aKey.Name) ^ (std::hash<const void*>()(aKey.Parent) << 1);
}

// FHandlerName copies FName, not the moved-from parameter; this relies on FName being declared
// first.
TkvReportTree::TkvReportTree(std::string aName) : FName(std::move(aName)), FHandlerName(FName) {}

TkvReportTree::~TkvReportTree() = default;

std::string TkvReportTree::CellText(const TkvReportRow& aRow, size_t aColumn) const {
  // A column without a Text function shows blank; calling an empty std::function would throw.
  if (aColumn >= Columns.size() || !Columns[aColumn].Text) return {};
  return Columns[aColumn].Text(aRow);
}

double TkvReportTree::CellBar(const TkvReportRow& aRow, size_t aColumn) const {
  if (aColumn >= Columns.size() || !Columns[aColumn].BarOf) return -1.0;
  return Columns[aColumn].BarOf(aRow);
}

std::string TkvReportTree::StaticText(const TkvReportRow& aRow) const {
  return StaticTextOf ? StaticTextOf(aRow) : std::string();
}

std::string TkvReportTree::Hint(const TkvReportRow& aRow) const {
  return HintOf ? HintOf(aRow) : std::string();
}

TkvRowStyle TkvReportTree::StyleOf(const TkvReportRow& aRow) const {
  const int32_t level = LevelOf ? LevelOf(aRow) : -1;
  // The sign is tested before the cast, because a negative level would turn into a huge index.
  // Without LevelOf the level is -1, so the row takes the normal font.
  if (level < 0 || static_cast<size_t>(level) >= Palette.size()) return {true, false, kBlack};
  return Palette[static_cast<size_t>(level)];
}

std::vector<size_t> TkvReportTree::DisplayOrder() const {
  std::vector<size_t> order;
  for (size_t i = 0; i < Columns.size(); ++i)
    if (Columns[i].Visible) order.push_back(i);
  // Stable, so columns sharing a Position stay in index order: positions 2, 0, 0 give the order 1,
  // 2, 0.
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return Columns[a].Position < Columns[b].Position;
  });
  return order;
}

void TkvReportTree::Attach(TkvReportRow* aParent, std::unique_ptr<TkvReportRow> aRow) {
  if (!aParent) aParent = &FRoot;
  TkvReportRow* row = aRow.get();
  // Ownership moves to FRows here; the parent's child list, the indexes and the focus keep plain
  // pointers.
  FRows.push_back(std::move(aRow));
  row->FParent = aParent;
  row->FDepth = aParent->FDepth + 1;
  row->FIndex = static_cast<int32_t>(aParent->FChildren.size());
  aParent->FChildren.push_back(row);
  // Every ancestor up to and including the root gains one, which keeps DescendantCount a plain
  // read.
  for (TkvReportRow* up = aParent; up; up = up->FParent) ++up->FDescendants;
  // Outside an update every append re-sorts, so bulk appends belong inside one.
  BeginUpdate();
  EndUpdate();
}

void TkvReportTree::Clear() {
  BeginUpdate();
  // The indexes, the focus and the root's child list go before FRows, so none of them points at a
  // freed row.
  FByPath.clear();
  FByName.clear();
  FByTopPath.clear();
  FFocused = nullptr;
  FRoot.FChildren.clear();
  FRoot.FDescendants = 0;
  FRows.clear();
  EndUpdate();
}

void TkvReportTree::SetPathKey(TkvReportRow* aRow, std::string_view aKey) {
  std::string key = FoldCase(aKey);
  // An unchanged key returns early, which also keeps a row from being filed twice in one bucket.
  if (key == aRow->FPathKey) return;
  const TkvReportRow* top = TopOf(aRow);
  // A non-empty FPathKey means the row is in both path maps, so the finds below are used without
  // an end check. Both maps must be changed together to keep that true.
  if (!aRow->FPathKey.empty()) {
    auto it = FByPath.find(aRow->FPathKey);
    EraseFrom(it->second, aRow);
    if (it->second.empty()) FByPath.erase(it);
    auto byTop = FByTopPath.find(ChildKey{top, aRow->FPathKey});
    EraseFrom(byTop->second, aRow);
    if (byTop->second.empty()) FByTopPath.erase(byTop);
  }
  aRow->FPathKey = std::move(key);
  if (aRow->FPathKey.empty()) return;
  FByPath[aRow->FPathKey].push_back(aRow);
  FByTopPath[ChildKey{top, aRow->FPathKey}].push_back(aRow);
}

void TkvReportTree::SetNameKey(TkvReportRow* aRow, std::string_view aKey) {
  std::string key = FoldCase(aKey);
  if (key == aRow->FNameKey) return;
  if (!aRow->FNameKey.empty()) {
    // The entry is filed under the row's parent and old key, so it must be taken out before
    // FNameKey changes.
    auto it = FByName.find(ChildKey{aRow->FParent, aRow->FNameKey});
    EraseFrom(it->second, aRow);
    if (it->second.empty()) FByName.erase(it);
  }
  aRow->FNameKey = std::move(key);
  if (!aRow->FNameKey.empty()) FByName[ChildKey{aRow->FParent, aRow->FNameKey}].push_back(aRow);
}

bool TkvReportTree::Precedes(const TkvReportRow* a, const TkvReportRow* b) {
  const auto la = Lineage(a);
  const auto lb = Lineage(b);
  const size_t n = std::min(la.size(), lb.size());
  // The first ancestors that differ are siblings, so their FIndex values can be compared. For
  // index paths 0/2 and 0/1/5 the second step compares 2 with 1, and the latter comes first.
  for (size_t i = 0; i < n; ++i)
    if (la[i] != lb[i]) return la[i]->FIndex < lb[i]->FIndex;
  // One chain contains the other, so the shorter belongs to the ancestor, which pre-order visits
  // first. A row does not precede itself.
  return la.size() < lb.size();
}

const TkvReportRow* TkvReportTree::TopOf(const TkvReportRow* aRow) const {
  while (aRow->FParent && aRow->FParent != &FRoot) aRow = aRow->FParent;
  return aRow;
}

bool TkvReportTree::IsWithin(const TkvReportRow* aRow, const TkvReportRow* aStart) {
  for (; aRow; aRow = aRow->FParent)
    if (aRow == aStart) return true;
  return false;
}

TkvReportRow* TkvReportTree::FindByPath(
    const TkvReportRow* aStart, std::string_view aKey,
    const std::function<bool(const TkvReportRow&)>& aAccept) const {
  if (aKey.empty()) return nullptr;
  if (!aStart) aStart = &FRoot;
  const std::vector<TkvReportRow*>* rows = nullptr;
  // A search from the root uses the map over all rows; one from lower down takes the bucket of its
  // top-level row and still needs the IsWithin test below.
  if (aStart == &FRoot) {
    auto it = FByPath.find(FoldCase(aKey));
    if (it != FByPath.end()) rows = &it->second;
  } else {
    auto it = FByTopPath.find(ChildKey{TopOf(aStart), FoldCase(aKey)});
    if (it != FByTopPath.end()) rows = &it->second;
  }
  if (!rows) return nullptr;
  TkvReportRow* best = nullptr;
  for (TkvReportRow* row : *rows) {
    if (aAccept && !aAccept(*row)) continue;
    if (aStart != &FRoot && !IsWithin(row, aStart)) continue;
    // Buckets are in filing order, which sorting does not follow, so every accepted match is
    // compared rather than taking the first.
    if (!best || Precedes(row, best)) best = row;
  }
  return best;
}

TkvReportRow* TkvReportTree::FindChildByName(
    const TkvReportRow* aParent, std::string_view aKey,
    const std::function<bool(const TkvReportRow&)>& aAccept) const {
  if (aKey.empty()) return nullptr;
  auto it = FByName.find(ChildKey{aParent ? aParent : &FRoot, FoldCase(aKey)});
  if (it == FByName.end()) return nullptr;
  TkvReportRow* best = nullptr;
  for (TkvReportRow* row : it->second)
    if ((!best || row->FIndex < best->FIndex) && (!aAccept || aAccept(*row))) best = row;
  return best;
}

void TkvReportTree::FullExpand() {
  for (auto& row : FRows) row->FExpanded = true;
}

void TkvReportTree::FocusRow(TkvReportRow* aRow) {
  // nullptr clears the focus and leaves every expansion as it is.
  FFocused = aRow;
  for (TkvReportRow* up = aRow ? aRow->FParent : nullptr; up && up != &FRoot; up = up->FParent)
    up->FExpanded = true;
}

void TkvReportTree::SetSort(int32_t aColumn, TkvSortDirection aDirection) {
  FSortColumn = aColumn;
  FSortDirection = aDirection;
  // The empty update does the sorting and the notices; inside an outer update both wait for its
  // end.
  BeginUpdate();
  EndUpdate();
}

void TkvReportTree::HeaderClick(int32_t aColumn) {
  // A new column inherits the current direction: clicking column 2 while column 1 sorts descending
  // sorts column 2 descending.
  TkvSortDirection direction = FSortDirection;
  if (aColumn == FSortColumn)
    direction = direction == TkvSortDirection::Ascending ? TkvSortDirection::Descending
                                                         : TkvSortDirection::Ascending;
  SetSort(aColumn, direction);
}

std::string TkvReportTree::SortAll() {
  // With no valid sort column, or one without Compare, the children keep their present order and
  // no failure is reported.
  if (FSortColumn < 0 || static_cast<size_t>(FSortColumn) >= Columns.size()) return {};
  const auto& compare = Columns[static_cast<size_t>(FSortColumn)].Compare;
  if (!compare) return {};
  const bool ascending = FSortDirection == TkvSortDirection::Ascending;
  std::string failure;
  auto less = [&compare, ascending, &failure](const TkvReportRow* a, const TkvReportRow* b) {
    try {
      const int c = compare(*a, *b);
      // Descending tests the opposite sign instead of reversing the result, so equal rows keep
      // their relative order in both directions.
      return ascending ? c < 0 : c > 0;
    } catch (const std::exception& e) {
      // Only the first failure is kept, so one bad column does not log a line per comparison.
      if (failure.empty()) failure = e.what();
      return false;
    }
  };
  // The root is not in FRows, so its children are sorted separately.
  SortChildren(&FRoot, less);
  for (auto& row : FRows)
    if (row->FChildren.size() > 1) SortChildren(row.get(), less);
  return failure;
}

void TkvReportTree::SortChildren(
    TkvReportRow* aRow,
    const std::function<bool(const TkvReportRow*, const TkvReportRow*)>& aLess) {
  auto& children = aRow->FChildren;
  std::stable_sort(children.begin(), children.end(), aLess);
  // FIndex must match the position in the list again, since Precedes and FindChildByName decide by
  // it.
  for (size_t i = 0; i < children.size(); ++i) children[i]->FIndex = static_cast<int32_t>(i);
}

void TkvReportTree::BeginUpdate() {
  if (FUpdateCount++ == 0) Notify(true);
}

void TkvReportTree::EndUpdate() {
  // An unmatched call is ignored, and inner ends only count down.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  const std::string failure = SortAll();
  Notify(false);
  // Logged once the tree is whole again: logging lets the event loop run.
  if (!failure.empty() && FDisplay && FDisplay->Passes(DISPLAY_TYPE::dsWarning))
    FDisplay->Display(FHandlerName + "CompareNodes: " + failure, DISPLAY_TYPE::dsWarning);
}

void TkvReportTree::Notify(bool aBefore) {
  if (!FListener) return;
  if (aBefore)
    FListener->TreeAboutToChange(*this);
  else
    FListener->TreeChanged(*this);
}

namespace {

void WriteRows(const TkvReportTree& aTree, const TkvReportRow& aParent,
               const std::vector<size_t>& aFurther, std::string& aOut) {
  for (const TkvReportRow* row : aParent.Children()) {
    // Only children are written, so the root's depth of -1 never reaches the cast; depth 2 gives 8
    // blanks.
    aOut.append(static_cast<size_t>(row->Depth()) * 4, ' ');
    aOut += aTree.CellText(*row, 0);
    if (const std::string suffix = aTree.StaticText(*row); !suffix.empty()) {
      aOut += ' ';
      aOut += suffix;
    }
    for (size_t column : aFurther) {
      aOut += '\t';
      aOut += aTree.CellText(*row, column);
    }
    aOut += '\n';
    WriteRows(aTree, *row, aFurther, aOut);
  }
}

}  // namespace

void WriteReportText(const TkvReportTree& aTree, std::string& aOut) {
  std::vector<size_t> further = aTree.DisplayOrder();
  // Column 0 already leads each line, whatever its Position or visibility, so it is taken out here
  // to avoid printing it twice.
  further.erase(std::remove(further.begin(), further.end(), size_t{0}), further.end());
  WriteRows(aTree, *aTree.Root(), further, aOut);
}

}  // namespace korvane
