#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "pascal/model/PasObjects.h"

namespace korvane {

// Objects of one class made in place in blocks that double in size up to
// 256 objects, so a file with a few objects costs little and one with
// millions costs a block per 256. Larger blocks would leave more unused at
// the end of each file's pool, and on a heap of large pages that unused tail
// is resident all the same. Objects live until the pool is freed.
template <class T>
class TkvObjectPool {
 public:
  TkvObjectPool() = default;
  TkvObjectPool(const TkvObjectPool&) = delete;
  TkvObjectPool& operator=(const TkvObjectPool&) = delete;
  ~TkvObjectPool() {
    for (size_t b = 0; b < FBlocks.size(); ++b) {
      T* items = reinterpret_cast<T*>(FBlocks[b].get());
      const size_t used = b + 1 == FBlocks.size() ? FUsed : BlockSize(b);
      for (size_t i = 0; i < used; ++i) items[i].~T();
    }
  }

  template <class... Args>
  T* Make(Args&&... args) {
    if (FBlocks.empty() || FUsed == BlockSize(FBlocks.size() - 1)) {
      FBlocks.emplace_back(new (std::align_val_t(alignof(T)))
                               std::byte[BlockSize(FBlocks.size()) * sizeof(T)]);
      FUsed = 0;
    }
    T* at = reinterpret_cast<T*>(FBlocks.back().get()) + FUsed;
    new (at) T(std::forward<Args>(args)...);
    ++FUsed;
    return at;
  }

 private:
  static constexpr size_t kFirstBlock = 16;
  static constexpr size_t kDoublings = 4;
  static size_t BlockSize(size_t aBlock) { return kFirstBlock << std::min(aBlock, kDoublings); }
  struct TkvAlignedDelete {
    void operator()(std::byte* p) const { ::operator delete[](p, std::align_val_t(alignof(T))); }
  };
  std::vector<std::unique_ptr<std::byte[], TkvAlignedDelete>> FBlocks;
  size_t FUsed = 0;
};

// The objects a file's routine bodies hang on their tokens: the referring
// objects of identifiers, member names, brackets and with expressions, the
// reserved words and the literal occurrences. A large project has tens of
// millions of them, so they are kept in pools owned by the file rather than
// one allocation each; they live as long as the file's tokens.
class TkvCodeObjects {
 public:
  TkvPasBaseObject* NewObject(TkvPasBaseObject* aParent, TkvPasFile* aFile, TkvPasToken* aToken);
  TkvPasReservedWord* NewWord(TkvPasBaseObject* aParent, TkvPasFile* aFile, TkvPasToken* aToken);
  TkvPasData* NewData(TkvPasBaseObject* aParent, TkvPasFile* aFile, TkvPasToken* aToken);
  // A variable declared inside a statement part: an inline variable or an
  // exception handler's object.
  TkvPasVar* NewVar(TkvPasBaseObject* aParent, TkvPasFile* aFile, TkvPasToken* aToken);

  // The entry of `aFile`'s DataList for an occurrence's text (compared
  // blind to case), made and appended when the list has none yet.
  TkvPasData* DataEntry(TkvPasFile& aFile, const TkvPasData& aOccurrence);

  size_t ObjectCount() const { return FObjectCount; }
  size_t WordCount() const { return FWordCount; }
  size_t DataCount() const { return FDataCount; }

 private:
  TkvObjectPool<TkvPasBaseObject> FObjects;
  TkvObjectPool<TkvPasReservedWord> FWords;
  TkvObjectPool<TkvPasData> FData;
  TkvObjectPool<TkvPasVar> FVars;
  // Positions in the file's DataList by text.
  TkvNameIndex FDataIndex;
  size_t FObjectCount = 0;
  size_t FWordCount = 0;
  size_t FDataCount = 0;
};

}  // namespace korvane
