/*
 * Answers where the program lives and what it is called, from the link /proc/self/exe; a folder
 * given to SetProgramFolder replaces only the first answer.
 */
#include "log/ProgramInfo.h"

#include <filesystem>
#include <system_error>

namespace korvane {

namespace {

std::string gFolderOverride;

const std::filesystem::path& ExecutablePath() {
  // Resolved on the first call and kept, so a later change of the current folder does not shift
  // the fallback.
  static const std::filesystem::path path = [] {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without /proc the program can only assume it was started in its own folder.
    return ec ? std::filesystem::current_path(ec) / "korvane" : p;
  }();
  return path;
}

// Unlike IncludeTrailingDelimiter, this turns an empty folder into "/".
std::string WithTrailingDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string ProgramFolder() {
  if (!gFolderOverride.empty()) return gFolderOverride;
  return WithTrailingDelimiter(ExecutablePath().parent_path().string());
}

std::string ProgramName() {
  return ExecutablePath().stem().string();
}

void SetProgramFolder(const std::string& folder) {
  gFolderOverride = folder.empty() ? std::string() : WithTrailingDelimiter(folder);
}

}  // namespace korvane
