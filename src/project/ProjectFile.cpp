/*
 * Reads Delphi and Lazarus project files into one common result: main source, units, search and
 * include paths, defines, unit scopes and configurations. The text is parsed as XML, and the file
 * extension picks the MSBuild or the Lazarus reader. Both send their values through the same
 * helpers, which split lists, drop duplicates, make paths absolute and skip entries with
 * unresolved references. Structural faults throw TkvProjectFileError, while a bad entry or
 * condition only adds a warning. The main source is normally settled before units are added, since
 * AddUnit leaves that file out of the unit list.
 */
#include "project/ProjectFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "log/CaseText.h"

namespace korvane {

// A line of 0 means the error has no place in the text, and the number is left out: `a.dproj:
// cannot be read` as against `a.dproj:12: ...`.
TkvProjectFileError::TkvProjectFileError(const std::string& aFile, int aLine,
                                         const std::string& message)
    : std::runtime_error(aFile + (aLine > 0 ? ":" + std::to_string(aLine) : std::string()) + ": " +
                         message),
      file(aFile),
      line(aLine) {}

namespace {

// Looks at the file name only, so a dot in a folder name does not count: `/x.y/Main` has no
// extension. The result is folded and keeps its dot, which lets callers compare with `.pas`
// directly.
std::string Extension(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : FoldCase(name.substr(dot));
}

std::string Stem(const std::string& path) {
  // Expects forward slashes, as Absolute produces them. Without a slash, npos + 1 wraps to 0 and
  // the whole text is the name. Only the last dot is cut, so `src/My.Unit.pas` gives `My.Unit`.
  std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsPascalUnitFile(const std::string& path) {
  const std::string ext = Extension(path);
  return ext == ".pas" || ext == ".pp";
}

// Blank pieces vanish, so `a; ;b;` gives `a` and `b`. Values built up as `$(X);more` rely on this
// when X was empty at first.
std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> pieces;
  std::stringstream in(value);
  for (std::string piece; std::getline(in, piece, ';');)
    if (std::string trimmed = Trim(piece); !trimmed.empty()) pieces.push_back(trimmed);
  return pieces;
}

// Reads one project file: the parts both XML forms share.
class ProjectReader {
 public:
  // Text and choice are kept by reference and must outlive the reader. For a bare file name the
  // folder is empty, and the paths of the result then stay relative.
  ProjectReader(const std::string& text, const std::string& path, const TkvProjectChoice& choice)
      : FText(text), FChoice(choice), FProperties(choice.environment) {
    FResult.fileName = std::filesystem::path(path).lexically_normal().string();
    FFolder = std::filesystem::path(FResult.fileName).parent_path().string();
  }

  // Moves the result out at the end, so a reader serves for one call only.
  TkvProjectFile Read() {
    const std::string ext = Extension(FResult.fileName);
    if (!IsProjectFileName(FResult.fileName))
      throw TkvProjectFileError(FResult.fileName, 1, "not a project file (" + ext + ")");
    pugi::xml_parse_result parsed = FDocument.load_buffer(FText.data(), FText.size());
    if (!parsed)
      throw TkvProjectFileError(FResult.fileName, LineAt(parsed.offset), parsed.description());
    if (ext == ".dproj" || ext == ".groupproj")
      ReadMsBuild(ext == ".groupproj");
    else
      ReadLazarus(ext == ".lpk");
    return std::move(FResult);
  }

 private:
  int LineAt(ptrdiff_t offset) const {
    const size_t end = std::min(FText.size(), size_t(std::max<ptrdiff_t>(offset, 0)));
    return 1 + int(std::count(FText.begin(), FText.begin() + ptrdiff_t(end), '\n'));
  }

  void Warn(const pugi::xml_node& node, const std::string& message) {
    FResult.warnings.push_back(FResult.fileName + ":" +
                               std::to_string(LineAt(node.offset_debug())) + ": " + message);
  }

  [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& message) const {
    throw TkvProjectFileError(FResult.fileName, LineAt(node.offset_debug()), message);
  }

  // A path of the file made absolute; Windows drive paths are kept as they
  // are (they name nothing here, and say so by not existing).
  std::string Absolute(const std::string& entry) const {
    std::string path = entry;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() > 1 && path[1] == ':') return path;
    std::filesystem::path p(path);
    // With the folder `/work/app`, the entry `..\lib\` becomes `/work/app/../lib/`, then
    // `/work/lib/`, and loses its last slash below. That makes `lib` and `lib/` the same text for
    // the duplicate test in AddPaths.
    if (p.is_relative()) p = std::filesystem::path(FFolder) / p;
    std::string out = p.lexically_normal().string();
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
  }

