#include "pascal/model/SharedText.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(SharedTextTest, EqualTextsShareOneCopyThatOutlivesTheSource) {
  std::string source = "array of TVarRecordWithALongName";
  TkvSharedText first(source);
  TkvSharedText second{std::string_view(source)};
  source.assign(source.size(), 'x');
  EXPECT_EQ(first, "array of TVarRecordWithALongName");
  EXPECT_EQ(&first.str(), &second.str());
  EXPECT_FALSE(first == TkvSharedText("array of Byte"));
}

TEST(SharedTextTest, EmptyTextIsTheDefaultAndClearGoesBackToIt) {
  TkvSharedText text;
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text, "");
  text = "Integer";
  EXPECT_EQ(text.size(), 7u);
  text.clear();
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text, TkvSharedText(""));
}

}  // namespace
}  // namespace korvane
