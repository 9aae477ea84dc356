#pragma once

// The typed lists of declaration objects. Include PasObjects.h, which gives
// the item classes as well.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"

#include "log/CaseText.h"
#include "log/UiHooks.h"
#include "pascal/model/Symbols.h"

namespace korvane {

class TkvPasBaseObject;
class TkvPasConst;
class TkvPasConstructor;
class TkvPasDestructor;
class TkvPasDirective;
class TkvPasEnumType;
class TkvPasFile;
class TkvPasFunction;
class TkvPasGeneric;
class TkvPasMember;
class TkvPasOperator;
class TkvPasParam;
class TkvPasProcedure;
class TkvPasProperty;
class TkvPasResource;
class TkvPasType;
class TkvPasUses;
class TkvPasVar;

// Positions of a list's items by the symbol of their name, each symbol's
// positions in list order, so a search can still honour which match wins.
class TkvNameIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Number of items indexed so far: positions 0 .. Size()-1.
  size_t Size() const { return FNext.size(); }
  // Indexes the item at position Size() under `aKey`.
  void Append(TkvSymbol aKey);
  // The first position with `aKey`, or kNone.
  uint32_t First(TkvSymbol aKey) const;
  // The position after `aPos` with the same key, or kNone.
  uint32_t Next(uint32_t aPos) const { return FNext[aPos]; }

 private:
  struct TkvChain {
    uint32_t First;
    uint32_t Last;
  };
  // Flat: a look-up costs one probe of the table, not a walk to a node.
  absl::flat_hash_map<TkvSymbol, TkvChain> FChains;
  std::vector<uint32_t> FNext;
};

// A list of declaration objects in insertion order, searchable by name
// without regard to ASCII letter case. An owning list frees its items; a
// reference list (Owning = false) only points to items owned elsewhere.
//
// Short lists are searched item by item. Long ones answer from an index built
// on their first search and extended with items added since; an item is
// indexed under the name it has at that time, so an item in a list is
// renamed through the list's Rename, which keeps the index current.
template <class T, bool Owning = true>
class TkvPasList {
 public:
  using Slot = std::conditional_t<Owning, std::unique_ptr<T>, T*>;

  explicit TkvPasList(TkvPasBaseObject* aParent) : FParent(aParent) {}
  ~TkvPasList();
  TkvPasList(const TkvPasList&) = delete;
  TkvPasList& operator=(const TkvPasList&) = delete;

  const std::vector<Slot>& List() const { return FBody ? FBody->items : EmptyItems(); }
  size_t Count() const { return FBody ? FBody->items.size() : 0; }
  T* operator[](size_t aIndex) const { return Raw(FBody->items[aIndex]); }
  auto begin() const { return List().begin(); }
  auto end() const { return List().end(); }

  // Appends `aItem` and returns it.
  T* Add(Slot aItem);
  // Drops every item (freeing them when the list owns them).
  void Clear();
  // The first item whose name equals `aName` ignoring case, or nullptr.
  T* ItemByName(const TkvLookupName& aName) const;
  // Puts up to `aMax` of the items named `aName` into `aOut`, in list order;
  // returns how many it put.
  size_t ItemsByName(const TkvLookupName& aName, T** aOut, size_t aMax) const;
  // Gives `aItem`, an item of this list, the name `aName`.
  void Rename(T* aItem, std::string_view aName);
  // The symbol of the name a search compares with item `aIndex`'s.
  TkvSymbol SymbolAt(size_t aIndex) const;

  // The object whose list this is.
  TkvPasBaseObject* FParent;

 protected:
  // Decides whether a matching item ends a search.
  using StopAt = bool (*)(const T* aItem);
  // Walks the items whose key equals `aKey` in order and returns the first
  // one for which `aStop` holds, else the last one walked (nullptr if none).
  T* Find(const TkvLookupName& aKey, StopAt aStop) const;

 private:
  static T* Raw(const Slot& aSlot) {
    if constexpr (Owning)
      return aSlot.get();
    else
      return aSlot;
  }
  // The part of an item's name that a search compares.
  static std::string_view KeyOfItem(const T* aItem);
  // SameText(KeyOfItem(aItem), aKey), without looking for the generic
  // parameter list of names that cannot match.
  static bool IsNamed(const T* aItem, std::string_view aKey);
  T* FindLinear(std::string_view aKey, StopAt aStop) const;
  // Brings the index up to the list's current length; the list has items.
  const TkvNameIndex& SyncIndex() const;

  static const std::vector<Slot>& EmptyItems() {
    static const std::vector<Slot> empty;
    return empty;
  }

  // The items and their name index, made with the first item: most lists
  // of a declaration stay empty, and a file holds millions of them.
  struct TkvListBody {
    std::vector<Slot> items;
    std::unique_ptr<TkvNameIndex> index;
  };

