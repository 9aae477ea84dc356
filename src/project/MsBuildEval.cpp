/*
 * Holds the properties of an MSBuild project, expands references to them and evaluates conditions
 * written with them. Names are folded before they are stored or looked up, and a lookup tries the
 * globals, then the file's values, then the environment. Conditions are read by a recursive
 * descent parser, from `or` down to single operands, which calls back into Expand for its
 * operands. Its errors are exceptions inside the parser, and Condition turns them into false plus
 * a message. The order of Set calls matters to callers, because Expand sees only what has been set
 * so far.
 */
#include "project/MsBuildEval.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "log/CaseText.h"

namespace korvane {

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

TkvMsBuildProperties::TkvMsBuildProperties(TkvEnvironment environment)
    : FEnvironment(std::move(environment)) {}

void TkvMsBuildProperties::SetGlobal(const std::string& name, const std::string& value) {
  FGlobals[FoldCase(name)] = value;
}

void TkvMsBuildProperties::Set(const std::string& name, const std::string& value) {
  const std::string key = FoldCase(name);
  if (!FGlobals.contains(key)) FValues[key] = value;
}

// A property set to an empty text counts as set and hides an environment variable of the same
// name. The environment is asked with the name as written, not the folded key, so case there is up
// to the lookup function.
std::optional<std::string> TkvMsBuildProperties::Get(const std::string& name) const {
  const std::string key = FoldCase(name);
  if (auto g = FGlobals.find(key); g != FGlobals.end()) return g->second;
  if (auto v = FValues.find(key); v != FValues.end()) return v->second;
  if (FEnvironment) return FEnvironment(name);
  return std::nullopt;
}

std::string TkvMsBuildProperties::Expand(const std::string& text, bool forCondition,
                                         std::string_view self) const {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = text.find("$(", i);
    if (start == std::string::npos) break;
    const size_t end = text.find(')', start + 2);
    if (end == std::string::npos) break;
    out.append(text, i, start - i);
    const std::string name = text.substr(start + 2, end - start - 2);
    i = end + 1;
    if (std::optional<std::string> value = Get(name)) {
      // The value is appended as it is and not scanned again, so a value that contains `$(...)`
      // cannot make the expansion loop.
      out += *value;
      continue;
    }
    if (!forCondition && !SameText(name, self)) out.append(text, start, i - start);
  }
  out.append(text, i, std::string::npos);
  return out;
}

namespace {

// MSBuild conditions: comparisons of quoted texts, and/or/not, parentheses
// and a few functions. The reader never touches the disk, so Exists() is
// false.
class ConditionParser {
 public:
  ConditionParser(const std::string& text, const TkvMsBuildProperties& properties)
      : FText(text), FProperties(properties) {}

  bool Parse() {
    bool value = Or(0);
    SkipBlanks();
    // Anything left after a complete expression is an error, so `'a'=='a' 'b'` is refused although
    // its first part holds.
    if (FPos != FText.size()) Fail("unexpected text");
    return value;
  }

 private:
  // Each `!` and each parenthesis adds one level. 64 of them in a row are accepted, and the 65th
  // makes Not fail before the recursion can exhaust the stack.
  static constexpr int kMaxDepth = 64;

  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error(why + " at column " + std::to_string(FPos + 1));
  }