  // An entry still holding a reference nobody defines is left out, told
  // at the element that wrote it.
  bool Resolved(const pugi::xml_node& node, const std::string& entry, const char* what) {
    const std::string unknown = FirstUnresolvedReference(entry);
    if (unknown.empty()) return true;
    pugi::xml_node writer = node;
    // `node` is usually the last element that set the property, but the entry may have come in
    // through an earlier one. The first setter whose raw text contains the entry gets the
    // warning's line; if none does, as when the entry was assembled from other properties, `node`
    // keeps it.
    for (pugi::xml_node setter : FSetters[FoldCase(node.name())]) {
      if (std::string_view(setter.child_value()).find(entry) != std::string_view::npos) {
        writer = setter;
        break;
      }
    }
    Warn(writer,
         std::string(what) + " entry '" + entry + "' skipped: " + unknown + " is not defined");
    return false;
  }

  void AddPaths(const pugi::xml_node& node, const std::string& value,
                std::vector<std::string>& list, const char* what) {
    for (const std::string& entry : SplitList(value)) {
      if (!Resolved(node, entry, what)) continue;
      std::string path = Absolute(entry);
      // The first occurrence keeps its place, so the list stays in the order in which the folders
      // were written.
      if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(std::move(path));
    }
  }

  void AddNames(const pugi::xml_node& node, const std::string& value,
                std::vector<std::string>& list, const char* what) {
    for (const std::string& entry : SplitList(value)) {
      if (!Resolved(node, entry, what)) continue;
      // Names are compared without regard to case, and the spelling met first is the one that
      // stays.
      if (std::none_of(list.begin(), list.end(),
                       [&](const std::string& n) { return SameText(n, entry); }))
        list.push_back(entry);
    }
  }

  void AddUnit(const pugi::xml_node& node, const std::string& file) {
    if (!IsPascalUnitFile(file) || !Resolved(node, file, "unit")) return;
    std::string path = Absolute(file);
    // Compares with mainSource as it is at this moment, so a caller that wants the main file left
    // out has to set it first.
    if (path == FResult.mainSource) return;
    // Elements of a braced list are evaluated from left to right, so Stem reads `path` before it
    // is moved away.
    FResult.units.push_back({Stem(path), std::move(path)});
  }

  bool Holds(const pugi::xml_node& node) {
    std::string error;
    // An element without a Condition attribute yields an empty text, which holds. A false
    // condition is silent; only one that could not be read leaves text in `error` and is warned
    // about.
    const bool holds = FProperties.Condition(node.attribute("Condition").value(), &error);
    if (!error.empty()) Warn(node, "condition not understood (" + error + "), taken as false");
    return holds;
  }

  // MSBuild: properties in document order, then the items with the final
  // properties, as MSBuild's own passes do.
  void ReadMsBuild(bool group) {
    const pugi::xml_node project = FDocument.child("Project");
    if (!project) Fail(FDocument.first_child(), "no <Project> element");
    FResult.kind = group ? TkvProjectKind::DelphiGroup : TkvProjectKind::DelphiProject;
    // Choices become globals before any property is read, so the file cannot override them. With
    // Release chosen, a default guarded by `'$(Config)'==''` does not hold. With no choice made,
    // nothing is set here and the file's own default can apply.
    if (!FChoice.config.empty()) FProperties.SetGlobal("Config", FChoice.config);
    if (!FChoice.platform.empty()) FProperties.SetGlobal("Platform", FChoice.platform);
    FProperties.SetGlobal("MSBuildProjectDirectory", FFolder);
    for (pugi::xml_node groupNode : project.children("PropertyGroup")) {
      if (!Holds(groupNode)) continue;
      for (pugi::xml_node property : groupNode.children()) {
        if (property.type() != pugi::node_element || !Holds(property)) continue;
        // Expanded before it is stored, so a property sees only what stands above it. If
        // DCC_Define is `A`, then `$(DCC_Define);B` becomes `A;B`. If it was not defined yet, the
        // result is `;B`, and the empty piece is dropped when the list is split.
        FProperties.Set(property.name(),
                        FProperties.Expand(property.child_value(), false, property.name()));
        FSetters[FoldCase(property.name())].push_back(property);
      }
    }
    // Read back from the properties, because the value may be the caller's choice or the file's
    // default.
    FResult.config = FProperties.Get("Config").value_or("");
    FResult.platform = FProperties.Get("Platform").value_or("");
    if (std::string main = FProperties.Get("MainSource").value_or(""); !Trim(main).empty())
      if (Resolved(project, main, "main source")) FResult.mainSource = Absolute(Trim(main));
    for (pugi::xml_node itemGroup : project.children("ItemGroup")) {
      if (!Holds(itemGroup)) continue;
      for (pugi::xml_node item : itemGroup.children()) {
        if (item.type() != pugi::node_element || !Holds(item)) continue;
        const std::string include =
            Trim(FProperties.Expand(item.attribute("Include").value(), false));
        const std::string kind = item.name();
        if (kind == "DCCReference") {
          AddUnit(item, include);
        } else if (kind == "DelphiCompile" && FResult.mainSource.empty()) {
          // Serves only as a fallback: a MainSource property that gave a path wins over this item,
          // and so does an earlier DelphiCompile.
          if (Resolved(item, include, "main source")) FResult.mainSource = Absolute(include);
        } else if (kind == "BuildConfiguration" && !SameText(include, "Base")) {
          FResult.configs.push_back(include);
        } else if (kind == "Projects" && Resolved(item, include, "project")) {
          FResult.projects.push_back(Absolute(include));
        }
      }
    }
    auto property = [&](const char* name) { return FProperties.Get(name).value_or(""); };
    // Gives the warnings an element to point at: the last one that set the property, or the
    // project element when none did, for instance when the value comes from the environment.
    auto setBy = [&](const char* name) {
      const auto& setters = FSetters[FoldCase(name)];
      return setters.empty() ? project : setters.back();
    };
    AddPaths(setBy("DCC_UnitSearchPath"), property("DCC_UnitSearchPath"), FResult.searchPath,
             "search path");
    AddPaths(setBy("DCC_IncludePath"), property("DCC_IncludePath"), FResult.includePath,
             "include path");
    AddNames(setBy("DCC_Define"), property("DCC_Define"), FResult.defines, "define");
    // Set but empty differs from not set: hasUnitScopes then becomes true while the list stays
    // empty.
    if (std::optional<std::string> scopes = FProperties.Get("DCC_Namespace")) {
      FResult.hasUnitScopes = true;
      AddNames(setBy("DCC_Namespace"), *scopes, FResult.unitScopes, "unit scope");
    }
  }

