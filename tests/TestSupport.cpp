/*
 * Gives tests temporary folders, captured streams, token lookup and a parsing fixture. CoreTest
 * points the working state at a fresh TempDir in SetUp, ParseProject writes and parses a project
 * inside it, and TearDown undoes this in an order that respects who uses what.
 */
#include "TestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "log/ProgramInfo.h"
#include "pascal/model/PasObjects.h"

namespace korvane::test {

namespace fs = std::filesystem;

TkvPasToken* FindToken(TkvPasFile* f, std::string_view text, int nth) {
  for (TkvPasLine* line : f->Lines)
    for (TkvPasToken& t : *line)
      if (t.FullText() == text && --nth == 0) return &t;
  return nullptr;
}

TkvPasBaseObject* SourceOf(TkvPasFile* f, std::string_view text, int nth) {
  TkvPasToken* t = FindToken(f, text, nth);
  return t && t->FObject ? t->FObject->SourceObject : nullptr;
}

TkvPasBaseObject* UndefinedRecord(TkvRun& run, std::string_view name) {
  return run.GlobalUndefList ? run.GlobalUndefList->ItemByName(name) : nullptr;
}

TempDir::TempDir(const std::string& tag) {
  static int counter = 0;
  // The process id keeps parallel test programs apart, the counter the folders within one.
  path_ = fs::temp_directory_path() /
          ("korvane_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code these calls do not throw for file errors, which a destructor must not let
  // out. Owner rights come back first, in case a test took them from the folder.
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  fs::path p = path_ / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  return p.string();
}

void TempDir::WriteExecutable(const std::string& path, const std::string& text) {
  {
    // The inner block closes the file before anyone runs it; Linux refuses to execute a file still
    // open for writing.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CapturedRun CaptureStreams(const std::function<int(std::FILE*, std::FILE*)>& run) {
  char *outBuf = nullptr, *errBuf = nullptr;
  size_t outLen = 0, errLen = 0;
  std::FILE* out = open_memstream(&outBuf, &outLen);
  std::FILE* err = open_memstream(&errBuf, &errLen);
  int status = run(out, err);
  // The buffers and lengths are final only after closing, so the callback must leave both streams
  // open.
  std::fclose(out);
  std::fclose(err);
  CapturedRun c{status, std::string(outBuf, outLen), std::string(errBuf, errLen)};
  std::free(outBuf);
  std::free(errBuf);
  return c;
}

void ResetRunState(TkvRun& run) {
  run.InitGlobals();
  run.ClearUnitList();
  run.DefinitionsFile.clear();
  run.FormLoader = nullptr;
}

PathSetting::PathSetting(const std::string& value) {
  // Copied before setenv, which may invalidate the pointer from getenv.
  if (const char* old = std::getenv("PATH")) saved_ = old;
  ::setenv("PATH", value.c_str(), 1);
}

PathSetting::~PathSetting() {
  ::setenv("PATH", saved_.c_str(), 1);
}

void CoreTest::SetUp() {
  savedCwd_ = fs::current_path();
  dir_ = std::make_unique<TempDir>("core");
  toolPath_ = std::make_unique<PathSetting>((dir_->path() / "no-tools").string());
  SetProgramFolder(dir_->path().string());
  display_ = std::make_unique<TKVDisplay>();
  display_->ShowErrors = false;
  run_ = std::make_unique<TkvRun>();
}

TkvPasFile* CoreTest::ParseProject(const std::string& rel, const std::string& text,
                                   const std::function<void(TkvPasFile&)>& configure) {
  const std::string path = dir().Write(rel, text);
  TkvPasFile* f = TkvPasFile::Create(run(), path, display());
  f->IsProjectFile = true;
  f->IsMainFile = true;
  f->ProjectBaseFolder = ExtractFilePath(path);
  f->FLoadUses = true;
  f->FSearchPath = {(dir().path() / "lib").string()};
  f->FSystemSearchPath = {(dir().path() / "sys").string()};
  f->FTempDir = (dir().path() / "temp").string();
  // Runs after the defaults, so it can override them, and before loading, so its options take
  // effect.
  if (configure) configure(*f);
  f->LoadFile(path);
  f->Parse();
  return f;
}

void CoreTest::TearDown() {
  // The run goes before the display its files were created with. The working directory is restored
  // before the folder is removed.
  run_.reset();
  display_.reset();
  SetProgramFolder("");
  fs::current_path(savedCwd_);
  toolPath_.reset();
  dir_.reset();
}

}  // namespace korvane::test
