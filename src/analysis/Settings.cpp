/*
 * Holds the analysis settings, loads them from and saves them to an INI file, and prepares the
 * folders a run works in. Loading sets defaults first and then overlays the file, because missing
 * flags fall back on the values already in the fields. SetFolder checks the chosen project or
 * project folder and derives the base folder from it. SetTempPath makes a separate folder for the
 * run and publishes its path through the shared AnalysisTempFolder string. Failures are caught in
 * these entry points and reported to the display, so callers see a false result or unchanged
 * fields, not an exception.
 */
#include "analysis/Settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "analysis/ProjectDiscovery.h"
#include "analysis/SettingsIni.h"
#include "log/CaseText.h"
#include "log/FilePaths.h"
#include "log/KvError.h"
#include "log/ProgramInfo.h"
#include "log/SharedRoutines.h"

namespace korvane {

namespace {

namespace fs = std::filesystem;
using enum DISPLAY_TYPE;

constexpr std::string_view kSection = "PROCESS";
// The spelling used for a new file; an existing one is matched in any case by IniFilePath.
constexpr std::string_view kIniName = "Korvane.ini";

// Makes a folder of its own at `path`, or, when that exists already (another
// run started in the same second), at `path` with "_2", "_3", ... added; ""
// when none can be made.
std::string NewFolder(const std::string& path) {
  for (int n = 1; n <= 1000; ++n) {
    const std::string candidate = n == 1 ? path : path + "_" + std::to_string(n);
    std::error_code ec;
    // create_directory reports false for a folder that exists: it is another run's.
    if (fs::create_directory(candidate, ec)) return candidate;
    // A real error, such as a missing parent, would meet every further name too, so the search
    // stops at once.
    if (ec) return {};
  }
  return {};
}

// A thread count of 1 to 1024; anything else, or nothing, is 0: one per core.
int32_t ReadJobs(const std::string& text) {
  int32_t jobs = 0;
  const std::string_view trimmed = TrimView(text);
  auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), jobs);
  // The whole text must be used up: "16" gives 16, while "4x" stops at the x and gives 0, as do
  // "2000" and an empty text.
  if (ec != std::errc() || end != trimmed.data() + trimmed.size() || jobs < 1 || jobs > 1024)
    return 0;
  return jobs;
}

// Makes the folder itself, never its parents.
bool DirectoryExistsOrMade(const std::string& path) {
  if (DirectoryExists(path)) return true;
  std::error_code ec;
  if (!path.empty()) fs::create_directory(path, ec);
  // The folder is looked for again instead of reading ec, so one that another process made
  // meanwhile also counts.
  return DirectoryExists(path);
}

// A flag is on only for the number 1; a missing or unreadable value keeps
// the default.
bool ReadFlag(const TkvIniFile& ini, std::string_view key, bool aDefault) {
  return ini.ReadInteger(kSection, key, aDefault ? 1 : 0) == 1;
}

std::string FlagText(bool value) {
  return value ? "1" : "0";
}

}  // namespace

// One string for the whole process, returned by reference so that SetTempPath can clear and fill
// it. It is empty until a run folder has been made.
std::string& AnalysisTempFolder() {
  static std::string folder;
  return folder;
}

std::string DefaultTempFolder() {
  // Only absolute data folders count; a relative one would move with the
  // current folder.
  std::string common;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    common = data;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    // With HOME set to /home/u this gives /home/u/.local/share; it is used only when XDG_DATA_HOME
    // is unset or not absolute.
    common = IncludeTrailingDelimiter(home) + ".local/share";
  } else {
    return {};
  }
  const std::string folder = IncludeTrailingDelimiter(common) + "Korvane";
  std::error_code ec;
  // The data folder itself may not exist yet on a fresh account.
  if (!DirectoryExists(folder)) fs::create_directories(folder, ec);
  // Creation errors show up here as an empty result, which LoadDefaults then stores in edTempDir.
  return DirectoryExists(folder) ? folder : std::string();
}

std::vector<std::string> ParseFolderList(const std::string& value) {
  std::vector<std::string> pieces;
  ParseDelimited(pieces, value, ";");
  std::vector<std::string> folders;
  for (std::string& piece : pieces) {
    // Quotes go before trimming, so blanks just inside them are dropped as well: a piece written
    // as " /lib " with its quotes becomes /lib. Pieces left empty are skipped.
    std::erase_if(piece, [](char c) { return c == '"' || c == '\''; });
    std::string folder = Trim(piece);
    if (!folder.empty()) folders.push_back(std::move(folder));
  }
  return folders;
}

// Writes the form ParseFolderList reads; an empty list gives an empty string, which reads back as
// an empty list.
std::string JoinFolderList(const std::vector<std::string>& list) {
  std::string joined;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) joined += ';';
    joined += list[i];
  }
  return joined;
}

// The stamp becomes part of the run folder's name in SetTempPath. The display may be nullptr, in
// which case nothing is reported.
TkvSettings::TkvSettings(TKVDisplay* display, std::string dateTimeStamp)
    : FDateTimeStrStamp(std::move(dateTimeStamp)), FDisplay(display) {}