  void SkipBlanks() {
    while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText[FPos]))) ++FPos;
  }

  bool TakeWord(std::string_view word) {
    SkipBlanks();
    if (FText.size() - FPos < word.size() || !SameText(FText.substr(FPos, word.size()), word))
      return false;
    // The word must end here, so `or` is not taken from the front of `order`. A parenthesis may
    // follow directly, as in `and('a'=='b')`.
    const size_t after = FPos + word.size();
    if (after < FText.size() &&
        (std::isalnum(static_cast<unsigned char>(FText[after])) || FText[after] == '_'))
      return false;
    FPos = after;
    return true;
  }

  bool TakeSymbol(std::string_view symbol) {
    SkipBlanks();
    if (FText.compare(FPos, symbol.size(), symbol) != 0) return false;
    FPos += symbol.size();
    return true;
  }

  bool Or(int depth) {
    // In the loop the right side is called before `|| value` is tested. Written the other way
    // round, a true left side would skip the call, leave its text unread and make Parse fail. And
    // follows the same rule.
    bool value = And(depth);
    while (TakeWord("or")) value = And(depth) || value;
    return value;
  }

  bool And(int depth) {
    bool value = Not(depth);
    while (TakeWord("and")) value = Not(depth) && value;
    return value;
  }

  bool Not(int depth) {
    if (depth > kMaxDepth) Fail("condition nested too deeply");
    if (TakeSymbol("!")) return !Not(depth + 1);
    return Comparison(depth);
  }

  bool Comparison(int depth) {
    if (TakeSymbol("(")) {
      bool value = Or(depth + 1);
      if (!TakeSymbol(")")) Fail("')' expected");
      return value;
    }
    const std::string left = Operand(depth);
    // The two-character operators come before `<` and `>`. Otherwise `<=` would be taken as `<`
    // and the next operand would start at `=`.
    for (std::string_view op : {"==", "!=", "<=", ">=", "<", ">"}) {
      if (!TakeSymbol(op)) continue;
      const std::string right = Operand(depth);
      if (op == "==") return SameText(left, right);
      if (op == "!=") return !SameText(left, right);
      const double a = Number(left), b = Number(right);
      if (op == "<=") return a <= b;
      if (op == ">=") return a >= b;
      return op == "<" ? a < b : a > b;
    }
    // An operand without an operator must read true or false in any case, so `'$(Flag)'` works
    // when Flag is `True`.
    if (SameText(left, "true")) return true;
    if (SameText(left, "false")) return false;
    Fail("comparison expected");
  }

  double Number(const std::string& text) const {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be a number: `10` passes, while `10a` and an empty text fail.
    if (text.empty() || *end != '\0') Fail("number expected");
    return value;
  }

  std::string Operand(int depth) {
    SkipBlanks();
    if (FPos >= FText.size()) Fail("operand expected");
    if (FText[FPos] == '\'') {
      const size_t end = FText.find('\'', FPos + 1);
      if (end == std::string::npos) Fail("unterminated quote");
      // The literal is cut out before it is expanded, so an apostrophe inside a property's value
      // cannot end the operand early.
      std::string raw = FText.substr(FPos + 1, end - FPos - 1);
      FPos = end + 1;
      return FProperties.Expand(raw, true);
    }
    const size_t start = FPos;
    if (FText.compare(FPos, 2, "$(") == 0) {
      const size_t end = FText.find(')', FPos);
      if (end == std::string::npos) Fail("')' expected");
      FPos = end + 1;
      return FProperties.Expand(FText.substr(start, FPos - start), true);
    }
    while (FPos < FText.size() && (std::isalnum(static_cast<unsigned char>(FText[FPos])) ||
                                   FText[FPos] == '_' || FText[FPos] == '.' || FText[FPos] == '$'))
      ++FPos;
    if (FPos == start) Fail("operand expected");
    std::string word = FText.substr(start, FPos - start);
    if (TakeSymbol("(")) {
      // A function such as Exists() or HasTrailingSlash(): its arguments are
      // read and the call is false.
      if (!TakeSymbol(")")) {
        do Operand(depth + 1);
        while (TakeSymbol(","));
        if (!TakeSymbol(")")) Fail("')' expected");
      }
      // The text "false" goes back to Comparison like any operand, so `Exists('a.props')` is false
      // and `!Exists('a.props')` is true.
      return "false";
    }
    return FProperties.Expand(word, true);
  }

  const std::string& FText;
  const TkvMsBuildProperties& FProperties;
  size_t FPos = 0;
};

}  // namespace

// `error` is written only on failure. A caller that tells false from unreadable by looking at it
// must pass in an empty string.
bool TkvMsBuildProperties::Condition(const std::string& condition, std::string* error) const {
  if (TrimView(condition).empty()) return true;
  try {
    return ConditionParser(condition, *this).Parse();
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

std::string FirstUnresolvedReference(const std::string& text) {
  for (size_t start = text.find('$'); start != std::string::npos;
       start = text.find('$', start + 1)) {
    size_t open = start + 1;
    while (open < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[open])) || text[open] == '_'))
      ++open;
    // A `$` not followed by an optional name and `(` is no reference. In `a$b$(X)/c` the first `$`
    // stops at another `$` and is passed over, and the second yields `$(X)`. Without a closing
    // parenthesis the rest of the text is returned.
    if (open >= text.size() || text[open] != '(') continue;
    const size_t close = text.find(')', open);
    return text.substr(start, close == std::string::npos ? std::string::npos : close - start + 1);
  }
  return {};
}

}  // namespace korvane
