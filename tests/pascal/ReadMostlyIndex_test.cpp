/*
 * Checks a hash index of pointers to strings, first from one thread and then with readers
 * searching while entries are added. Store owns the texts and hands their addresses to the index
 * together with a hash, and a search passes the same hash and a comparison. Adding takes the lock,
 * while Find runs without it, which is what the second test relies on.
 */
#include "pascal/model/ReadMostlyIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

struct TextHash {
  size_t operator()(const std::string& aText) const { return std::hash<std::string>{}(aText); }
};

// A small hash that puts many entries on one slot and gives many of them
// the same tag, so that probing past neighbours and comparing is exercised.
struct CrowdedHash {
  // "name0" gives 5, "name10" gives 6 and "name100" gives 0, so the 300 crowded names share three
  // hash values.
  size_t operator()(const std::string& aText) const { return aText.size() % 7; }
};

template <class THash>
class Store {
 public:
  const std::string* Find(const std::string& aText) const {
    return index.Find(THash{}(aText), [&](const std::string& e) { return e == aText; });
  }
  void Add(const std::string& aText) {
    std::lock_guard hold(lock);
    index.Add(&texts.emplace_back(aText), THash{}(aText));
  }

 private:
  std::mutex lock;
  // A deque keeps its elements in place when it grows at the end, so the pointers held by the
  // index stay valid.
  std::deque<std::string> texts;
  TkvReadMostlyIndex<std::string, THash> index;
};

TEST(ReadMostlyIndex, FindsWhatWasAddedThroughEveryGrowth) {
  Store<TextHash> plain;
  Store<CrowdedHash> crowded;
  EXPECT_EQ(plain.Find("none"), nullptr);
  for (int i = 0; i < 5000; ++i) {
    const std::string text = "name" + std::to_string(i);
    plain.Add(text);
    if (i < 300) crowded.Add(text);
  }
  for (int i = 0; i < 5000; ++i) {
    const std::string text = "name" + std::to_string(i);
    ASSERT_NE(plain.Find(text), nullptr) << text;
    EXPECT_EQ(*plain.Find(text), text);
    if (i < 300) {
      ASSERT_NE(crowded.Find(text), nullptr) << text;
    }
  }
  EXPECT_EQ(plain.Find("name5000"), nullptr);
  EXPECT_EQ(crowded.Find("name300"), nullptr);
  // Seven characters hash to 0, just like "name100" to "name299", so only the text comparison can
  // turn this one down.
  EXPECT_EQ(crowded.Find("nameXYZ"), nullptr);
}

TEST(ReadMostlyIndex, ReadersSeeEveryEntryAddedBeforeTheySearch) {
  Store<TextHash> store;
  constexpr int kTexts = 20000;
  std::atomic<int> added{0};
  std::atomic<bool> wrong{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r)
    readers.emplace_back([&] {
      while (added.load(std::memory_order_acquire) < kTexts) {
        const int upTo = added.load(std::memory_order_acquire);
        // With upTo at 120 this searches 119 down to 70; with 0 it searches nothing.
        for (int i = upTo - 1; i >= 0 && i >= upTo - 50; --i)
          if (!store.Find("text" + std::to_string(i))) wrong = true;
        if (store.Find("never" + std::to_string(upTo))) wrong = true;
      }
    });
  for (int i = 0; i < kTexts; ++i) {
    store.Add("text" + std::to_string(i));
    // The release store comes after Add, so a reader that loads this count must also find the
    // entry.
    added.store(i + 1, std::memory_order_release);
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_FALSE(wrong);
}

}  // namespace
}  // namespace korvane
