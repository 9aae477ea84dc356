#include <QFileDialog>

#include "analysis/AnalysisDriver.h"
#include "forms/DFMFile.h"
#include "log/FilePaths.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "ui/FileView.h"
#include "ui/MainWindow.h"

namespace korvane {

namespace {

constexpr int kViewerStep = 50;

// The file name of the analysis' project file, a part of export names.
std::string ProjectName(TkvAnalysisDriver& aDriver) {
  const TkvPasFile* project = aDriver.Run().GlobalProjectFile;
  return project ? ExtractFileName(project->FileName) : std::string();
}

TkvFileView* NewViewer(TfrmParser* aMain, QWidget* aFrom, const QString& aCaption) {
  auto* frm = new TkvFileView(aMain, aMain->kv());
  frm->setWindowTitle(aCaption);
  frm->move((aFrom ? aFrom : aMain)->pos() + QPoint(kViewerStep, kViewerStep));
  aMain->AddViewer(frm);
  return frm;
}

void BringBack(QWidget* frm) {
  frm->showNormal();
  frm->raise();
  frm->activateWindow();
}

}  // namespace

TkvFileView* TfrmParser::OpenFileViewer(TkvPasFile* kvPasFile, int32_t aLineNum, QWidget* aFrom,
                                        const char* aName) {
  if (!kvPasFile) return nullptr;
  try {
    const QString caption = QString::fromStdString(kvPasFile->FileName);
    auto* frm = qobject_cast<TkvFileView*>(FindFormByCaption(caption));
    if (frm) {
      BringBack(frm);
    } else {
      frm = NewViewer(this, aFrom, caption);
      frm->ShowPasFile(kvPasFile, ProjectName(*FDriver));
      frm->showNormal();
    }
    frm->ShowLine(aLineNum);
    return frm;
  } catch (const std::exception& e) {
    Display(std::string(aName) + ": " + e.what(), DISPLAY_TYPE::dsError);
    return nullptr;
  }
}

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

void TfrmParser::OpenFileViewer_ObjRef(const std::string& aName, const std::string& aType,
                                       const std::string& aObjectType) {
  Display("OpenFileViewer_ObjRef: " + aName + " [" + aType + "] [" + aObjectType + "]",
          DISPLAY_TYPE::dsInfo);
}

void TfrmParser::OpenFileViewer_Undef(const std::string& aName) {
  Display("OpenFileViewer_Undef: " + aName, DISPLAY_TYPE::dsInfo);
}

void TfrmParser::OpenFileViewer_DFMObjRef(const std::string& aName, const std::string& aType,
                                          const std::string& aKind) {
  Display("OpenFileViewer_DFMObjRef: " + aName + " [" + aType + "] [" + aKind + "]",
          DISPLAY_TYPE::dsInfo);
}

QString TfrmParser::SaveExportFile(const QString& aSuggested) {
  return QFileDialog::getSaveFileName(this, QString(), aSuggested);
}

}  // namespace korvane
