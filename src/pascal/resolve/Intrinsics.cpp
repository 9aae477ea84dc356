/*
 * Tells whether a name is one the compiler knows without a declaration, whatever its ASCII case.
 * The names sit in a constant list spelled in lower case; the first question copies them into a
 * hash set that every later question shares and none changes. A question lowers the name into a
 * small buffer on the stack and looks that up, so it allocates nothing once the set is built. The
 * answer depends on the spelling alone: scopes play no part here, so a caller has to search its
 * declarations first.
 */
#include "pascal/resolve/Intrinsics.h"

#include <array>

#include "absl/container/flat_hash_set.h"
#include "log/CaseText.h"

namespace korvane {

namespace {

// Names the compiler knows by itself; a declaration of the same name in
// scope is found before these are asked.
constexpr std::array<std::string_view, 78> kIntrinsics = {"abs",
                                                          "addr",
                                                          "assert",
                                                          "assigned",
                                                          "atomicdecrement",
                                                          "atomicexchange",
                                                          "atomicincrement",
                                                          "break",
                                                          "chr",
                                                          "concat",
                                                          "continue",
                                                          "copy",
                                                          "dec",
                                                          "default",
                                                          "delete",
                                                          "dispose",
                                                          "exclude",
                                                          "exit",
                                                          "false",
                                                          "fillchar",
                                                          "finalize",
                                                          "freemem",
                                                          "getmem",
                                                          "getdir",
                                                          "halt",
                                                          "hi",
                                                          "high",
                                                          "inc",
                                                          "include",
                                                          "initialize",
                                                          "insert",
                                                          "isconstvalue",
                                                          "ismanagedtype",
                                                          "length",
                                                          "lo",
                                                          "low",
                                                          "move",
                                                          "new",
                                                          "odd",
                                                          "ord",
                                                          "pi",
                                                          "pred",
                                                          "ptr",
                                                          "read",
                                                          "readln",
                                                          "reallocmem",
                                                          "round",
                                                          "setlength",
                                                          "setstring",
                                                          "sizeof",
                                                          "slice",
                                                          "sqr",
                                                          "sqrt",
                                                          "str",
                                                          "succ",
                                                          "swap",
                                                          "true",
                                                          "trunc",
                                                          "typehandle",
                                                          "typeinfo",
                                                          "typeof",
                                                          "val",
                                                          "write",
                                                          "writeln",
                                                          "hasweakref",
                                                          "gettypekind",
                                                          "frac",
                                                          "int",
                                                          "exp",
                                                          "ln",
                                                          "sin",
                                                          "cos",
                                                          "arctan",
                                                          "upcase",
                                                          "random",
                                                          "randomize",
                                                          "pos",
                                                          "finalizearray"};

// Asked for every name no declaration in scope bears.
struct TkvIntrinsicSet {
  // Runs once, when the set is first needed; the set is only read after that.
  TkvIntrinsicSet() {
    // A name repeated in the list would be dropped here without harm. The array's size is written
    // out by hand: a name beyond it does not compile, while a size set too large leaves empty
    // names at the end, which would go into the set as well.
    for (std::string_view name : kIntrinsics) Names.emplace(name);
  }
  // Holds views, not copies: the characters are those of the string literals above, which last as
  // long as the program. Names are compared byte for byte, so an entry listed with a capital
  // letter would never be found.
  absl::flat_hash_set<std::string_view, TkvTextHash> Names;
};

}  // namespace

// "SetLength" becomes "setlength" and is found; "System.Length" is not, since the whole text is
// compared and no qualifier is taken off.
bool IsIntrinsicName(std::string_view aName) {
  // Built on the first call; the language makes other threads that arrive meanwhile wait until it
  // is complete, and searches of the const set need no lock.
  static const TkvIntrinsicSet set;
  // Keeps the loop below within its buffer: 24 characters just fit, 25 are turned away. The
  // longest names listed have 15, so no match is lost; a listed name longer than 24 would need
  // both numbers raised.
  if (aName.empty() || aName.size() > 24) return false;
  char lower[24];
  for (size_t i = 0; i < aName.size(); ++i) {
    char c = aName[i];
    // In ASCII a capital differs from its small letter by the bit 0x20 alone: 'S' is 0x53 and 's'
    // 0x73. The range test matters, as setting that bit in '_' (0x5F) would give 0x7F. Bytes
    // outside A to Z, those of UTF-8 letters included, pass unchanged.
    lower[i] = c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
  }
  // The buffer has no terminating zero and is unset past the name's end, so the view must be given
  // the length.
  return set.Names.count(std::string_view(lower, aName.size())) != 0;
}

}  // namespace korvane
