#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Looks a name up in the environment; nullopt when it is not set.
using TkvEnvironment = std::function<std::optional<std::string>(const std::string&)>;

// The process environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// The properties of an MSBuild project as its evaluation goes, blind to case
// as MSBuild is. Global properties (the chosen configuration and platform)
// cannot be changed by the file.
class TkvMsBuildProperties {
 public:
  explicit TkvMsBuildProperties(TkvEnvironment environment);

  void SetGlobal(const std::string& name, const std::string& value);
  // Ignored for a global property.
  void Set(const std::string& name, const std::string& value);
  std::optional<std::string> Get(const std::string& name) const;

  // `$(Name)` replaced by the property or environment value. For a
  // condition an unknown name gives "", as MSBuild does. In the value of
  // property `self` an unknown `$(self)` gives "" too (the `a;$(X)` chains
  // the IDE writes), and any other unknown name stays as written so the
  // reader can tell the user which root it does not know.
  std::string Expand(const std::string& text, bool forCondition, std::string_view self = {}) const;

  // Evaluates a Condition attribute; an empty one holds. `error` receives
  // why a condition could not be read (it is then false).
  bool Condition(const std::string& condition, std::string* error) const;

 private:
  TkvEnvironment FEnvironment;
  // Keyed by the folded name.
  std::map<std::string, std::string> FValues;
  std::map<std::string, std::string> FGlobals;
};

// The first `$(Name)` or `$Name(` reference still left in a text; "" when none.
std::string FirstUnresolvedReference(const std::string& text);

}  // namespace korvane
