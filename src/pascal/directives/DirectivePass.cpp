/*
 * Works out conditional compilation for one Pascal file by walking its token chain twice. The
 * first walk in ParseDirectives links each IF, ELSE and ENDIF to its block, evaluates conditions
 * as it meets them and splices included files into the line chain, so that their tokens are walked
 * next. The starting definitions are then restored, and ValidateBlock walks again and sets FIgnore
 * on directives and on code in branches not taken; no token is deleted. Both walks share the
 * condition results in FConditions, keyed by token, so they choose the same branches. While the
 * first walk runs, only the NextLine/PrevLine chain is current; FFile.Lines and the numbering
 * catch up in CommitSplicedLines, which has to run on every way out.
 */
#include "pascal/directives/DirectivePass.h"

#include <cmath>
#include <cstdlib>

#include "log/KvError.h"
#include "log/ProgramInfo.h"
#include "pascal/lex/CommentStrip.h"
#include "pascal/load/UnitLoader.h"
#include "pascal/run/Run.h"
#include "pascal/source/FileLookup.h"
#include "pascal/source/TextFile.h"

namespace korvane {

namespace {

// Limits that keep hostile input from exhausting the stack or memory.
constexpr int kMaxDirectiveNesting = 512;
// Counts the includes open around a directive: with 32 already open, the next one is refused.
constexpr size_t kMaxIncludeNesting = 32;
// Counts nested parentheses, since SolveCondition calls itself once for each level.
constexpr int kMaxExpressionDepth = 256;
// A directive is read across at most this many line ends.
constexpr int kMaxDirectiveLines = 16;
// What one file may have spliced in, in all: real code stays far below;
// include files that include each other several times would otherwise
// grow without end.
constexpr int32_t kMaxIncludesPerFile = 10000;
constexpr int64_t kMaxIncludedLinesPerFile = 4000000;
// 256 << 20 is 268435456 bytes; the limit warning shifts it back by 20 to print 256 MB.
constexpr int64_t kMaxIncludedBytesPerFile = int64_t(256) << 20;

// The marker lines start with `//`, so to Pascal they are comments and add no code around the
// included text.
const char kStartMarker[] = "//-------- Korvane: Start Include File [";
const char kEndMarker[] = "//-------- Korvane: End of Include File [";
const char kMarkerTail[] = "] ----------";

// A file chosen for the run is used exactly as given. The default name is appended to the program
// folder with no separator added here.
std::string DefinitionsFilePath(const TkvRun& run) {
  const std::string& chosen = run.DefinitionsFile;
  return chosen.empty() ? ProgramFolder() + "kvdefs.ini" : chosen;
}

bool IsSwitchArgument(const std::string& arg) {
  return arg == "-" || arg == "+";
}

// The tokens of `text` on a line of their own.
struct FreeLine {
  // The lexer state starts at 0 and is dropped afterwards, so an open comment in one text cannot
  // affect the next.
  explicit FreeLine(std::string_view text) {
    int32_t state = 0;
    line.ParseLine(text, state);
  }
  // Returns size() when only blanks are left, so callers must compare the result with size()
  // before reading a token there.
  size_t SkipBlanks(size_t i) const {
    while (i < line.TokenCount() && line.Token(uint32_t(i))->IsWhiteSpace()) ++i;
    return i;
  }
  size_t size() const { return line.TokenCount(); }
  std::string_view Text(size_t i) const { return line.Token(uint32_t(i))->Text(); }
  int32_t Type(size_t i) const { return line.Token(uint32_t(i))->TType; }
  TkvPasLine line;
};

// A directive's command is its first word and its argument the rest of its
// text, trimmed. Plain text is split here; text with other characters, or
// not opening with a word, is split into tokens as a line of code.
bool SplitPlainDirective(std::string_view text, std::string& command, std::string& symbol) {
  // "IFDEF DEBUG" gives command "IFDEF" and symbol "DEBUG"; "I+" gives "I" and "+", because the
  // word stops at the first character that is no letter, digit or underscore. On false neither
  // output has been touched, so the caller can fall back to the tokenizer.
  auto isWordStart = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  auto isWordPart = [&](char c) { return isWordStart(c) || (c >= '0' && c <= '9'); };
  if (text.empty() || !isWordStart(text[0])) return false;
  for (char c : text)
    if ((uint8_t(c) < 0x20 && c != '\t') || uint8_t(c) > 0x7E) return false;
  size_t wordEnd = 1;
  while (wordEnd < text.size() && isWordPart(text[wordEnd])) ++wordEnd;
  command.assign(text.substr(0, wordEnd));
  symbol.assign(TrimView(text.substr(wordEnd)));
  return true;
}

bool Compare(double left, int32_t op, double right) {
  switch (op) {
    case tt::Equal:
      return left == right;
    case tt::Smaller:
      return left < right;
    case tt::SmallerEqual:
      return left <= right;
    case tt::Bigger:
      return left > right;
    case tt::BiggerEqual:
      return left >= right;
    default:
      return false;
  }
}

// The value both version constants are taken to have.
constexpr double kAssumedVersion = 33;

}  // namespace

// The first answer for a token is kept and returned from then on, even if the definitions have
// changed since. The keys are token addresses, which is why ParseDirectives empties the map before
// each walk.
bool TkvDirectivePass::Condition(const TkvPasToken* token, const std::string& command,
                                 const std::string& arg) {
  if (auto known = FConditions.find(token); known != FConditions.end()) return known->second;
  bool holds;
  if (SameText(command, "IFDEF") || SameText(command, "IFOPT"))
    holds = IsDefined(arg);
  else if (SameText(command, "IFNDEF"))
    holds = !IsDefined(arg);
  else
    holds = Solve_Directive_If_Condition(arg);
  FConditions.emplace(token, holds);
  return holds;
}

// Any command other than DEFINE is handled as UNDEF, so callers must filter first. Defining a
// symbol twice keeps one entry, and undefining an unknown one changes nothing.
void TkvDirectivePass::ApplyDefinition(const std::string& command, const std::string& arg) {
  if (SameText(command, "DEFINE")) {
    if (!IsDefined(arg)) FFile.DefList.push_back(arg);
  } else {
    // Removes every entry that matches without regard to case, since one left behind would keep
    // the symbol defined.
    std::erase_if(FFile.DefList, [&](const std::string& d) { return SameText(d, arg); });
  }
}

bool TkvDirectivePass::IsDefined(std::string_view symbol) const {
  for (const std::string& d : FFile.DefList)
    if (SameText(d, symbol)) return true;
  return false;
}

// Replaces DefList with the symbols of the definitions file, then adds those of the project. The
// list is assigned only after all parsing is done, so a missing file or an exception leaves the
// previous entries in place, and the project's symbols are still added.
void TkvDirectivePass::LoadDefs() {
  try {
    Log(nullptr, "LoadDefs", DISPLAY_TYPE::dsDebug);
    std::string path = DefinitionsFilePath(FRun);
    // Every file of a run reads the same definitions: read once a run.
    const std::optional<std::string_view> text = FRun.IncludeTexts.TextOnce(path);
    if (!text) {
      Log(nullptr, "LoadDefs: Failed To Load Compiler Directives Definitions",
          DISPLAY_TYPE::dsWarning);
      AddProjectDefines();
      return;
    }
    std::vector<std::string> raw;
    for (std::string_view line : SplitLines(*text)) raw.emplace_back(line);
    std::vector<std::string> symbols;
    RemoveComments(&raw, &symbols, true, false, true);
    _RemoveSpace(symbols);
    FFile.DefList = std::move(symbols);
  } catch (const std::exception& e) {
    Log(nullptr, std::string("LoadDefs: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  AddProjectDefines();
}

// The switches are stored in the order the walk met them, so the loop can stop at the first one
// past the token. With ON at index 100 and OFF at 300, a token at 50 gives false, one at 200 gives
// true, and one at 300 gives false, as a switch counts from its own token on.
bool ScopedEnumsAt(const TkvPasFile& aFile, const TkvPasToken* aToken) {
  bool on = false;
  for (const auto& [where, switchedOn] : aFile.ScopedEnumSwitches) {
    if (where->Index() > aToken->Index()) break;
    on = switchedOn;
  }
  return on;
}

// Runs after the file's definitions are in place, so symbols already listed are not added twice.
// Without a build there is nothing to add.
void TkvDirectivePass::AddProjectDefines() {
  if (!FFile.FBuild) return;
  for (const std::string& symbol : FFile.FBuild->Defines)
    if (!IsDefined(symbol)) FFile.DefList.push_back(symbol);
}

void TkvDirectivePass::GetDirective(TkvPasToken* aToken, std::string& aCommand,
                                    std::string& aSymbol) {
  // Both outputs stay empty for a token that opens no directive, so a caller's comparisons with
  // command names all fail and the token is passed over.
  aCommand.clear();
  aSymbol.clear();
  if (IsHalted() || !aToken) return;
  try {
    // Read also when compiled out, so the viewer can name any directive.
    const bool brace = aToken->TType == tt::Directive;
    if (!brace && aToken->TType != tt::Directive2) return;
    const std::string_view opener = brace ? "{$" : "(*$";
    const std::string_view closer = brace ? "}" : "*)";
    std::string_view first = aToken->FullText();
    // The later lines of a directive written over several lines are no
    // directive of their own.
    if (first.substr(0, opener.size()) != opener) return;
    // Most directives end on their line: their text is read where it is.
    std::string_view text = first.substr(opener.size());
    std::string joinedLines;
    if (!text.ends_with(closer)) {
      joinedLines = text;
      TkvPasLine* line = aToken->Line;
      // Gathers following lines until the closer appears, the token type changes or the line limit
      // is reached. The blank put between the parts keeps the last word of one line from merging
      // with the first word of the next.
      for (int joined = 0; !joinedLines.ends_with(closer) && line && joined < kMaxDirectiveLines;
           ++joined) {
        line = line->NextLine;
        TkvPasToken* more = line ? line->FirstTokenOfLine() : nullptr;
        if (!more || more->TType != aToken->TType) break;
        joinedLines += ' ';
        joinedLines += more->FullText();
      }
      text = joinedLines;
    }
    // A directive cut short by the line limit or the end of the file has no closer; its text is
    // then used as it stands.
    if (text.ends_with(closer)) text.remove_suffix(closer.size());
    if (SplitPlainDirective(TrimView(text), aCommand, aSymbol)) return;
    FreeLine words(TrimView(text));
    if (words.size() == 0) return;
    aCommand = std::string(words.Text(0));
    // Blank tokens are appended too, so spaces inside an argument survive; only those at its ends
    // are trimmed.
    for (size_t i = 1; i < words.size(); ++i) aSymbol += words.Text(i);
    aSymbol = Trim(aSymbol);
  } catch (const std::exception& e) {
    Log(aToken, std::string("GetDirective: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

// Returns the last token reached, or nullptr when the run is halted on entry or there is no start
// token. An exception also returns the token reached, but skips the validation walk, so
// FDirectivesRemoved stays false.
TkvPasToken* TkvDirectivePass::ParseDirectives(TkvPasToken* StartToken) {
  if (IsHalted()) return nullptr;
  Log(nullptr, "ParseDirectives", DISPLAY_TYPE::dsDebug);
  LoadDefs();
  if (!StartToken) return nullptr;
  TkvPasToken* token = StartToken;
  // Copied after LoadDefs and put back on each way out below, so the validation walk applies every
  // DEFINE and UNDEF again from the same starting point.
  const std::vector<std::string> startDefs = FFile.DefList;
  FDirectivesRemoved = FValidationCut = false;
  try {
    int level = 0;
    // The directive whose block is being walked. The enclosing blocks are found through its
    // Owner() links, so no separate stack of tokens is kept.
    TkvPasToken* current = nullptr;
    TkvPasToken* const end = StartToken->EndToken();
    FOpenIncludes.clear();
    FSplicedIncludes.clear();
    const TkvPasLine* walkedLine = nullptr;
    auto levelMessage = [&](const std::string& command) {
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "ParseDirectives: " + command + " Level=" + std::to_string(level),
            DISPLAY_TYPE::dsDebug);
    };
    // Conditions are evaluated as the walk goes, with the definitions made
    // so far in live code, so that include files are read only where the
    // code is compiled; the validation pass below evaluates the same.
    struct Branch {
      // Whether the code around the whole IF is compiled; if not, none of its arms can be.
      bool parentLive;
      // Whether an arm has been chosen already, which rules out all later arms of the same IF.
      bool taken;
      // Whether the current arm is compiled. For a false IFDEF, a true ELSEIF and an ELSE, this
      // goes false, true, false.
      bool live;
    };
    std::vector<Branch> branches;
    auto live = [&] { return branches.empty() || branches.back().live; };
    FConditions.clear();
    FFile.ScopedEnumSwitches.clear();
    // While this is set, SpliceInclude leaves Lines and the numbering alone. Each exit clears it
    // and then commits; otherwise the spliced lines would be missing from FFile.Lines.
    FInDirectivePass = true;
    bool atStart = true;
    // Asked once: the walk visits every token of the file.
    const bool logSteps = LogPasses(DISPLAY_TYPE::dsDebug);
    while (true) {
      if (IsHalted()) {
        FInDirectivePass = false;
        CommitSplicedLines();
        FFile.DefList = startDefs;
        return token;
      }
      if (logSteps && token->Index() % 1000 == 0)
        Log(nullptr,
            "ParseDirectives: [Line=" + std::to_string(token->Line->LineNum) +
                "] [TokenIndex =" + std::to_string(token->Index()) + "] ",
            DISPLAY_TYPE::dsDebug);
      // The first token of the file is examined like every other.
      TkvPasToken* next = atStart ? token : NextAnyToken(token);
      atStart = false;
      if (!next || next == end) break;
      token = next;
      // Has to come before the directive is handled: LoadIncludeFile checks for recursion against
      // the includes open at this line.
      if (token->Line != walkedLine) {
        walkedLine = token->Line;
        TrackIncludes(walkedLine);
      }
      // Each token inside a block is owned by the directive that opened it. A nested IF gets its
      // outer directive as owner here, before it becomes `current` itself.
      if (level > 0) token->SetOwner(current);
      if (!token->IsCompilerDirective()) continue;

      std::string command, arg;
      GetDirective(token, command, arg);
      if (SameText(command, "I") || SameText(command, "Include")) {
        if (!IsSwitchArgument(arg) && FFile.FLoadInclude && live()) LoadIncludeFile(token, arg);
      } else if (SameText(command, "DEFINE") || SameText(command, "UNDEF")) {
        if (live()) ApplyDefinition(command, arg);
      } else if (SameText(command, "SCOPEDENUMS")) {
        // Recorded only in compiled code. Any argument other than ON, in whatever case, counts as
        // off.
        if (live()) FFile.ScopedEnumSwitches.emplace_back(token, SameText(arg, "ON"));
      } else if (SameText(command, "R")) {
        if (IsSwitchArgument(arg)) continue;
        if (SameText(arg, "*.DFM")) {
          // The `*` stands for the unit's own name, so Unit1.pas refers to Unit1.DFM.
          FFile.DFMFile = ChangeFileExt(FFile.FileName, ".DFM");
          if (FFile.FLoadDFM) LoadFormFile();
        } else if (SameText(arg, "*.RES")) {
          FFile.RESFile = ChangeFileExt(FFile.FileName, ".RES");
        } else if (SameText(arg, "*.RC")) {
          FFile.RESFile = ChangeFileExt(FFile.FileName, ".RC");
        } else {
          FFile.RESFile = arg;
        }
      } else if (SameText(command, "IFOPT") || SameText(command, "IFDEF") ||
                 SameText(command, "IFNDEF") || SameText(command, "IF")) {
        // The validation walk recurses once for each open block, so this limit also bounds its
        // stack depth.
        if (level >= kMaxDirectiveNesting) throw KvError("Directive Nesting Too Deep");
        token->isParent = true;
        current = token;
        ++level;
        const bool parentLive = live();
        // In dead code the condition is neither evaluated nor stored, and the whole nested block
        // stays dead.
        const bool holds = parentLive && Condition(token, command, arg);
        branches.push_back({parentLive, holds, holds});
        levelMessage(UpperCase(command));
      } else if (SameText(command, "ELSE") || SameText(command, "ELSEIF")) {
        // An ELSE with no open IF abandons the pass through the catch below, before the validation
        // walk has marked any token.
        if (level == 0) throw KvError("Unbalanced Directive " + command);
        token->isParent = true;
        // The general step above has just made this token a child of the arm it ends. It is moved
        // up beside that arm, so that all arms of one IF have the same owner.
        token->SetOwner(current->Owner());
        // Each arm ends at the directive that follows it: IF at ELSE, ELSE at ENDIF. The
        // validation walk steps from arm to arm along these links.
        current->SetEndToken(token);
        current = token;
        Branch& branch = branches.back();
        if (SameText(command, "ELSE")) {
          // Compiled only if no earlier arm was. `taken` is then set regardless, so nothing after
          // an ELSE can become live.
          branch.live = branch.parentLive && !branch.taken;
          branch.taken = true;
        } else if (branch.taken || !branch.parentLive) {
          branch.live = false;
        } else {
          // Evaluated only when the arm could still be chosen, which matches the cases where
          // ValidateBlock asks for it.
          branch.live = branch.taken = Condition(token, command, arg);
        }
        levelMessage(UpperCase(command));
      } else if (SameText(command, "ENDIF") || SameText(command, "IFEND")) {
        if (level == 0) throw KvError("Unbalanced Directive " + command);
        --level;
        branches.pop_back();
        current->SetEndToken(token);
        // All arms share the owner of the first one, so the last arm's owner is the directive of
        // the enclosing block.
        current = current->Owner();
        levelMessage(UpperCase(command));
      }
    }
    FOpenIncludes.clear();
    FSplicedIncludes.clear();
    FInDirectivePass = false;
    CommitSplicedLines();
    FFile.DefList = startDefs;
    if (LogPasses(DISPLAY_TYPE::dsDebug) && StartToken->Line)
      Log(nullptr,
          "ValidateDirectives: [Line=" + std::to_string(StartToken->Line->LineNum) +
              "] [TokenIndex =" + std::to_string(StartToken->Index()) + "] ",
          DISPLAY_TYPE::dsDebug);
    // Starts at the first token itself and has no end token, so it runs to the end of the chain,
    // spliced lines included.
    ValidateBlock(StartToken, nullptr, true);
    // Claimed only for a complete validation walk; a halt or an exception part way leaves some
    // tokens unmarked.
    FDirectivesRemoved = !FValidationCut && !IsHalted();
    return token;
  } catch (const std::exception& e) {
    FInDirectivePass = false;
    CommitSplicedLines();
    FFile.DefList = startDefs;
    Log(token, std::string("ParseDirectives: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return token;
  }
}

// Covers the tokens between a directive and the one that ends its block, both excluded. On a
// normal run it returns that ending directive, which the caller must still process.
TkvPasToken* TkvDirectivePass::ValidateDirectives(TkvPasToken* drToken, bool IsValid) {
  if (IsHalted() || !drToken) return nullptr;
  if (LogPasses(DISPLAY_TYPE::dsDebug) && drToken->Line)
    Log(nullptr,
        "ValidateDirectives: [Line=" + std::to_string(drToken->Line->LineNum) +
            "] [TokenIndex =" + std::to_string(drToken->Index()) + "] ",
        DISPLAY_TYPE::dsDebug);
  return ValidateBlock(NextAnyToken(drToken), drToken->EndToken(), IsValid);
}

// Handles one nesting level; inner blocks go through ValidateDirectives and come back here with
// their own end. With A undefined, `IFDEF A`, `ELSE`, `ENDIF` sets `taken` to false and marks the
// first arm; the returned ELSE is then validated with !taken, so its code stays, and the returned
// ENDIF is simply marked.
TkvPasToken* TkvDirectivePass::ValidateBlock(TkvPasToken* next, TkvPasToken* end, bool IsValid) {
  TkvPasToken* token = next;
  try {
    // Belongs to the IF chain now open at this level. Nested chains run in a call of their own and
    // cannot overwrite it before a later ELSE reads it.
    bool taken = false;
    while (next && next != end) {
      if (IsHalted()) {
        FValidationCut = true;
        return next;
      }
      token = next;
      // Everything in a dead block is marked without being interpreted, so a DEFINE in it has no
      // effect. Nested ENDIFs do not end the block early, because `end` is one particular token.
      if (!IsValid) {
        token->FIgnore = true;
        next = NextAnyToken(token);
        continue;
      }
      if (token->IsCompilerDirective()) {
        std::string command, arg;
        GetDirective(token, command, arg);
        // Read: from here on it is compiled out like any directive.
        token->FIgnore = true;
        bool opensBlock = true;
        if (SameText(command, "DEFINE") || SameText(command, "UNDEF")) {
          // The definitions are replayed in source order, so after a full walk DefList holds those
          // in force at the end of the file.
          ApplyDefinition(command, arg);
          opensBlock = false;
        } else if (SameText(command, "IFDEF") || SameText(command, "IFOPT") ||
                   SameText(command, "IFNDEF") || SameText(command, "IF")) {
          taken = Condition(token, command, arg);
        } else if (SameText(command, "ELSEIF")) {
          // An earlier arm was compiled, so this one is dropped without evaluating its condition,
          // and `taken` stays true for the arms that follow.
          if (taken) {
            next = ValidateDirectives(token, false);
            continue;
          }
          taken = Condition(token, command, arg);
        } else if (SameText(command, "ELSE")) {
          next = ValidateDirectives(token, !taken);
          continue;
        } else {
          opensBlock = false;
        }
        if (opensBlock) {
          // Continue with the directive that ended the block.
          next = ValidateDirectives(token, taken);
          continue;
        }
      }
      next = NextAnyToken(token);
    }
    return next;
  } catch (const std::exception& e) {
    // An exception in a nested block is caught in that block's own call, so this flag is what
    // tells ParseDirectives that the walk was incomplete.
    FValidationCut = true;
    Log(token, std::string("ValidateDirectives: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return token;
  }
}

// Marks only the directives themselves: no condition is evaluated, and the code of all arms stays.
// Returns nullptr at the end of the chain, or the token reached when the run is halted.
TkvPasToken* TkvDirectivePass::RemoveDirectives(TkvPasToken* token) {
  try {
    // Asked once: the walk visits every token of the file.
    const bool logSteps = LogPasses(DISPLAY_TYPE::dsDebug);
    while (token && !IsHalted()) {
      if (logSteps && token->Index() % 1000 == 0 && token->Line)
        Log(nullptr,
            "RemoveDirectives: [Line=" + std::to_string(token->Line->LineNum) +
                "] [TokenIndex =" + std::to_string(token->Index()) + "] ",
            DISPLAY_TYPE::dsDebug);
      if (token->IsCompilerDirective()) token->FIgnore = true;
      token = NextAnyToken(token);
    }
    return token;
  } catch (const std::exception& e) {
    Log(token, std::string("RemoveDirectives: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

void TkvDirectivePass::LoadFormFile() {
  // Form files belong to the analysis: a worker leaves a mark where the
  // analysis loads it when it takes the file.
  if (TkvReadAhead* ahead = FFile.ReadAhead(); ahead && ahead->onWorker) {
    ahead->Mark(TkvReadAhead::Kind::LoadForm);
    ahead->ownsProgress = false;
    return;
  }
  TkvUnitLoader(FFile).LoadDFMFile();
}

// Takes the form `defined(SYMBOL)`, with blanks allowed around the parenthesis. Wrong syntax is
// logged and counts as not defined, as does a missing symbol.
bool TkvDirectivePass::Solve_If_Defined(std::string_view aText) {
  if (IsHalted() || aText.empty()) return false;
  try {
    FreeLine words(aText);
    if (words.size() == 0 || !SameText(words.Text(0), "defined"))
      throw KvError("Expacting \"defined\"");
    size_t open = words.SkipBlanks(1);
    if (open >= words.size() || words.Text(open) != "(") throw KvError("Expacting \"(\"");
    size_t symbol = words.SkipBlanks(open + 1);
    return symbol < words.size() && IsDefined(words.Text(symbol));
  } catch (const std::exception& e) {
    Log(nullptr, std::string("Solve_If_Defined: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return false;
  }
}

bool TkvDirectivePass::Solve_Directive_If_Condition(std::string_view aText) {
  return SolveCondition(aText, 0);
}

// Reads operands and operators in one sweep and folds each operand into `result` at once. There is
// no precedence: `A or B and C` is computed as (A or B) and C. An error is logged here and not
// passed on, so a failing inner expression still hands a value to the outer one.
bool TkvDirectivePass::SolveCondition(std::string_view aText, int depth) {
  bool result = false;
  bool negate = false, orPending = false, andPending = false;
  // Operators apply strictly left to right.
  auto combine = [&](bool v) {
    // Negation is applied before the pending operator, so `A and not B` gives A && !B. Each flag
    // is cleared on use and affects one operand only.
    if (negate) {
      negate = false;
      v = !v;
    }
    if (orPending) {
      orPending = false;
      result = result || v;
    } else if (andPending) {
      andPending = false;
      result = result && v;
    } else {
      result = v;
    }
  };
  try {
    if (depth > kMaxExpressionDepth) throw KvError("Expression Too Deep");
    FreeLine words(aText);
    const size_t n = words.size();
    // Takes the first `)` without counting nesting, which is enough for the single name inside
    // `defined(...)`. Returns n if there is none.
    auto closingParen = [&](size_t from) {
      for (size_t k = from; k < n; ++k)
        if (words.Text(k) == ")") return k;
      return n;
    };
    for (size_t i = words.SkipBlanks(0); i < n; i = words.SkipBlanks(i + 1)) {
      std::string_view word = words.Text(i);
      if (SameText(word, "not")) {
        negate = true;
      } else if (SameText(word, "or")) {
        orPending = true;
      } else if (SameText(word, "and")) {
        andPending = true;
      } else if (word == "(") {
        // Collects the text between the matching parentheses and solves it as an expression of its
        // own. For `(A and (B or C))` the count goes 1, 2, 1, 0: the inner pair is kept in the
        // text, the outer pair dropped, and the recursion receives `A and (B or C)`.
        std::string inner;
        int open = 1;
        size_t k = words.SkipBlanks(i + 1);
        for (; k < n; ++k) {
          std::string_view t = words.Text(k);
          if (t == "(") ++open;
          if (t == ")" && --open == 0) break;
          inner += t;
        }
        if (k >= n) throw KvError("Unexpected End of Line!");
        combine(SolveCondition(inner, depth + 1));
        i = k;
      } else if (SameText(word, "defined")) {
        size_t close = closingParen(i);
        if (close >= n) throw KvError("Unexpected End of Line!");
        std::string term;
        for (size_t k = i; k <= close; ++k) term += words.Text(k);
        combine(Solve_If_Defined(term));
        i = close;
      } else if (SameText(word, "DECLARED") || SameText(word, "SizeOf")) {
        i = std::min(closingParen(i), n - 1);
      } else if (SameText(word, "CompilerVersion") || SameText(word, "RTLVersion")) {
        size_t op = words.SkipBlanks(i + 1);
        int32_t opType = op < n ? words.Type(op) : 0;
        if (opType != tt::Equal && opType != tt::Smaller && opType != tt::SmallerEqual &&
            opType != tt::Bigger && opType != tt::BiggerEqual)
          throw KvError("Expecting <, >, <=, >= or =");
        size_t num = words.SkipBlanks(op + 1);
        if (num < n && words.Type(num) == tt::Number) {
          std::string text(words.Text(num));
          char* stop = nullptr;
          double value = std::strtod(text.c_str(), &stop);
          // The number has to use up the whole token and be finite; otherwise evaluation stops
          // with what has been worked out so far.
          if (stop == text.c_str() || *stop != '\0' || !std::isfinite(value))
            throw KvError("Invalid Number in Expression");
          // With the assumed version 33, `CompilerVersion >= 24` holds and `CompilerVersion < 33`
          // does not.
          combine(Compare(kAssumedVersion, opType, value));
          i = num;
        } else {
          // Compared with something that is not a number: not known to hold.
          combine(false);
          // Resumes right after the operator, so whatever stands there is read as the next word of
          // the expression.
          i = op;
        }
      } else if (LogPasses(DISPLAY_TYPE::dsDebug)) {
        Log(nullptr, "Solve_Directive_If_Condition: Unhandled Directive :" + std::string(word),
            DISPLAY_TYPE::dsDebug);
      }
    }
  } catch (const std::exception& e) {
    Log(nullptr, std::string("Solve_Directive_If_Condition: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  // After an error this is the value of the operands combined before it, or false if there were
  // none.
  return result;
}

// Tries the folder of the file being parsed, then the project's include path, the library path and
// the system path; the first hit wins and an empty string means not found. For an include inside
// an included file, "beside" still means BaseFolder of the parsed file, not the folder of the
// include.
std::string TkvDirectivePass::LocateIncludeFile(const std::string& name) {
  TkvFileLookup& lookup = FRun.Lookup;
  if (std::string beside = lookup.ResolveExisting(FFile.BaseFolder + name); !beside.empty())
    return beside;
  // A name with folders in it is looked up below each search folder; a
  // bare name anywhere in the folder (and its sub-folders, when asked).
  auto search = [&](const std::vector<std::string>& folders, bool subFolders,
                    const char* pathKind) -> std::string {
    for (const std::string& folder : folders) {
      const std::string dir = IncludeTrailingDelimiter(ToSlashes(folder));
      // Tests for `/` alone, so the name must have been through ToSlashes already, as
      // LoadIncludeFile does.
      std::string hit = name.find('/') == std::string::npos ? lookup.FindFile(name, dir, subFolders)
                                                            : lookup.ResolveExisting(dir + name);
      if (hit.empty()) continue;
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr,
            std::string("FindUnitLocation: ") + pathKind + " Search Path [" + name +
                "] Location=" + hit,
            DISPLAY_TYPE::dsDebug);
      return hit;
    }
    return {};
  };
  if (FFile.FBuild)
    if (std::string hit = search(FFile.FBuild->IncludePath, false, "Include"); !hit.empty())
      return hit;
  if (std::string hit = search(FFile.FSearchPath, FFile.FSearchInSubDir, "Library"); !hit.empty())
    return hit;
  return search(FFile.FSystemSearchPath, FFile.FSystemSearchInSubDir, "System");
}

// Failures are logged and noted in IncludeMissing but never thrown, so one bad include does not
// end the directive walk.
void TkvDirectivePass::LoadIncludeFile(TkvPasToken* token, const std::string& aFileName) {
  if (IsHalted()) return;
  try {
    Log(nullptr, "LoadIncludeFile: " + aFileName, DISPLAY_TYPE::dsDebug);
    // The new lines are linked in behind the token's line, so that line must belong to this file's
    // own chain.
    if (!token || !token->Line || token->Line->FFile != &FFile) throw KvError("Invalid Token");
    std::string name;
    for (char c : aFileName)
      if (c != '\'' && c != '"') name += c;
    name = ToSlashes(Trim(name));
    // An include named without an extension is taken as Pascal source: `consts` becomes
    // `consts.PAS`.
    if (!HasExtension(name)) name += ".PAS";

    std::string path;
    // A colon marks a drive path such as `C:/inc/a.inc`. Absolute names are not looked up in the
    // search folders.
    bool absolute = name.find(':') != std::string::npos || (!name.empty() && name[0] == '/');
    if (absolute) {
      path = FRun.Lookup.ResolveExisting(name);
      if (path.empty()) throw KvError("File Not Found! " + name);
    } else {
      path = LocateIncludeFile(name);
    }
    if (path.empty()) {
      FFile.IncludeMissing = true;
      Log(nullptr, "File Not Found! " + aFileName, DISPLAY_TYPE::dsWarning);
      return;
    }
    // A file that includes itself, directly or through others, would be
    // spliced in without end.
    for (const SplicedInclude& open : FOpenIncludes)
      if (open.path == path) throw KvError("Recursive Include [" + path + "]");
    if (FOpenIncludes.size() >= kMaxIncludeNesting)
      throw KvError("Include Nesting Too Deep [" + path + "]");

    Log(nullptr, "LoadIncludeFile: " + path, DISPLAY_TYPE::dsDebug);
    // The warning was given when the limit was hit, so later includes are skipped with a debug
    // message only.
    if (FFile.FIncluded.limitReached) {
      FFile.IncludeMissing = true;
      if (LogPasses(DISPLAY_TYPE::dsDebug))
        Log(nullptr, "LoadIncludeFile: Not Included [" + path + "]", DISPLAY_TYPE::dsDebug);
      return;
    }
    std::string_view text = FFile.ReadIncludeText(path);
    std::vector<std::string_view> lines = SplitLines(text);
    // Checked once the size is known but before any line or token is built from the text.
    if (!WithinIncludeLimits(path, lines.size(), text.size())) return;
    SpliceInclude(token->Line, path, lines);
  } catch (const std::exception& e) {
    FFile.IncludeMissing = true;
    Log(token, std::string("LoadIncludeFile: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
}

// Adds to the totals only when the include is accepted. With 3999000 lines so far, a file of 1500
// would make 4000500 and is refused. The first refusal sets limitReached, which shuts out all
// later includes, smaller ones too.
bool TkvDirectivePass::WithinIncludeLimits(const std::string& path, size_t lines, size_t bytes) {
  auto& totals = FFile.FIncluded;
  if (totals.files < kMaxIncludesPerFile &&
      totals.lines + int64_t(lines) <= kMaxIncludedLinesPerFile &&
      totals.bytes + int64_t(bytes) <= kMaxIncludedBytesPerFile) {
    ++totals.files;
    totals.lines += int64_t(lines);
    totals.bytes += int64_t(bytes);
    return true;
  }
  Log(nullptr,
      "LoadIncludeFile: Include Limit Reached [" + path + "] (" +
          std::to_string(kMaxIncludesPerFile) + " files, " +
          std::to_string(kMaxIncludedLinesPerFile) + " lines or " +
          std::to_string(kMaxIncludedBytesPerFile >> 20) +
          " MB per file); nothing more is included",
      DISPLAY_TYPE::dsWarning);
  totals.limitReached = true;
  FFile.IncludeMissing = true;
  return false;
}

void TkvDirectivePass::SpliceInclude(TkvPasLine* after, const std::string& path,
                                     const std::vector<std::string_view>& texts) {
  std::string startMarker = kStartMarker + path + kMarkerTail;
  std::string endMarker = kEndMarker + path + kMarkerTail;
  // Each part starts outside any comment, so a comment left open in the
  // included text cannot swallow the end marker.
  std::vector<TkvPasLine*> added = FFile.MakeLines({startMarker}, false, 0);
  // Holds the zero-based line where an unclosed comment starts, or -1 if there is none; the
  // message adds 1 to it.
  int32_t openComment = -1;
  std::vector<TkvPasLine*> body = FFile.MakeLines(texts, true, 0, &openComment);
  if (openComment >= 0)
    Log(nullptr,
        "Unterminated Comment: the comment opened at line " + std::to_string(openComment + 1) +
            " runs to the end of " + path,
        DISPLAY_TYPE::dsWarning);
  std::vector<TkvPasLine*> closing = FFile.MakeLines({endMarker}, false, 0);
  if (added.empty() || closing.empty()) return;  // halted
  added.insert(added.end(), body.begin(), body.end());
  added.push_back(closing.back());
  for (TkvPasLine* line : added) FFile.FTokenCounter += int32_t(line->TokenCount());

  // Linked in at once, so the walk goes on into them; FFile.Lines and the numbers
  // follow when the pass ends, as renumbering a large file after every one
  // of hundreds of includes would cost the square of its size.
  TkvPasLine* next = after->NextLine;
  // The chain becomes: directive line, start marker, body, end marker, former next line. Both
  // directions are set, and `next` is null when the directive stood on the last line.
  TkvPasLine* prev = after;
  for (TkvPasLine* line : added) {
    prev->NextLine = line;
    line->PrevLine = prev;
    prev = line;
  }
  prev->NextLine = next;
  if (next) next->PrevLine = prev;
  // Keyed by the start marker line, so TrackIncludes can tell when the walk enters this text; the
  // end marker stored with it tells when it leaves.
  FSplicedIncludes[added.front()] = {path, closing.back()};
  FFile.FLineOrigins.AddInclude(added.front(), closing.back(), path);
  FLinesSpliced = true;
  // Outside the directive pass no later step would commit the lines, so it is done at once.
  if (!FInDirectivePass) CommitSplicedLines();
}

// Rebuilds Lines by following NextLine from the first line, which stays first because includes are
// linked in after an existing line. Renumbering and the line origins both work from the new list,
// so it has to be in place before them. Does nothing if no line was spliced since the last call.
void TkvDirectivePass::CommitSplicedLines() {
  if (!FLinesSpliced || FFile.Lines.empty()) return;
  FLinesSpliced = false;
  TkvLineList chained;
  chained.reserve(FFile.Lines.size());
  for (TkvPasLine* line = FFile.Lines.front(); line; line = line->NextLine) chained.push_back(line);
  FFile.Lines = std::move(chained);
  FFile.ReIndex();
  FFile.FLineOrigins.Build(FFile.Lines);
}

// Keeps FOpenIncludes as the stack of included files around the current line. When a.inc includes
// b.inc, its size goes 1, 2, 1, 0 over the two start and two end markers. Comparing with the top
// entry alone is enough, because an inner include closes before its outer one.
void TkvDirectivePass::TrackIncludes(const TkvPasLine* line) {
  if (auto it = FSplicedIncludes.find(line); it != FSplicedIncludes.end()) {
    FOpenIncludes.push_back(it->second);
    return;
  }
  if (!FOpenIncludes.empty() && FOpenIncludes.back().endMarker == line) FOpenIncludes.pop_back();
}

}  // namespace korvane
