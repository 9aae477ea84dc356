/*
 * Turns the reference lists of the parsed form files into five report trees, one each for objects,
 * types, members, hard-coded identifiers and hard-coded values. A build runs in two stages: the
 * lists of the forms are first summed by name into one tally per tree, then each tally is written
 * as rows under that tree's heading. The row counts are then passed to the summary tree when there
 * is one. Columns, sorting and row styles are set once in the constructor, and a double click
 * hands the focused row to the viewer hook.
 */
#include "analysis/FormReports.h"

#include <unordered_map>
#include <vector>

#include "analysis/ReportRows.h"
#include "analysis/SummaryTree.h"
#include "forms/DFMFile.h"
#include "forms/DFMObjects.h"
#include "forms/DFMUnitList.h"
#include "log/KvDisplay.h"
#include "log/SharedRoutines.h"
#include "log/UiHooks.h"
#include "pascal/lex/Keywords.h"

namespace korvane {

namespace {

const TFileNodeRec& R(const TkvReportRow& aRow) {
  return FileRec(aRow);
}

const std::vector<TkvRowStyle> kFormPalette = {{false, true, kBlack},  {false, false, kNavy},
                                               {false, false, kBlack}, {false, false, kMaroon},
                                               {true, false, kBlack},  {true, false, kBlack}};

// A count of zero or less gives an empty cell rather than "0".
std::string RefText(const TkvReportRow& aRow) {
  return R(aRow).RefCount > 0 ? FormatThousands(R(aRow).RefCount) : std::string();
}

// Compares instead of subtracting, so large counts cannot overflow the result. The order is
// ascending; the descending view comes from the sort direction.
int CompareRefs(const TkvReportRow& a, const TkvReportRow& b) {
  return R(a).RefCount < R(b).RefCount ? -1 : (R(b).RefCount < R(a).RefCount ? 1 : 0);
}

TkvReportColumn NameColumn() {
  return {"Object Name",
          0,
          true,
          TkvAlign::Left,
          [](const TkvReportRow& r) { return R(r).Name; },
          [](const TkvReportRow& a, const TkvReportRow& b) {
            return CompareText(R(a).Name, R(b).Name);
          }};
}

void SetUpView(TkvReportTree& vst, bool aWithType) {
  vst.Columns = {NameColumn(),
                 {"Reference",
                  aWithType ? 2 : 1,
                  true,
                  TkvAlign::Left,
                  RefText,
                  CompareRefs,
                  {},
                  kBlack,
                  kBlack,
                  true}};
  // Type is appended after Reference, so Reference keeps index 1 in Columns with or without it.
  // The second value of each entry differs: here Type has 1 and Reference has 2.
  if (aWithType)
    vst.Columns.push_back({"Type",
                           1,
                           true,
                           TkvAlign::Left,
                           [](const TkvReportRow& r) { return R(r).FileType; },
                           [](const TkvReportRow& a, const TkvReportRow& b) {
                             return CompareText(R(a).FileType, R(b).FileType);
                           },
                           {},
                           kBlack,
                           kBlack,
                           false,
                           // The widest kind a value gets ("Type #" and a token type).
                           "Type #25"});
  vst.Palette = kFormPalette;
  vst.LevelOf = [](const TkvReportRow& r) { return R(r).Level; };
  vst.SetSort(1, TkvSortDirection::Descending);
}

// The values index the table in Info, so a new pass needs its entry there at the same position.
enum class TkvPass { Objects, Types, Members, HardCode, HardValues };

struct TkvPassInfo {
  const char* Heading;
  const char* Kind;
  const char* FailurePrefix;
};

const TkvPassInfo& Info(TkvPass aPass) {
  // Static, because callers receive a reference into the table.
  static const TkvPassInfo infos[] = {{"DATA TYPES", "Object", "BuildDFMObjectRef AddObjects: "},
                                      {"DFM Types", "Type", "BuildDFMObjectRef AddTypes: "},
                                      {"DFM Members", "Member", "BuildDFMObjectRef AddMembers: "},
                                      {"DFM Data", "Hard Code", "BuildDFMObjectRef AddData: "},
                                      {"DFM Value", "Hard Value", "BuildDFMObjectRef AddValues: "}};
  return infos[size_t(aPass)];
}

// Sums the entries of one list over the form files by name (blind to
// case), keeping the first spelling and kind met, in the order first met;
// the rows are then found or made once per name.
class TkvEntryTally {
 public:
  // A template because the lists hold different entry types; each must offer Name(), RefCount()
  // and FObjectType.
  template <class TEntry>
  void Add(TkvPass aPass, const TkvDFMRefList<TEntry>& aList) {
    for (const auto& entry : aList) {
      // Both hard passes read the same list and split it here. An entry of kind "Ident" is kept by
      // HardCode and skipped by HardValues; an entry of another kind goes the other way, so none
      // is counted in both.
      if (aPass == TkvPass::HardCode || aPass == TkvPass::HardValues) {
        const bool ident = SameText(entry->FObjectType, "Ident");
        if (ident != (aPass == TkvPass::HardCode)) continue;
      }
      FKey.assign(entry->Name());
      // Folds only the ASCII letters; other bytes must match exactly. "Button1" with 3 references
      // and "BUTTON1" with 2 share the key "BUTTON1" and become one entry "Button1" with 5.
      for (char& c : FKey)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      // The size before the push is the position the new entry will take. For a known name
      // try_emplace leaves the stored index alone, so the sum goes to the existing entry.
      auto [it, added] = FIndex.try_emplace(FKey, FTally.size());
      if (added) FTally.push_back({entry->Name(), entry->FObjectType, 0});
      FTally[it->second].RefCount += entry->RefCount();
    }
  }