  static std::string Value(const pugi::xml_node& node) { return node.attribute("Value").value(); }

  void ReadLazarus(bool package) {
    const pugi::xml_node config = FDocument.child("CONFIG");
    if (!config) Fail(FDocument.first_child(), "no <CONFIG> element");
    FResult.kind = package ? TkvProjectKind::LazarusPackage : TkvProjectKind::LazarusProject;
    // The IDE's path macros for the project's own folder.
    for (const char* name : {"ProjPath", "PkgDir", "ProjectDir"})
      FProperties.SetGlobal(name, FFolder + "/");
    pugi::xml_node options;
    if (package) {
      const pugi::xml_node pkg = config.child("Package");
      if (!pkg) Fail(config, "no <Package> element");
      const std::string name = Trim(Value(pkg.child("Name")));
      // The IDE writes the package's registration unit beside it, named
      // after the package in lower case.
      if (!name.empty()) FResult.mainSource = Absolute(FoldCase(name) + ".pas");
      // Comes after mainSource is set, so a package unit listed among its own files is not added a
      // second time.
      for (pugi::xml_node item : pkg.child("Files").children())
        AddUnit(item, Value(item.child("Filename")));
      options = pkg.child("CompilerOptions");
    } else {
      const pugi::xml_node project = config.child("ProjectOptions");
      if (!project) Fail(config, "no <ProjectOptions> element");
      ReadLazarusUnits(project);
      options = ChooseBuildMode(project, config.child("CompilerOptions"));
    }
    ReadCompilerOptions(options);
  }

  // When no listed unit can serve as the main one, the project's own name is used: `demo.lpi`
  // gives `demo.lpr` in the same folder. The units are added last so that AddUnit can compare them
  // with the main source.
  void ReadLazarusUnits(const pugi::xml_node& project) {
    std::vector<std::pair<pugi::xml_node, std::string>> listed;
    for (pugi::xml_node unit : project.child("Units").children()) {
      const std::string file = Value(unit.child("Filename"));
      // A missing IsPartOfProject reads as false, so such a unit is left out.
      if (!file.empty() && unit.child("IsPartOfProject").attribute("Value").as_bool())
        listed.emplace_back(unit, file);
    }
    const int mainIndex = project.child("General").child("MainUnit").attribute("Value").as_int(0);
    if (mainIndex >= 0 && size_t(mainIndex) < listed.size() &&
        Resolved(listed[size_t(mainIndex)].first, listed[size_t(mainIndex)].second, "main unit"))
      FResult.mainSource = Absolute(listed[size_t(mainIndex)].second);
    else
      FResult.mainSource = Absolute(Stem(FResult.fileName) + ".lpr");
    for (const auto& [node, file] : listed) AddUnit(node, file);
  }

