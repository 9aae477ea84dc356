/*
 * Turns the files of a run into report rows and passes the totals to the summary tree. Each
 * builder walks a list of the run, looks for a file's row before adding one, and then overwrites
 * the figures in that row, so it can be called again as the run grows. The builders share the row
 * helpers, which return line counts for the caller to add up. Run must be set first, and the
 * category builder also waits until the run's unit list is created. Summary rows are optional and
 * are tested for null before each use.
 */
#include "analysis/FileReports.h"

#include "analysis/FileReportsViews.h"
#include "analysis/SummaryTree.h"
#include "forms/DFMFile.h"
#include "log/KvDisplay.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

int32_t LineCount(const TkvPasFile* aFile) {
  return static_cast<int32_t>(aFile->Lines.size());
}

// Case is ignored, so "App.DPR" counts as a project. A main file with another extension, such as
// .pas, fails here and is listed among the local files.
bool IsProjectExtension(const std::string& aFileName) {
  const std::string ext = ExtractFileExt(aFileName);
  return CompareText(ext, ".dpr") == 0 || CompareText(ext, ".dpk") == 0 ||
         CompareText(ext, ".lpr") == 0;
}

// A top-level heading found by name or added, marked as a heading.
TkvReportRow* Heading(TkvReportTree& vst, TkvReportRow* aParent, const std::string& aText,
                      int32_t aLevel) {
  // Both the lookup and the adding can give null, so callers must test the result before they use
  // the row.
  TkvReportRow* row = FindUnitNodeByName(vst, aParent, aText);
  if (!row) row = AddParentToTreeList(vst, aParent, aText, aLevel);
  if (row) FileRec(*row).Meta = true;
  return row;
}

// The first file of the run with a unit object at `aPath`, case ignored.
TkvPasFile* LoadedUnitAt(const TkvRun& run, const std::string& aPath) {
  if (aPath.empty()) return nullptr;
  TkvPasFile* first = run.FirstFileWithPath(aPath);
  // The path lookup yields a single file. If that one has no unit object, the whole list is walked
  // for another file with the same path that has one, and null comes back when there is none.
  if (!first || first->FUnit) return first;
  for (const auto& file : run.GlobalUnitList)
    if (file->FUnit && CompareText(file->FileName, aPath) == 0) return file.get();
  return nullptr;
}

}  // namespace

std::string GetFileType(const TkvPasFile* aPasFile) {
  if (!aPasFile) return {};
  std::string type;
  if (aPasFile->IsProjectFile)
    type = "Project";
  else if (aPasFile->IsMainFile)
    type = "Main";
  else if (aPasFile->IsBaseCodeFile)
    type = "Local";
  else if (aPasFile->IsLibraryFile)
    type = "Library";
  else if (aPasFile->IsSystemFile)
    type = "System";
  return aPasFile->IsDecompiledDCU ? "DeCompiled " + type : type;
}

TkvFileReports::TkvFileReports(TkvSummaryTree* aSummary, TKVDisplay* aDisplay)
    : FSummary(aSummary), FDisplay(aDisplay) {
  for (TkvReportTree* vst :
       {&vstProcess, &vstUnits, &vstProjects, &vstLocal, &vstLib, &vstSystem, &vstMiss})
    vst->SetDisplay(aDisplay);
  SetUpProcessView(vstProcess);
  SetUpUnitsView(vstUnits);
  // The flag asks for an initial sort by name. Libraries and system files pass false, so no sort
  // is set for them.
  SetUpCategoryView(vstProjects, true);
  SetUpCategoryView(vstLocal, true);
  SetUpCategoryView(vstLib, false);
  SetUpCategoryView(vstSystem, false);
  SetUpMissView(vstMiss);
}

// The result points at a member of this object, so it is valid only as long as the object lives.
// Case is ignored: "VSTUNITS" finds vstUnits.
TkvReportTree* TkvFileReports::FindTree(const std::string& aName) {
  for (TkvReportTree* vst :
       {&vstProcess, &vstUnits, &vstProjects, &vstLocal, &vstLib, &vstSystem, &vstMiss})
    if (CompareText(vst->Name(), aName) == 0) return vst;
  return nullptr;
}

void TkvFileReports::LogError(const char* aName, const std::exception& e) const {
  // The level is tested first, so no message text is built when errors are not shown or there is
  // no display.
  if (FDisplay && FDisplay->Passes(DISPLAY_TYPE::dsError))
    FDisplay->Display(std::string(aName) + ": " + e.what(), DISPLAY_TYPE::dsError);
}

