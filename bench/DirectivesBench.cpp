// Times the directive pass (with include files) on the given files and
// prints one line per file. "-I FOLDER" adds a search folder for includes;
// "--synthetic N" adds a made-up unit of N conditional blocks, to show how
// the pass grows with the size of a file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "log/HeapPages.h"
#include "log/KvDisplay.h"
#include "log/ProgramInfo.h"
#include "pascal/directives/DirectivePass.h"
#include "pascal/run/Run.h"

namespace fs = std::filesystem;
using namespace korvane;

// All arguments are read before a file is loaded, so a search folder applies to every file
// wherever it stands on the command line. The exit code is 2 without arguments.
int main(int argc, char** argv) {
  korvane::UseLargeHeapPages();
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvane-bench-directives FILE...\n");
    return 2;
  }
  // Taken before SetProgramFolder below, since ProgramFolder() would afterwards give the temporary
  // folder instead of the one holding the definitions.
  std::string defs = ProgramFolder() + "kvdefs.ini";
  fs::path logHome = fs::temp_directory_path() / "korvane-bench";
  fs::create_directories(logHome);
  SetProgramFolder(logHome.string());
  TKVDisplay display;
  display.ShowErrors = false;
  display.SetDebugMode(2);

  std::vector<std::string> searchPath;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-I" && i + 1 < argc) {
      searchPath.push_back(fs::absolute(argv[++i]).string());
    } else if (arg == "--synthetic" && i + 1 < argc) {
      long blocks = std::atol(argv[++i]);
      fs::path path = logHome / ("synthetic_" + std::to_string(blocks) + ".pas");
      // The stream is local to this branch, so its text is flushed and closed before the second
      // loop loads the file.
      std::ofstream out(path, std::ios::binary);
      out << "unit Synthetic;\n";
      // Each block gives three lines and eight directives, with one conditional nested in another:
      // N = 1000 writes 8000 directives on 3001 lines, the unit heading included.
      for (long b = 0; b < blocks; ++b)
        out << "{$IFDEF WIN64} a" << b << " := 1; {$IFNDEF X} b; {$ENDIF}\n{$ELSE} c" << b
            << "; {$ENDIF}\n{$IF CompilerVersion >= 20} d; {$ELSEIF DEFINED(Y)} e; {$IFEND}\n";
      files.push_back(path.string());
    } else {
      files.push_back(fs::absolute(arg).string());
    }
  }

  TkvRun run;
  run.DefinitionsFile = defs;
  for (const std::string& name : files) {
    TkvPasFile* file = TkvPasFile::Create(run, name, &display);
    file->FLoadInclude = true;
    file->FSearchPath = searchPath;
    try {
      file->LoadFile(name);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      // A file that fails to load gets a message but no result line, and the remaining files are
      // still measured.
      continue;
    }
    // The clock starts after LoadFile, so the figure covers the two calls on the pass and not the
    // loading of the file itself.
    auto start = std::chrono::steady_clock::now();
    TkvDirectivePass pass(*file);
    pass.ParseDirectives(file->FirstToken);
    pass.RemoveDirectives(file->FirstToken);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Counted after the clock has stopped, so walking every token does not add to the time.
    long directives = 0, ignored = 0;
    for (TkvPasLine* line : file->Lines)
      for (TkvPasToken& t : *line) {
        directives += t.IsCompilerDirective();
        ignored += t.FIgnore;
      }
    std::printf(
        "file=%s lines=%zu tokens=%d directives=%ld ignored=%ld seconds=%.4f tokens/s=%.0f\n",
        fs::path(name).filename().c_str(), file->Lines.size(), file->TokenCounter() + 1, directives,
        ignored, seconds, (file->TokenCounter() + 1) / seconds);
  }
  return 0;
}
