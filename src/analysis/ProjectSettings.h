#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pascal/source/BuildOptions.h"

namespace korvane {

class TkvSettings;
class TKVDisplay;

// One value of the effective settings and where it came from: a project
// file's name, "settings" (the window or Korvane.ini), "command line" or
// "default".
struct TkvSettingEntry {
  std::string value;
  std::string origin;
};

// What one project of an analysis is built with.
struct TkvEffectiveSettings {
  // The entry of the project list: a source or a project file.
  std::string project;
  // The source the analysis starts from.
  std::string mainSource;
  std::string config;
  std::string platform;
  std::vector<TkvSettingEntry> searchPath;
  std::vector<TkvSettingEntry> systemPath;
  std::vector<TkvSettingEntry> includePath;
  std::vector<TkvSettingEntry> defines;
  std::vector<TkvSettingEntry> unitScopes;
  std::vector<TkvSettingEntry> units;
  // What the project file held that could not be used.
  std::vector<std::string> warnings;
  // Why the project file could not be read; the project is then skipped.
  std::string error;
};

// The values of a list without their origins.
std::vector<std::string> Values(const std::vector<TkvSettingEntry>& entries);

// The unit scope names a new VCL application for Win32 gets.
const std::vector<std::string>& DefaultUnitScopes();

// The projects of a list with each group replaced by the projects it
// names; a group that cannot be read stays, for the analysis to tell.
std::vector<std::string> ExpandProjectGroups(const std::vector<std::string>& projects,
                                             const TkvSettings& settings);

// The effective settings of one project list entry: its project file's (when
// it is one) with the user's on top.
TkvEffectiveSettings EffectiveSettings(const TkvSettings& settings, const std::string& project);

// What a project's files share, from its effective settings.
std::shared_ptr<const TkvBuildOptions> BuildOptionsOf(const TkvEffectiveSettings& effective);

// The effective settings as lines of text, for the command line and the
// Options page.
std::string EffectiveSettingsText(const TkvEffectiveSettings& effective);

}  // namespace korvane
