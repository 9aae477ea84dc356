/*
 * Checks that shared texts with equal content hand out the same stored string, and that different
 * content is kept apart. Comparing the addresses of str() shows the sharing; comparing values
 * shows the content.
 */
#include "pascal/model/SharedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

TEST(SharedTextTest, EqualTextsShareOneCopyThatOutlivesTheSource) {
  std::string source = "array of TVarRecordWithALongName";
  TkvSharedText first(source);
  TkvSharedText second{std::string_view(source)};
  // Overwrites the source's characters at the same length, so a text that merely pointed into it
  // would now read as x's.
  source.assign(source.size(), 'x');
  EXPECT_EQ(first, "array of TVarRecordWithALongName");
  EXPECT_EQ(&first.str(), &second.str());
  EXPECT_FALSE(first == TkvSharedText("array of Byte"));
}

TEST(SharedTextTest, TextsThatDifferLateOrOnlyInLengthStayApart) {
  // Short texts are compared with a copy kept beside the last one handed
  // out; long ones with the text itself.
  const std::vector<std::string> texts = {
      "TShortName",
      "TShortNam",
      "TShortNameX",
      std::string(23, 'a'),
      std::string(24, 'a'),
      std::string(22, 'a') + "b",
      std::string(40, 'a') + "c",
      std::string(40, 'a') + "d",
  };
  // The second pass asks again for texts already seen, each after a different one.
  for (int pass = 0; pass < 2; ++pass)
    for (const std::string& text : texts) {
      TkvSharedText shared(text);
      EXPECT_EQ(shared.str(), text);
      EXPECT_EQ(&shared.str(), &TkvSharedText(std::string(text)).str());
    }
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