TkvFormFacts TkvFileReports::Facts(const TkvDFMFile* aForm) {
  if (!aForm) return {};
  return {int32_t(aForm->Lines.size()), aForm->ProcessLine, aForm->RefCount()};
}

// Ties the form row to its objects but leaves its figures alone, because the process tree stores
// other numbers in the same fields than the remaining trees do.
TkvReportRow* TkvFileReports::FormRow(TkvReportTree& vst, TkvReportRow* aRow, TkvPasFile* aFile) {
  TkvReportRow* row = FindUnitNodeByFileName(vst, aRow, aFile->DFMFile, false);
  if (!row) row = AddFileItemToTreeList(vst, aRow, aFile->DFMFile, 3);
  if (!row) return nullptr;
  TFileNodeRec& rec = FileRec(*row);
  rec.DFMObject = aFile->DFMObject;
  rec.PasFile = aFile;
  // A new row starts at level 3 and gets 2 here. A row found from an earlier build is set as well,
  // since it may have been added before its form was loaded.
  rec.Level = 2;
  return row;
}

// A file without a loaded form returns 0 and gets no row, so callers can add the result without a
// test of their own.
int32_t TkvFileReports::FillFormRow(TkvReportTree& vst, TkvReportRow* aRow, TkvPasFile* aFile) {
  if (!aFile->DFMObject) return 0;
  TkvReportRow* row = FormRow(vst, aRow, aFile);
  if (!row) return 0;
  const TkvFormFacts facts = Facts(aFile->DFMObject);
  TFileNodeRec& rec = FileRec(*row);
  rec.Loc = facts.Lines;
  rec.RefCount = facts.RefCount;
  return facts.Lines;
}

int32_t TkvFileReports::FillUnitRow(TkvReportTree& vst, TkvReportRow* aRow, TkvPasFile* aFile) {
  TFileNodeRec& rec = FileRec(*aRow);
  // File and level are written only while the row has no file, so a row that was already tied
  // keeps both. Lines and references below are refreshed on every call.
  if (!rec.PasFile) {
    rec.PasFile = aFile;
    rec.Level = 2;
  }
  rec.Loc = LineCount(aFile);
  rec.RefCount = aFile->RefCount();
  // The row itself shows the Pascal lines alone. A unit of 120 lines with a form of 30 shows 120
  // and 30 on two rows and returns 150 for the total above them.
  return rec.Loc + FillFormRow(vst, aRow, aFile);
}

// Only the file name is read from the arguments, and only to choose the focused row. The figures
// come from the file objects, so one call refreshes the rows of all listed files.
void TkvFileReports::BuildProcessTree(const std::string& aFileName, int32_t, int32_t, int32_t) {
  try {
    if (!Run) return;
    // As a local, the lock is released on every way out of the try block, including an exception,
    // and before the catch block logs.
    TkvUpdateLock lock(vstProcess);
    for (const auto& owned : Run->GlobalUnitList) {
      TkvPasFile* file = owned.get();
      // A file is passed over until it has a name and an interface object. A later call adds its
      // row then.
      if (file->FileName.empty() || !file->FInterface) continue;
      TkvReportRow* row = FindUnitNodeByFileName(vstProcess, nullptr, file->FileName, false);
      if (!row) {
        TkvReportRow* parent = nullptr;
        // The loader's row must already be there for nesting. If it is not, the new row is added
        // without a parent, and later calls refresh it where it stands instead of moving it.
        if (file->ProcessSender)
          parent =
              FindUnitNodeByFileName(vstProcess, nullptr, file->ProcessSender->FileName, false);
        row = AddUnitToTreeList(vstProcess, parent, file, 2);
        if (!row) continue;
        // Who loaded whom shows open; a parent opens with its first child only.
        if (parent && parent->ChildCount() == 1) vstProcess.SetExpanded(parent, true);
      }
      TFileNodeRec& rec = FileRec(*row);
      // In this tree Loc is the line reached and Count the whole length, while other trees keep
      // the length in Loc. The progress bar divides the two: 50 of 200 fills a quarter.
      rec.Loc = file->ProcessLine;
      rec.Count = LineCount(file);
      rec.FileType = GetFileType(file);
      rec.IsDecompiled = file->IsDecompiledDCU;
      rec.FileDCU = file->FileDCU;
      // Here the last matching flag wins, the reverse of GetFileType. A file marked both main and
      // library is typed "Main" but ends at level 5, so the order of these tests matters.
      int32_t level = 2;
      if (file->IsMainFile || file->IsBaseCodeFile) level = 4;
      if (file->IsProjectFile) level = 0;
      if (file->IsSystemFile) level = 3;
      if (file->IsLibraryFile) level = 5;
      rec.Level = level;
      // FormRow is used instead of FillFormRow because the form's length belongs in Count here and
      // its progress in Loc.
      if (TkvReportRow* form = file->DFMObject ? FormRow(vstProcess, row, file) : nullptr) {
        const TkvFormFacts facts = Facts(file->DFMObject);
        TFileNodeRec& formRec = FileRec(*form);
        formRec.Count = facts.Lines;
        formRec.Loc = facts.ProcessLine;
        formRec.FileType = "Form";
      }
      if (TrackProcess && CompareText(file->FileName, aFileName) == 0) vstProcess.FocusRow(row);
    }
    if (FSummary && FSummary->rBuild)
      FSummary->rBuild->Count = static_cast<int32_t>(vstProcess.RowCount());
  } catch (const std::exception& e) {
    LogError("BuildProcessTree(", e);
  }
}

