/*
 * Builds and resets the nodes of the form tree. A derived constructor runs its base first and then
 * overwrites the class name and the kind text, so a collection property is briefly "Member" and
 * ends up as "Items". The parser files objects and properties under that kind text, so changing a
 * string here changes the keys of the reference lists. Clear works from derived to base: a node
 * destroys its own children before the shared fields are reset.
 */
#include "forms/DFMObjects.h"

#include "forms/DFMFile.h"

namespace korvane {

// Indexed by the enum's numeric value, so the order must match TDFMObjectType: utInherited is 2
// and gives "Inherited".
const std::array<std::string_view, 4> DFMObjectTypeNames = {"Unknown", "Object", "Inherited",
                                                            "Inline"};

TkvDFMBaseObject::TkvDFMBaseObject(TkvDFMBaseObject* aParent, TkvDFMFile* aFile)
    : FFile(aFile), FParent(aParent), kvDisplay(aFile ? aFile->kvDisplay : nullptr) {}

// Drops the links without deleting what they point to, since the node owns none of it. Parent,
// file, display and class name stay.
void TkvDFMBaseObject::Clear() {
  FName.clear();
  FObjectType.clear();
  FType.clear();
  token = nullptr;
  FObject = SourceObject = nullptr;
  RefList.clear();
}

TkvDFMUnit::TkvDFMUnit(TkvDFMFile* aDFMFile) : TkvDFMBaseObject(nullptr, aDFMFile) {
  FClassName = "TkvDFMUnit";
  FObjectType = "DFMUnit";
}

TkvDFMMember::TkvDFMMember(TkvDFMBaseObject* aParent, TkvDFMFile* aFile)
    : TkvDFMBaseObject(aParent, aFile) {
  FClassName = "TkvDFMMember";
  FObjectType = "Member";
}

TkvDFMObject::TkvDFMObject(TkvDFMBaseObject* aParent, TkvDFMFile* aFile)
    : TkvDFMBaseObject(aParent, aFile) {
  FClassName = "TkvDFMObject";
  FObjectType = "Object";
}

void TkvDFMObject::Clear() {
  Members.List.clear();
  Objects.clear();
  TkvDFMBaseObject::Clear();
}

TkvDFMInheritedObject::TkvDFMInheritedObject(TkvDFMBaseObject* aParent, TkvDFMFile* aFile)
    : TkvDFMObject(aParent, aFile) {
  FClassName = "TkvDFMInheritedObject";
  FObjectType = "Inherited";
}

TkvDFMInlineObject::TkvDFMInlineObject(TkvDFMBaseObject* aParent, TkvDFMFile* aFile)
    : TkvDFMObject(aParent, aFile) {
  FClassName = "TkvDFMInlineObject";
  FObjectType = "Inline";
}

TkvDFMItem::TkvDFMItem(TkvDFMBaseObject* aParent, TkvDFMFile* aFile)
    : TkvDFMBaseObject(aParent, aFile) {
  FClassName = "TkvDFMItem";
  FObjectType = "Item";
}

void TkvDFMItem::Clear() {
  Members.List.clear();
  TkvDFMBaseObject::Clear();
}

TkvDFMMemberItems::TkvDFMMemberItems(TkvDFMBaseObject* aParent, TkvDFMFile* aFile)
    : TkvDFMMember(aParent, aFile) {
  FClassName = "TkvDFMMemberItems";
  FObjectType = "Items";
}

void TkvDFMMemberItems::Clear() {
  Items.List.clear();
  TkvDFMMember::Clear();
}

TkvDFMMemberLines::TkvDFMMemberLines(TkvDFMBaseObject* aParent, TkvDFMFile* aFile)
    : TkvDFMMember(aParent, aFile) {
  FClassName = "TkvDFMMemberLines";
  FObjectType = "Lines";
}

void TkvDFMMemberLines::Clear() {
  Lines.clear();
  TkvDFMMember::Clear();
}

TkvDFMMemberData::TkvDFMMemberData(TkvDFMBaseObject* aParent, TkvDFMFile* aFile)
    : TkvDFMMember(aParent, aFile) {
  FClassName = "TkvDFMMemberData";
  FObjectType = "Data";
}

void TkvDFMMemberData::Clear() {
  Data.clear();
  TkvDFMMember::Clear();
}

// Only creates the node; the caller has to store it in the tree.
std::unique_ptr<TkvDFMObject> MakeDFMObject(TDFMObjectType aKind, TkvDFMBaseObject* aParent,
                                            TkvDFMFile* aFile) {
  switch (aKind) {
    case TDFMObjectType::utInherited:
      return std::make_unique<TkvDFMInheritedObject>(aParent, aFile);
    case TDFMObjectType::utInline:
      return std::make_unique<TkvDFMInlineObject>(aParent, aFile);
    // utUnknown lands here too and yields a plain object of kind "Object".
    default:
      return std::make_unique<TkvDFMObject>(aParent, aFile);
  }
}

}  // namespace korvane
