// Loads and tokenizes every Pascal source under a folder, keeping all files
// in memory, and prints throughput and resident bytes per token.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "log/HeapPages.h"
#include "log/KvDisplay.h"
#include "log/ProgramInfo.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace fs = std::filesystem;
using namespace korvane;

namespace {

bool IsPascalSource(const fs::path& p) {
  // The extension is lowered in a copy, so "Main.PAS" is taken too. The lambda takes unsigned char
  // because tolower is undefined for negative values, which a plain char above 127 can be.
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".pas" || ext == ".pp" || ext == ".inc" || ext == ".dpr" || ext == ".dpk";
}

// Returns the paths sorted, so that the files load in the same order whatever order the file
// system lists them in. A root that cannot be opened gives an empty list and no exception.
std::vector<std::string> CollectSources(const fs::path& root) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
       end;
       it != end; it.increment(ec)) {
    // A failed step ends the walk and keeps what was found so far.
    if (ec) break;
    if (it->is_regular_file(ec) && IsPascalSource(it->path())) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

long PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in units of 1024 bytes: 2048 becomes 2,097,152. It is the peak of the
  // whole process, so bytes per token includes the program itself and grows misleading when few
  // tokens are loaded.
  return usage.ru_maxrss * 1024L;
}

}  // namespace

int main(int argc, char** argv) {
  korvane::UseLargeHeapPages();
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvane-bench-tokenize FOLDER\n");
    return 2;
  }
  std::vector<std::string> files = CollectSources(fs::absolute(argv[1]));

  // The log goes to a scratch folder; the benchmark measures the loader.
  fs::path logHome = fs::temp_directory_path() / "korvane-bench";
  fs::create_directories(logHome);
  SetProgramFolder(logHome.string());
  TKVDisplay display;
  display.ShowErrors = false;

  uint64_t lines = 0, tokens = 0, bytes = 0;
  auto start = std::chrono::steady_clock::now();
  // Declared after display and so destroyed before it, since the files made in this run are given
  // a pointer to display.
  TkvRun run;
  for (const std::string& name : files) {
    TkvPasFile* file = TkvPasFile::Create(run, name, &display);
    try {
      file->LoadFile(name);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      // A file that fails adds nothing to the three totals, but its time and its place in the
      // printed file count remain.
      continue;
    }
    lines += file->Lines.size();
    tokens += uint64_t(file->TokenCounter());
    bytes += fs::file_size(name);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long peak = PeakResidentBytes();

  std::printf(
      "files=%zu lines=%llu tokens=%llu bytes=%llu seconds=%.3f MB/s=%.1f tokens/s=%.0f "
      "bytes/token=%.1f\n",
      files.size(), (unsigned long long)lines, (unsigned long long)tokens,
      (unsigned long long)bytes, seconds, bytes / seconds / 1e6, tokens / seconds,
      tokens ? double(peak) / double(tokens) : 0.0);
  return 0;
}
