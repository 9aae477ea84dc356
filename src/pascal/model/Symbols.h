#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// A declared name as a number: texts that compare equal blind to ASCII case
// have one symbol, so name indexes key on 32 bits and a search compares
// numbers instead of hashing and comparing the name again in every list.
// Symbols are made for the texts that name indexes hold (declared names, a
// file's data entries) and kept for the life of the process; 0 is the
// symbol of no text.
using TkvSymbol = uint32_t;

class TkvSymbols {
 public:
  // The symbol of `aText`, made on its first use.
  static TkvSymbol Of(std::string_view aText);
  // The symbol of `aText` if one was made, else 0: a name no indexed
  // declaration bears has none.
  static TkvSymbol Find(std::string_view aText);
  // How many symbols have been made: a name that had none keeps having none
  // as long as this stays the same.
  static uint32_t Count();
};

// A name to search for in several lists (a scope's types, variables,
// routines, a unit's uses ...): its symbol is found once, on the first
// search of an indexed list, and serves every list after it.
class TkvLookupName {
 public:
  TkvLookupName(std::string_view aText) : FText(aText) {}
  TkvLookupName(const std::string& aText) : FText(aText) {}
  TkvLookupName(const char* aText) : FText(aText) {}
  // `aPart` of `aWhole` (its first name, say): when that is the whole name,
  // the symbol `aWhole` found serves it too.
  TkvLookupName(const TkvLookupName& aWhole, std::string_view aPart) : FText(aPart) {
    if (aPart.data() != aWhole.FText.data() || aPart.size() != aWhole.FText.size()) return;
    FSymbol = aWhole.FSymbol;
    FMissedAt = aWhole.FMissedAt;
  }
  std::string_view Text() const { return FText; }
  operator std::string_view() const { return FText; }
  TkvSymbol Symbol() const;
  // Whether the name is one identifier as code writes it: not empty, no
  // dot, generic parameter list or path in it. Asked once.
  bool IsPlain() const;

 private:
  std::string_view FText;
  mutable TkvSymbol FSymbol = 0;
  // The symbol count when the name was found to have no symbol; ~0 before
  // the first search.
  mutable uint32_t FMissedAt = ~uint32_t(0);
  // 0 before the first question, then 1 for plain, 2 for not.
  mutable uint8_t FPlain = 0;
};

}  // namespace korvane
