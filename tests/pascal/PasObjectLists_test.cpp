/*
 * Checks searching by name in the lists of Pascal objects, and the filter asked before such a
 * search. Tests add items, keep the raw pointers Add returns and compare them with what ItemByName
 * gives, so items of the same name can be told apart. Variable and constant lists give the first
 * match, type lists weigh forward against full declarations, and uses lists cut folders and
 * extensions from the name sought. Because long lists are indexed, many tests search, change the
 * list or an item, and search again to catch stale answers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {
namespace {

// Short lists are walked, long ones indexed: every search case runs on a
// list of its own entries alone and again behind thousands of others.
class PasListSearch : public ::testing::TestWithParam<int> {
 protected:
  // A parameter of 0 adds nothing. decltype does not evaluate aList[0], so the item type can be
  // taken from an empty list.
  template <class List>
  void AddFillers(List& aList) {
    using Item = std::remove_pointer_t<decltype(aList[0])>;
    for (int i = 0; i < GetParam(); ++i)
      Add(aList, std::make_unique<Item>(nullptr, nullptr), "Filler" + std::to_string(i));
  }
  template <class List, class Item>
  static Item* Add(List& aList, std::unique_ptr<Item> aItem, const std::string& aName) {
    // The name is set before Add, so the list sees it from the start. The list then owns the item,
    // and the returned pointer is good only while the list keeps it.
    aItem->FName = aName;
    return static_cast<Item*>(aList.Add(std::move(aItem)));
  }
};

INSTANTIATE_TEST_SUITE_P(Lengths, PasListSearch, ::testing::Values(0, 10000));

TEST_P(PasListSearch, FindsTheFirstItemNamedSoIgnoringCase) {
  TkvPasVarList list(nullptr);
  AddFillers(list);
  TkvPasVar* alpha = Add(list, std::make_unique<TkvPasVar>(nullptr, nullptr), "Alpha");
  TkvPasVar* beta = Add(list, std::make_unique<TkvPasVar>(nullptr, nullptr), "BETA");
  TkvPasVar* alphaAgain = Add(list, std::make_unique<TkvPasVar>(nullptr, nullptr), "alpha");

  EXPECT_EQ(list.ItemByName("alpha"), alpha);
  EXPECT_EQ(list.ItemByName("ALPHA"), alpha);
  EXPECT_EQ(list.ItemByName("Beta"), beta);
  EXPECT_EQ(list.ItemByName("Gamma"), nullptr);
  // Only case is ignored: spaces are not trimmed, and a prefix is not a match.
  EXPECT_EQ(list.ItemByName(" Alpha"), nullptr);
  EXPECT_EQ(list.ItemByName("Alph"), nullptr);

  // Items added after a search are found too.
  TkvPasVar* gamma = Add(list, std::make_unique<TkvPasVar>(nullptr, nullptr), "gAMMA");
  EXPECT_EQ(list.ItemByName("Gamma"), gamma);

  // A renamed item is searched by its new name; the old one falls to the next.
  alpha->FName = "Delta";
  // The name was changed directly, without telling the list, after searches that found the item,
  // so a remembered position has to be checked against the present name.
  EXPECT_EQ(list.ItemByName("Alpha"), alphaAgain);
  EXPECT_EQ(list.ItemByName("delta"), alpha);
}

// One name is searched for in list after list of a scope; a name no list
// had when the search began may be declared in the next list searched.
TEST_P(PasListSearch, OneNameSearchesListAfterListAsTheyAreThen) {
  TkvPasVarList vars(nullptr);
  TkvPasConstList consts(nullptr);
  AddFillers(vars);
  AddFillers(consts);
  // The same TkvLookupName serves the searches below and is made while neither list holds the
  // name; nothing it remembers may turn a later declaration into a miss.
  const TkvLookupName name("NamedOnlyInTheConstantsQ7");
  EXPECT_EQ(vars.ItemByName(name), nullptr);
  TkvPasConst* constant =
      Add(consts, std::make_unique<TkvPasConst>(nullptr, nullptr), "namedonlyintheconstantsq7");
  EXPECT_EQ(consts.ItemByName(name), constant);
  EXPECT_EQ(vars.ItemByName(name), nullptr);
  TkvPasVar* var =
      Add(vars, std::make_unique<TkvPasVar>(nullptr, nullptr), "NAMEDONLYINTHECONSTANTSQ7");
  EXPECT_EQ(vars.ItemByName(name), var);

  const TkvLookupName unknown("DeclaredNowhereQ7");
  EXPECT_EQ(vars.ItemByName(unknown), nullptr);
  EXPECT_EQ(consts.ItemByName(unknown), nullptr);
}

TEST_P(PasListSearch, ClearedListFindsOnlyWhatComesAfter) {
  TkvPasBaseObjectList list(nullptr);
  AddFillers(list);
  Add(list, std::make_unique<TkvPasBaseObject>(nullptr, nullptr), "Undefined");
  // The search before Clear matters: whatever it built must go with the items, or later searches
  // would meet deleted ones.
  ASSERT_NE(list.ItemByName("undefined"), nullptr);

  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.ItemByName("undefined"), nullptr);
  EXPECT_EQ(list.ItemByName("Filler0"), nullptr);

  TkvPasBaseObject* fresh =
      Add(list, std::make_unique<TkvPasBaseObject>(nullptr, nullptr), "Fresh");
  AddFillers(list);
  TkvPasBaseObject* again =
      Add(list, std::make_unique<TkvPasBaseObject>(nullptr, nullptr), "UNDEFINED");
  EXPECT_EQ(list.ItemByName("fresh"), fresh);
  EXPECT_EQ(list.ItemByName("undefined"), again);
}

TEST_P(PasListSearch, ReferenceListFindsItemsOwnedElsewhere) {
  TkvPasBaseObjectList owner(nullptr);
  AddFillers(owner);
  // This list stores bare pointers to items of the other; it is declared after owner, so it is
  // destroyed before the items are.
  TkvPasBaseObjectRefList refs(nullptr);
  for (const auto& item : owner) refs.Add(item.get());
  TkvPasBaseObject* form =
      Add(owner, std::make_unique<TkvPasBaseObject>(nullptr, nullptr), "TForm");
  refs.Add(form);
  EXPECT_EQ(refs.ItemByName("tform"), form);
  EXPECT_EQ(refs.ItemByName("TButton"), nullptr);
}

enum class Kind { NoObject, Class, ForwardClass, Interface, ForwardInterface, Record };

struct TypeEntry {
  const char* name;
  Kind kind;
};

struct TypeSearchCase {
  const char* title;
  std::vector<TypeEntry> entries;
  const char* search;
  int expected;  // position among the entries; -1 for none
};

// Gives a type the structure the search judges it by: FHeaderOnly set to true marks a forward
// class or interface, and NoObject leaves the type as it was created.
void SetStructure(TkvPasType& aType, Kind aKind) {
  switch (aKind) {
    case Kind::NoObject:
      break;
    case Kind::Class:
    case Kind::ForwardClass:
      aType.NewObject<TkvPasClass>(&aType, nullptr)->FHeaderOnly = aKind == Kind::ForwardClass;
      break;
    case Kind::Interface:
    case Kind::ForwardInterface:
      aType.NewObject<TkvPasTypeInterface>(&aType, nullptr)->FHeaderOnly =
          aKind == Kind::ForwardInterface;
      break;
    case Kind::Record:
      aType.NewObject<TkvPasRecord>(&aType, nullptr);
      break;
  }
}

// The first full class or interface wins. A forward declaration is passed over, but the latest one
// is the answer if nothing better follows; a type without an object or with a record ends the
// search at once. So forward, record, class under one name gives position 1. A declared generic is
// compared by the part before "<": "tpair" finds "TPair<TKey, TValue>", but "TList" does not find
// "TListItem<T>".
TEST_P(PasListSearch, TypeListPrefersFullDeclarationsAndReadsGenericNames) {
  const TypeSearchCase cases[] = {
      {"full after forward",
       {{"TShape", Kind::ForwardClass}, {"TShape", Kind::Class}},
       "tshape",
       1},
      {"full before forward",
       {{"TShape", Kind::Class}, {"TShape", Kind::ForwardClass}},
       "TSHAPE",
       0},
      {"only forwards: the last",
       {{"TShape", Kind::ForwardClass}, {"TShape", Kind::ForwardClass}},
       "TShape",
       1},
      {"interfaces alike",
       {{"IShape", Kind::ForwardInterface}, {"IShape", Kind::Interface}},
       "ishape",
       1},
      {"a plain type ends the search",
       {{"TShape", Kind::NoObject}, {"TShape", Kind::Class}},
       "TShape",
       0},
      {"a record ends the search after a forward",
       {{"TShape", Kind::ForwardClass}, {"TShape", Kind::Record}, {"TShape", Kind::Class}},
       "TShape",
       1},
      {"other names are passed over",
       {{"TCircle", Kind::Class}, {"TShape", Kind::ForwardClass}},
       "TShape",
       1},
      {"bare name finds the generic", {{"TPair<TKey, TValue>", Kind::Class}}, "tpair", 0},
      {"generic forward, then full",
       {{"TList<T>", Kind::ForwardClass}, {"TList<T>", Kind::Class}},
       "TList",
       1},
      {"a search with parameters finds nothing", {{"TList<T>", Kind::Class}}, "TList<T>", -1},
      {"a longer name is no match", {{"TListItem<T>", Kind::Class}}, "TList", -1},
      {"no such name", {{"TShape", Kind::Class}}, "TCircle", -1},
  };
  for (const TypeSearchCase& c : cases) {
    SCOPED_TRACE(c.title);
    TkvPasTypeList list(nullptr);
    AddFillers(list);
    std::vector<TkvPasType*> entries;
    for (const TypeEntry& e : c.entries) {
      TkvPasType* type = Add(list, std::make_unique<TkvPasType>(nullptr, nullptr), e.name);
      SetStructure(*type, e.kind);
      entries.push_back(type);
    }
    // Positions count the case's own entries, so they are turned into pointers: behind 10000
    // fillers the place in the list is a different one.
    EXPECT_EQ(list.ItemByName(c.search), c.expected < 0 ? nullptr : entries[c.expected]);
  }
}

TEST_P(PasListSearch, TypeListJudgesDeclarationsAsTheyAreAtSearchTime) {
  TkvPasTypeList list(nullptr);
  AddFillers(list);
  TkvPasType* first = Add(list, std::make_unique<TkvPasType>(nullptr, nullptr), "TNode");
  SetStructure(*first, Kind::ForwardClass);
  EXPECT_EQ(list.ItemByName("TNode"), first);

  TkvPasType* second = Add(list, std::make_unique<TkvPasType>(nullptr, nullptr), "TNode");
  SetStructure(*second, Kind::ForwardClass);
  EXPECT_EQ(list.ItemByName("TNode"), second);

  // Completing the first entry in place moves the answer from the last forward to the one full
  // declaration, with no call to the list. The cast holds because SetStructure created a
  // TkvPasClass.
  static_cast<TkvPasClass*>(first->FObject.get())->FHeaderOnly = false;
  EXPECT_EQ(list.ItemByName("TNode"), first);
}

// Folders are cut at either kind of slash, then the extension goes. In "Unit1.pas.pas" the
// extension ".pas" first occurs right after "Unit1", so "Unit1" is left; a cut at the last dot
// would leave "Unit1.pas". "System.SysUtils" loses ".SysUtils" the same way and finds System.
TEST_P(PasListSearch, UsesListCutsFoldersAndExtensions) {
  TkvPasUsesList list(nullptr);
  AddFillers(list);
  TkvPasUses* system = Add(list, std::make_unique<TkvPasUses>(nullptr, nullptr), "System");
  TkvPasUses* unit1 = Add(list, std::make_unique<TkvPasUses>(nullptr, nullptr), "Unit1");
  const struct {
    const char* search;
    TkvPasUses* expected;
  } cases[] = {
      {"unit1", unit1},
      {"C:\\Projects\\Demo\\Unit1.pas", unit1},
      {"/home/dev/demo/unit1.pas", unit1},
      {"Unit1.pas", unit1},
      // Cut at the first occurrence of the extension, not at the last dot.
      {"Unit1.pas.pas", unit1},
      {"System.SysUtils", system},
      {"SysUtils", nullptr},
      {"/home/dev/demo/Unit2.pas", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(list.ItemByName(c.search), c.expected) << c.search;
}

TEST(PasLongList, EveryEntryOfALongListIsFoundAsItself) {
  constexpr int kCount = 10000;
  TkvPasConstList list(nullptr);
  std::vector<TkvPasConst*> entries;
  for (int i = 0; i < kCount; ++i) {
    auto item = std::make_unique<TkvPasConst>(nullptr, nullptr);
    item->FName = "Const_" + std::to_string(i);
    entries.push_back(list.Add(std::move(item)));
  }
  // Asking for each of the 10000 names in another case would expose entries that the index
  // confuses with one another.
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(list.ItemByName("CONST_" + std::to_string(i)), entries[i]) << i;
  }
  // Duplicates appended later never win over the first.
  for (int i = 0; i < kCount; i += 100) {
    // A copy of every hundredth name, 100 in all, is added after the searches, so names already
    // looked up gain a second holder.
    auto item = std::make_unique<TkvPasConst>(nullptr, nullptr);
    item->FName = "const_" + std::to_string(i);
    list.Add(std::move(item));
  }
  for (int i = 0; i < kCount; i += 100) {
    ASSERT_EQ(list.ItemByName("Const_" + std::to_string(i)), entries[i]) << i;
  }
}

TEST(PasLongList, ARenamedItemIsFoundUnderItsNewNameOnly) {
  for (int count : {8, 40}) {  // searched item by item, and through the index
    TkvPasTypeList list(nullptr);
    std::vector<TkvPasType*> entries;
    for (int i = 0; i < count; ++i) {
      auto item = std::make_unique<TkvPasType>(nullptr, nullptr);
      item->FName = "T" + std::to_string(i);
      entries.push_back(list.Add(std::move(item)));
    }
    ASSERT_EQ(list.ItemByName("T5"), entries[5]);
    // This rename goes through the list, after a search has found T5. The entry must turn up under
    // its bare generic name, and its neighbour T6 must stay where it was.
    list.Rename(entries[5], "TPair<TKey, TValue>");
    EXPECT_EQ(list.ItemByName("TPair"), entries[5]) << count;
    EXPECT_EQ(list.ItemByName("T5"), nullptr) << count;
    EXPECT_EQ(list.ItemByName("T6"), entries[6]) << count;
  }
}

class PasUsesListFiles : public ::testing::Test {
 protected:
  TkvRun& run() { return run_; }
  TkvRun run_;
};

// The entries are given no names, so the match rests on ObjectFile. The first and third both point
// to sysUtils, and the first is returned.
TEST_F(PasUsesListFiles, ItemByFileGivesTheFirstEntryOfThatUnit) {
  TkvPasFile* sysUtils = TkvPasFile::Create(run(), "", nullptr);
  TkvPasFile* classes = TkvPasFile::Create(run(), "", nullptr);
  TkvPasFile* unused = TkvPasFile::Create(run(), "", nullptr);
  TkvPasUsesList list(nullptr);
  TkvPasUses* first = list.Add(std::make_unique<TkvPasUses>(nullptr, nullptr));
  TkvPasUses* second = list.Add(std::make_unique<TkvPasUses>(nullptr, nullptr));
  TkvPasUses* repeated = list.Add(std::make_unique<TkvPasUses>(nullptr, nullptr));
  first->ObjectFile = sysUtils;
  second->ObjectFile = classes;
  repeated->ObjectFile = sysUtils;

  EXPECT_EQ(list.ItemByFile(sysUtils), first);
  EXPECT_EQ(list.ItemByFile(classes), second);
  EXPECT_EQ(list.ItemByFile(unused), nullptr);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A search asks the filter of a set of lists first: it must never turn
// away a name one of the lists would find, as they grow and are cleared.
TEST(PasNamesFilter, NeverTurnsAwayANameTheListsFind) {
  TkvPasVarList vars(nullptr);
  TkvPasProcList procs(nullptr);
  TkvPasUsesList uses(nullptr);
  // One filter is asked at every stage, so what it works out at one must not outlive changes to
  // the lists.
  const TkvNamesFilter filter;
  auto add = [](auto& list, const std::string& name) {
    using Item = std::remove_pointer_t<decltype(list[0])>;
    auto item = std::make_unique<Item>(nullptr, nullptr);
    item->FName = name;
    list.Add(std::move(item));
  };
  // Compares the filter with the expected answer, then that answer with real searches: true
  // without a find is allowed, false for a name that is found is not.
  auto expect = [&](const char* stage, std::vector<std::pair<const char*, bool>> answers) {
    for (const auto& [name, may] : answers) {
      const bool found = vars.ItemByName(name) || procs.ItemByName(name) || uses.ItemByName(name);
      EXPECT_EQ(filter.MayHold(name, vars, procs, uses), may) << stage << ": " << name;
      if (found) {
        EXPECT_TRUE(may) << stage << ": " << name << " is found";
      }
    }
  };
  add(vars, "Alpha");
  add(procs, "Pick<T>");
  add(uses, "System.SysUtils");
  expect("first items", {{"ALPHA", true},
                         {"pick", true},
                         {"Gamma", false},
                         {"SysUtils", false},
                         {"System.SysUtils", true},
                         {"Pick<T>", true},
                         {"", true}});
  // Var0 to Var39 are added, so "var39" is the last one held and "Var40" the first that is not.
  for (int i = 0; i < 40; ++i) add(vars, "Var" + std::to_string(i));
  add(uses, "Classes");
  expect("added after the first question", {{"var39", true}, {"classes", true}, {"Var40", false}});
  vars.Clear();
  add(vars, "Fresh");
  // Names that went with Clear, such as "Alpha", are not asked about; this stage checks two names
  // the lists hold now.
  expect("a list cleared and refilled", {{"fresh", true}, {"pick", true}});
}

}  // namespace
}  // namespace korvane
