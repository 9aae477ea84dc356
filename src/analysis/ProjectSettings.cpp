/*
 * Works out the settings a project is analysed with, from its project file and the user's
 * settings, and remembers for each value where it came from. ExpandProjectGroups first turns
 * groups into their projects; EffectiveSettings then merges the sources for one project.
 * BuildOptionsOf drops the origins and packs values for the analysis, while EffectiveSettingsText
 * prints them with their origins. Problems with a project file do not throw out of
 * EffectiveSettings but end up in its error text.
 */
#include "analysis/ProjectSettings.h"

#include <algorithm>
#include <filesystem>

#include "analysis/Settings.h"
#include "log/CaseText.h"
#include "log/FilePaths.h"
#include "pascal/source/FileLookup.h"
#include "project/ProjectFile.h"

namespace korvane {

namespace {

TkvProjectChoice ChoiceOf(const TkvSettings& s) {
  TkvProjectChoice choice;
  choice.config = s.edConfig;
  choice.platform = s.edPlatform;
  return choice;
}

std::string FileNameOnly(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The extensions in exts must include the dot and be written as FoldCase returns them, since only
// the path's side is folded here.
bool HasExtensionIn(const std::string& path, std::initializer_list<std::string_view> exts) {
  const std::string ext = FoldCase(std::filesystem::path(path).extension().string());
  return std::find(exts.begin(), exts.end(), ext) != exts.end();
}

// Appends the values not yet in the list, so the first source to name a value keeps its place and
// origin: with DEBUG already there from App.dproj, a user's "debug" adds nothing when blindToCase
// is set.
void Add(std::vector<TkvSettingEntry>& list, const std::vector<std::string>& values,
         const std::string& origin, bool blindToCase) {
  for (const std::string& value : values) {
    const bool known = std::any_of(list.begin(), list.end(), [&](const TkvSettingEntry& e) {
      return blindToCase ? SameText(e.value, value) : e.value == value;
    });
    if (!known) list.push_back({value, origin});
  }
}

std::vector<std::string> Names(const std::string& list) {
  return ParseFolderList(list);
}

// The source a project file names, found blind to case; a package without
// its registration unit starts from its first unit.
std::string MainSourceOf(const TkvProjectFile& project) {
  TkvFileLookup lookup;
  if (std::string found = lookup.ResolveExisting(project.mainSource); !found.empty()) return found;
  if (project.kind == TkvProjectKind::LazarusPackage)
    for (const TkvProjectUnit& unit : project.units)
      if (std::string found = lookup.ResolveExisting(unit.path); !found.empty()) return found;
  // Nothing was found on disk: the name goes back as written, so that the caller's error can quote
  // it.
  return project.mainSource;
}

}  // namespace

std::vector<std::string> Values(const std::vector<TkvSettingEntry>& entries) {
  std::vector<std::string> out;
  for (const TkvSettingEntry& entry : entries) out.push_back(entry.value);
  return out;
}

const std::vector<std::string>& DefaultUnitScopes() {
  static const std::vector<std::string> scopes = {
      "Winapi", "System.Win",  "Data.Win",  "Datasnap.Win", "Web.Win",  "Soap.Win", "Xml.Win",
      "Bde",    "System",      "Xml",       "Data",         "Datasnap", "Web",      "Soap",
      "Vcl",    "Vcl.Imaging", "Vcl.Touch", "Vcl.Samples",  "Vcl.Shell"};
  return scopes;
}

// Puts a group's projects in the group's own place, so the order of the list is kept. One level
// only: a group named inside a group is passed on as it is, and EffectiveSettings then reports it
// as an error.
std::vector<std::string> ExpandProjectGroups(const std::vector<std::string>& projects,
                                             const TkvSettings& settings) {
  std::vector<std::string> out;
  for (const std::string& entry : projects) {
    if (!HasExtensionIn(entry, {".groupproj"})) {
      out.push_back(entry);
      continue;
    }
    try {
      const TkvProjectFile group = ReadProjectFile(entry, ChoiceOf(settings));
      out.insert(out.end(), group.projects.begin(), group.projects.end());
    } catch (const std::exception&) {
      // A group that cannot be read stays in the list, so that it is not lost silently and
      // EffectiveSettings can report the reason.
      out.push_back(entry);
    }
  }
  return out;
}

TkvEffectiveSettings EffectiveSettings(const TkvSettings& s, const std::string& project) {
  TkvEffectiveSettings e;
  e.project = project;
  // Holds for a plain source file, which is its own main source; a project file replaces it below.
  e.mainSource = project;
  // Decided by extension alone; for these files the default unit scopes are not added.
  bool delphi = !HasExtensionIn(project, {".lpr", ".pp", ".lpi", ".lpk"});
  bool projectScopes = false;
  if (IsProjectFileName(project)) {
    try {
      const TkvProjectFile file = ReadProjectFile(project, ChoiceOf(s));
      const std::string origin = FileNameOnly(project);
      if (file.kind == TkvProjectKind::DelphiGroup) {
        e.error = project + ": a project group holds no source of its own";
        return e;
      }
      // A missing main source sets the error but does not return, so the settings below are still
      // gathered. A group or an unreadable file returns at once.
      e.mainSource = MainSourceOf(file);
      if (e.mainSource.empty())
        e.error = project + ": names no main source";
      else if (!FileExists(e.mainSource))
        e.error = project + ": main source " + e.mainSource + " not found";
      e.config = file.config;
      e.platform = file.platform;
      // The project's own values go in before the user's, which makes them first in order and
      // keeps the project as origin of duplicates. Paths are compared exactly, defines and scopes
      // blind to case.
      Add(e.searchPath, file.searchPath, origin, false);
      Add(e.includePath, file.includePath, origin, false);
      Add(e.defines, file.defines, origin, true);
      Add(e.unitScopes, file.unitScopes, origin, true);
      // The flag is kept apart from the list because the user's scopes and the defaults are added
      // to the same list later.
      projectScopes = file.hasUnitScopes;
      for (const TkvProjectUnit& unit : file.units) e.units.push_back({unit.path, origin});
      e.warnings = file.warnings;
    } catch (const std::exception& error) {
      e.error = error.what();
      return e;
    }
  }
  // The two paths count only while their switch is on; defines and unit scopes have no such
  // switch.
  if (s.cbxSearchPathEnabled) Add(e.searchPath, s.lbxSearchPath, s.SearchPathOrigin, false);
  if (s.cbxSysPathEnabled) Add(e.systemPath, s.lbxSysPath, s.SystemPathOrigin, false);
  Add(e.defines, Names(s.edDefines), s.DefinesOrigin, true);
  const std::vector<std::string> userScopes = Names(s.edUnitScopes);
  // The defaults step in only when neither the project nor the user names scopes; a single user
  // scope is enough to leave them out.
  if (!projectScopes && userScopes.empty() && delphi)
    Add(e.unitScopes, DefaultUnitScopes(), "default", true);
  Add(e.unitScopes, userScopes, s.UnitScopesOrigin, true);
  return e;
}

std::shared_ptr<const TkvBuildOptions> BuildOptionsOf(const TkvEffectiveSettings& e) {
  auto options = std::make_shared<TkvBuildOptions>();
  options->IncludePath = Values(e.includePath);
  options->Defines = Values(e.defines);
  options->UnitScopes = Values(e.unitScopes);
  // Units are keyed by upper-case file name without folder and last extension: "src/Data.Main.pas"
  // is found under "DATA.MAIN".
  for (const TkvSettingEntry& unit : e.units)
    options->UnitFiles.emplace(UpperCase(std::filesystem::path(unit.value).stem().string()),
                               unit.value);
  return options;
}

std::string EffectiveSettingsText(const TkvEffectiveSettings& e) {
  std::string text = "Project: " + e.project + "\n";
  // An error stands in for the whole listing, even where EffectiveSettings had gathered settings
  // before or after setting it.
  if (!e.error.empty()) return text + "  Error: " + e.error + "\n";
  text += "  Main source: " + e.mainSource + "\n";
  if (!e.config.empty()) text += "  Configuration: " + e.config + "\n";
  if (!e.platform.empty()) text += "  Platform: " + e.platform + "\n";
  // Prints one entry per line with its origin, such as "DEBUG  [App.dproj]"; an empty list still
  // gets its title, marked "(none)".
  auto list = [&](const char* title, const std::vector<TkvSettingEntry>& entries) {
    text += std::string("  ") + title + ":" + (entries.empty() ? " (none)" : "") + "\n";
    for (const TkvSettingEntry& entry : entries)
      text += "    " + entry.value + "  [" + entry.origin + "]\n";
  };
  list("Search path", e.searchPath);
  list("System path", e.systemPath);
  list("Include path", e.includePath);
  list("Defines", e.defines);
  list("Unit scope names", e.unitScopes);
  list("Project units", e.units);
  for (const std::string& warning : e.warnings) text += "  Warning: " + warning + "\n";
  return text;
}

}  // namespace korvane
