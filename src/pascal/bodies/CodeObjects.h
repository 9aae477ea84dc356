#pragma once

#include <cstddef>

#include "pascal/model/PasObjects.h"
#include "pascal/source/TokenStore.h"

namespace korvane {

// The objects a file's routine bodies hang on their tokens: the referring
// objects of identifiers, member names, brackets and with expressions, the
// reserved words and the literal occurrences. A large project has tens of
// millions of them, so they are kept in big chunks owned by the file rather
// than one allocation each; they live as long as the file's tokens.
class TkvCodeObjects {
 public:
  TkvPasBaseObject* NewObject(TkvPasBaseObject* aParent, TkvPasFile* aFile, TkvPasToken* aToken);
  TkvPasReservedWord* NewWord(TkvPasBaseObject* aParent, TkvPasFile* aFile, TkvPasToken* aToken);
  TkvPasData* NewData(TkvPasBaseObject* aParent, TkvPasFile* aFile, TkvPasToken* aToken);

  // The entry of `aFile`'s DataList for an occurrence's text (compared
  // blind to case), made and appended when the list has none yet.
  TkvPasData* DataEntry(TkvPasFile& aFile, const TkvPasData& aOccurrence);

  size_t ObjectCount() const { return FObjectCount; }
  size_t WordCount() const { return FWordCount; }
  size_t DataCount() const { return FDataCount; }

 private:
  static constexpr size_t kChunk = 2048;
  ChunkedArena<TkvPasBaseObject, kChunk> FObjects;
  ChunkedArena<TkvPasReservedWord, kChunk> FWords;
  ChunkedArena<TkvPasData, kChunk> FData;
  // Positions in the file's DataList by text.
  TkvNameIndex FDataIndex;
  size_t FObjectCount = 0;
  size_t FWordCount = 0;
  size_t FDataCount = 0;
};

}  // namespace korvane