  void AddRows(TkvReportTree& vst, TkvPass aPass) const {
    // The heading is reused when the tree already has one, so building again does not add a
    // second.
    TkvReportRow* heading = FindUnitNodeByName(vst, nullptr, Info(aPass).Heading);
    if (!heading) heading = AddParentToTreeList(vst, nullptr, Info(aPass).Heading, 0);
    if (!heading) return;
    for (const Tally& t : FTally) {
      TkvReportRow* row = FindUnitNodeByName(vst, heading, t.Name);
      if (!row) {
        row = AddItemToTreeList(vst, heading, t.Name, 2);
        if (!row) continue;
        // The kind is set only on a new row; an existing row keeps the one it has.
        if (aPass == TkvPass::HardValues) FileRec(*row).FileType = t.Kind;
      }
      // Adds to the row instead of assigning, so a rebuild depends on the counters having been
      // reset first.
      FileRec(*row).RefCount += t.RefCount;
    }
  }

 private:
  struct Tally {
    std::string Name;
    std::string Kind;
    int32_t RefCount;
  };
  std::vector<Tally> FTally;
  std::unordered_map<std::string, size_t> FIndex;
  std::string FKey;
};

}  // namespace

TkvFormReports::TkvFormReports(TkvSummaryTree* aSummary, TKVDisplay* aDisplay)
    : FSummary(aSummary), FDisplay(aDisplay) {
  for (TkvReportTree* vst : {&vstDFMObj, &vstDFMType, &vstDFMMem, &vstDFMData}) {
    vst->SetDisplay(aDisplay);
    SetUpView(*vst, false);
  }
  vstDFMValues.SetDisplay(aDisplay);
  SetUpView(vstDFMValues, true);
}

void TkvFormReports::LogWarning(const std::string& aText) const {
  if (FDisplay && FDisplay->Passes(DISPLAY_TYPE::dsWarning))
    FDisplay->Display(aText, DISPLAY_TYPE::dsWarning);
}

void TkvFormReports::Clear() {
  for (TkvReportTree* vst : {&vstDFMObj, &vstDFMType, &vstDFMMem, &vstDFMData, &vstDFMValues})
    vst->Clear();
}

void TkvFormReports::BuildDFMObjectRef(const TkvDFMUnitList& aForms) {
  struct TreePass {
    TkvReportTree* vst;
    TkvPass pass;
    TNodeRec* summary;
  };
  const bool haveSummary = FSummary != nullptr;
  const TreePass passes[] = {
      {&vstDFMObj, TkvPass::Objects, haveSummary ? FSummary->rDFMData : nullptr},
      {&vstDFMType, TkvPass::Types, haveSummary ? FSummary->rDFMTypes : nullptr},
      {&vstDFMMem, TkvPass::Members, haveSummary ? FSummary->rDFMMemb : nullptr},
      {&vstDFMData, TkvPass::HardCode, haveSummary ? FSummary->rDFMDataC : nullptr},
      {&vstDFMValues, TkvPass::HardValues, haveSummary ? FSummary->rDFMDataV : nullptr}};
  // Returns before any tree is touched, so an empty list leaves the earlier rows and summary
  // counts as they were.
  if (aForms.Count() == 0) return;
  // Each BeginUpdate here is matched by an EndUpdate in the last loop, which stands after the
  // catch so that it also runs when the build fails with a standard exception.
  for (const TreePass& p : passes) {
    p.vst->BeginUpdate();
    ResetTreeCounters(*p.vst, p.vst->Root());
  }
  try {
    // One tally per pass, matched to passes by the same index.
    TkvEntryTally tallies[std::size(passes)];
    for (size_t i = 0; i < aForms.Count(); ++i) {
      if (FDisplay) FDisplay->UserLog("Updating DFM Object Lists", DISPLAY_TYPE::dsInfo);
      const TkvDFMFile& form = *aForms.Item(i);
      for (size_t k = 0; k < std::size(passes); ++k) {
        const TreePass& p = passes[k];
        // Caught per form and per list: a failure loses the rest of that one list, while what was
        // already summed stays and the other lists go on.
        try {
          switch (p.pass) {
            case TkvPass::Objects:
              tallies[k].Add(p.pass, form.Object_RefList);
              break;
            case TkvPass::Types:
              tallies[k].Add(p.pass, form.Type_RefList);
              break;
            case TkvPass::Members:
              tallies[k].Add(p.pass, form.Member_RefList);
              break;
            case TkvPass::HardCode:
            case TkvPass::HardValues:
              tallies[k].Add(p.pass, form.Data_RefList);
              break;
          }
        } catch (const std::exception& e) {
          LogWarning(Info(p.pass).FailurePrefix + std::string(e.what()));
        }
      }
    }
    // Rows are made only after the last form, so the tree is searched once per distinct name and
    // not once per entry.
    for (size_t k = 0; k < std::size(passes); ++k) {
      try {
        tallies[k].AddRows(*passes[k].vst, passes[k].pass);
      } catch (const std::exception& e) {
        LogWarning(Info(passes[k].pass).FailurePrefix + std::string(e.what()));
      }
    }
    // One row is the heading and is left out: 13 rows give a count of 12. A tree without rows is
    // skipped, which keeps the count from becoming -1.
    for (const TreePass& p : passes)
      if (p.summary && p.vst->RowCount() > 0) p.summary->Count = int32_t(p.vst->RowCount()) - 1;
    if (FSummary) FSummary->Repaint();
  } catch (const std::exception& e) {
    if (FDisplay && FDisplay->Passes(DISPLAY_TYPE::dsError))
      FDisplay->Display(std::string("BuildDFMObjectRef;: ") + e.what(), DISPLAY_TYPE::dsError);
  }
  for (const TreePass& p : passes) {
    p.vst->FullExpand();
    p.vst->EndUpdate();
  }
}

void TkvFormReports::DblClick(const TkvReportTree& vst) {
  // The tree is recognised by its address, so it must be one of this object's own; a tree that
  // matches none of the first four is taken as "Hard Value".
  const char* kind = &vst == &vstDFMObj    ? "Object"
                     : &vst == &vstDFMType ? "Type"
                     : &vst == &vstDFMMem  ? "Member"
                     : &vst == &vstDFMData ? "Hard Code"
                                           : "Hard Value";
  try {
    const TkvReportRow* row = vst.FocusedRow();
    if (!row) return;
    // The hook may be unset; the request is then only logged as information.
    if (OpenFileViewer_DFMObjRef) {
      OpenFileViewer_DFMObjRef(R(*row).Name, "DFM", kind);
    } else if (FDisplay && FDisplay->Passes(DISPLAY_TYPE::dsInfo)) {
      FDisplay->Display("OpenFileViewer_DFMObjRef: " + R(*row).Name + " [DFM] [" + kind + "]",
                        DISPLAY_TYPE::dsInfo);
    }
  } catch (const std::exception& e) {
    LogWarning(vst.Name() + "DblClick: " + e.what());
  }
}

}  // namespace korvane