// A resolved file is searched from the project row, a wider start than the uses heading, so a row
// that already stands elsewhere under the project is reused. Next comes the location below the
// heading, and a new row is added there only when both fail.
TkvReportRow* TkvFileReports::UsesEntryRow(TkvReportRow* aUsesUnits, TkvReportRow* aProject,
                                           const TkvPasUses& aEntry) {
  TkvReportRow* row = nullptr;
  if (aEntry.ObjectFile)
    row = FindUnitNodeByFileName(vstUnits, aProject, aEntry.ObjectFile->FileName, false);
  if (!row && !aEntry.Location.empty())
    row = FindUnitNodeByFileName(vstUnits, aUsesUnits, aEntry.Location, false);
  if (row) return row;
  if (!aEntry.Location.empty())
    return AddFileItemToTreeList(vstUnits, aUsesUnits, aEntry.Location, 3);
  // Only an entry without a location gets this far, so its name is the one key left for finding
  // its row again.
  row = FindUnitNodeByName(vstUnits, aUsesUnits, aEntry.FName);
  return row ? row : AddItemToTreeList(vstUnits, aUsesUnits, aEntry.FName, 3);
}

void TkvFileReports::BuildUnitTreeList(TkvPasFile* kvPasFile) {
  try {
    if (!kvPasFile) return;
    if (!Run) return;
    TkvUpdateLock lock(vstUnits);
    TkvReportRow* project = FindUnitNodeByFileName(vstUnits, nullptr, kvPasFile->FileName, true);
    if (!project || !kvPasFile->FUnit) return;
    SetRowName(vstUnits, project, kvPasFile->FUnit->FName);
    FileRec(*project).Level = 0;

    // The same file has two rows: the project row carries the totals, and this one below it
    // carries the file's own lines.
    TkvReportRow* own = FindUnitNodeByFileName(vstUnits, project, kvPasFile->FileName, false);
    if (!own) own = AddUnitToTreeList(vstUnits, project, kvPasFile, 2);
    if (!own) return;
    FileRec(*own).Loc = LineCount(kvPasFile);

    // A project shows its units open when it is first built; later builds
    // keep what the user opened or closed.
    const bool firstBuild = !FindUnitNodeByName(vstUnits, project, "Uses Units");
    TkvReportRow* uses = Heading(vstUnits, project, "Uses Units", 0);
    if (!uses) return;
    if (firstBuild) {
      vstUnits.SetExpanded(project, true);
      vstUnits.SetExpanded(uses, true);
    }

    int32_t formLines = 0;
    // A form that is named but not loaded still gets a row. Its lines then stay 0 in the project
    // total.
    if (!kvPasFile->DFMFile.empty()) {
      TkvReportRow* form = FindUnitNodeByFileName(vstUnits, own, kvPasFile->DFMFile, false);
      if (!form) form = AddFileItemToTreeList(vstUnits, own, kvPasFile->DFMFile, 3);
      if (form && kvPasFile->DFMObject) {
        TFileNodeRec& rec = FileRec(*form);
        rec.DFMObject = kvPasFile->DFMObject;
        rec.PasFile = kvPasFile;
        rec.Loc = formLines = Facts(kvPasFile->DFMObject).Lines;
        rec.Level = 2;
      }
    }

    int64_t usesTotal = 0;
    if (kvPasFile->FInterface) {
      for (const auto& entry : kvPasFile->FInterface->UsesList) {
        // The file found is stored in the entry, so later builds skip the search; an entry still
        // unresolved is tried again. This comes before the project test, so entries that get no
        // row are resolved too.
        if (!entry->ObjectFile) entry->ObjectFile = LoadedUnitAt(*Run, entry->Location);
        if (!entry->IsProjectFile) continue;
        TkvReportRow* row = UsesEntryRow(uses, project, *entry);
        if (row && entry->ObjectFile) usesTotal += FillUnitRow(vstUnits, row, entry->ObjectFile);
      }
    }

    TkvReportRow* shared = FindUnitNodeByFileName(vstUnits, project, "Shared", true);
    int64_t sharedTotal = 0;
    for (const auto& owned : Run->GlobalUnitList) {
      TkvPasFile* file = owned.get();
      if (!file->FUnit || !file->IsBaseCodeFile) continue;
      // Units below the uses heading are left out, because their lines are already in usesTotal.
      if (FindUnitNodeByFileName(vstUnits, uses, file->FileName, false)) continue;
      TkvReportRow* row = FindUnitNodeByFileName(vstUnits, project, file->FileName, false);
      if (!row) {
        // The heading is tested inside the loop, so the first file in need of it adds it and the
        // following files share it.
        if (!shared) {
          shared = AddParentToTreeList(vstUnits, project, "Shared", 0);
          if (!shared) return;
          FileRec(*shared).Meta = true;
        }
        row = AddFileItemToTreeList(vstUnits, shared, file->FileName, 3);
        if (!row) continue;
        if (shared->ChildCount() == 1) vstUnits.SetExpanded(shared, true);
      }
      sharedTotal += FillUnitRow(vstUnits, row, file);
    }

    TFileNodeRec& usesRec = FileRec(*uses);
    TFileNodeRec& projectRec = FileRec(*project);
    // Descendants include the form rows under the units. With 10 rows and 5000 lines here, 3 rows
    // and 700 lines shared, 200 own lines and a form of 50, the project row gets Count 10 + 1 + 3
    // = 14 and Loc 5000 + 700 + 200 + 50 = 5950.
    usesRec.Count = static_cast<int32_t>(uses->DescendantCount());
    usesRec.Loc = static_cast<int32_t>(usesTotal);
    projectRec.Count = usesRec.Count + 1;
    projectRec.Loc = usesRec.Loc;
    if (shared) {
      TFileNodeRec& sharedRec = FileRec(*shared);
      sharedRec.Count = static_cast<int32_t>(shared->DescendantCount());
      sharedRec.Loc = static_cast<int32_t>(sharedTotal);
      projectRec.Count += sharedRec.Count;
      projectRec.Loc += sharedRec.Loc;
    }
    projectRec.Loc += LineCount(kvPasFile) + formLines;
  } catch (const std::exception& e) {
    LogError("BuildUnitTreeList", e);
  }
}

