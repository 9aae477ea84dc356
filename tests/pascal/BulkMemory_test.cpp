#include "pascal/source/BulkMemory.h"

#include <gtest/gtest.h>

#include <thread>

#include "pascal/source/PasToken.h"

namespace korvane {
namespace {

// Slots and their addresses are remembered per thread; whatever order they
// are asked for in, and on whichever thread, each names its own.
TEST(LooseSlotTest, EachAddressKeepsItsSlotOnEveryThread) {
  int a = 0, b = 0;
  const uint32_t slotA = LooseSlot(&a);
  const uint32_t slotB = LooseSlot(&b);
  EXPECT_NE(slotA, slotB);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(LooseSlot(&a), slotA);
    EXPECT_EQ(LooseAddress(slotB), &b);
    EXPECT_EQ(LooseAddress(slotA), &a);
    EXPECT_EQ(LooseSlot(&b), slotB);
  }
  std::thread other([&] {
    EXPECT_EQ(LooseAddress(slotA), &a);
    EXPECT_EQ(LooseSlot(&b), slotB);
    EXPECT_EQ(LooseAddress(slotB), &b);
  });
  other.join();
}

TEST(LooseSlotTest, APointerOutsideBulkMemoryComesBack) {
  alignas(16) TkvPasToken tokens[2];
  TkvBulkPointer<TkvPasToken> first = &tokens[0];
  TkvBulkPointer<TkvPasToken> second = &tokens[1];
  EXPECT_EQ(static_cast<TkvPasToken*>(first), &tokens[0]);
  EXPECT_EQ(static_cast<TkvPasToken*>(second), &tokens[1]);
  EXPECT_EQ(TkvBulkPointer<TkvPasToken>::FromRef(first.Ref()), &tokens[0]);
}

}  // namespace
}  // namespace korvane
