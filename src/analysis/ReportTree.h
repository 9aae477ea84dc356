#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvane {

class TKVDisplay;
class TkvReportTree;

struct TkvRgb {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
  friend bool operator==(const TkvRgb&, const TkvRgb&) = default;
};

inline constexpr TkvRgb kBlack{0, 0, 0};
inline constexpr TkvRgb kNavy{0, 0, 128};
inline constexpr TkvRgb kGray{128, 128, 128};
inline constexpr TkvRgb kMaroon{128, 0, 0};
inline constexpr TkvRgb kRed{255, 0, 0};
inline constexpr TkvRgb kWhite{255, 255, 255};
inline constexpr TkvRgb kBlue{0, 0, 255};
inline constexpr TkvRgb kSkyBlue{166, 202, 240};

// How a row of one level is drawn. `NormalFont` rows take the tree's own
// font and colour; the other two fields then mean nothing.
struct TkvRowStyle {
  bool NormalFont = false;
  bool Bold = false;
  TkvRgb Color = kBlack;
  friend bool operator==(const TkvRowStyle&, const TkvRowStyle&) = default;
};

enum class TkvAlign : uint8_t { Left, Center, Right };
enum class TkvSortDirection : uint8_t { Ascending, Descending };

// One row of a report tree. Rows are owned by their tree and never move, so
// a view may keep plain pointers to them until the tree is cleared.
class TkvReportRow {
 public:
  TkvReportRow() = default;
  virtual ~TkvReportRow() = default;
  TkvReportRow(const TkvReportRow&) = delete;
  TkvReportRow& operator=(const TkvReportRow&) = delete;

  // nullptr for the tree's invisible root.
  TkvReportRow* Parent() const { return FParent; }
  size_t ChildCount() const { return FChildren.size(); }
  TkvReportRow* Child(size_t aIndex) const { return FChildren[aIndex]; }
  const std::vector<TkvReportRow*>& Children() const { return FChildren; }
  // Position among the siblings in their current (sorted) order.
  int32_t Index() const { return FIndex; }
  // 0 for a top-level row, -1 for the root.
  int32_t Depth() const { return FDepth; }
  // Rows anywhere below this one.
  size_t DescendantCount() const { return FDescendants; }
  bool Expanded() const { return FExpanded; }

 private:
  friend class TkvReportTree;
  TkvReportRow* FParent = nullptr;
  std::vector<TkvReportRow*> FChildren;
  int32_t FIndex = 0;
  int32_t FDepth = -1;
  size_t FDescendants = 0;
  bool FExpanded = false;
  // Case-folded look-up keys; empty keys are not indexed.
  std::string FPathKey;
  std::string FNameKey;
};

// A row carrying a record of the tree's row type.
template <class TRec>
class TkvRecordRow final : public TkvReportRow {
 public:
  TRec Rec{};
};

// The record of a row made by AddRow<TRec>; the caller knows the tree's type.
template <class TRec>
TRec& RecordOf(TkvReportRow& aRow) {
  return static_cast<TkvRecordRow<TRec>&>(aRow).Rec;
}
template <class TRec>
const TRec& RecordOf(const TkvReportRow& aRow) {
  return static_cast<const TkvRecordRow<TRec>&>(aRow).Rec;
}

struct TkvReportColumn {
  std::string Header;
  // Display order, left to right.
  int32_t Position = 0;
  bool Visible = true;
  TkvAlign Alignment = TkvAlign::Left;
  std::function<std::string(const TkvReportRow&)> Text;
  // Below, at or above 0 as the first row sorts before, with or after the
  // second in ascending order; empty for a column that does not sort.
  std::function<int(const TkvReportRow&, const TkvReportRow&)> Compare;
  // A bar drawn under the cell's text across this share of the cell's width
  // (0..1), in BarOuter with a BarInner core; empty, or below 0, for none.
  std::function<double(const TkvReportRow&)> BarOf = {};
  TkvRgb BarOuter = kBlack;
  TkvRgb BarInner = kBlack;
  // The cells are numbers grouped by thousands (machine-readable output
  // gives them as numbers).
  bool Numeric = false;
  // A text the column is shown at least as wide as; empty for none.
  std::string WidthSample = {};
};