  // The options of the chosen build mode: its own, or the project's main
  // ones, which belong to the mode that has none of its own.
  pugi::xml_node ChooseBuildMode(const pugi::xml_node& project, pugi::xml_node mainOptions) {
    pugi::xml_node chosen, byDefault;
    for (pugi::xml_node mode : project.child("BuildModes").children()) {
      const std::string name = mode.attribute("Name").value();
      // A mode without a name could not be chosen or reported, so it is neither listed nor
      // considered as the default.
      if (name.empty()) continue;
      FResult.configs.push_back(name);
      if (!byDefault && mode.attribute("Default").as_bool()) byDefault = mode;
      if (!FChoice.config.empty() && SameText(name, FChoice.config)) chosen = mode;
    }
    // If no mode is marked as default, the first named one takes that role. The search succeeds
    // because a non-empty configs list proves that such a mode exists.
    if (!byDefault && !FResult.configs.empty())
      byDefault = project.child("BuildModes").find_child([](pugi::xml_node n) {
        return !std::string(n.attribute("Name").value()).empty();
      });
    if (!FChoice.config.empty() && !chosen)
      Warn(project, "no build mode '" + FChoice.config + "'; the default mode is used");
    if (!chosen) chosen = byDefault;
    // Without any build modes `chosen` is a null node. pugixml answers that with an empty name and
    // a null child, so the configuration is empty and the main options are returned.
    FResult.config = chosen.attribute("Name").value();
    if (pugi::xml_node own = chosen.child("CompilerOptions")) return own;
    return mainOptions;
  }

  // Elements that are absent come back as null nodes with empty values, so a project without
  // compiler options simply adds nothing.
  void ReadCompilerOptions(const pugi::xml_node& options) {
    const pugi::xml_node paths = options.child("SearchPaths");
    auto expanded = [&](const pugi::xml_node& node) {
      return FProperties.Expand(Value(node), false);
    };
    AddPaths(paths.child("OtherUnitFiles"), expanded(paths.child("OtherUnitFiles")),
             FResult.searchPath, "search path");
    AddPaths(paths.child("IncludeFiles"), expanded(paths.child("IncludeFiles")),
             FResult.includePath, "include path");
    const pugi::xml_node custom = options.child("Other").child("CustomOptions");
    // Options are applied one by one in the order written, after the SearchPaths entries, so
    // folders given by `-Fu` follow those already listed.
    std::stringstream words(expanded(custom));
    for (std::string word; words >> word;) {
      word.erase(
          std::remove_if(word.begin(), word.end(), [](char c) { return c == '"' || c == '\''; }),
          word.end());
      if (word.starts_with("-d")) {
        AddNames(custom, word.substr(2), FResult.defines, "define");
      } else if (word.starts_with("-u")) {
        // Removes a define added so far, without regard to case. `-dA -uA` leaves nothing, while
        // `-uA -dA` keeps A.
        std::erase_if(FResult.defines,
                      [&](const std::string& d) { return SameText(d, word.substr(2)); });
      } else if (word.starts_with("-Fu")) {
        AddPaths(custom, word.substr(3), FResult.searchPath, "search path");
      } else if (word.starts_with("-Fi")) {
        AddPaths(custom, word.substr(3), FResult.includePath, "include path");
      } else if (word.starts_with("-FN")) {
        // Set even when no name follows, as with DCC_Namespace in the MSBuild reader.
        FResult.hasUnitScopes = true;
        AddNames(custom, word.substr(3), FResult.unitScopes, "unit scope");
      }
    }
  }

  const std::string& FText;
  const TkvProjectChoice& FChoice;
  TkvMsBuildProperties FProperties;
  // The nodes held in FSetters are only handles into this document, so it has to live as long as
  // they are used.
  pugi::xml_document FDocument;
  TkvProjectFile FResult;
  std::string FFolder;
  // The elements that set each property, in order, by folded name.
  std::map<std::string, std::vector<pugi::xml_node>> FSetters;
};

}  // namespace

bool IsProjectFileName(const std::string& path) {
  const std::string ext = Extension(path);
  return ext == ".dproj" || ext == ".groupproj" || ext == ".lpi" || ext == ".lpk";
}

TkvProjectFile ReadProjectText(const std::string& text, const std::string& path,
                               const TkvProjectChoice& choice) {
  // The reader is a temporary that ends with this statement, so its references to `text` and
  // `choice` stay valid throughout.
  return ProjectReader(text, path, choice).Read();
}

TkvProjectFile ReadProjectFile(const std::string& path, const TkvProjectChoice& choice) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TkvProjectFileError(path, 0, "cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a read that broke off midway, which would otherwise pass a truncated text to the
  // parser. An empty file is not caught here; it fails in Read, where the XML parser finds no
  // document element.
  if (in.bad()) throw TkvProjectFileError(path, 0, "cannot be read");
  return ReadProjectText(text.str(), path, choice);
}

}  // namespace korvane
