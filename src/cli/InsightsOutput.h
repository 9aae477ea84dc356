#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "analysis/Findings.h"

namespace korvane {

// The findings of the given kinds as JSON rows, as the report's text form
// has them: a row per unit ("text", "static" with the count, "children"),
// under it a row per finding with its message as "text", its kind, file,
// line, column, unit, name and declaration kind; a cycle also with its
// units in order and whether it passes through implementation uses only.
nlohmann::ordered_json FindingsJson(const std::vector<TkvFinding>& aFindings,
                                    const std::vector<TkvFindingKind>& aKinds);

// A SARIF 2.1.0 log of one run of the tool `korvane`, one rule per finding
// kind and one result per finding of the given kinds. A file under
// `aBaseFolder` is named relative to it (base id SRCROOT), any other by an
// absolute file URI.
nlohmann::ordered_json SarifLog(const std::vector<TkvFinding>& aFindings,
                                const std::vector<TkvFindingKind>& aKinds,
                                const std::string& aBaseFolder);

}  // namespace korvane
