/*
 * Checks a hash table that stores the strings itself, in one thread and then with readers running
 * beside a single writer. Store wraps the table's FindOrAdd in two ways: Add expects a new entry,
 * AddAgain expects the one already there. Find and FindOrAdd must be given the same hash and the
 * same comparison for a text, or an entry would be missed.
 */
#include "pascal/model/ReadMostlyTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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
  size_t operator()(const std::string& aText) const { return aText.size() % 7; }
};

template <class THash>
class Store {
 public:
  const std::string* Find(const std::string& aText) const {
    return table.Find(THash{}(aText), Same(aText));
  }
  void Add(const std::string& aText) {
    bool added = false;
    // The third argument makes the entry to store, and the flag tells whether this call put it in.
    table.FindOrAdd(
        THash{}(aText), Same(aText), [&] { return aText; }, &added);
    EXPECT_TRUE(added) << aText;
  }
  // The entry FindOrAdd gives for a text already there, which it must not
  // add again.
  const std::string* AddAgain(const std::string& aText) {
    bool added = false;
    const std::string& entry = table.FindOrAdd(
        THash{}(aText), Same(aText), [&] { return aText; }, &added);
    EXPECT_FALSE(added) << aText;
    // The address is returned so that a test can tell the stored entry from an equal copy.
    return &entry;
  }

 private:
  // The comparison refers to aText and does not copy it, so it may be used only while the caller's
  // string lives. Both uses end within the call that receives it.
  static auto Same(const std::string& aText) {
    return [&aText](const std::string& e) { return e == aText; };
  }
  TkvReadMostlyTable<std::string, THash> table;
};

TEST(ReadMostlyTable, FindsWhatWasAddedThroughEveryGrowth) {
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
    // Equal pointers show that the second call gave back the entry itself.
    EXPECT_EQ(plain.AddAgain(text), plain.Find(text));
    if (i < 300) {
      ASSERT_NE(crowded.Find(text), nullptr) << text;
    }
  }
  EXPECT_EQ(plain.Find("name5000"), nullptr);
  EXPECT_EQ(crowded.Find("name300"), nullptr);
  EXPECT_EQ(crowded.Find("nameXYZ"), nullptr);
}

TEST(ReadMostlyTable, ReadersSeeEveryEntryAddedBeforeTheySearch) {
  Store<TextHash> store;
  constexpr int kTexts = 20000;
  std::atomic<int> added{0};
  // Readers only raise this flag; the main thread checks it once they have all been joined.
  std::atomic<bool> wrong{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r)
    readers.emplace_back([&] {
      while (added.load(std::memory_order_acquire) < kTexts) {
        const int upTo = added.load(std::memory_order_acquire);
        // Looks back over at most the 50 newest entries: a count of 30 gives 29 down to 0.
        for (int i = upTo - 1; i >= 0 && i >= upTo - 50; --i)
          if (!store.Find("text" + std::to_string(i))) wrong = true;
        if (store.Find("never" + std::to_string(upTo))) wrong = true;
      }
    });
  for (int i = 0; i < kTexts; ++i) {
    store.Add("text" + std::to_string(i));
    added.store(i + 1, std::memory_order_release);
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_FALSE(wrong);
}

}  // namespace
}  // namespace korvane
