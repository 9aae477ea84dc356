/*
 * Splits and joins "/"-separated paths as plain text, asks the disk about them through stat, and
 * finds runnable programs by combining the two. The text helpers never touch the disk, so they
 * also work on paths that do not exist. In the stat checks an empty path or a failed call counts
 * as absent.
 */
#include "log/FilePaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace korvane {

std::string ExtractFilePath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // The dot must lie past the last slash: in "/a.b/unit" it sits at 2 and the slash at 4, so it
  // belongs to a folder and ChangeFileExt appends.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  if (!HasExtension(path)) return path + ext;
  return path.substr(0, path.find_last_of('.')) + ext;
}

std::string IncludeTrailingDelimiter(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string ToSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FindProgram(const std::string& name, const std::string& programFolder) {
  auto runnable = [](const std::string& path) {
    return FileExists(path) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return {};
  // An empty programFolder would leave `beside` as the bare name, which stat resolves against the
  // current folder; hence the extra test.
  if (std::string beside = IncludeTrailingDelimiter(programFolder) + name;
      !programFolder.empty() && runnable(beside))
    return beside;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // Moves on before the entry is judged, so that a skipped one cannot loop forever.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // An empty entry would mean the current folder, which is no search folder.
    if (folder.empty() || folder[0] != '/') continue;
    if (std::string candidate = IncludeTrailingDelimiter(std::string(folder)) + name;
        runnable(candidate))
      return candidate;
  }
  return {};
}

}  // namespace korvane
