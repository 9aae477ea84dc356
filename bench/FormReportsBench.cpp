// Parses N generated forms (default 10,000) and times the form reports
// built over all of them, first and rebuilt.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "analysis/FormReports.h"
#include "analysis/SummaryTree.h"
#include "forms/DFMFile.h"
#include "forms/DFMUnitList.h"
#include "log/HeapPages.h"

using namespace korvane;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Processor time of this process, which a busy machine does not inflate.
double CpuSeconds(std::clock_t since) {
  return double(std::clock() - since) / CLOCKS_PER_SEC;
}

// A form of a few dozen objects whose names, captions and sizes vary by
// form, so that the reports hold many distinct rows.
std::vector<std::string> FormText(int n) {
  std::vector<std::string> lines = {"object Form" + std::to_string(n) + ": TForm" +
                                    std::to_string(n)};
  for (int i = 0; i < 30; ++i) {
    const std::string id = std::to_string(i);
    lines.push_back("  object Button" + id + ": TButton");
    lines.push_back("    Left = " + std::to_string((n * 7 + i) % 500));
    lines.push_back("    Caption = 'Button " + std::to_string(n % 300) + "/" + id + "'");
    lines.push_back("    Font.Style = [fsBold]");
    lines.push_back("    OnClick = Button" + id + "Click");
    lines.push_back("  end");
  }
  lines.push_back("end");
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  korvane::UseLargeHeapPages();
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  TkvDFMUnitList forms;
  auto start = std::chrono::steady_clock::now();
  std::clock_t cpu = std::clock();
  for (int n = 0; n < count; ++n) {
    TkvDFMFile* f = forms.Create(nullptr);
    f->LoadFileFromList(FormText(n));
    f->Parse();
  }
  std::printf("parse %d forms: %.3f s (cpu %.3f s)\n", count, Seconds(start), CpuSeconds(cpu));

  TkvSummaryTree summary;
  TkvFormReports reports(&summary, nullptr);
  start = std::chrono::steady_clock::now();
  cpu = std::clock();
  reports.BuildDFMObjectRef(forms);
  std::printf("form reports: %.3f s (cpu %.3f s, %zu value rows)\n", Seconds(start),
              CpuSeconds(cpu), reports.vstDFMValues.RowCount());
  start = std::chrono::steady_clock::now();
  cpu = std::clock();
  reports.BuildDFMObjectRef(forms);
  std::printf("form reports rebuilt: %.3f s (cpu %.3f s)\n", Seconds(start), CpuSeconds(cpu));
  return 0;
}
