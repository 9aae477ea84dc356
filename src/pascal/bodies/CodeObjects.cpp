#include "pascal/bodies/CodeObjects.h"

#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

template <class T>
void Fill(T* aObject, TkvPasToken* aToken) {
  aObject->FName = aToken->Text();
  aObject->token = aToken;
  aToken->FObject = aObject;
}

}  // namespace

TkvPasBaseObject* TkvCodeObjects::NewObject(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                                            TkvPasToken* aToken) {
  TkvPasBaseObject* made = FObjects.Make(aParent, aFile);
  ++FObjectCount;
  Fill(made, aToken);
  return made;
}

TkvPasReservedWord* TkvCodeObjects::NewWord(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                                            TkvPasToken* aToken) {
  TkvPasReservedWord* made = FWords.Make(aParent, aFile);
  ++FWordCount;
  Fill(made, aToken);
  return made;
}

TkvPasData* TkvCodeObjects::NewData(TkvPasBaseObject* aParent, TkvPasFile* aFile,
                                    TkvPasToken* aToken) {
  TkvPasData* made = FData.Make(aParent, aFile);
  ++FDataCount;
  Fill(made, aToken);
  return made;
}

TkvPasData* TkvCodeObjects::DataEntry(TkvPasFile& aFile, const TkvPasData& aOccurrence) {
  const std::string& text = aOccurrence.Name();
  uint32_t pos = FDataIndex.First(text);
  if (pos != TkvNameIndex::kNone) return aFile.DataList[pos].get();
  // Entries are added only here, so the index covers the whole list.
  auto entry = std::make_unique<TkvPasData>(nullptr, &aFile);
  entry->FObjectType = aOccurrence.FObjectType;
  entry->FName = text;
  FDataIndex.Append(text);
  aFile.DataList.push_back(std::move(entry));
  return aFile.DataList.back().get();
}

}  // namespace korvane