namespace {

// One category report while the category pass fills it.
struct TkvCategory {
  TkvReportTree* Tree;
  const char* Heading;
  // Null when there is no summary tree or it lacks this row.
  TNodeRec* Summary;
  TkvReportRow* Row = nullptr;
  int32_t Count = 0;
  // Summed in 64 bits; the report row takes it narrowed to 32, the summary row as it is.
  int64_t Loc = 0;
};

}  // namespace

void TkvFileReports::BuildLibraryTreeList() {
  try {
    if (!Run || !Run->UnitListCreated) return;
    TkvUpdateLock projectsLock(vstProjects), localLock(vstLocal), libLock(vstLib),
        systemLock(vstSystem);
    const bool haveSummary = FSummary != nullptr;
    TkvCategory projects{&vstProjects, "Projects", haveSummary ? FSummary->rProj : nullptr};
    TkvCategory local{&vstLocal, "Local Files", haveSummary ? FSummary->rLocal : nullptr};
    TkvCategory libraries{&vstLib, "Libraries", haveSummary ? FSummary->rMainLib : nullptr};
    TkvCategory system{&vstSystem, "System", haveSummary ? FSummary->rMainSys : nullptr};
    for (TkvCategory* category : {&projects, &local, &libraries, &system}) {
      // All four headings are made before any file is sorted in, so the loops below can use Row
      // without a test, and an empty category still shows its heading.
      category->Row = Heading(*category->Tree, nullptr, category->Heading, 1);
      if (!category->Row) return;
    }

    for (const auto& owned : Run->GlobalUnitList) {
      TkvPasFile* file = owned.get();
      TkvCategory* category = nullptr;
      // Project and main files are placed before the unit test, so they are listed even without a
      // unit object. A file with none of the flags gets no category and is skipped.
      if (file->IsProjectFile || file->IsMainFile)
        category = IsProjectExtension(file->FileName) ? &projects : &local;
      else if (!file->FUnit)
        continue;  // no Pascal source: told as a problem of the run, no unit to list
      else if (file->IsBaseCodeFile)
        category = &local;
      else if (file->IsLibraryFile)
        category = &libraries;
      else if (file->IsSystemFile)
        category = &system;
      if (!category) continue;
      TkvReportTree& vst = *category->Tree;
      TkvReportRow* row = FindUnitNodeByFileName(vst, category->Row, file->FileName, false);
      if (!row) row = AddUnitToTreeList(vst, category->Row, file, 2);
      if (!row) continue;
      TFileNodeRec& rec = FileRec(*row);
      if (!rec.PasFile) {
        rec.PasFile = file;
        rec.Level = 2;
      }
      rec.Loc = LineCount(file);
      rec.RefCount = file->RefCount();
      category->Loc += rec.Loc;
      ++category->Count;
      // Forms count as entries of their own: a unit of 300 lines with a form of 80 adds 2 to Count
      // and 380 to Loc. The projects tree gets no form rows, so its totals leave them out.
      if (category != &projects && file->DFMObject) {
        category->Loc += FillFormRow(vst, row, file);
        ++category->Count;
      }
    }

    int64_t total = 0;
    for (TkvCategory* category : {&projects, &local, &libraries, &system}) {
      TFileNodeRec& rec = FileRec(*category->Row);
      rec.Count = category->Count;
      rec.Loc = static_cast<int32_t>(category->Loc);
      total += category->Loc;
      if (category->Summary) {
        // A count of 0 leaves the summary's earlier number standing, while the lines are written
        // even when they are 0.
        if (category->Count > 0) category->Summary->Count = category->Count;
        category->Summary->Loc = category->Loc;
      }
    }
    if (FSummary) {
      // Only the lines of this summary row are set here; its count comes from BuildProcessTree.
      if (FSummary->rBuild) FSummary->rBuild->Loc = total;
      FSummary->Repaint();
    }
    vstLib.FullExpand();
    vstLocal.FullExpand();
    vstSystem.FullExpand();
  } catch (const std::exception& e) {
    LogError("BuildLibraryTreeList", e);
  }
}

