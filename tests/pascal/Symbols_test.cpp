/*
 * Checks the table that turns names into numbers, one number per name with letter case ignored. Of
 * makes a symbol when there is none, Find only looks, and 0 stands for both a name not found and
 * the empty name. The table is shared between tests and threads, so each test uses names of its
 * own.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "pascal/model/Symbols.h"

namespace korvane {
namespace {

// `_` is 0x5F, and 0x7F differs from it by the 0x20 bit alone, the same bit that separates `A`
// from `a`. Folding case by that bit without checking for letters would merge the two names below.
TEST(Symbols, OneSymbolPerNameBlindToCase) {
  const TkvSymbol symbol = TkvSymbols::Of("SymbolsTestName");
  EXPECT_NE(symbol, 0u);
  EXPECT_EQ(TkvSymbols::Of("SYMBOLSTESTNAME"), symbol);
  EXPECT_EQ(TkvSymbols::Find("symbolstestname"), symbol);
  EXPECT_NE(TkvSymbols::Of("SymbolsTestName2"), symbol);
  // Bytes outside ASCII letters compare exactly.
  EXPECT_NE(TkvSymbols::Of("Symbols_TestName"), TkvSymbols::Of("Symbols\x7FTestName"));
  EXPECT_EQ(TkvSymbols::Of(""), 0u);
}

TEST(Symbols, NamesThatDifferLateOrOnlyInLengthStayApart) {
  // Short names are compared with a copy kept beside the last symbol found;
  // long ones with the name itself.
  const std::vector<std::string> names = {
      "SymLen",
      "SymLe",
      std::string(19, 'q'),
      std::string(20, 'q'),
      std::string(18, 'q') + "r",
      std::string(30, 'q') + "s",
      std::string(30, 'q') + "t",
  };
  std::vector<TkvSymbol> symbols;
  for (const std::string& name : names) symbols.push_back(TkvSymbols::Of(name));
  for (size_t i = 0; i < names.size(); ++i) {
    std::string upper = names[i];
    // toupper is undefined for most negative values, so the char is made unsigned first.
    for (char& c : upper) c = char(std::toupper(uint8_t(c)));
    EXPECT_EQ(TkvSymbols::Find(upper), symbols[i]) << names[i];
    for (size_t j = 0; j < i; ++j) EXPECT_NE(symbols[i], symbols[j]) << names[i] << " " << names[j];
  }
}

TEST(Symbols, FindMakesNoSymbol) {
  const uint32_t count = TkvSymbols::Count();
  EXPECT_EQ(TkvSymbols::Find("NeverMadeSymbolsTestName"), 0u);
  EXPECT_EQ(TkvSymbols::Count(), count);
  const TkvSymbol made = TkvSymbols::Of("NeverMadeSymbolsTestName");
  EXPECT_EQ(TkvSymbols::Find("nevermadesymbolstestname"), made);
}

TEST(Symbols, ThreadsAgreeOnEachName) {
  // The four inner vectors exist before the threads start and the outer one does not grow, so each
  // thread's reference stays valid and it writes to its own vector.
  std::vector<std::vector<TkvSymbol>> seen(4);
  std::vector<std::thread> threads;
  for (auto& symbols : seen)
    threads.emplace_back([&symbols] {
      for (int i = 0; i < 2000; ++i)
        symbols.push_back(TkvSymbols::Of("Shared" + std::to_string(i)));
    });
  for (auto& thread : threads) thread.join();
  for (const auto& symbols : seen) EXPECT_EQ(symbols, seen[0]);
}

}  // namespace
}  // namespace korvane
