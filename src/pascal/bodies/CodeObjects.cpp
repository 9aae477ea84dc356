/*
 * Makes the objects that routine bodies hang on their tokens, and keeps one list entry per
 * distinct literal text. The New methods go through Place, which takes an object from its class's
 * pool and links object and token both ways. DataEntry's results belong to the file's DataList
 * instead, found by position through FDataIndex.
 */
#include "pascal/bodies/CodeObjects.h"

#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// Makes an object of `aPool` standing on `aToken`, named by its text, and
// counts it in `aCount`.
template <class T>
T* Place(TkvObjectPool<T>& aPool, size_t& aCount, TkvPasBaseObject* aParent, TkvPasFile* aFile,
         TkvPasToken* aToken) {
  T* made = aPool.Make(aParent, aFile);
  ++aCount;
  made->FName = aToken->Text();
  made->token = aToken;
  // Replaces the token's previous object, if it had one.
  aToken->FObject = made;
  return made;
}

}  // namespace

TkvPasBaseObject* TkvCodeObjects::NewObject(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                                            TkvPasToken* aToken) {
  return Place(FObjects, FObjectCount, aParent, aFile, aToken);
}

TkvPasReservedWord* TkvCodeObjects::NewWord(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                                            TkvPasToken* aToken) {
  return Place(FWords, FWordCount, aParent, aFile, aToken);
}

TkvPasData* TkvCodeObjects::NewData(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                                    TkvPasToken* aToken) {
  return Place(FData, FDataCount, aParent, aFile, aToken);
}

TkvPasVar* TkvCodeObjects::NewVar(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                                  TkvPasToken* aToken) {
  // Variables have no reported total, so this count is dropped.
  size_t count = 0;
  return Place(FVars, count, aParent, aFile, aToken);
}

TkvPasData* TkvCodeObjects::DataEntry(TkvPasFile& aFile, const TkvPasData& aOccurrence) {
  const std::string& text = aOccurrence.Name();
  const TkvSymbol symbol = TkvSymbols::Of(text);
  uint32_t pos = FDataIndex.First(symbol);
  // A repeat returns the first occurrence's entry, keeping that spelling and type: 'ABC' after
  // 'Abc' adds nothing.
  if (pos != TkvNameIndex::kNone) return aFile.DataList[pos].get();
  // Entries are added only here, so the index covers the whole list.
  auto entry = std::make_unique<TkvPasData>(nullptr, &aFile);
  entry->FObjectType = aOccurrence.FObjectType;
  entry->FName = text;
  // Must stay paired with the push_back below, or later positions would point at the wrong
  // entries.
  FDataIndex.Append(symbol);
  aFile.DataList.push_back(std::move(entry));
  return aFile.DataList.back().get();
}

}  // namespace korvane
