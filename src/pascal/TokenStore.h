#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Storage in large chunks for objects that are made by the million and live
// as long as their owner (tokens, lines). A run of objects taken at once is
// contiguous, so a line's tokens form one array.
template <typename T, size_t ChunkSize>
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
      chunks_.push_back(Chunk(std::max(n, ChunkSize)));
    Chunk& c = chunks_.back();
    T* first = c.data() + c.used;
    for (size_t i = 0; i < n; ++i) {
      make(first + i);
      ++c.used;
    }
    return first;
  }

  void Release() {
    for (Chunk& c : chunks_) c.Destroy();
    chunks_.clear();
  }

 private:
  struct Chunk {
    explicit Chunk(size_t cap)
        : storage(static_cast<T*>(::operator new(cap * sizeof(T), std::align_val_t(alignof(T))))),
          capacity(cap) {}
    Chunk(Chunk&& o) noexcept : storage(std::exchange(o.storage, nullptr)), capacity(o.capacity), used(o.used) {}
    Chunk& operator=(Chunk&&) = delete;
    ~Chunk() { Destroy(); }
    T* data() { return storage; }
    void Destroy() {
      if (!storage) return;
      for (size_t i = 0; i < used; ++i) storage[i].~T();
      ::operator delete(storage, std::align_val_t(alignof(T)));
      storage = nullptr;
      used = 0;
    }
    T* storage;
    size_t capacity;
    size_t used = 0;
  };
  std::vector<Chunk> chunks_;
};

// Character storage that keeps whole buffers alive, so token and line texts
// can point into them without one allocation each.
class TextArena {
 public:
  // Keeps `buffer` alive as long as the arena; returns its address.
  const char* Adopt(std::unique_ptr<char[]> buffer);
  // Copies `text` into the arena; the copy lives as long as the arena.
  const char* Store(std::string_view text);
  void Release();

 private:
  static constexpr size_t kBlockSize = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cursor_ = nullptr;
  size_t left_ = 0;
};

}  // namespace korvane