// Told around every change of a tree, so that a view redraws once per build.
class TkvReportTreeListener {
 public:
  virtual ~TkvReportTreeListener() = default;
  virtual void TreeAboutToChange(const TkvReportTree& aTree) = 0;
  virtual void TreeChanged(const TkvReportTree& aTree) = 0;
};

// A tree of report rows with its columns, row colours and sort order as
// data, so that any widget can present it and tests and the command line
// can read it. Rows are found by case-blind path or name keys through an
// index; siblings are kept sorted by the sort column once per update.
class TkvReportTree {
 public:
  static constexpr int32_t kNoColumn = -1;

  explicit TkvReportTree(std::string aName);
  ~TkvReportTree();
  TkvReportTree(const TkvReportTree&) = delete;
  TkvReportTree& operator=(const TkvReportTree&) = delete;

  const std::string& Name() const { return FName; }
  // The name its handlers log their failures under ("vstLocalGetText: "):
  // the tree's name unless several trees share one set of handlers.
  const std::string& HandlerName() const { return FHandlerName; }
  void SetHandlerName(std::string aName) { FHandlerName = std::move(aName); }
  // Where row helpers and handlers report their failures; may be nullptr.
  TKVDisplay* Display() const { return FDisplay; }
  void SetDisplay(TKVDisplay* aDisplay) { FDisplay = aDisplay; }
  void SetListener(TkvReportTreeListener* aListener) { FListener = aListener; }

  // Presentation.
  std::vector<TkvReportColumn> Columns;
  // Styles by row level; a level outside the table takes the normal font.
  std::vector<TkvRowStyle> Palette;
  std::function<int32_t(const TkvReportRow&)> LevelOf;
  // The text drawn after the first column's text ("" for none), in StaticColor.
  std::function<std::string(const TkvReportRow&)> StaticTextOf;
  TkvRgb StaticColor = kRed;
  // The row's tooltip ("" for none).
  std::function<std::string(const TkvReportRow&)> HintOf;
  std::string CellText(const TkvReportRow& aRow, size_t aColumn) const;
  // The share of the cell its bar covers, below 0 for no bar.
  double CellBar(const TkvReportRow& aRow, size_t aColumn) const;
  std::string StaticText(const TkvReportRow& aRow) const;
  std::string Hint(const TkvReportRow& aRow) const;
  TkvRowStyle StyleOf(const TkvReportRow& aRow) const;
  // Visible column indexes in display order.
  std::vector<size_t> DisplayOrder() const;

  // Rows.
  TkvReportRow* Root() { return &FRoot; }
  const TkvReportRow* Root() const { return &FRoot; }
  // Rows of the tree, the root not counted.
  size_t RowCount() const { return FRows.size(); }
  template <class TRec>
  TkvRecordRow<TRec>* AddRow(TkvReportRow* aParent) {
    auto row = std::make_unique<TkvRecordRow<TRec>>();
    auto* raw = row.get();
    Attach(aParent, std::move(row));
    return raw;
  }
  // Frees every row.
  void Clear();

  // Keys the row is found by; compared blind to ASCII case.
  void SetPathKey(TkvReportRow* aRow, std::string_view aKey);
  void SetNameKey(TkvReportRow* aRow, std::string_view aKey);
  // The first row in pre-order of the subtree from `aStart` (itself
  // included) whose path key is `aKey` and that `aAccept` takes (any when
  // empty); nullptr for none or an empty key.
  TkvReportRow* FindByPath(const TkvReportRow* aStart, std::string_view aKey,
                           const std::function<bool(const TkvReportRow&)>& aAccept = {}) const;
  // The first child of `aParent` whose name key is `aKey` and that `aAccept`
  // takes (any when empty).
  TkvReportRow* FindChildByName(const TkvReportRow* aParent, std::string_view aKey,
                                const std::function<bool(const TkvReportRow&)>& aAccept = {}) const;