std::string TkvSettings::IniFilePath() {
  const std::string folder = ProgramFolder();
  // The name is appended directly, so ProgramFolder must end with a delimiter.
  const std::string exact = folder + std::string(kIniName);
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  // A file copied from a case-blind file system may be spelt otherwise.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (SameText(name, kIniName)) return folder + name;
  }
  // Nothing was found, so this is the path at which SaveIniFile will create the file.
  return exact;
}

// Lets callers skip building a message that would not be shown; Report itself does not test the
// level.
bool TkvSettings::Shows(DISPLAY_TYPE level) const {
  return FDisplay != nullptr && FDisplay->Passes(level);
}

void TkvSettings::Report(const std::string& text, DISPLAY_TYPE level) const {
  if (FDisplay != nullptr) FDisplay->Display(text, level);
}

// Leaves edProjFile, cbxKeepTemp and edJobs alone, so on a reload they keep their earlier values
// unless the file supplies new ones.
void TkvSettings::LoadDefaults() {
  cbxSubFolders = true;
  cbxSearchPathEnabled = true;
  lbxSearchPath.clear();
  cbxSysSubFolders = true;
  cbxSysPathEnabled = true;
  // The system list is emptied only when the file is read.
  rbUserBase = false;
  edBasePath.clear();
  edUnitScopes.clear();
  edDefines.clear();
  cbxBaseSubFolders = true;
  // This can create the default folder on disk, even when the file then names another one.
  edTempDir = DefaultTempFolder();
  edSrcPrjFolder.clear();
  rbSingleProj = true;
}

void TkvSettings::InitFolder() {
  InitFolderFrom(IniFilePath());
}

void TkvSettings::InitFolderFrom(const std::string& path) {
  try {
    if (Shows(dsInfo)) Report("Ini File Loaded from " + path, dsInfo);
    // Must come before LoadIniFile, which passes the current fields to ReadFlag as defaults.
    LoadDefaults();
    LoadIniFile(path);
  } catch (const std::exception& e) {
    if (Shows(dsInfo)) Report("InitFolder: " + std::string(e.what()), dsInfo);
  }
}

void TkvSettings::LoadIniFile(const std::string& path) {
  TkvIniFile ini;
  std::error_code ec;
  // A missing file leaves ini empty; the section test below then fails and the defaults stand.
  if (fs::exists(path, ec)) ini.Load(path);
  const std::string source = ini.ReadString(kSection, "SOURCE", "");
  const std::string scan = ini.ReadString(kSection, "SCAN", "");
  const std::string tempDir = ini.ReadString(kSection, "TEMPDIR", "");
  if (ini.SectionExists(kSection)) {
    cbxSubFolders = ReadFlag(ini, "SEARCHINSUBDIR", cbxSubFolders);
    cbxSearchPathEnabled = ReadFlag(ini, "SEARCHPATHENABLE", cbxSearchPathEnabled);
    // Unlike the flags, a missing list or text key empties its field once the section exists.
    lbxSearchPath = ParseFolderList(ini.ReadString(kSection, "SEARCHPATH", ""));
    cbxSysSubFolders = ReadFlag(ini, "SYSTEMSEARCHINSUBDIR", cbxSysSubFolders);
    cbxSysPathEnabled = ReadFlag(ini, "SYSTEMSEARCHPATHENABLE", cbxSysPathEnabled);
    lbxSysPath = ParseFolderList(ini.ReadString(kSection, "SYSTEMSEARCHPATH", ""));
    rbUserBase = ReadFlag(ini, "ENABLEUSERBASE", false);
    cbxBaseSubFolders = ReadFlag(ini, "BASESEARCHINSUBDIR", cbxBaseSubFolders);
    edBasePath = ini.ReadString(kSection, "USERBASEFOLDER", "");
    cbxKeepTemp = ReadFlag(ini, "KEEPTEMP", cbxKeepTemp);
    edUnitScopes = ini.ReadString(kSection, "UNITSCOPES", "");
    edDefines = ini.ReadString(kSection, "DEFINES", "");
    edJobs = ReadJobs(ini.ReadString(kSection, "JOBS", ""));
  }
  // A temporary folder that has gone is replaced, never made again.
  if (DirectoryExists(tempDir)) edTempDir = tempDir;
  edSrcPrjFolder = ini.ReadString(kSection, "FOLDER", "");
  // Only the word FOLDER, in any case, selects folder mode; a missing or different value means a
  // single project.
  rbSingleProj = !SameText(scan, "FOLDER");
  // Fills lbxPrj at load time, so SetFolder finds a list and does not scan again.
  if (!rbSingleProj) ScanProjectFolder(edSrcPrjFolder);
  // A blank SOURCE keeps the project file already chosen.
  if (!TrimView(source).empty()) edProjFile = source;
}

