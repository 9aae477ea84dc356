/*
 * Turns a list of findings into two JSON forms: rows grouped by unit, and a SARIF log with rules,
 * results and file locations. Both go through the same list in its given order and drop the kinds
 * not asked for. Free text passes through JsonText before it enters the document, because the JSON
 * library refuses to dump invalid UTF-8, while file paths in the SARIF log are percent-escaped
 * instead. The SARIF part also ties each result to its rule by position, so the order of the rules
 * matters.
 */
#include "cli/InsightsOutput.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "BuildInfo.h"
#include "cli/ReportJson.h"

namespace korvane {

namespace {

// An empty kind list selects nothing, so the callers then produce no rows or results.
bool Wanted(const std::vector<TkvFindingKind>& aKinds, TkvFindingKind aKind) {
  return std::find(aKinds.begin(), aKinds.end(), aKind) != aKinds.end();
}

const char* RuleDescription(TkvFindingKind aKind) {
  switch (aKind) {
    case TkvFindingKind::UnusedUses:
      return "A unit in a uses clause from which this unit uses nothing, or a unit listed twice.";
    case TkvFindingKind::InitializationOnlyUses:
      return "A unit in a uses clause from which nothing is used but whose initialization or "
             "finalization runs code; keep it unless that code is not needed.";
    case TkvFindingKind::UsesToImplementation:
      return "A unit in the interface uses clause that only the implementation needs.";
    case TkvFindingKind::UnusedDeclarations:
      return "A declaration that nothing in the analysed code refers to.";
    case TkvFindingKind::UnitCycles:
      return "Units of the project that reach each other through their uses clauses.";
  }
  // Reached only for a value outside the enumerators above; there is no default case, so a
  // compiler can warn when a new kind lacks its text.
  return "";
}

// Used for both the rule's default level and each result's level, which keeps the two in
// agreement.
const char* LevelOf(TkvFindingKind aKind) {
  return aKind == TkvFindingKind::InitializationOnlyUses ? "note" : "warning";
}

// A path as URI text: every byte but the unreserved ones and "/" escaped.
std::string UriPath(const std::string& aPath) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes above 127 from becoming negative, which would break both isalnum
  // and the index into the hex digits. A space (0x20) gives "%20".
  for (unsigned char c : aPath) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string FileUri(const std::filesystem::path& aPath) {
  std::string path = aPath.generic_string();
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return "file://" + UriPath(path);
}

// The artifact location of `aFile`: relative to the base folder when under it.
nlohmann::ordered_json ArtifactLocation(const std::string& aFile,
                                        const std::filesystem::path& aBase) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(aFile).lexically_normal();
  if (!aBase.empty()) {
    // The comparison is purely textual and does not touch the disk. With base "/p", "/p/src/A.pas"
    // gives "src/A.pas", while "/q/A.pas" gives "../q/A.pas" and is refused by its leading "..".
    // The result is empty when no relative form exists, such as a relative file against an
    // absolute base.
    const fs::path relative = file.lexically_relative(aBase);
    if (!relative.empty() && *relative.begin() != ".." && relative.is_relative())
      return {{"uri", UriPath(relative.generic_string())}, {"uriBaseId", "SRCROOT"}};
  }
  return {{"uri", FileUri(file)}};
}

}  // namespace

