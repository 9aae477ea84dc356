#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace korvane {

// A piece of bulk memory and the region it came from.
struct BulkBlock {
  void* data = nullptr;
  uint32_t region = 0;
  // Carved from the addressable range (see BulkRef).
  bool addressable = false;
};

// Memory for the token, line and text arrays of loaded files. A large
// analysis holds gigabytes of them; taking them from big regions backed by
// huge pages cuts the page faults by orders of magnitude. A region is given
// back when every block carved from it is released. Safe to call from
// several threads.
//
// Addressable blocks (tokens and lines) come from one reserved address
// range, so a 16-byte aligned object in them is named by 32 bits (BulkRef):
// a token refers to its line and its owner in 4 bytes each instead of 8.
BulkBlock AllocateBulk(size_t bytes, bool addressable = false);
void ReleaseBulk(const BulkBlock& block);

namespace bulk_detail {
// Start of the addressable range; null until its first block is carved.
extern std::atomic<char*> gRangeBase;
// Bytes reserved for the range: what 31 bits of 16-byte steps reach.
inline constexpr uint64_t kRangeBytes = uint64_t(1) << 35;
}  // namespace bulk_detail

// The 32-bit name of an object in the addressable range, 0 for anything
// else (null included). The range's first page is never handed out, so no
// object is named 0; names stay below 2^31, leaving the top bit to callers.
inline uint32_t BulkRef(const void* p) {
  const char* base = bulk_detail::gRangeBase.load(std::memory_order_relaxed);
  const char* c = static_cast<const char*>(p);
  if (!base || c < base || c >= base + bulk_detail::kRangeBytes) return 0;
  return uint32_t(uint64_t(c - base) >> 4);
}

// The object BulkRef named `ref` (non-zero).
inline void* BulkAt(uint32_t ref) {
  return bulk_detail::gRangeBase.load(std::memory_order_relaxed) + (uint64_t(ref) << 4);
}

// A slot naming `p`, an address outside the addressable range, in fewer
// than 31 bits; an address always gets the same slot. For the few objects
// made outside bulk memory that are still referred to in 32 bits.
uint32_t LooseSlot(const void* p);
void* LooseAddress(uint32_t slot);

}  // namespace korvane