  std::unique_ptr<TkvListBody> FBody;
};

// The names of the items of a fixed set of lists, kept in step with the
// lists as they grow, so that a search through all of them can tell in one
// probe that a name is in none. Made at the first question: most
// declarations are never searched.
class TkvNamesFilter {
 public:
  static constexpr size_t kMaxLists = 10;

  // False when none of `aLists` (always the same lists, in the same order)
  // holds an item `aName` finds; true when one may. Names a list search
  // reads otherwise (dotted, with a parameter list, a path) always may.
  template <class... Lists>
  bool MayHold(const TkvLookupName& aName, const Lists&... aLists) const {
    static_assert(sizeof...(Lists) <= kMaxLists);
    if (!aName.IsPlain()) return true;
    if (!FNames) FNames = std::make_unique<Names>();
    size_t list = 0;
    bool shrunk = false;
    (Take(*FNames, list++, aLists, shrunk), ...);
    // A list that was cleared behind the owner's back: start again.
    if (shrunk) {
      *FNames = {};
      list = 0;
      (Take(*FNames, list++, aLists, shrunk), ...);
    }
    const TkvSymbol symbol = aName.Symbol();
    return symbol && FNames->symbols.contains(symbol);
  }
  // Forgets the names, for lists that were cleared.
  void Reset() { FNames.reset(); }

 private:
  struct Names {
    absl::flat_hash_set<TkvSymbol> symbols;
    // How many items of each list are in `symbols`.
    uint32_t seen[kMaxLists] = {};
  };
  template <class List>
  static void Take(Names& aNames, size_t aList, const List& aItems, bool& aShrunk) {
    const size_t count = aItems.Count();
    uint32_t& seen = aNames.seen[aList];
    if (count < seen) aShrunk = true;
    for (; seen < count; ++seen) {
      aNames.symbols.insert(aItems.SymbolAt(seen));
      // A binding unit declares tens of thousands of names: the window
      // keeps its turns while they are taken.
      if (seen % 1024 == 0) YieldToUi();
    }
  }
  mutable std::unique_ptr<Names> FNames;
};

// Owning: the process-wide list of undefined-identifier records.
using TkvPasBaseObjectList = TkvPasList<TkvPasBaseObject>;
// Not owning: a uses entry's list of the declarations referred to through it.
using TkvPasBaseObjectRefList = TkvPasList<TkvPasBaseObject, false>;

using TkvPasVarList = TkvPasList<TkvPasVar>;
using TkvPasDirectiveList = TkvPasList<TkvPasDirective>;
using TkvPasParamList = TkvPasList<TkvPasParam>;
using TkvPasGenericList = TkvPasList<TkvPasGeneric>;
// Routines: a generic routine ("Pick<T>") is found by its bare name.
template <class T>
class TkvPasRoutineList : public TkvPasList<T> {
 public:
  explicit TkvPasRoutineList(TkvPasBaseObject* aParent);
};

using TkvPasFuncList = TkvPasRoutineList<TkvPasFunction>;
using TkvPasProcList = TkvPasRoutineList<TkvPasProcedure>;
using TkvPasConstList = TkvPasList<TkvPasConst>;
using TkvPasResourceList = TkvPasList<TkvPasResource>;
using TkvPasConstructorList = TkvPasList<TkvPasConstructor>;
using TkvPasDestructorList = TkvPasList<TkvPasDestructor>;
using TkvPasOperatorsList = TkvPasList<TkvPasOperator>;
using TkvPasMemberList = TkvPasList<TkvPasMember>;
using TkvPasPropertyList = TkvPasList<TkvPasProperty>;
using TkvPasEnumList = TkvPasList<TkvPasEnumType>;

// Understands generic names and forward declarations of classes and
// interfaces: a bare name finds "Name<...>", and a full declaration wins
// over a forward one in either order (when only forward declarations match,
// the last of them is returned).
class TkvPasTypeList : public TkvPasList<TkvPasType> {
 public:
  explicit TkvPasTypeList(TkvPasBaseObject* aParent);
  TkvPasType* ItemByName(const TkvLookupName& aName) const;
};

class TkvPasUsesList : public TkvPasList<TkvPasUses> {
 public:
  using TkvPasList::TkvPasList;
  // Accepts a unit name or a path to a unit file: folders and the extension
  // (the text from the last ".") are cut off before the search, so a dotted
  // unit name is searched by its part before the last dot.
  TkvPasUses* ItemByName(const TkvLookupName& aName) const;
  // The first entry whose loaded unit is `aFile`, or nullptr.
  TkvPasUses* ItemByFile(const TkvPasFile* aFile) const;
};

}  // namespace korvane
