#include "pascal/model/PasObjectLists.h"

#include <type_traits>

#include "pascal/lex/Keywords.h"
#include "pascal/model/PasObjects.h"

namespace korvane {

namespace {

// Below this length a walk over the items beats hashing the name.
constexpr size_t kIndexFrom = 32;

template <class T>
bool StopAtFirst(const T*) {
  return true;
}

// A generic type or routine is named with its parameter list ("TPair<K, V>",
// "Pick<T>"); searches of type and routine lists compare the part before it.
std::string_view GenericBaseName(std::string_view aName) {
  return aName.substr(0, aName.find('<'));
}
template <class T>
constexpr bool kFoundByBareName =
    std::is_same_v<T, TkvPasType> || std::is_same_v<T, TkvPasFunction> ||
    std::is_same_v<T, TkvPasProcedure>;

// A forward declaration of a class or interface lets the search go on in
// the hope of the full declaration; any other type ends it.
bool IsFullDeclaration(const TkvPasType* aType) {
  const TkvPasBaseObject* object = aType->FObject.get();
  if (!object) return true;
  switch (object->Kind()) {
    case TkvObjectKind::Class:
      return !static_cast<const TkvPasClass*>(object)->FHeaderOnly;
    case TkvObjectKind::TypeInterface:
      return !static_cast<const TkvPasTypeInterface*>(object)->FHeaderOnly;
    default:
      return true;
  }
}

// "C:\src\Unit1.pas" -> "Unit1"; "System.SysUtils" -> "System". The name is
// cut at the first occurrence of its extension text.
std::string_view UnitFileBaseName(std::string_view aName) {
  size_t start = aName.size();
  while (start > 0 && aName[start - 1] != '/' && aName[start - 1] != '\\' &&
         aName[start - 1] != ':')
    --start;
  const std::string_view name = aName.substr(start);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return name;
  return name.substr(0, name.find(name.substr(dot)));
}

}  // namespace

// --- TkvNameIndex ---

void TkvNameIndex::Append(TkvSymbol aKey) {
  const auto position = static_cast<uint32_t>(FNext.size());
  FNext.push_back(kNone);
  auto [chain, made] = FChains.try_emplace(aKey, TkvChain{position, position});
  if (made) return;
  FNext[chain->second.Last] = position;
  chain->second.Last = position;
}

uint32_t TkvNameIndex::First(TkvSymbol aKey) const {
  auto found = FChains.find(aKey);
  return found == FChains.end() ? kNone : found->second.First;
}

// --- TkvPasList ---

template <class T, bool Owning>
TkvPasList<T, Owning>::~TkvPasList() = default;

template <class T, bool Owning>
T* TkvPasList<T, Owning>::Add(Slot aItem) {
  if (!FBody) FBody = std::make_unique<TkvListBody>();
  FBody->items.push_back(std::move(aItem));
  return Raw(FBody->items.back());
}

template <class T, bool Owning>
void TkvPasList<T, Owning>::Clear() {
  FBody.reset();
}

template <class T, bool Owning>
T* TkvPasList<T, Owning>::ItemByName(const TkvLookupName& aName) const {
  return Find(aName, &StopAtFirst<T>);
}

template <class T, bool Owning>
size_t TkvPasList<T, Owning>::ItemsByName(const TkvLookupName& aName, T** aOut, size_t aMax) const {
  size_t count = 0;
  if (Count() >= kIndexFrom && !aName.Text().empty()) {
    const TkvNameIndex& index = SyncIndex();
    const TkvSymbol symbol = aName.Symbol();
    if (!symbol) return 0;
    for (uint32_t pos = index.First(symbol); pos != TkvNameIndex::kNone && count < aMax;
         pos = index.Next(pos)) {
      T* item = Raw(FBody->items[pos]);
      // An item renamed since it was indexed is not this name any more.
      if (IsNamed(item, aName)) aOut[count++] = item;
    }
    return count;
  }
  for (const Slot& slot : List())
    if (count < aMax && IsNamed(Raw(slot), aName)) aOut[count++] = Raw(slot);
  return count;
}

template <class T, bool Owning>
void TkvPasList<T, Owning>::Rename(T* aItem, std::string_view aName) {
  aItem->FName = aName;
  // Renames are rare (generic types take their full name); the index is
  // built again on the next search.
  if (FBody) FBody->index.reset();
}

template <class T, bool Owning>
std::string_view TkvPasList<T, Owning>::KeyOfItem(const T* aItem) {
  const std::string& name = aItem->Name();
  if constexpr (kFoundByBareName<T>)
    return GenericBaseName(name);
  else
    return name;
}

template <class T, bool Owning>
TkvSymbol TkvPasList<T, Owning>::SymbolAt(size_t aIndex) const {
  return TkvSymbols::Of(KeyOfItem(Raw(FBody->items[aIndex])));
}

template <class T, bool Owning>
bool TkvPasList<T, Owning>::IsNamed(const T* aItem, std::string_view aKey) {
  const std::string& name = aItem->Name();
  if constexpr (kFoundByBareName<T>) {
    // The bare name is `aKey` when the name is `aKey`, or `aKey` followed by
    // the list: then the first '<' is right after it, as no key holds one.
    const size_t size = aKey.size();
    if (name.size() < size || (name.size() > size && name[size] != '<')) return false;
    return SameText(std::string_view(name).substr(0, size), aKey) &&
           aKey.find('<') == std::string_view::npos;
  } else {
    return SameText(name, aKey);
  }
}

template <class T, bool Owning>
T* TkvPasList<T, Owning>::Find(const TkvLookupName& aKey, StopAt aStop) const {
  // An empty name has no symbol; it is rare enough to be sought item by item.
  if (Count() < kIndexFrom || aKey.Text().empty()) return FindLinear(aKey, aStop);
  // Indexing makes the symbols of the items' names, so it comes first.
  const TkvNameIndex& index = SyncIndex();
  const TkvSymbol symbol = aKey.Symbol();
  if (!symbol) return nullptr;
  T* candidate = nullptr;
  for (uint32_t pos = index.First(symbol); pos != TkvNameIndex::kNone; pos = index.Next(pos)) {
    T* item = Raw(FBody->items[pos]);
    if (!IsNamed(item, aKey)) {
      // Renamed since it was indexed: answer exactly now, re-index next time.
      FBody->index.reset();
      return FindLinear(aKey, aStop);
    }
    candidate = item;
    if (aStop(item)) break;
  }
  return candidate;
}

template <class T, bool Owning>
T* TkvPasList<T, Owning>::FindLinear(std::string_view aKey, StopAt aStop) const {
  T* candidate = nullptr;
  for (const Slot& slot : List()) {
    T* item = Raw(slot);
    if (!IsNamed(item, aKey)) continue;
    candidate = item;
    if (aStop(item)) break;
  }
  return candidate;
}

template <class T, bool Owning>
const TkvNameIndex& TkvPasList<T, Owning>::SyncIndex() const {
  std::unique_ptr<TkvNameIndex>& index = FBody->index;
  if (!index) index = std::make_unique<TkvNameIndex>();
  for (size_t i = index->Size(); i < FBody->items.size(); ++i)
    index->Append(TkvSymbols::Of(KeyOfItem(Raw(FBody->items[i]))));
  return *index;
}

template class TkvPasList<TkvPasBaseObject>;
template class TkvPasList<TkvPasBaseObject, false>;
template class TkvPasList<TkvPasType>;
template class TkvPasList<TkvPasVar>;
template class TkvPasList<TkvPasUses>;
template class TkvPasList<TkvPasDirective>;
template class TkvPasList<TkvPasParam>;
template class TkvPasList<TkvPasGeneric>;
template class TkvPasList<TkvPasFunction>;
template class TkvPasList<TkvPasProcedure>;
template class TkvPasList<TkvPasConst>;
template class TkvPasList<TkvPasResource>;
template class TkvPasList<TkvPasConstructor>;
template class TkvPasList<TkvPasDestructor>;
template class TkvPasList<TkvPasOperator>;
template class TkvPasList<TkvPasMember>;
template class TkvPasList<TkvPasProperty>;
template class TkvPasList<TkvPasEnumType>;

// --- Lists with their own search ---

TkvPasTypeList::TkvPasTypeList(TkvPasBaseObject* aParent) : TkvPasList(aParent) {}

template <class T>
TkvPasRoutineList<T>::TkvPasRoutineList(TkvPasBaseObject* aParent) : TkvPasList<T>(aParent) {}

template class TkvPasRoutineList<TkvPasFunction>;
template class TkvPasRoutineList<TkvPasProcedure>;

TkvPasType* TkvPasTypeList::ItemByName(const TkvLookupName& aName) const {
  return Find(aName, &IsFullDeclaration);
}

TkvPasUses* TkvPasUsesList::ItemByName(const TkvLookupName& aName) const {
  const std::string_view base = UnitFileBaseName(aName);
  // Code names are their own base names, and keep the symbol they found.
  if (base.size() == aName.Text().size()) return TkvPasList::ItemByName(aName);
  return TkvPasList::ItemByName(base);
}

TkvPasUses* TkvPasUsesList::ItemByFile(const TkvPasFile* aFile) const {
  for (const auto& entry : List())
    if (entry->ObjectFile == aFile) return entry.get();
  return nullptr;
}

}  // namespace korvane
