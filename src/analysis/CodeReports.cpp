/*
 * Fills the report trees for referenced Pascal objects, undefined names and hard coded data from
 * the lists of a run. Each builder finds or makes its heading, walks the lists while moving the
 * gauge and yielding to the window, writes the counts into rows and hands the number of rows to
 * the summary. Objects and data are first merged in a TkvRowTally; undefined records go straight
 * to their rows. A builder can run again over a filled tree: rows are found again and their counts
 * renewed. The builders share FBuilding, which turns away a build asked for while another one
 * yields. The double-click handlers pass the texts of the focused row to callbacks of the owner.
 */
#include "analysis/CodeReports.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/FileReportsViews.h"
#include "analysis/ReportRows.h"
#include "analysis/SummaryTree.h"
#include "log/CaseText.h"
#include "log/KvDisplay.h"
#include "log/SharedRoutines.h"
#include "log/UiHooks.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

char Upper(char c) {
  // Letters outside a-z are left as they are, so the result does not depend on the locale.
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The sort order of these reports: a-z read as A-Z, then character codes.
int CompareUpper(std::string_view a, std::string_view b) {
  // The shared length is compared first, and on a tie the shorter text comes first: "Foo" against
  // "FOOBAR" is equal over three characters and gives -1.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so that bytes from 128 up sort after ASCII. As letters are raised to
    // upper case, '_' (95) sorts after 'Z' (90).
    const auto ca = static_cast<unsigned char>(Upper(a[i]));
    const auto cb = static_cast<unsigned char>(Upper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void LogHelperFailure(const TkvReportTree& vst, const char* aName, const std::exception& e) {
  // The helpers that are no class members have no display of their own and log through the one of
  // the tree they work on.
  TKVDisplay* display = vst.Display();
  if (display && display->Passes(DISPLAY_TYPE::dsError))
    display->Display(std::string(aName) + ": " + e.what(), DISPLAY_TYPE::dsError);
}

int32_t Clamped(int64_t aValue) {
  // Bounds the upper end alone: 3,000,000,000 becomes 2,147,483,647, and smaller values pass
  // unchanged. Sums are kept in 64 bits until they get here.
  return static_cast<int32_t>(std::min<int64_t>(aValue, std::numeric_limits<int32_t>::max()));
}

// Which object tree a class name goes to, by position in ObjectTrees().
enum TObjTree : size_t { kTypes, kVars, kConsts, kMembers, kMethods, kUnits, kOthers, kTreeCount };

// The order must follow TObjTree, as must ObjectTrees() and the summary list in
// BuildObjectRefList. The texts are also the names by which a later build finds its headings
// again.
const char* const kHeadings[kTreeCount] = {"Types",         "Variables", "Consts",
                                           "Class Members", "Methods",   "Class Properties",
                                           "Pascal Objects"};

TObjTree TreeOfClass(std::string_view aClassName) {
  // The table is built once, on the first call, and then serves each object of a build.
  static const std::unordered_map<std::string, TObjTree, TkvCaseBlindHash, TkvCaseBlindEqual>
      kByClass = {{"TkvPasType", kTypes},          {"TkvPasVar", kVars},
                  {"TkvPasParam", kVars},          {"TkvPasConst", kConsts},
                  {"TkvPasResource", kConsts},     {"TkvPasMember", kMembers},
                  {"TkvPasProperty", kMembers},    {"TkvPasBaseObject", kMembers},
                  {"TkvPasFunction", kMethods},    {"TkvPasProcedure", kMethods},
                  {"TkvPasConstructor", kMethods}, {"TkvPasDestructor", kMethods},
                  {"TkvPasUses", kUnits}};
  auto it = kByClass.find(aClassName);
  // A class that is not in the table, such as TkvPasOperator, goes to kOthers, so a new object
  // class shows up there until it gets an entry.
  return it == kByClass.end() ? kOthers : it->second;
}

// Case-blind FNV-1a over one part of a row's key, closed by a separator.
uint64_t HashPart(uint64_t aHash, std::string_view aText) {
  for (char c : aText) aHash = (aHash ^ static_cast<unsigned char>(Upper(c))) * 1099511628211ull;
  // The value 0x100 lies outside the range of a byte, so no character can stand for it: name "AB"
  // with type "C" feeds another sequence than "A" with "BC".
  return (aHash ^ 0x100u) * 1099511628211ull;
}

// Sums the reference counts of the objects that share a row, keeping the
// first object of each row in the order met, so that each row is found or
// made once per build instead of once per object. Objects are hashed by
// their texts and compared with the first object of their row, so no key
// text is built.
class TkvRowTally {
 public:
  struct Entry {
    size_t Tree;
    // Not owned. The objects must outlive the tally, which the builders keep as a local of one
    // build.
    const TkvPasBaseObject* First;
    // Kept in 64 bits, since many objects can add up in one row; the builders clamp it when they
    // write the row.
    int64_t RefCount;
    // The next entry whose texts hash alike.
    uint32_t Next;
  };

  // `aByNameOnly`: the data rows merge by name alone.
  void Add(size_t aTree, const TkvPasBaseObject& aObj, bool aByNameOnly) {
    // The tree position is mixed into the start value, so one name in two trees will normally lead
    // to two separate chains.
    uint64_t hash = HashPart(14695981039346656037ull ^ aTree, aObj.Name());
    if (!aByNameOnly) hash = HashPart(HashPart(hash, aObj.FType), aObj.FObjectType);
    // The index the new entry gets if the object turns out to need a row of its own.
    const auto next = static_cast<uint32_t>(FEntries.size());
    // For a hash not met before, this stores the new index. For a known hash it changes nothing
    // and gives the first entry of its chain.
    auto [it, added] = FIndex.try_emplace(hash, next);
    if (!added) {
      // Equal hashes do not prove equal texts, so the chain is walked and compared. If entries 0
      // and 3 share a hash, the index points to 0 and 0 points to 3; a third text with that hash
      // and index 5 is compared with both and then linked behind 3.
      for (uint32_t i = it->second;; i = FEntries[i].Next) {
        Entry& entry = FEntries[i];
        if (entry.Tree == aTree && SameRow(*entry.First, aObj, aByNameOnly)) {
          entry.RefCount += aObj.RefCount();
          // Merged into an existing row, so nothing is appended and the new index stays unused.
          return;
        }
        if (entry.Next == kNone) {
          // Linked before the entry exists; the push_back below fills exactly this position. The
          // order matters, because push_back may move the entries and leave the reference
          // dangling.
          entry.Next = next;
          break;
        }
      }
    }
    FEntries.push_back({aTree, &aObj, aObj.RefCount(), kNone});
  }
  const std::vector<Entry>& Entries() const { return FEntries; }
  // Room for `aCount` objects, at most one row each.
  void Reserve(size_t aCount) {
    // An upper bound, as merged objects need no entry. It spares rehashing and moving the entries
    // while they are added.
    FIndex.reserve(aCount);
    FEntries.reserve(aCount);
  }

 private:
  // Marks the end of a chain and therefore cannot serve as an index.
  static constexpr uint32_t kNone = UINT32_MAX;
  // Has to ignore the same differences as HashPart, namely case. Texts equal here but hashed apart
  // would end in two rows.
  static bool SameRow(const TkvPasBaseObject& a, const TkvPasBaseObject& b, bool aByNameOnly) {
    return CompareText(a.Name(), b.Name()) == 0 &&
           (aByNameOnly ||
            (CompareText(a.FType, b.FType) == 0 && CompareText(a.FObjectType, b.FObjectType) == 0));
  }

  std::vector<Entry> FEntries;
  // Maps a hash to the first entry of its chain; the others are reached through Next.
  std::unordered_map<uint64_t, uint32_t> FIndex;
};

const TObjNodeRec& O(const TkvReportRow& aRow) {
  return ObjRec(aRow);
}

int CompareNumbers(int32_t a, int32_t b) {
  // Compared rather than subtracted, as a difference of two int32_t values can overflow.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A text column of an object or data tree; a heading row sorts equal to all.
TkvReportColumn ObjTextColumn(const char* aHeader, int32_t aPosition, bool aVisible,
                              std::string TObjNodeRec::*aField) {
  // The lambdas copy the member pointer, so they stay valid after this function has returned.
  return {aHeader,
          aPosition,
          aVisible,
          TkvAlign::Left,
          [aField](const TkvReportRow& r) { return O(r).*aField; },
          [aField](const TkvReportRow& a, const TkvReportRow& b) {
            if (O(a).IsParent || O(b).IsParent) return 0;
            return CompareUpper(O(a).*aField, O(b).*aField);
          }};
}

TkvReportColumn ObjRefColumn(int32_t aPosition) {
  // Sorts by the number and not by the text shown; as text, "1,000" would come before "25".
  return {"Reference",
          aPosition,
          true,
          TkvAlign::Left,
          [](const TkvReportRow& r) { return FormatThousands(O(r).RefCount); },
          [](const TkvReportRow& a, const TkvReportRow& b) {
            if (O(a).IsParent || O(b).IsParent) return 0;
            return CompareNumbers(O(a).RefCount, O(b).RefCount);
          },
          {},
          kBlack,
          kBlack,
          true};
}

void SetUpObjectView(TkvReportTree& vst) {
  vst.SetHandlerName("vstObj");
  // The "Class" column is set up hidden. Moving a column here means adapting the index given to
  // SetSort below.
  vst.Columns = {ObjTextColumn("Object Name", 0, true, &TObjNodeRec::Name),
                 ObjTextColumn("Type", 1, true, &TObjNodeRec::FType),
                 ObjTextColumn("Class", 2, false, &TObjNodeRec::FClassName),
                 ObjTextColumn("Object Type", 3, true, &TObjNodeRec::FObjectType), ObjRefColumn(4)};
  vst.Palette = kPaletteM;
  vst.LevelOf = [](const TkvReportRow& r) { return O(r).Level; };
  // Index 4 is the "Reference" column, so the objects referred to most come first.
  vst.SetSort(4, TkvSortDirection::Descending);
}

void SetUpDataView(TkvReportTree& vst) {
  vst.Columns = {ObjTextColumn("Data", 0, true, &TObjNodeRec::Name),
                 ObjTextColumn("Type", 1, true, &TObjNodeRec::FObjectType), ObjRefColumn(2)};
  vst.Palette = kPaletteM;
  vst.LevelOf = [](const TkvReportRow& r) { return O(r).Level; };
  vst.SetSort(2, TkvSortDirection::Descending);
}

void SetUpUndefView(TkvReportTree& vst) {
  // Rows of this tree hold file records and not object records, so they must be read with FileRec;
  // ObjRec belongs to the other trees.
  vst.Columns = {{"Object Name", 0, true, TkvAlign::Left,
                  [](const TkvReportRow& r) { return FileRec(r).Name; },
                  [](const TkvReportRow& a, const TkvReportRow& b) {
                    return CompareUpper(FileRec(a).Name, FileRec(b).Name);
                  }},
                 {"Reference",
                  1,
                  true,
                  TkvAlign::Left,
                  [](const TkvReportRow& r) {
                    // A count of zero is shown as an empty cell.
                    return FileRec(r).RefCount > 0 ? FormatThousands(FileRec(r).RefCount)
                                                   : std::string();
                  },
                  [](const TkvReportRow& a, const TkvReportRow& b) {
                    return CompareNumbers(FileRec(a).RefCount, FileRec(b).RefCount);
                  },
                  {},
                  kBlack,
                  kBlack,
                  true}};
  vst.StaticTextOf = [](const TkvReportRow& r) {
    // BuildUndefList sets Count on the heading, which then shows the number of records in brackets
    // behind its text; rows with no count show nothing.
    if (FileRec(r).Count <= 0) return std::string();
    std::string text(1, '[');
    text += FormatThousands(FileRec(r).Count);
    text += ']';
    return text;
  };
  vst.HintOf = [](const TkvReportRow& r) { return FileRec(r).FileName; };
  vst.Palette = kPaletteM;
  vst.LevelOf = [](const TkvReportRow& r) { return FileRec(r).Level; };
  vst.SetSort(1, TkvSortDirection::Descending);
}

}  // namespace

namespace {

// The first child of `aParentNode` named `aName` that `aAccept` takes. The
// name index holds no empty names, and the rows without a name (one per
// type and kind at most) are looked for among the children.
TkvReportRow* FindObjectChild(TkvReportTree& vst, TkvReportRow* aParentNode,
                              const std::string& aName,
                              const std::function<bool(const TkvReportRow&)>& aAccept = {}) {
  if (!aName.empty()) return vst.FindChildByName(aParentNode, aName, aAccept);
  // Without a parent the rows at the top level are searched.
  for (TkvReportRow* row : (aParentNode ? aParentNode : vst.Root())->Children())
    if (ObjRec(*row).Name.empty() && (!aAccept || aAccept(*row))) return row;
  return nullptr;
}

}  // namespace

TkvReportRow* FindObjectNodeByName(TkvReportTree& vst, TkvReportRow* aParentNode,
                                   const std::string& aName) {
  try {
    // Takes the first child of that name whatever its type, which suits headings and the data
    // rows. Object rows can share a name and need FindNodeByObjectNameType.
    return FindObjectChild(vst, aParentNode, aName);
  } catch (const std::exception& e) {
    LogHelperFailure(vst, "FindObjectNodeByName", e);
    return nullptr;
  }
}

TkvReportRow* FindNodeByObjectNameType(TkvReportTree& vst, TkvReportRow* aParentNode,
                                       const TkvPasBaseObject* aObj) {
  if (!aObj) return nullptr;
  try {
    // Rows of one name are few: the name index finds them, type and kind pick.
    return FindObjectChild(vst, aParentNode, aObj->Name(), [aObj](const TkvReportRow& row) {
      const TObjNodeRec& rec = ObjRec(row);
      return CompareText(rec.FType, aObj->FType) == 0 &&
             CompareText(rec.FObjectType, aObj->FObjectType) == 0;
    });
  } catch (const std::exception& e) {
    LogHelperFailure(vst, "FindNodeByObjectNameType", e);
    return nullptr;
  }
}

TkvReportRow* AddParent_ToPasObjectTree(TkvReportTree& vst, TkvReportRow* Node,
                                        const std::string& aText, int32_t aLevel) {
  try {
    TObjRow* row = vst.AddRow<TObjNodeRec>(Node);
    row->Rec.Name = aText;
    row->Rec.IsParent = true;
    row->Rec.Level = aLevel;
    // The look-ups go through the name index, so a heading without its key would not be found by
    // the next build, which would then add a second one.
    vst.SetNameKey(row, aText);
    return row;
  } catch (const std::exception& e) {
    LogHelperFailure(vst, "AddParent_ToPasObjectTree", e);
    return nullptr;
  }
}

TkvReportRow* AddItem_ToPasObjectTree(TkvReportTree& vst, TkvReportRow* Node,
                                      const TkvPasBaseObject* aObj, int32_t aLevel) {
  if (!aObj) return nullptr;
  try {
    TObjRow* row = vst.AddRow<TObjNodeRec>(Node);
    // The texts are copied into the row, so it stays readable after the object itself is gone.
    TObjNodeRec& rec = row->Rec;
    rec.Name = aObj->Name();
    rec.FType = aObj->FType;
    rec.FClassName = aObj->FClassName;
    rec.FObjectType = aObj->FObjectType;
    // The count of this one object; the builders replace it with the sum of the objects that share
    // the row.
    rec.RefCount = aObj->RefCount();
    rec.Level = aLevel;
    vst.SetNameKey(row, rec.Name);
    return row;
  } catch (const std::exception& e) {
    LogHelperFailure(vst, "AddItem_ToPasObjectTree", e);
    return nullptr;
  }
}

void ResetPasObjTreeCounters(TkvReportTree& vst, TkvReportRow* aParentNode) {
  try {
    TkvReportRow* start = aParentNode ? aParentNode : vst.Root();
    // Uses a list of pending rows instead of recursion, so the depth of the tree does not load the
    // call stack. The rows stay; just their counts go to zero.
    std::vector<TkvReportRow*> pending{start};
    while (!pending.empty()) {
      TkvReportRow* row = pending.back();
      pending.pop_back();
      // The root has no parent and is passed over, as it is no object row. A start row given by
      // the caller is reset along with those below it.
      if (row->Parent()) ObjRec(*row).RefCount = 0;
      pending.insert(pending.end(), row->Children().begin(), row->Children().end());
    }
  } catch (const std::exception& e) {
    LogHelperFailure(vst, "ResetPasObjTreeCounters", e);
  }
}

TkvCodeReports::TkvCodeReports(TkvSummaryTree* aSummary, TKVDisplay* aDisplay)
    : FSummary(aSummary), FDisplay(aDisplay) {
  // The object trees share one set of columns and differ in which classes BuildObjectRefList sends
  // to them.
  for (TkvReportTree* vst : ObjectTrees()) {
    vst->SetDisplay(aDisplay);
    SetUpObjectView(*vst);
  }
  vstData.SetDisplay(aDisplay);
  SetUpDataView(vstData);
  vstLeftUndef.SetDisplay(aDisplay);
  SetUpUndefView(vstLeftUndef);
}

void TkvCodeReports::LogError(const char* aBuilder, const std::exception& e) const {
  if (FDisplay && FDisplay->Passes(DISPLAY_TYPE::dsError))
    FDisplay->Display(std::string(aBuilder) + ": " + e.what(), DISPLAY_TYPE::dsError);
}

void TkvCodeReports::LogInfo(const std::string& aText) const {
  if (FDisplay && FDisplay->Passes(DISPLAY_TYPE::dsInfo))
    FDisplay->Display(aText, DISPLAY_TYPE::dsInfo);
}

void TkvCodeReports::ShowGauge(int32_t aMax) {
  // The progress display is optional; a build runs the same without one.
  if (Progress) Progress->ShowGauge(aMax);
}

void TkvCodeReports::HideGauge() {
  if (Progress) Progress->HideGauge();
}

void TkvCodeReports::SetSummaryCount(const TkvReportTree& vst, TNodeRec* aRec) {
  // One row is taken off for the heading: 41 rows are reported as 40. A tree with nothing but its
  // heading leaves the summary count as it was.
  if (aRec && vst.RowCount() > 1) aRec->Count = Clamped(int64_t(vst.RowCount()) - 1);
}

void TkvCodeReports::RepaintSummary() {
  if (FSummary) FSummary->Repaint();
}

void TkvCodeReports::Clear() {
  // The headings go too, so the next build makes them anew. The counts in the summary are not
  // touched.
  for (TkvReportTree* vst : ObjectTrees()) vst->Clear();
  vstLeftUndef.Clear();
  vstData.Clear();
}

void TkvCodeReports::BuildObjectRefList() {
  // YieldToUi below can let the window ask for another build while this one is still walking its
  // lists; such a call returns here at once.
  if (!Run || FBuilding) return;
  FBuilding = true;
  const std::array<TkvReportTree*, kTreeCount> trees = ObjectTrees();
  for (TkvReportTree* vst : trees) vst->BeginUpdate();
  try {
    // Rows of an earlier build are kept and counts are added to them, so without the reset a row
    // of 12 would show 24. Rows whose objects no longer occur remain with zero.
    for (TkvReportTree* vst : trees) ResetPasObjTreeCounters(*vst, nullptr);
    std::array<TkvReportRow*, kTreeCount> headings{};
    for (size_t t = 0; t < kTreeCount; ++t) {
      headings[t] = FindObjectNodeByName(*trees[t], nullptr, kHeadings[t]);
      if (!headings[t])
        headings[t] = AddParent_ToPasObjectTree(*trees[t], nullptr, kHeadings[t], 0);
    }
    const auto& files = Run->GlobalUnitList;
    // The position is the file index, so the range ends at the last one: 50 files give 49.
    ShowGauge(Clamped(int64_t(files.size()) - 1));
    TkvRowTally tally;
    size_t referred = 0;
    // A first pass that just counts, so that the tally can reserve its room once.
    for (const auto& file : files) referred += file->RefList.size();
    tally.Reserve(referred);
    for (size_t i = 0; i < files.size(); ++i) {
      for (const TkvPasBaseObject* obj : files[i]->RefList) {
        if (Progress) Progress->StepGauge(Clamped(int64_t(i)), "Updating Pascal Object Lists");
        // The loops hold iterators into the lists of the run, so whatever runs during this call
        // must not free files or change those lists.
        YieldToUi();
        if (obj) tally.Add(TreeOfClass(obj->FClassName), *obj, false);
      }
    }
    // Under a heading that had no rows every entry is new: the tally has
    // merged what would share a row already.
    std::array<bool, kTreeCount> wasEmpty{};
    // Must be taken before the first row is added, since from then on the child count says nothing
    // about earlier builds.
    for (size_t t = 0; t < kTreeCount; ++t)
      wasEmpty[t] = headings[t] && headings[t]->ChildCount() == 0;
    // Entries come in the order their first objects were met, and new rows are added in that
    // order.
    for (const TkvRowTally::Entry& entry : tally.Entries()) {
      YieldToUi();
      TkvReportTree& vst = *trees[entry.Tree];
      TkvReportRow* heading = headings[entry.Tree];
      // The entries of a heading that could not be made are dropped; a null parent would put them
      // at the top level.
      if (!heading) continue;
      TkvReportRow* row = nullptr;
      if (!wasEmpty[entry.Tree]) row = FindNodeByObjectNameType(vst, heading, entry.First);
      if (row) {
        // The row was reset to zero above, so the sum is the count of this build.
        ObjRec(*row).RefCount = Clamped(int64_t(ObjRec(*row).RefCount) + entry.RefCount);
      } else if ((row = AddItem_ToPasObjectTree(vst, heading, entry.First, 2))) {
        // Replaces the count copied from the first object: three objects with 2, 3 and 5
        // references give 10 and not 2.
        ObjRec(*row).RefCount = Clamped(entry.RefCount);
      }
    }
    if (FSummary) {
      // Has to list the summary rows in the order of TObjTree, because position t pairs each with
      // its tree.
      TNodeRec* const summary[kTreeCount] = {
          FSummary->rTypes,   FSummary->rVars,  FSummary->rConsts, FSummary->rMembers,
          FSummary->rMethods, FSummary->rUnits, FSummary->rOthers};
      for (size_t t = 0; t < kTreeCount; ++t) SetSummaryCount(*trees[t], summary[t]);
    }
  } catch (const std::exception& e) {
    LogError("BuildObjectRefList", e);
  }
  // The steps from here on stand outside the try, so a failed build also hides the gauge and ends
  // the updates it began.
  HideGauge();
  for (TkvReportTree* vst : trees) {
    vst->FullExpand();
    vst->EndUpdate();
  }
  RepaintSummary();
  // Cleared last. A path that left the method without reaching this would block the three builders
  // for good.
  FBuilding = false;
}

void TkvCodeReports::BuildUndefList() {
  if (!Run || FBuilding) return;
  FBuilding = true;
  vstLeftUndef.BeginUpdate();
  try {
    const TkvPasBaseObjectList* records = Run->GlobalUndefList.get();
    // Without records there is no heading, and the summary keeps its count.
    if (records && records->Count() > 0) {
      const char* kHeading = "Undefined Objects";
      TkvReportRow* heading = FindUnitNodeByName(vstLeftUndef, nullptr, kHeading);
      if (!heading) heading = AddParentToTreeList(vstLeftUndef, nullptr, kHeading, 0);
      if (heading) {
        ShowGauge(Clamped(int64_t(records->Count())));
        // The heading counts the records of the list, null entries included.
        FileRec(*heading).Count = Clamped(int64_t(records->Count()));
        int64_t total = 0;
        for (size_t i = 0; i < records->Count(); ++i) {
          if (Progress) Progress->StepGauge(Clamped(int64_t(i)), "Updating Undefined Objects List");
          YieldToUi();
          const TkvPasBaseObject* record = (*records)[i];
          if (!record) continue;
          // A row from an earlier build is found by name and its count overwritten, not added to,
          // so this tree needs no reset beforehand.
          TkvReportRow* row = FindUnitNodeByName(vstLeftUndef, heading, record->Name());
          if (!row) row = AddItemToTreeList(vstLeftUndef, heading, record->Name(), 2);
          if (!row) continue;
          FileRec(*row).RefCount = record->RefCount();
          total += record->RefCount();
        }
        // Written after the loop, so the heading shows the sum of the references below it.
        FileRec(*heading).RefCount = Clamped(total);
        if (FSummary) SetSummaryCount(vstLeftUndef, FSummary->rMainUndef);
      }
    }
  } catch (const std::exception& e) {
    LogError("BuildUndefList", e);
  }
  vstLeftUndef.FullExpand();
  RepaintSummary();
  vstLeftUndef.EndUpdate();
  HideGauge();
  FBuilding = false;
}

void TkvCodeReports::BuildDataList() {
  if (!Run || FBuilding) return;
  FBuilding = true;
  vstData.BeginUpdate();
  try {
    // Needed for the same reason as in BuildObjectRefList: counts are added to rows that are kept.
    ResetPasObjTreeCounters(vstData, nullptr);
    const char* kHeading = "Hard Coded Data";
    TkvReportRow* heading = FindObjectNodeByName(vstData, nullptr, kHeading);
    if (!heading) heading = AddParent_ToPasObjectTree(vstData, nullptr, kHeading, 0);
    const auto& files = Run->GlobalUnitList;
    ShowGauge(Clamped(int64_t(files.size())));
    TkvRowTally tally;
    for (size_t i = 0; i < files.size(); ++i) {
      for (const auto& entry : files[i]->DataList) {
        if (Progress) Progress->StepGauge(Clamped(int64_t(i)), "Updating Hard Code Data List");
        YieldToUi();
        // There is a single tree, so the position is a constant. Entries merge by name alone, and
        // the row shows the type and kind of the first one met.
        if (entry) tally.Add(0, *entry, true);
      }
    }
    // On the first build the look-up can be left out for each entry, because the tally holds a
    // name just once.
    const bool wasEmpty = heading && heading->ChildCount() == 0;
    for (const TkvRowTally::Entry& entry : tally.Entries()) {
      if (!heading) break;
      YieldToUi();
      // Searches by name alone, to match how the tally merged the entries.
      TkvReportRow* row =
          wasEmpty ? nullptr : FindObjectNodeByName(vstData, heading, entry.First->Name());
      if (row) {
        ObjRec(*row).RefCount = Clamped(int64_t(ObjRec(*row).RefCount) + entry.RefCount);
      } else if ((row = AddItem_ToPasObjectTree(vstData, heading, entry.First, 2))) {
        ObjRec(*row).RefCount = Clamped(entry.RefCount);
      }
    }
    if (FSummary) SetSummaryCount(vstData, FSummary->rHardData);
  } catch (const std::exception& e) {
    LogError("BuildDataList", e);
  }
  vstData.FullExpand();
  vstData.EndUpdate();
  HideGauge();
  RepaintSummary();
  FBuilding = false;
}

void TkvCodeReports::ObjDblClick(const TkvReportTree& vst) {
  try {
    const TkvReportRow* row = vst.FocusedRow();
    if (!row) return;
    const TObjNodeRec& rec = ObjRec(*row);
    // Name, type and kind together identify an object row, as they do in the tally. Without a
    // callback the request is written to the log instead. A heading is passed on like other rows,
    // with its text as the name.
    if (OpenFileViewer_ObjRef)
      OpenFileViewer_ObjRef(rec.Name, rec.FType, rec.FObjectType);
    else
      LogInfo("OpenFileViewer_ObjRef: " + rec.Name + " [" + rec.FType + "] [" + rec.FObjectType +
              "]");
  } catch (const std::exception& e) {
    if (FDisplay && FDisplay->Passes(DISPLAY_TYPE::dsWarning))
      FDisplay->Display(std::string("vstObjDblClick: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

void TkvCodeReports::DataDblClick() {
  try {
    const TkvReportRow* row = vstData.FocusedRow();
    if (!row) return;
    const TObjNodeRec& rec = ObjRec(*row);
    if (OpenFileViewer_DataRef)
      OpenFileViewer_DataRef(rec.Name, rec.FObjectType);
    else
      LogInfo("OpenFileViewer_DataRef: " + rec.Name + " [" + rec.FObjectType + "]");
  } catch (const std::exception& e) {
    if (FDisplay && FDisplay->Passes(DISPLAY_TYPE::dsWarning))
      FDisplay->Display(std::string("vstDataDblClick: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

void TkvCodeReports::UndefDblClick() {
  try {
    const TkvReportRow* row = vstLeftUndef.FocusedRow();
    // Unlike the other two handlers, this one goes on without a focused row and passes an empty
    // name, which the callback must be able to take.
    const std::string name = row ? FileRec(*row).Name : std::string();
    if (OpenFileViewer_Undef)
      OpenFileViewer_Undef(name);
    else
      LogInfo("OpenFileViewer_Undef: " + name);
  } catch (const std::exception& e) {
    if (FDisplay && FDisplay->Passes(DISPLAY_TYPE::dsWarning))
      FDisplay->Display(std::string("vstLeftUndefDblClick: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

}  // namespace korvane
