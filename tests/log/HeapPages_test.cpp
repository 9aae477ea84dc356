#include "log/HeapPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace korvane {
namespace {

// The helper faults in pages the heap may already be using: what they hold
// must survive, across the heap's growth and across helpers one after
// another.
TEST(HeapPrefaultTest, PagesTheHeapUsesKeepWhatTheyHold) {
  std::vector<std::unique_ptr<uint64_t[]>> blocks;
  constexpr size_t kWords = 64;
  for (int helper = 0; helper < 2; ++helper) {
    TkvHeapPrefault prefault;
    // Enough to take several of the heap's blocks.
    for (size_t i = 0; i < 150000; ++i) {
      auto& block = blocks.emplace_back(std::make_unique<uint64_t[]>(kWords));
      for (size_t w = 0; w < kWords; ++w) block[w] = blocks.size() * kWords + w;
    }
  }
  for (size_t b = 0; b < blocks.size(); ++b)
    for (size_t w = 0; w < kWords; ++w) ASSERT_EQ(blocks[b][w], (b + 1) * kWords + w);
}

}  // namespace
}  // namespace korvane
