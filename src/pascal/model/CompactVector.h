/*
 * Stores items in one malloc-style block that push_back enlarges by doubling and the destructor
 * frees. Filling by assign or from a list goes through push_back, so growth happens in one place.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace korvane {

// A growable array of trivially copyable items (pointers) in 16 bytes
// rather than std::vector's 24: every declaration and every reference
// carries one, and most stay empty. Counts stay below 2^32.
template <class T>
class TkvCompactVector {
  // Growth moves items as raw bytes and the destructor runs none of theirs, which only suits such
  // types.
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  TkvCompactVector() = default;
  // A copied pointer would be freed twice.
  TkvCompactVector(const TkvCompactVector&) = delete;
  TkvCompactVector& operator=(const TkvCompactVector&) = delete;
  ~TkvCompactVector() { std::free(FData); }

  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  T* data() { return FData; }
  const T* data() const { return FData; }
  T* begin() { return FData; }
  T* end() { return FData + FSize; }
  const T* begin() const { return FData; }
  const T* end() const { return FData + FSize; }
  T& operator[](size_t i) { return FData[i]; }
  const T& operator[](size_t i) const { return FData[i]; }
  // The only checked access; operator[] and back need a valid index and a non-empty array.
  const T& at(size_t i) const {
    if (i >= FSize) throw std::out_of_range("TkvCompactVector::at");
    return FData[i];
  }
  T& back() { return FData[FSize - 1]; }
  const T& back() const { return FData[FSize - 1]; }

  // Taken by value, so pushing an item of this same array survives the block moving.
  void push_back(T aItem) {
    if (FSize == FCapacity) Grow();
    FData[FSize++] = aItem;
  }
  // Keeps the memory, as std::vector does.
  void clear() { FSize = 0; }
  void assign(size_t aCount, T aItem) {
    clear();
    for (size_t i = 0; i < aCount; ++i) push_back(aItem);
  }
  TkvCompactVector& operator=(std::initializer_list<T> aItems) {
    clear();
    for (T item : aItems) push_back(item);
    return *this;
  }

 private:
  // Capacity runs 0, 1, 2, 4, 8. If realloc fails, the old block and its items remain intact.
  void Grow() {
    const uint32_t capacity = FCapacity ? FCapacity * 2 : 1;
    void* grown = std::realloc(FData, size_t(capacity) * sizeof(T));
    if (!grown) throw std::bad_alloc();
    FData = static_cast<T*>(grown);
    FCapacity = capacity;
  }

  T* FData = nullptr;
  uint32_t FSize = 0;
  uint32_t FCapacity = 0;
};

}  // namespace korvane
