#include <filesystem>

#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "log/ProgramInfo.h"
#include "log/SharedRoutines.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/run/Run.h"

namespace korvane {

namespace {

std::string WithSlash(const std::string& folder) {
  return IncludeTrailingDelimiter(ToSlashes(folder));
}

// One argument for /bin/sh, taken literally whatever it holds: names of
// files on disk must never change what the command does.
std::string ShellQuote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

}  // namespace

std::string TkvUnitLoader::FindFile(const std::string& aFileName, const std::string& aFolder,
                                    bool aSubFolders) {
  if (IsHalted()) return {};
  if (!FQuiet && LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "FindFile: [File=" + aFileName + "] [Dir=" + aFolder + "]", DISPLAY_TYPE::dsDebug);
  std::string problem;
  std::string found = FRun.Lookup.FindFile(aFileName, WithSlash(aFolder), aSubFolders, &problem);
  // A folder that cannot be read is told once per run, not on every look-up.
  if (!FQuiet && !problem.empty() && FRun.FirstProblemWithFolder(WithSlash(aFolder)))
    Log(nullptr, "FindFile: [File=" + aFileName + "] [Dir=" + aFolder + "] " + problem,
        DISPLAY_TYPE::dsWarning);
  return found;
}

// The first folder with a match wins, so the order of `folders` decides between files of the same
// name. An exception ends the whole search, not just the current folder; `caller` only labels the
// warning.
std::string TkvUnitLoader::FindOnPath(const std::vector<std::string>& folders, bool subFolders,
                                      const std::string& aFileName, const char* caller) {
  try {
    for (const std::string& folder : folders) {
      if (IsHalted()) return {};
      std::string found = FindFile(aFileName, WithSlash(folder), subFolders);
      // Listings are kept for the run: a file deleted since must not count.
      if (!found.empty() && !FRun.Lookup.ResolveExisting(found).empty()) return found;
    }
  } catch (const std::exception& e) {
    if (!FQuiet)
      Log(nullptr, std::string(caller) + ": [File=" + aFileName + "] " + e.what(),
          DISPLAY_TYPE::dsWarning);
  }
  return {};
}

std::string TkvUnitLoader::FindLibraryFileLocation(const std::string& aFileName) {
  return FindOnPath(FFile.FSearchPath, FFile.FSearchInSubDir, aFileName, "FindLibraryFileLocation");
}

std::string TkvUnitLoader::FindSystemFileLocation(const std::string& aFileName) {
  return FindOnPath(FFile.FSystemSearchPath, FFile.FSystemSearchInSubDir, aFileName,
                    "FindSystemFileLocation");
}

std::string TkvUnitLoader::DecompileDCU(const std::string& aDCUFile) {
  if (aDCUFile.empty()) return {};
  try {
    Log(nullptr, "DecompileDCU: " + aDCUFile, DISPLAY_TYPE::dsInfo);
    std::string name = ExtractFileName(aDCUFile);
    size_t dot = name.find_last_of('.');
    // Only the last extension is replaced: A.B.dcu gives A.B.pas, and a name without a dot just
    // gains .pas.
    std::string target = WithSlash(FFile.FTempDir) +
                         (dot == std::string::npos ? name : name.substr(0, dot)) + ".pas";
    Log(nullptr, "DecompileDCU Source = [" + aDCUFile + "] Target = [" + target + "] ",
        DISPLAY_TYPE::dsInfo);
    std::string folder = ProgramFolder();
    std::string tool = FindProgram("dcu32int", folder);
    if (tool.empty()) {
      Log(nullptr, "DecompileDCU: dcu32int Not Found", DISPLAY_TYPE::dsWarning);
      return {};
    }
    std::string command =
        ShellQuote(tool) + " " + ShellQuote(aDCUFile) + " " + ShellQuote(target) + " -I";
    std::string output = GetCommandOutput(command, folder);
    Log(nullptr, "DecompileDCU Output: " + output, DISPLAY_TYPE::dsInfo);
    // The tool's output is only logged; whether the target file exists decides the result.
    if (!FileExists(target)) return {};
    // A listing of the temporary folder kept from before the tool ran would not include this file.
    FRun.Lookup.NoteWritten(target);
    return target;
  } catch (const std::exception& e) {
    Log(nullptr, std::string("DecompileDCU: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return {};
  }
}

}  // namespace korvane
