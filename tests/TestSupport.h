#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log/KvDisplay.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane::test {

// A fresh folder under the temp area, removed again at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& tag);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to `name` inside the folder; returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // Writes a script that may be run to `path`.
  static void WriteExecutable(const std::string& path, const std::string& text);

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::string& path);

// The `nth` token of `f` whose text is `text`, or nullptr.
TkvPasToken* FindToken(TkvPasFile* f, std::string_view text, int nth = 1);
// The declaration that the `nth` token with text `text` resolved to, or nullptr.
TkvPasBaseObject* SourceOf(TkvPasFile* f, std::string_view text, int nth = 1);
// The run's undefined record of `name`, or nullptr.
TkvPasBaseObject* UndefinedRecord(TkvRun& run, std::string_view name);

// The names of a typed list's items, in order.
std::vector<std::string> Names(const auto& list) {
  std::vector<std::string> out;
  for (const auto& item : list) out.push_back(item->Name());
  return out;
}

// Sets PATH for the length of a test.
class PathSetting {
 public:
  explicit PathSetting(const std::string& value);
  ~PathSetting();
  PathSetting(const PathSetting&) = delete;
  PathSetting& operator=(const PathSetting&) = delete;

 private:
  std::string saved_;
};

// Base for tests that work with source files: a display whose program folder
// is a temp folder, and a run of their own.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TKVDisplay* display() { return display_.get(); }
  TkvRun& run() { return *run_; }
  const TempDir& dir() { return *dir_; }
  // Writes `text` as the project file `rel` of the temp folder and parses it
  // as an analysis does, with lib/ as library path, sys/ as system path and
  // temp/ for the outside tools; `configure` sets further options first.
  TkvPasFile* ParseProject(const std::string& rel, const std::string& text,
                           const std::function<void(TkvPasFile&)>& configure = {});

 private:
  std::filesystem::path savedCwd_;
  // The outside tools a test meets are the ones it puts there itself.
  std::unique_ptr<PathSetting> toolPath_;
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<TKVDisplay> display_;
  std::unique_ptr<TkvRun> run_;
};

// A log memo that keeps every line it is given.
class MemoLines : public TLogMemo {
 public:
  int LineCount() const override { return static_cast<int>(lines.size()); }
  void DeleteFirstLine() override { lines.erase(lines.begin()); }
  void AppendLine(const std::string& line) override { lines.push_back(line); }
  // Lines that hold `text` at the given level.
  int Count(const std::string& level, const std::string& text) const {
    int n = 0;
    for (const std::string& line : lines)
      n += line.find("] [" + level + "] " + text) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
};

// What a command wrote and returned.
struct CapturedRun {
  int status;
  std::string out;
  std::string err;
};
// Runs `run` with its output and error streams captured in memory.
CapturedRun CaptureStreams(const std::function<int(std::FILE* out, std::FILE* err)>& run);

// Empties a run: frees every file and clears the halt flag.
void ResetRunState(TkvRun& run);

}  // namespace korvane::test
