// Parses and resolves units laid out the ways that make work grow faster
// than the code when something is done once per enclosing level: rows of
// headings without a body that end in directives the parser does not know,
// routines, blocks, with statements, brackets and records nested deep.
// Prints the seconds and peak memory of each size, so that growth shows as
// the sizes grow tenfold or double.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "log/KvDisplay.h"
#include "log/ProgramInfo.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace fs = std::filesystem;
using namespace korvane;

namespace {

// `procedure CallN; syscall BaseN 100;`, `aCount` times, then one routine
// with a body.
std::string BodilessRow(int aCount) {
  std::string text = "unit Row;\ninterface\nimplementation\n";
  for (int i = 1; i <= aCount; ++i)
    text += "procedure Call" + std::to_string(i) + "; syscall Base" + std::to_string(i % 4) + " " +
            std::to_string(100 + 6 * i) + ";\n";
  return text + "procedure Last;\nbegin\nend;\nend.\n";
}

// `aDepth` routines, each nested in the one before, each calling the next.
std::string DeepNesting(int aDepth) {
  std::string text = "unit Deep;\ninterface\nimplementation\n";
  for (int i = 1; i <= aDepth; ++i) text += "procedure Level" + std::to_string(i) + ";\n";
  for (int i = aDepth; i >= 1; --i)
    text += "begin\n" + (i < aDepth ? "Level" + std::to_string(i + 1) + ";\n" : "") + "end;\n";
  return text + "end.\n";
}

// One routine whose statement part nests `aDepth` levels of `aOpen` ...
// `aClose` around an assignment, over a record variable.
std::string NestedStatements(int aDepth, const std::string& aOpen, const std::string& aClose) {
  std::string text =
      "unit Statements;\ninterface\ntype TRec = record A, B: Integer; end;\nimplementation\n"
      "procedure P;\nvar R: TRec; X: Integer;\nbegin\n";
  for (int i = 0; i < aDepth; ++i) text += aOpen;
  text += "A := X";
  for (int i = 0; i < aDepth; ++i) text += aClose;
  return text + ";\nend;\nend.\n";
}

// A record type whose field is a record, `aDepth` deep.
std::string NestedRecords(int aDepth) {
  std::string text = "unit Records;\ninterface\ntype T = ";
  for (int i = 0; i < aDepth; ++i) text += "record A" + std::to_string(i) + ": ";
  text += "Integer; ";
  for (int i = 0; i < aDepth; ++i) text += "end; ";
  return text + "\nimplementation\nend.\n";
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void Measure(const char* aShape, int aSize, const std::string& aText, const fs::path& aFolder,
             TKVDisplay& aDisplay) {
  const std::string path = (aFolder / "Bench.pas").string();
  std::ofstream(path) << aText;
  TkvRun run;
  const auto start = std::chrono::steady_clock::now();
  TkvPasFile* f = TkvPasFile::Create(run, path, &aDisplay);
  // Resolution searches the enclosing routines' scopes, so it runs too.
  f->FLinkRef = true;
  f->LoadFile(path);
  f->Parse();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("shape=%s size=%d lines=%zu seconds=%.4f peak_rss_mb=%ld\n", aShape, aSize,
              f->Lines.size(), seconds, PeakRssKb() / 1024);
}

}  // namespace

int main() {
  const fs::path home = fs::temp_directory_path() / "korvane-bench-nesting";
  fs::create_directories(home);
  SetProgramFolder(home.string());
  TKVDisplay display;
  display.ShowErrors = false;
  display.SetDebugMode(1);
  for (int count : {30, 300, 3000, 30000})
    Measure("bodiless_row", count, BodilessRow(count), home, display);
  // Nesting deeper than 256 routines is refused as a syntax error.
  for (int depth : {25, 50, 100, 200}) Measure("nested", depth, DeepNesting(depth), home, display);
  for (int depth : {250, 500, 1000, 2000}) {
    Measure("begin_blocks", depth, NestedStatements(depth, "begin ", "; end"), home, display);
    Measure("with_statements", depth, NestedStatements(depth, "with R do ", ""), home, display);
    Measure("brackets", depth, NestedStatements(depth, "(", ")"), home, display);
    Measure("records", depth, NestedRecords(depth), home, display);
  }
  fs::remove_all(home);
  return 0;
}
