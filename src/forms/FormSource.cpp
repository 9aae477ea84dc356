/*
 * Loads a form file into memory as text, converting a binary form on the way. The returned path
 * starts as the form itself and moves to the temporary copy only once that copy is written. A
 * failed conversion or copy is shown as a warning and still counts as success; only a failed read
 * returns false.
 */
#include "forms/FormSource.h"

#include <fstream>
#include <sstream>

#include "forms/BinaryForm.h"
#include "log/FilePaths.h"
#include "log/KvDisplay.h"

namespace korvane {

namespace {

bool ReadBytes(const std::string& aPath, std::string& aBytes) {
  std::ifstream in(aPath, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  aBytes = std::move(s).str();
  // An empty file counts as read, with empty bytes.
  return !in.bad();
}

bool WriteBytes(const std::string& aPath, const std::string& aBytes) {
  std::ofstream out(aPath, std::ios::binary | std::ios::trunc);
  out.write(aBytes.data(), std::streamsize(aBytes.size()));
  return bool(out.flush());
}

}  // namespace

bool ReadFormSource(const std::string& aForm, const std::string& aTempDir, TKVDisplay* aDisplay,
                    TkvFormSource& aSource) {
  auto show = [aDisplay](const std::string& text, DISPLAY_TYPE level) {
    if (aDisplay && aDisplay->Passes(level)) aDisplay->Display(text, level);
  };
  aSource.Path = aForm;
  if (!ReadBytes(aForm, aSource.Text)) return false;
  if (!IsBinaryForm(aSource.Text)) return true;
  show("ConvertFile: " + aForm, DISPLAY_TYPE::dsDebug);
  std::string text, error;
  if (!BinaryFormToText(aSource.Text, text, error)) {
    show("Error ConvertFile: " + aForm + ": " + error, DISPLAY_TYPE::dsWarning);
    return true;
  }
  aSource.Text = std::move(text);
  // Without a temporary folder the converted text exists only in memory, and Path still names the
  // binary form.
  if (aTempDir.empty()) return true;
  const std::string copy =
      IncludeTrailingDelimiter(ToSlashes(aTempDir)) + ExtractFileName(ToSlashes(aForm));
  if (WriteBytes(copy, aSource.Text))
    aSource.Path = copy;
  else
    show("Failed To Copy File To Temp Dir: DFMSource=[" + aForm + "] Target=[" + copy + "]",
         DISPLAY_TYPE::dsWarning);
  return true;
}

}  // namespace korvane
