#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "pascal/source/BulkMemory.h"

namespace korvane {

// Storage in chunks for objects that are made by the million and live as
// long as their owner (tokens, lines). A run of objects taken at once is
// contiguous, so a line's tokens form one array; a loader that knows its
// count up front gets a chunk of exactly that size. `Addressable` objects
// can be named in 32 bits (BulkRef).
template <typename T, size_t ChunkSize, bool Addressable = false>
class ChunkedArena {
 public:
  ChunkedArena() = default;
  ChunkedArena(const ChunkedArena&) = delete;
  ChunkedArena& operator=(const ChunkedArena&) = delete;
  ~ChunkedArena() { Release(); }

  // Constructs `n` objects with `make(T* where)` in one contiguous run.
  template <typename Make>
  T* Allocate(size_t n, Make&& make) {
    if (n == 0) return nullptr;
    if (chunks_.empty() || chunks_.back().capacity - chunks_.back().used < n)
      chunks_.push_back(NewChunk(std::max(n, ChunkSize)));
    Chunk& c = chunks_.back();
    T* first = c.data + c.used;
    for (size_t i = 0; i < n; ++i) {
      make(first + i);
      ++c.used;
    }
    return first;
  }

  void Release() {
    for (Chunk& c : chunks_) {
      for (size_t i = 0; i < c.used; ++i) c.data[i].~T();
      ReleaseBulk(c.block);
    }
    chunks_.clear();
  }

 private:
  static_assert(alignof(T) <= 64, "bulk memory is 64-byte aligned");
  struct Chunk {
    BulkBlock block;
    T* data;
    size_t capacity;
    size_t used;
  };
  static Chunk NewChunk(size_t capacity) {
    BulkBlock b = AllocateBulk(capacity * sizeof(T), Addressable);
    return Chunk{b, static_cast<T*>(b.data), capacity, 0};
  }
  std::vector<Chunk> chunks_;
};

// Character storage that keeps whole buffers alive, so token and line texts
// can point into them without one allocation each.
class TextArena {
 public:
  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  ~TextArena() { Release(); }

  // A buffer of `size` bytes that lives as long as the arena.
  char* Buffer(size_t size);
  // Copies `text` into the arena; the copy lives as long as the arena.
  const char* Store(std::string_view text);
  // Takes over what `other` holds, which then holds nothing.
  void Adopt(TextArena& other);
  void Release();

 private:
  static constexpr size_t kBlockSize = 4 * 1024;
  std::vector<BulkBlock> blocks_;
  char* cursor_ = nullptr;
  size_t left_ = 0;
};

}  // namespace korvane
