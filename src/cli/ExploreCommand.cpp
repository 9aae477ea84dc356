#include "cli/ExploreCommand.h"

#include "forms/DFMExplorer.h"
#include "forms/DFMFile.h"
#include "forms/DFMUnitList.h"

namespace korvane {

int RunExploreCommand(const std::string& file, TKVDisplay* display, std::FILE* out,
                      std::FILE* err) {
  TkvDFMUnitList forms;
  TkvDFMFile* form = forms.Create(display);
  form->OriginalFilePath = form->TempFilePath = file;
  try {
    form->LoadFile(file);
  } catch (const std::exception& e) {
    std::fprintf(err, "korvane-cli: %s\n", e.what());
    return 1;
  }
  form->Parse();
  TkvDFMExplorer explorer;
  explorer.ShowDFMCodeExplorer(form);
  const std::string text = explorer.ExportText("\n");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  return 0;
}

}  // namespace korvane