nlohmann::ordered_json FindingsJson(const std::vector<TkvFinding>& aFindings,
                                    const std::vector<TkvFindingKind>& aKinds) {
  // Rows as the report's text form has them: a unit, its findings below.
  nlohmann::ordered_json units = nlohmann::ordered_json::array();
  // Runs parallel to `units`: the name at position i belongs to the row at position i. Units
  // therefore appear in the order of their first wanted finding, even when their findings are not
  // adjacent in the input.
  std::vector<std::string> order;
  for (const TkvFinding& f : aFindings) {
    if (!Wanted(aKinds, f.Kind)) continue;
    auto at = std::find(order.begin(), order.end(), f.Unit);
    if (at == order.end()) {
      order.push_back(f.Unit);
      units.push_back({{"text", JsonText(f.Unit)}, {"children", nlohmann::ordered_json::array()}});
      // The push_back may have moved the storage and invalidated `at`, so it is taken anew before
      // its offset is used below.
      at = order.end() - 1;
    }
    nlohmann::ordered_json j;
    j["text"] = JsonText(f.Message);
    j["kind"] = FindingKindName(f.Kind);
    j["file"] = JsonText(f.File);
    j["line"] = f.Line;
    j["column"] = f.Col;
    j["unit"] = JsonText(f.Unit);
    j["name"] = JsonText(f.Name);
    j["declKind"] = f.DeclKind;
    if (f.Kind == TkvFindingKind::UnitCycles) {
      nlohmann::ordered_json ring = nlohmann::ordered_json::array();
      for (const std::string& u : f.Cycle) ring.push_back(JsonText(u));
      j["cycle"] = std::move(ring);
      j["implementationOnly"] = f.ImplementationOnly;
    }
    j["children"] = nlohmann::ordered_json::array();
    units[size_t(at - order.begin())]["children"].push_back(std::move(j));
  }
  // Counts are added last, when all children are in place; a unit with three wanted findings shows
  // "[3]".
  for (auto& unit : units) unit["static"] = "[" + std::to_string(unit["children"].size()) + "]";
  return units;
}

nlohmann::ordered_json SarifLog(const std::vector<TkvFinding>& aFindings,
                                const std::vector<TkvFindingKind>& aKinds,
                                const std::string& aBaseFolder) {
  namespace fs = std::filesystem;
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  // Rules are listed for all kinds, even those filtered out of the results, so that rule positions
  // do not depend on the selection. `ruleIndex` below is the enumerator's value, so
  // AllFindingKinds must stay in enumerator order.
  for (TkvFindingKind kind : AllFindingKinds) {
    // A rule's name is one word: "UnusedUses".
    std::string name;
    for (const char* c = FindingKindTitle(kind); *c; ++c)
      if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    rules.push_back({{"id", FindingKindName(kind)},
                     {"name", name},
                     {"shortDescription", {{"text", FindingKindTitle(kind)}}},
                     {"fullDescription", {{"text", RuleDescription(kind)}}},
                     {"defaultConfiguration", {{"level", LevelOf(kind)}}}});
  }
  const fs::path base = aBaseFolder.empty() ? fs::path() : fs::path(aBaseFolder).lexically_normal();
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (const TkvFinding& f : aFindings) {
    if (!Wanted(aKinds, f.Kind)) continue;
    nlohmann::ordered_json physical;
    physical["artifactLocation"] = ArtifactLocation(f.File, base);
    // A finding without a line gets no region and points at the file as a whole. SARIF counts
    // columns from 1, so a column of 0 is raised to 1.
    if (f.Line > 0)
      physical["region"] = {{"startLine", f.Line}, {"startColumn", std::max(f.Col, 1)}};
    results.push_back({{"ruleId", FindingKindName(f.Kind)},
                       {"ruleIndex", static_cast<int>(f.Kind)},
                       {"level", LevelOf(f.Kind)},
                       {"message", {{"text", JsonText(f.Message)}}},
                       {"locations", {{{"physicalLocation", physical}}}}});
  }
  nlohmann::ordered_json run;
  run["tool"] = {
      {"driver",
       {{"name", "korvane"}, {"version", KORVANE_PRODUCT_VERSION}, {"rules", std::move(rules)}}}};
  if (!base.empty()) {
    std::string uri = FileUri(base);
    if (uri.back() != '/') uri += '/';
    run["originalUriBaseIds"] = {{"SRCROOT", {{"uri", uri}}}};
  }
  run["results"] = std::move(results);
  return {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
          {"version", "2.1.0"},
          {"runs", nlohmann::ordered_json::array({std::move(run)})}};
}

}  // namespace korvane
