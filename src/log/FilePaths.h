#pragma once

#include <string>

namespace korvane {

// Path helpers in one place. Folders are written with a trailing "/".

// The folder part of a path, with its trailing "/"; "" when there is none.
std::string ExtractFilePath(const std::string& path);
// The name part of a path (after the last "/").
std::string ExtractFileName(const std::string& path);
// `path` with its extension replaced by `ext` (added when it has none).
std::string ChangeFileExt(const std::string& path, const std::string& ext);
bool HasExtension(const std::string& path);
// `folder` with a trailing "/"; "" stays "" (never the root folder).
std::string IncludeTrailingDelimiter(std::string folder);
// `path` with every backslash turned into a slash.
std::string ToSlashes(std::string path);

// Whether anything exists at `path`.
bool PathExists(const std::string& path);
// Whether `path` is a regular file (following links).
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// The program called `name`: in `programFolder` when it is there, else the
// first along PATH; "" when there is none. Only files that may be run count.
std::string FindProgram(const std::string& name, const std::string& programFolder);

}  // namespace korvane
