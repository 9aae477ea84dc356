/*
 * Opens the separate windows that show source files, form files, references to one object and the
 * unit graph. Each request first looks for a window that already shows the same thing, by caption
 * or by object texts, and brings it to the front; otherwise a new one is created, registered with
 * the main window and filled from the analysis run. The reference viewers share one routine and
 * differ in the fill function they pass. Exceptions do not leave the file and reference viewers:
 * they are reported through Display.
 */
#include <QFileDialog>

#include "analysis/AnalysisDriver.h"
#include "analysis/DFMRefTree.h"
#include "forms/DFMFile.h"
#include "log/FilePaths.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "ui/FileView.h"
#include "ui/MainWindow.h"
#include "ui/UnitGraphView.h"

namespace korvane {

namespace {

// Offset in pixels, right and down, so that a new window does not cover the one it was opened
// from.
constexpr int kViewerStep = 50;

// The file name of the analysis' project file, a part of export names.
std::string ProjectName(TkvAnalysisDriver& aDriver) {
  const TkvPasFile* project = aDriver.Run().GlobalProjectFile;
  // Without a project file the name is empty and not an error, so viewers can be opened in that
  // state.
  return project ? ExtractFileName(project->FileName) : std::string();
}

// Creates, places and registers a viewer but neither fills nor shows it; the caller does both. A
// null aFrom places it relative to the main window.
TkvFileView* NewViewer(TfrmParser* aMain, QWidget* aFrom, const QString& aCaption) {
  auto* frm = new TkvFileView(aMain, aMain->kv());
  frm->setWindowTitle(aCaption);
  frm->move((aFrom ? aFrom : aMain)->pos() + QPoint(kViewerStep, kViewerStep));
  aMain->AddViewer(frm);
  return frm;
}

// showNormal restores a minimized window, raise puts it above the others and activateWindow asks
// for the keyboard focus.
void BringBack(QWidget* frm) {
  frm->showNormal();
  frm->raise();
  frm->activateWindow();
}

}  // namespace

TkvFileView* TfrmParser::OpenFileViewer(TkvPasFile* kvPasFile, int32_t aLineNum, QWidget* aFrom,
                                        const char* aName) {
  // Null is accepted and gives null back, as does a failure below, so callers must check the
  // result.
  if (!kvPasFile) return nullptr;
  try {
    const QString caption = QString::fromStdString(kvPasFile->FileName);
    // The caption doubles as the key, so a file has one viewer. The cast gives null for a window
    // of another class with the same caption, and a new viewer is then made.
    auto* frm = qobject_cast<TkvFileView*>(FindFormByCaption(caption));
    if (frm) {
      BringBack(frm);
    } else {
      frm = NewViewer(this, aFrom, caption);
      frm->ShowPasFile(kvPasFile, ProjectName(*FDriver));
      frm->showNormal();
    }
    // Runs for a reused viewer as well, so asking for another line of an open file moves that
    // window there.
    frm->ShowLine(aLineNum);
    return frm;
  } catch (const std::exception& e) {
    Display(std::string(aName) + ": " + e.what(), DISPLAY_TYPE::dsError);
    return nullptr;
  }
}

// Follows the same pattern as OpenFileViewer, but the line goes to ShowDFMFile for a new window,
// and the caller chooses the level at which a failure is reported.
TkvFileView* TfrmParser::OpenFileViewerDFM(TkvDFMFile* kvDFMFile, int32_t aLineNum, QWidget* aFrom,
                                           const char* aName, DISPLAY_TYPE aLevel) {
  if (!kvDFMFile) return nullptr;
  try {
    const QString caption = QString::fromStdString(kvDFMFile->OriginalFilePath);
    auto* frm = qobject_cast<TkvFileView*>(FindFormByCaption(caption));
    if (frm) {
      BringBack(frm);
      frm->ShowLine(aLineNum);
      return frm;
    }
    frm = NewViewer(this, aFrom, caption);
    frm->showNormal();
    frm->ShowDFMFile(kvDFMFile, aLineNum, ProjectName(*FDriver));
    return frm;
  } catch (const std::exception& e) {
    Display(std::string(aName) + ": " + e.what(), aLevel);
    return nullptr;
  }
}

namespace {

// "NAME", then " [TYPE]" and " [OBJECTTYPE]" for the texts that are not empty.
QString RefCaption(const std::string& aName, const std::string& aType,
                   const std::string& aObjectType) {
  // For example, "Foo" with type "Data" and an empty object type gives "Foo [Data]"; no empty
  // brackets appear.
  std::string caption = aName;
  for (const std::string* part : {&aType, &aObjectType})
    if (!part->empty()) caption += " [" + *part + "]";
  return QString::fromStdString(caption);
}

}  // namespace

void TfrmParser::OpenRefViewer(const char* aName, const std::string& aObject,
                               const std::string& aType, const std::string& aObjectType,
                               bool aSetProject, const std::function<void(TkvFileView*)>& aFill) {
  try {
    // The three texts together identify a viewer, so the same name with another type gets its own
    // window. A window that is found is not filled again.
    QWidget* found =
        FindFormByObject(QString::fromStdString(aObject), QString::fromStdString(aType),
                         QString::fromStdString(aObjectType));
    if (found) {
      BringBack(found);
      return;
    }
    auto* frm = NewViewer(this, nullptr, RefCaption(aObject, aType, aObjectType));
    frm->SetRefObject(aObject, aType, aObjectType, aSetProject ? ProjectName(*FDriver) : "");
    frm->ClearTrees();
    frm->HideTabs();
    frm->showNormal();
    // Called before this method returns, which is why the callers' lambdas may capture their
    // parameters by reference. If it throws, the window has already been shown and stays open.
    aFill(frm);
  } catch (const std::exception& e) {
    Display(std::string(aName) + ": " + e.what(), DISPLAY_TYPE::dsError);
  }
}

void TfrmParser::OpenFileViewer_ObjRef(const std::string& aName, const std::string& aType,
                                       const std::string& aObjectType) {
  OpenRefViewer(
      "TfrmParser.OpenFileViewer_ObjRef", aName, aType, aObjectType, true,
      [&](TkvFileView* frm) { frm->ShowCodeObjectRef(FDriver->Run(), aName, aType, aObjectType); });
}

void TfrmParser::OpenFileViewer_DataRef(const std::string& aName, const std::string& aObjectType) {
  // The fixed type "Data" keeps this viewer apart from one for a code object of the same name;
  // "Undefined" and "Missing" below do the same.
  OpenRefViewer("OpenFileViewer_DataRef", aName, "Data", aObjectType, true, [&](TkvFileView* frm) {
    frm->ShowCodeDataRef(FDriver->Run(), aName, aObjectType);
  });
}

void TfrmParser::OpenFileViewer_Undef(const std::string& aName) {
  OpenRefViewer("TfrmParser.OpenFileViewer_Undef", aName, "Undefined", "", true,
                [&](TkvFileView* frm) { frm->ShowCodeUndef(FDriver->Run(), aName); });
}

void TfrmParser::OpenFileViewer_Miss(const std::string& aName) {
  OpenRefViewer("TfrmParser.OpenFileViewer_Miss", aName, "Missing", "", true,
                [&](TkvFileView* frm) { frm->ShowCodeMiss(FDriver->Run(), aName); });
}

void TfrmParser::OpenFileViewer_DFMObjRef(const std::string& aName, const std::string& aType,
                                          const std::string& aKind) {
  OpenRefViewer("TfrmParser.OpenFileViewer_DFMObjRef", aName, aType, aKind, false,
                [&](TkvFileView* frm) {
                  TkvDFMRefKind kind{};
                  // Any other kind leaves the page empty.
                  const bool known = DFMRefKindByName(aKind, kind);
                  // The null list tells the viewer that the kind is unknown; kind then has no
                  // meaning of its own.
                  frm->ShowCodeDFMRef(kind, known ? &FDriver->DFMUnitList : nullptr, aName);
                });
}

void TfrmParser::OpenUnitGraph(const std::string& aFocus) {
  Guard("OpenUnitGraph", [&] {
    // The graph is built from the results of the run, so it is refused with a warning until the
    // run has ended.
    if (!FDriver->RunEnded()) {
      Display("OpenUnitGraph: the unit graph is shown once an analysis has ended",
              DISPLAY_TYPE::dsWarning);
      return;
    }
    auto* frm = qobject_cast<TkvUnitGraphView*>(FindFormByCaption(TkvUnitGraphView::kCaption));
    if (frm) {
      BringBack(frm);
    } else {
      frm = new TkvUnitGraphView(this, BuildUnitGraph(FDriver->Run()), ProjectName(*FDriver));
      frm->move(pos() + QPoint(kViewerStep, kViewerStep));
      AddViewer(frm);
      frm->show();
    }
    // A focus unit takes precedence. Without one, a layout is started just when none is running
    // and no nodes are shown, so a graph already on screen is not laid out again.
    if (!aFocus.empty())
      frm->FocusOn(aFocus);
    else if (!frm->LayingOut() && frm->Shown().Nodes.empty())
      frm->Relayout();
  });
}

// Returns an empty string when the user cancels.
QString TfrmParser::SaveExportFile(const QString& aSuggested) {
  return QFileDialog::getSaveFileName(this, QString(), aSuggested);
}

}  // namespace korvane
