#include "cli/ExploreCommand.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "analysis/AnalysisDriver.h"
#include "analysis/CodeExplorer.h"
#include "cli/AnalyzeCommand.h"
#include "forms/BinaryForm.h"
#include "forms/DFMExplorer.h"
#include "forms/DFMFile.h"
#include "forms/DFMUnitList.h"
#include "log/CaseText.h"
#include "log/FilePaths.h"
#include "log/KvError.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

std::string ReadFormBytes(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw KvError("File Not Found!");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  if (!in) throw KvError("Can not read the file");
  // An empty file leaves the stream failed; it is read as empty all the same.
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// The tree of one form file; false when the file cannot be read whole
// (told on `err`, with what could be read in `text`). A binary form is
// converted first, as the analysis does.
bool ExploreForm(const std::string& file, TKVDisplay* display, std::string& text, std::FILE* err) {
  TkvDFMUnitList forms;
  TkvDFMFile* form = forms.Create(display);
  form->OriginalFilePath = form->TempFilePath = file;
  try {
    std::string bytes = ReadFormBytes(file);
    std::string converted, error;
    if (IsBinaryForm(bytes) && BinaryFormToText(bytes, converted, error)) bytes.swap(converted);
    form->LoadText(file, std::move(bytes));
  } catch (const std::exception& e) {
    std::fprintf(err, "korvane-cli: %s: %s\n", file.c_str(), e.what());
    return false;
  }
  form->Parse();
  TkvDFMExplorer explorer;
  explorer.ShowDFMCodeExplorer(form);
  text = explorer.ExportText("\n");
  if (form->ReadProblem().empty()) return true;
  std::fprintf(err, "korvane-cli: %s: %s\n", file.c_str(), form->ReadProblem().c_str());
  return false;
}

bool ExploreSource(const std::string& name, const ExploreOptions& options, TKVDisplay* display,
                   std::string& text, std::FILE* err) {
  // Each file stands alone, as the project of its own run.
  TkvRun run;
  run.DefinitionsFile = options.definitionsFile;
  run.SetJobs(options.jobs);
  TkvPasFile* file = TkvPasFile::Create(run, name, display);
  file->FSearchPath = options.searchPath;
  file->FSystemSearchPath = options.systemPath;
  file->ProjectBaseFolder = ExtractFilePath(name);
  file->UserBaseFolder = options.base;
  file->FLoadInclude = true;
  file->FLoadUses = options.loadUses;
  file->IsMainFile = true;
  file->IsProjectFile = true;
  try {
    file->LoadFile(name);
  } catch (const std::exception& e) {
    std::fprintf(err, "korvane-cli: %s: %s\n", name.c_str(), e.what());
    return false;
  }
  file->Parse();
  TkvCodeExplorer explorer;
  explorer.ShowCodeExplorer(file);
  text = explorer.ExportText("\n");
  return true;
}

}  // namespace

TkvPasFile* AnalysedFile(TkvRun& run, const std::string& name) {
  for (const auto& file : run.GlobalUnitList)
    if (file->FileName == name) return file.get();
  const std::string wanted = ExtractFileName(name);
  for (const auto& file : run.GlobalUnitList)
    if (SameText(ExtractFileName(file->FileName), wanted)) return file.get();
  return nullptr;
}

namespace {

// The analysed form file `name` names, matched as source files are: the
// path the unit named or the copy read, or else the same file name.
TkvDFMFile* AnalysedForm(const TkvDFMUnitList& forms, const std::string& name) {
  for (size_t i = 0; i < forms.Count(); ++i) {
    TkvDFMFile* form = forms.Item(i);
    if (form->OriginalFilePath == name || form->FileName == name) return form;
  }
  const std::string wanted = ExtractFileName(name);
  for (size_t i = 0; i < forms.Count(); ++i) {
    TkvDFMFile* form = forms.Item(i);
    if (SameText(ExtractFileName(form->OriginalFilePath), wanted)) return form;
  }
  return nullptr;
}

// The explorer of the analysed file `name`; false when the analysis did
// not reach it.
bool ExploreAnalysed(const AnalysisResult& result, const std::string& name, std::string& text) {
  if (IsFormFileName(name)) {
    TkvDFMFile* form = AnalysedForm(result.driver.DFMUnitList, name);
    if (!form) return false;
    TkvDFMExplorer explorer;
    explorer.ShowDFMCodeExplorer(form);
    text = explorer.ExportText("\n");
    return true;
  }
  TkvPasFile* file = AnalysedFile(result.driver.Run(), name);
  if (!file) return false;
  TkvCodeExplorer explorer;
  explorer.ShowCodeExplorer(file);
  text = explorer.ExportText("\n");
  return true;
}

}  // namespace

bool IsFormFileName(const std::string& name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string_view ext = std::string_view(name).substr(dot);
  for (std::string_view form : {".dfm", ".lfm", ".fmx", ".xfm"})
    if (SameText(ext, form)) return true;
  return false;
}

int RunExploreProjectCommand(const std::vector<std::string>& files, AnalyzeOptions options,
                             TKVDisplay* display, std::FILE* out, std::FILE* err) {
  int explored = 0;
  int analysed = RunAnalysis(options, display, err, [&](const AnalysisResult& result) {
    for (const std::string& name : files) {
      std::string text;
      if (!ExploreAnalysed(result, name, text)) {
        std::fprintf(err, "korvane-cli: %s: not reached by the analysis\n", name.c_str());
        explored = 1;
        continue;
      }
      if (files.size() > 1) text.insert(0, "== " + name + " ==\n");
      std::fwrite(text.data(), 1, text.size(), out);
    }
    std::fflush(out);
  });
  return analysed != 0 ? analysed : explored;
}

int RunExploreCommand(const std::vector<std::string>& files, const ExploreOptions& options,
                      TKVDisplay* display, std::FILE* out, std::FILE* err) {
  int status = 0;
  for (const std::string& file : files) {
    std::string text;
    bool read = IsFormFileName(file) ? ExploreForm(file, display, text, err)
                                     : ExploreSource(file, options, display, text, err);
    if (!read) status = 1;
    // What could be read of a damaged form is shown too.
    if (text.empty()) continue;
    if (files.size() > 1) text.insert(0, "== " + file + " ==\n");
    std::fwrite(text.data(), 1, text.size(), out);
  }
  std::fflush(out);
  return status;
}

}  // namespace korvane