void TkvFileReports::BuildMissUnitsList() {
  try {
    if (!Run) return;
    TkvUpdateLock lock(vstMiss);
    ResetTreeCounters(vstMiss, nullptr);
    TkvReportRow* heading = FindUnitNodeByName(vstMiss, nullptr, "Missing Units");
    if (!heading) heading = AddParentToTreeList(vstMiss, nullptr, "Missing Units", 0);
    if (!heading) return;
    const auto& missing = Run->GlobalMissUnitList;
    for (const auto& miss : missing) {
      // Entries are matched by name below the heading, so two entries with one name share a row.
      // The heading's count is the length of the list.
      TkvReportRow* row = FindUnitNodeByName(vstMiss, heading, miss->FileName);
      if (!row) row = AddItemToTreeList(vstMiss, heading, miss->FileName, 2);
      if (row) FileRec(*row).RefCount = static_cast<int32_t>(miss->RefList.size());
    }
    const auto missCount = static_cast<int32_t>(missing.size());
    FileRec(*heading).Count = missCount;
    if (FSummary && FSummary->rMainMiss && missCount > 0) FSummary->rMainMiss->Count = missCount;
    CountPascalCode();
    vstMiss.FullExpand();
    if (FSummary) FSummary->Repaint();
  } catch (const std::exception& e) {
    LogError("BuildMissUnitsList;", e);
  }
}

void TkvFileReports::CountPascalCode() {
  if (!FSummary || !FSummary->rCode) return;
  // A tree without rows has no heading to leave out either.
  int64_t codeRows = 0;
  for (const TkvReportTree* vst : CodeTrees)
    if (vst && vst->RowCount() > 0) codeRows += static_cast<int64_t>(vst->RowCount()) - 1;
  // Two trees of 11 and 1 rows give 10 + 0 = 10. When nothing is counted, the number shown before
  // stays.
  if (codeRows > 0) FSummary->rCode->Count = static_cast<int32_t>(codeRows);
}

}  // namespace korvane
