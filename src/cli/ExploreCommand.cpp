#include "cli/ExploreCommand.h"

#include <string_view>

#include "analysis/AnalysisDriver.h"
#include "analysis/CodeExplorer.h"
#include "cli/AnalyzeCommand.h"
#include "forms/DFMExplorer.h"
#include "forms/DFMFile.h"
#include "forms/DFMUnitList.h"
#include "log/CaseText.h"
#include "log/FilePaths.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

bool IsFormFile(const std::string& name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string_view ext = std::string_view(name).substr(dot);
  for (std::string_view form : {".dfm", ".lfm", ".fmx", ".xfm"})
    if (SameText(ext, form)) return true;
  return false;
}

// The tree of one file; false when the file cannot be read.
bool ExploreForm(const std::string& file, TKVDisplay* display, std::string& text, std::FILE* err) {
  TkvDFMUnitList forms;
  TkvDFMFile* form = forms.Create(display);
  form->OriginalFilePath = form->TempFilePath = file;
  try {
    form->LoadFile(file);
  } catch (const std::exception& e) {
    std::fprintf(err, "korvane-cli: %s\n", e.what());
    return false;
  }
  form->Parse();
  TkvDFMExplorer explorer;
  explorer.ShowDFMCodeExplorer(form);
  text = explorer.ExportText("\n");
  return true;
}

bool ExploreSource(const std::string& name, const ExploreOptions& options, TKVDisplay* display,
                   std::string& text, std::FILE* err) {
  // Each file stands alone, as the project of its own run.
  TkvRun run;
  run.DefinitionsFile = options.definitionsFile;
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

int RunExploreProjectCommand(const std::vector<std::string>& files, AnalyzeOptions options,
                             TKVDisplay* display, std::FILE* out, std::FILE* err) {
  int explored = 0;
  int analysed = RunAnalysis(options, display, err, [&](const AnalysisResult& result) {
    TkvRun& run = result.driver.Run();
    for (const std::string& name : files) {
      TkvPasFile* file = AnalysedFile(run, name);
      if (!file) {
        std::fprintf(err, "korvane-cli: %s: not reached by the analysis\n", name.c_str());
        explored = 1;
        continue;
      }
      TkvCodeExplorer explorer;
      explorer.ShowCodeExplorer(file);
      std::string text = explorer.ExportText("\n");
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
    bool read = IsFormFile(file) ? ExploreForm(file, display, text, err)
                                 : ExploreSource(file, options, display, text, err);
    if (!read) {
      status = 1;
      continue;
    }
    if (files.size() > 1) text.insert(0, "== " + file + " ==\n");
    std::fwrite(text.data(), 1, text.size(), out);
  }
  std::fflush(out);
  return status;
}

}  // namespace korvane