  // Expansion and focus, which views follow.
  void SetExpanded(TkvReportRow* aRow, bool aExpanded) { aRow->FExpanded = aExpanded; }
  void FullExpand();
  TkvReportRow* FocusedRow() const { return FFocused; }
  // Focuses the row and expands its ancestors so that it can be seen.
  void FocusRow(TkvReportRow* aRow);

  // Sorting: kNoColumn keeps insertion order.
  int32_t SortColumn() const { return FSortColumn; }
  TkvSortDirection SortDirection() const { return FSortDirection; }
  void SetSort(int32_t aColumn, TkvSortDirection aDirection);
  // A header click: the column becomes the sort column; on the sort column
  // the direction turns round.
  void HeaderClick(int32_t aColumn);

  // Changes between BeginUpdate and the matching EndUpdate are sorted and
  // announced once, when the outermost EndUpdate runs.
  void BeginUpdate();
  void EndUpdate();

 private:
  struct ChildKey {
    const TkvReportRow* Parent;
    std::string Name;
    bool operator==(const ChildKey&) const = default;
  };
  struct ChildKeyHash {
    size_t operator()(const ChildKey& aKey) const;
  };

  void Attach(TkvReportRow* aParent, std::unique_ptr<TkvReportRow> aRow);
  // Sorts every row's children; returns why a comparison failed ("" when
  // none did). A failing comparison counts as equal.
  std::string SortAll();
  void SortChildren(TkvReportRow* aRow,
                    const std::function<bool(const TkvReportRow*, const TkvReportRow*)>& aLess);
  void Notify(bool aBefore);
  // Whether `a` comes before `b` in pre-order.
  static bool Precedes(const TkvReportRow* a, const TkvReportRow* b);
  static bool IsWithin(const TkvReportRow* aRow, const TkvReportRow* aStart);
  // The row's ancestor at the top level (the row itself at the top).
  const TkvReportRow* TopOf(const TkvReportRow* aRow) const;

  std::string FName;
  std::string FHandlerName;
  TKVDisplay* FDisplay = nullptr;
  TkvReportTreeListener* FListener = nullptr;
  TkvReportRow FRoot;
  std::vector<std::unique_ptr<TkvReportRow>> FRows;
  std::unordered_map<std::string, std::vector<TkvReportRow*>> FByPath;
  std::unordered_map<ChildKey, std::vector<TkvReportRow*>, ChildKeyHash> FByName;
  // The same rows as FByPath, by top-level row: a search below one project
  // meets only that project's rows, however many projects share the file.
  std::unordered_map<ChildKey, std::vector<TkvReportRow*>, ChildKeyHash> FByTopPath;
  TkvReportRow* FFocused = nullptr;
  int32_t FSortColumn = kNoColumn;
  TkvSortDirection FSortDirection = TkvSortDirection::Ascending;
  int32_t FUpdateCount = 0;
};

// Appends the rows of `aTree` to `aOut` in tree order, one line each ending
// in "\n": four blanks per depth level, the first column's text followed by
// a blank and the row's static text when it has one (the "[n]" a view shows
// after the name), then a TAB and the text of each further visible column in
// display order.
void WriteReportText(const TkvReportTree& aTree, std::string& aOut);

// Case-blind ASCII comparison, below, at or above 0.
int CompareText(std::string_view a, std::string_view b);

// Holds a tree's update lock for a build, so that it sorts and redraws once.
class TkvUpdateLock {
 public:
  explicit TkvUpdateLock(TkvReportTree& vst) : FTree(vst) { FTree.BeginUpdate(); }
  ~TkvUpdateLock() { FTree.EndUpdate(); }
  TkvUpdateLock(const TkvUpdateLock&) = delete;
  TkvUpdateLock& operator=(const TkvUpdateLock&) = delete;

 private:
  TkvReportTree& FTree;
};

}  // namespace korvane
