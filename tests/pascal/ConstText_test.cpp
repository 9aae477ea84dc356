#include "pascal/model/ConstText.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(ConstTextTest, KeepsEachTextWhateverBufferItCameFrom) {
  // The same buffer holds one text, then another of the same length: each
  // id must still give its own text.
  std::string buffer = "Alpha";
  TkvConstText first(buffer);
  buffer = "Omega";
  TkvConstText second(buffer);
  buffer.clear();
  EXPECT_EQ(first, "Alpha");
  EXPECT_EQ(second, "Omega");
  EXPECT_FALSE(first == second);
  EXPECT_EQ(TkvConstText("Alpha"), first);
}

TEST(ConstTextTest, EmptyTextIsTheDefault) {
  TkvConstText blank;
  EXPECT_TRUE(blank.empty());
  EXPECT_EQ(blank, TkvConstText(""));
  EXPECT_EQ(blank.View(), "");
  blank = "Procedure";
  EXPECT_EQ(blank.size(), 9u);
}

}  // namespace
}  // namespace korvane
