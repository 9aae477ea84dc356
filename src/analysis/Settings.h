#pragma once

#include <string>
#include <vector>

#include "log/KvDisplay.h"

namespace korvane {

// The run's analysis folder: empty until SetTempPath succeeds, then the
// temporary folder, "/", "Analyzer_" and the start-up stamp.
std::string& AnalysisTempFolder();

// "Korvane" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share),
// made when missing; empty when the data folder is unknown or the folder
// cannot be made.
std::string DefaultTempFolder();

// Pieces of a ";" list with every '"' and '\'' removed and blanks trimmed;
// empty pieces are skipped, duplicates and missing folders kept.
std::vector<std::string> ParseFolderList(const std::string& value);
std::string JoinFolderList(const std::vector<std::string>& list);

// The settings of one analysis as the set-up pages show them. Each field is
// named after the control that edits it; a radio pair is one flag.
class TkvSettings {
 public:
  // `display` receives every message (not owned; may be null). `dateTimeStamp`
  // names this program run's analysis folder.
  explicit TkvSettings(TKVDisplay* display, std::string dateTimeStamp);

  // Korvane.ini beside the program (an existing file of that name in any
  // letter case is used).
  static std::string IniFilePath();

  // Loads the defaults and then Korvane.ini; never throws.
  void InitFolder();
  // The same from another configuration file.
  void InitFolderFrom(const std::string& iniPath);
  // Writes the stored settings into Korvane.ini, keeping what else it holds;
  // never throws.
  void SaveIniFile();
  // Checks the project choice and fills edDefBase.
  bool SetFolder();
  // Checks the temporary folder, makes the analysis folder and, when asked
  // to, saves the settings.
  bool SetTempPath();
  // Appends an existing folder that the list does not hold yet.
  void SearchPathAdd(const std::string& aPath, std::vector<std::string>& aList);
  // Refills lbxPrj with the projects below an existing folder.
  void ScanProjectFolder(const std::string& aPath);

  // What to analyse: one project file (rbSingleProj) or the projects of a folder.
  bool rbSingleProj = true;
  std::string edProjFile;
  std::string edSrcPrjFolder;
  std::vector<std::string> lbxPrj;

  std::string edDefBase;
  bool rbUserBase = false;
  std::string edBasePath;
  bool cbxBaseSubFolders = true;

  std::vector<std::string> lbxSearchPath;
  bool cbxSubFolders = true;
  bool cbxSearchPathEnabled = true;

  std::vector<std::string> lbxSysPath;
  bool cbxSysSubFolders = true;
  bool cbxSysPathEnabled = true;

  // Unit scope names and conditional defines the user adds, ";"-separated.
  std::string edUnitScopes;
  std::string edDefines;
  // The configuration and platform of a project file; empty for its own
  // defaults. Not stored.
  std::string edConfig;
  std::string edPlatform;
  // Where the user's lists came from, as the effective settings tell it.
  std::string SearchPathOrigin = "settings";
  std::string SystemPathOrigin = "settings";
  std::string UnitScopesOrigin = "settings";
  std::string DefinesOrigin = "settings";

  bool cbxOwnRef = true;
  bool cbxFullScan = true;
  bool cbxRefAll = true;

  // Filled with the default temporary folder by InitFolder.
  std::string edTempDir;
  bool cbxSaveSet = true;
  bool cbxAutoUpdate = true;
  // Keep the run's analysis folder (converted forms, decompiled units, the
  // run's log) after the run; otherwise it is removed.
  bool cbxKeepTemp = false;
  // Threads an analysis may use; 0 for one per core. With one, every unit
  // is read in place.
  int32_t edJobs = 0;

  std::string FDateTimeStrStamp;

 private:
  void LoadDefaults();
  void LoadIniFile(const std::string& path);
  // Whether a message of this level is written; checked before building one.
  bool Shows(DISPLAY_TYPE level) const;
  // Errors always go to the display, which also puts them in a box.
  void Report(const std::string& text, DISPLAY_TYPE level) const;

  TKVDisplay* FDisplay;
};

}  // namespace korvane