void TkvSettings::SaveIniFile() {
  try {
    const std::string path = IniFilePath();
    TkvIniFile ini;
    std::error_code ec;
    // An existing file that cannot be read is left alone rather than
    // overwritten with our keys only.
    if (fs::exists(path, ec)) ini.Load(path);
    const std::pair<std::string_view, std::string> values[] = {
        {"SOURCE", edProjFile},
        {"FOLDER", edSrcPrjFolder},
        {"SCAN", rbSingleProj ? "PROJECT" : "FOLDER"},
        {"SEARCHPATH", JoinFolderList(lbxSearchPath)},
        {"SYSTEMSEARCHPATH", JoinFolderList(lbxSysPath)},
        {"TEMPDIR", edTempDir},
        {"SEARCHINSUBDIR", FlagText(cbxSubFolders)},
        {"SYSTEMSEARCHINSUBDIR", FlagText(cbxSysSubFolders)},
        {"SEARCHPATHENABLE", FlagText(cbxSearchPathEnabled)},
        {"SYSTEMSEARCHPATHENABLE", FlagText(cbxSysPathEnabled)},
        {"BASESEARCHINSUBDIR", FlagText(cbxBaseSubFolders)},
        {"USERBASEFOLDER", edBasePath},
        {"ENABLEUSERBASE", FlagText(rbUserBase)},
        {"KEEPTEMP", FlagText(cbxKeepTemp)},
    };
    // Written over the loaded content, so keys that this class does not know stay in the file.
    for (const auto& [key, value] : values) ini.WriteString(kSection, key, value);
    // Files of users who never set these keep the keys they always had.
    const std::string jobs = edJobs > 0 ? std::to_string(edJobs) : std::string();
    for (const auto& [key, value] :
         {std::pair<std::string_view, const std::string&>{"UNITSCOPES", edUnitScopes},
          {"DEFINES", edDefines},
          {"JOBS", jobs}})
      if (!value.empty() || ini.Read(kSection, key)) ini.WriteString(kSection, key, value);
    ini.Save(path);
    if (Shows(dsInfo)) Report("Ini File Saved to " + path, dsInfo);
  } catch (const std::exception& e) {
    if (Shows(dsInfo)) Report("SaveIniFile: " + std::string(e.what()), dsInfo);
  }
}

// Must succeed before edDefBase is used: folder mode sets it to the scanned folder, single mode to
// the folder of the project file. On failure edDefBase keeps its old value.
bool TkvSettings::SetFolder() {
  try {
    if (!rbSingleProj) {
      if (!DirectoryExists(edSrcPrjFolder)) throw KvError("Selected Project Folder Not Exists");
      // A list the user already trimmed is kept.
      if (lbxPrj.empty()) ScanProjectFolder(edSrcPrjFolder);
      // Tested again because the scan may find nothing.
      if (lbxPrj.empty()) throw KvError("No Project Found Below " + edSrcPrjFolder);
      edDefBase = edSrcPrjFolder;
      return true;
    }
    if (!FileExists(edProjFile)) throw KvError("Selected File Not Exists");
    edDefBase = ExtractFilePath(edProjFile);
    return true;
  } catch (const std::exception& e) {
    Report(e.what(), dsError);
    return false;
  }
}

bool TkvSettings::SetTempPath() {
  try {
    // Cleared first, so that a failure below leaves no path from an earlier run behind.
    AnalysisTempFolder().clear();
    const std::string folder = edTempDir;
    // Only the last folder of the path can be made here; its parents must exist.
    if (!DirectoryExistsOrMade(folder))
      throw KvError("Failed to Created Temp Folder [" + folder + "]");
    const std::string analysisFolder =
        NewFolder(IncludeTrailingDelimiter(folder) + "Analyzer_" + FDateTimeStrStamp);
    if (analysisFolder.empty())
      throw KvError("Failed to Created Analyzer Temp Folder [" + IncludeTrailingDelimiter(folder) +
                    "Analyzer_" + FDateTimeStrStamp + "]");
    AnalysisTempFolder() = analysisFolder;
    // Saved only once the run folder exists, so a temporary folder that failed is not stored by
    // this call. SaveIniFile catches its own exceptions, so a failed save still returns true.
    if (cbxSaveSet) SaveIniFile();
    return true;
  } catch (const std::exception& e) {
    Report("SetTempPath: " + std::string(e.what()), dsError);
    return false;
  }
}

// Blank paths and entries already listed are ignored silently; only a new path whose folder is
// missing is reported. The match is case-blind, so /Lib is not added beside /lib.
void TkvSettings::SearchPathAdd(const std::string& aPath, std::vector<std::string>& aList) {
  if (TrimView(aPath).empty()) return;
  if (std::any_of(aList.begin(), aList.end(),
                  [&](const std::string& entry) { return SameText(entry, aPath); }))
    return;
  if (DirectoryExists(aPath)) {
    aList.push_back(aPath);
  } else {
    Report("Folder Not Exists!", dsError);
  }
}

void TkvSettings::ScanProjectFolder(const std::string& aPath) {
  // The namespace must be spelt out, because the plain name would find this member function
  // instead.
  korvane::ScanProjectFolder(aPath, lbxPrj, FDisplay);
}

}  // namespace korvane
