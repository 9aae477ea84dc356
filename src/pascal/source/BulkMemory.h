#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// A piece of bulk memory and the region it came from.
struct BulkBlock {
  void* data = nullptr;
  uint32_t region = 0;
};

// Memory for the token and text arrays of loaded files. A large analysis
// holds gigabytes of tokens; taking them from big regions backed by huge
// pages cuts the page faults by orders of magnitude. A region is returned
// to the system when every block carved from it is released. One thread only.
BulkBlock AllocateBulk(size_t bytes);
void ReleaseBulk(const BulkBlock& block);

}  // namespace korvane
