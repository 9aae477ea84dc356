#include <sys/stat.h>

#include <filesystem>

#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "log/ProgramInfo.h"
#include "log/SharedRoutines.h"
#include "pascal/FileLookup.h"
#include "pascal/PasFile.h"
#include "pascal/RunState.h"

namespace korvane {

namespace {

// stat follows symbolic links, so a link to a regular file counts as one, while a folder or a
// device does not.
bool IsExistingFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WithSlash(std::string folder) {
  folder = ToSlashes(std::move(folder));
  // An empty folder stays empty, because adding a slash would turn a relative name into one at the
  // root. "src" becomes "src/" and "src/" is left alone.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One argument for /bin/sh, taken literally whatever it holds: names of
// files on disk must never change what the command does.
std::string ShellQuote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    // Inside single quotes the shell has no escape, so a quote in the name closes the quoted run,
    // adds an escaped quote and opens a new run: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

}  // namespace

std::string TkvPasFile::FindFile(const std::string& aFileName, const std::string& aFolder,
                                 bool aSubFolders) {
  if (IsHalted()) return {};
  if (LogPasses(DISPLAY_TYPE::dsDebug))
    Log(nullptr, "FindFile: [File=" + aFileName + "] [Dir=" + aFolder + "]", DISPLAY_TYPE::dsDebug);
  std::string problem;
  // Trouble is reported through problem, apart from the result, so a warning can be logged while
  // whatever was found is still returned.
  std::string found = FileLookup().FindFile(aFileName, WithSlash(aFolder), aSubFolders, &problem);
  if (!problem.empty())
    Log(nullptr, "FindFile: [File=" + aFileName + "] [Dir=" + aFolder + "] " + problem,
        DISPLAY_TYPE::dsWarning);
  return found;
}

std::string TkvPasFile::FindOnPath(const std::vector<std::string>& folders, bool subFolders,
                                   const std::string& aFileName, const char* caller) {
  try {
    for (const std::string& folder : folders) {
      if (IsHalted()) return {};
      std::string found = FindFile(aFileName, WithSlash(folder), subFolders);
      // Folder order decides between files of the same name. A result that is not a regular file
      // does not end the search; the next folder is tried.
      if (IsExistingFile(found)) return found;
    }
  } catch (const std::exception& e) {
    // The handler sits outside the loop, so an exception in one folder ends the whole search and
    // later folders are not tried.
    Log(nullptr, std::string(caller) + ": [File=" + aFileName + "] " + e.what(),
        DISPLAY_TYPE::dsWarning);
  }
  return {};
}

std::string TkvPasFile::FindLibraryFileLocation(const std::string& aFileName) {
  return FindOnPath(FSearchPath, FSearchInSubDir, aFileName, "FindLibraryFileLocation");
}

std::string TkvPasFile::FindSystemFileLocation(const std::string& aFileName) {
  return FindOnPath(FSystemSearchPath, FSystemSearchInSubDir, aFileName, "FindSystemFileLocation");
}

std::string TkvPasFile::DecompileDCU(const std::string& aDCUFile) {
  if (aDCUFile.empty()) return {};
  try {
    Log(nullptr, "DecompileDCU: " + aDCUFile, DISPLAY_TYPE::dsInfo);
    std::string name = BaseName(aDCUFile);
    size_t dot = name.find_last_of('.');
    // Only the last extension is dropped, so "Vcl.Forms.dcu" gives "Vcl.Forms.pas" in FTempDir.
    std::string target =
        WithSlash(FTempDir) + (dot == std::string::npos ? name : name.substr(0, dot)) + ".pas";
    Log(nullptr, "DecompileDCU Source = [" + aDCUFile + "] Target = [" + target + "] ",
        DISPLAY_TYPE::dsInfo);
    std::string folder = ProgramFolder();
    std::string command = ShellQuote(folder + "dcu32int") + " " + ShellQuote(aDCUFile) + " " +
                          ShellQuote(target) + " -I";
    std::string output = GetCommandOutput(command, folder);
    Log(nullptr, "DecompileDCU Output: " + output, DISPLAY_TYPE::dsInfo);
    // The result depends on the target being a regular file; the output of the tool is only
    // logged.
    return IsExistingFile(target) ? target : std::string();
  } catch (const std::exception& e) {
    Log(nullptr, std::string("DecompileDCU: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return {};
  }
}

std::string TkvPasFile::ConvertDFMFile(const std::string& aDFMFile) {
  // These messages go to the display itself, not through the file's log.
  auto show = [this](const std::string& text, DISPLAY_TYPE level) {
    if (kvDisplay && kvDisplay->Passes(level)) kvDisplay->Display(text, level);
  };
  try {
    show("ConvertFile: " + aDFMFile, DISPLAY_TYPE::dsDebug);
    // BaseName knows only '/', hence the ToSlashes call before it.
    std::string copy = WithSlash(FTempDir) + BaseName(ToSlashes(aDFMFile));
    std::error_code ec;
    // With an error_code the copy reports failure through ec instead of throwing. Overwriting lets
    // a form be converted again in the same temporary folder.
    std::filesystem::copy_file(aDFMFile, copy, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec)
      show("Failed To Copy File To Temp Dir: DFMSource=[" + aDFMFile + "] Target=[" + copy + "]",
           DISPLAY_TYPE::dsWarning);
    std::string folder = ProgramFolder();
    std::string converter = folder + "convert";
    if (!IsExistingFile(converter)) {
      show("Convert Application Not Found!", DISPLAY_TYPE::dsWarning);
      // This lands in the handler below, so the caller sees an empty string and no exception.
      throw KvError("Convert Application Not Found!");
    }
    // The converter is given the copy, not the form in the source tree, and the path of that copy
    // is what the caller gets.
    std::string output =
        GetCommandOutput(ShellQuote(converter) + " " + ShellQuote(copy) + " -i -t ", folder);
    show("Result>" + output, DISPLAY_TYPE::dsInfo);
    return copy;
  } catch (const std::exception& e) {
    show(std::string("Error ConvertFile: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return {};
  }
}

}  // namespace korvane
