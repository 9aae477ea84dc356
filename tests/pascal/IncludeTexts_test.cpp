/*
 * Checks that include files are read once per run, decoded to plain text and shared between
 * callers. Text gives a view of the stored text or throws KvError; TextOnce gives an empty result
 * for a file it cannot read and remembers that failure. Clear forgets both texts and failures.
 */
#include "pascal/source/IncludeTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "log/KvError.h"

namespace korvane {
namespace {

TEST(IncludeTextsTest, EachFileIsReadOnceAndDecodedAsUnitsAre) {
  test::TempDir dir("includes");
  const std::string plain = dir.Write("plain.inc", "a := 1;\r\n");
  // The literals are split because b, and c below, are hex digits and would be taken into the
  // escape before them.
  const std::string marked = dir.Write("marked.inc",
                                       "\xEF\xBB\xBF"
                                       "b := 2;");
  // The length is given because the text holds zero bytes: FF FE marks little-endian UTF-16, so
  // the 6 bytes decode to the two characters "c;".
  const std::string wide = dir.Write("wide.inc", std::string("\xFF\xFE"
                                                             "c\0;\0",
                                                             6));
  TkvIncludeTexts texts;
  const std::string_view first = texts.Text(plain);
  EXPECT_EQ(first, "a := 1;\r\n");
  dir.Write("plain.inc", "changed");
  // Equal addresses prove that the same stored text came back, not an equal copy.
  EXPECT_EQ(texts.Text(plain).data(), first.data());
  EXPECT_EQ(texts.Text(marked), "b := 2;");
  EXPECT_EQ(texts.Text(wide), "c;");
  EXPECT_THROW(texts.Text(dir.path().string() + "/none.inc"), KvError);
  EXPECT_FALSE(texts.TextOnce(dir.path().string() + "/none.inc"));
  // A failure kept for the run is not tried again; Clear starts a new run.
  dir.Write("none.inc", "d");
  EXPECT_FALSE(texts.TextOnce(dir.path().string() + "/none.inc"));
  texts.Clear();
  EXPECT_EQ(texts.TextOnce(dir.path().string() + "/none.inc"), "d");
  EXPECT_EQ(texts.Text(plain), "changed");
}

TEST(IncludeTextsTest, ThreadsReadingTheSameFilesSeeOneText) {
  test::TempDir dir("includes");
  std::vector<std::string> paths;
  for (int i = 0; i < 20; ++i)
    paths.push_back(dir.Write("f" + std::to_string(i) + ".inc", std::string(1000 + i, 'x')));
  TkvIncludeTexts texts;
  constexpr int kThreads = 6;
  std::vector<std::vector<std::string_view>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread appends to its own vector, created beforehand, so the test needs no lock.
      for (const std::string& path : paths) seen[size_t(t)].push_back(texts.Text(path));
    });
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(seen[0][i].size(), 1000 + i);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[size_t(t)][i].data(), seen[0][i].data());
  }
}

}  // namespace
}  // namespace korvane
