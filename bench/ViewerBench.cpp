// Opens file viewers offscreen and prints how long they take.
// Usage: korvane-bench-viewer [FILE]
//          the viewer of one source file with all its pages: the opening, a
//          jump to the middle line and a repaint of each page
//        korvane-bench-viewer --refs FOLDER [UNIT]
//          a program that uses every unit below FOLDER (fpc-source:
//          /usr/share/fpcsrc) analysed with its references, then the viewer
//          of UNIT (default: the unit used by the most units): its References
//          page in both orders and the Object Ref viewer of its most used
//          declaration, each built and shown
#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "FolderProject.h"
#include "analysis/CodeTree.h"
#include "log/CaseText.h"
#include "log/HeapPages.h"
#include "log/KvDisplay.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"
#include "ui/FileView.h"

namespace fs = std::filesystem;
using namespace korvane;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

size_t Rows(const QAbstractItemModel* m, const QModelIndex& aParent = {}) {
  if (!m) return 0;
  size_t n = 0;
  for (int r = 0; r < m->rowCount(aParent); ++r) n += 1 + Rows(m, m->index(r, 0, aParent));
  return n;
}

int OpenOneFile(const std::string& path) {
  TKVDisplay display;
  TkvRun run;
  auto start = Clock::now();
  TkvPasFile* file = TkvPasFile::CreateFromFile(run, path, &display);
  const double loadMs = Ms(start);

  start = Clock::now();
  auto frm = std::make_unique<TkvFileView>(nullptr, nullptr);
  frm->ShowPasFile(file, "bench.dpr");
  frm->resize(1000, 800);
  frm->show();
  const int32_t middle = int32_t(file->Lines.size() / 2);
  frm->ShowLine(middle);
  QApplication::processEvents();
  const double openMs = Ms(start);

  double pageMs[3] = {};
  QWidget* pages[3] = {frm->tbLine, frm->tbTree, frm->tbExp};
  for (int i = 0; i < 3; ++i) {
    start = Clock::now();
    frm->pgCode->setCurrentWidget(pages[i]);
    frm->grab();
    pageMs[i] = Ms(start);
  }
  std::printf(
      "file=%s lines=%zu tree_rows=%zu load_parse_ms=%.1f open_all_pages_ms=%.1f "
      "lines_page_ms=%.1f tree_page_ms=%.1f objects_page_ms=%.1f\n",
      path.c_str(), file->Lines.size(), frm->CodeTree().Count(), loadMs, openMs, pageMs[0],
      pageMs[1], pageMs[2]);
  return 0;
}

// The unit named `aName`, or the one the most units use.
TkvPasFile* MostUsedUnit(TkvRun& aRun, const std::string& aName) {
  TkvPasFile* best = nullptr;
  for (const auto& f : aRun.GlobalUnitList) {
    if (!aName.empty()) {
      if (SameText(fs::path(f->FileName).stem().string(), aName)) return f.get();
      continue;
    }
    if (!best || f->RefUnits.size() > best->RefUnits.size()) best = f.get();
  }
  return best;
}

TkvPasBaseObject* MostUsedDeclaration(const TkvPasFile& aFile) {
  TkvPasBaseObject* best = nullptr;
  for (TkvPasBaseObject* o : aFile.RefList)
    if (!best || o->RefList.size() > best->RefList.size()) best = o;
  return best;
}

// Fills and shows the References page; the page is painted whole, every
// row opened, as a reader who opens them all would see it.
double ShowReferences(TkvFileView& frm, QRadioButton* aOrder, size_t& aRows) {
  const auto start = Clock::now();
  aOrder->click();
  frm.pgCode->setCurrentWidget(frm.tabRef);
  frm.vstRef->expandAll();
  frm.grab();
  const double ms = Ms(start);
  aRows = Rows(frm.vstRef->model());
  return ms;
}

int OpenReferences(const fs::path& aFolder, const std::string& aUnit) {
  TKVDisplay display;
  PrepareBenchHome(display);
  TkvRun run;
  AnalyseFolder(run, display, fs::absolute(aFolder));
  TkvPasFile* file = MostUsedUnit(run, aUnit);
  if (!file) {
    std::fprintf(stderr, "no unit %s was analysed\n", aUnit.c_str());
    return 1;
  }
  size_t uses = 0;
  for (const TkvPasBaseObject* o : file->RefList) uses += o->RefList.size();
  std::printf("unit=%s used_by_units=%zu referred_declarations=%zu uses=%zu\n",
              file->FileName.c_str(), file->RefUnits.size(), file->RefList.size(), uses);

  auto start = Clock::now();
  auto frm = std::make_unique<TkvFileView>(nullptr, nullptr);
  frm->resize(1000, 800);
  frm->ShowPasFile(file, "bench.dpr");
  frm->show();
  QApplication::processEvents();
  const double openMs = Ms(start);

  size_t unitRows = 0, objectRows = 0;
  const double unitsMs = ShowReferences(*frm, frm->rbRefUnits, unitRows);
  const double objectsMs = ShowReferences(*frm, frm->rbRefObjects, objectRows);
  std::printf(
      "open_all_pages_ms=%.1f references_by_units_ms=%.1f rows=%zu references_by_objects_ms=%.1f "
      "rows=%zu\n",
      openMs, unitsMs, unitRows, objectsMs, objectRows);

  if (TkvPasBaseObject* o = MostUsedDeclaration(*file)) {
    const std::string name(o->Name()), objectType(o->FObjectType);
    start = Clock::now();
    auto ref = std::make_unique<TkvFileView>(nullptr, nullptr);
    ref->resize(1000, 800);
    ref->SetRefObject(name, o->FType, objectType, "bench.dpr");
    ref->ShowCodeObjectRef(run, name, o->FType, objectType);
    ref->show();
    ref->grab();
    std::printf("object_ref=%s uses=%zu object_ref_ms=%.1f rows=%zu\n", name.c_str(),
                o->RefList.size(), Ms(start), Rows(ref->vstObjRef->model()));
  }
  frm.reset();
  run.ClearUnitList();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  korvane::UseLargeHeapPages();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc > 2 && std::string(argv[1]) == "--refs")
    return OpenReferences(argv[2], argc > 3 ? argv[3] : "");
  return OpenOneFile(argc > 1 ? argv[1]
                              : "/usr/share/fpcsrc/3.2.2/packages/odata/src/sharepoint.pp");
}
