/*
 * Models a parsed form as a tree of nodes that share one base class. Ownership runs downwards
 * through unique_ptr lists, from an object to its child objects and properties and from a
 * collection property to its items. The links to parent, file, token and referring nodes are plain
 * pointers that own nothing. The same node types also serve as reference-list entries: there FName
 * holds the key and RefList the nodes filed under it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TKVDisplay;
class TkvDFMFile;
class TkvDFMToken;

// The kind of a form's top object, by the keyword that opens it.
enum class TDFMObjectType : uint8_t { utUnknown, utObject, utInherited, utInline };
extern const std::array<std::string_view, 4> DFMObjectTypeNames;
// There is no range check, so t must be one of the declared enumerators.
inline std::string_view DFMObjectTypeName(TDFMObjectType t) {
  return DFMObjectTypeNames[size_t(t)];
}

// Every node of the form model and every entry of the reference lists.
class TkvDFMBaseObject {
 public:
  TkvDFMBaseObject(TkvDFMBaseObject* aParent, TkvDFMFile* aFile);
  virtual ~TkvDFMBaseObject() = default;
  // The member and item lists keep the address of the node that holds them, so a copied node would
  // carry lists pointing at the old one.
  TkvDFMBaseObject(const TkvDFMBaseObject&) = delete;
  TkvDFMBaseObject& operator=(const TkvDFMBaseObject&) = delete;

  virtual void Clear();

  const std::string& Name() const { return FName; }
  // Counts filings, so a node filed twice under one entry counts twice.
  int32_t RefCount() const { return int32_t(RefList.size()); }

  std::string FName;
  std::string FClassName = "TkvDFMBaseObject";
  // The key AddObject_ToRefList files by. For a simple property of an object the parser replaces
  // "Member" with the kind of its value, such as "Number".
  std::string FObjectType;
  TkvDFMFile* FFile = nullptr;
  TkvDFMBaseObject* FParent = nullptr;
  // For an object the class from its header line, such as TButton; for a collection property the
  // fixed word "Items".
  std::string FType;
  TkvDFMToken* token = nullptr;
  TkvDFMBaseObject* FObject = nullptr;
  TkvDFMBaseObject* SourceObject = nullptr;
  std::vector<TkvDFMBaseObject*> RefList;
  TKVDisplay* kvDisplay = nullptr;
};

class TkvDFMUnit : public TkvDFMBaseObject {
 public:
  explicit TkvDFMUnit(TkvDFMFile* aDFMFile);
  TDFMObjectType UnitType = TDFMObjectType::utUnknown;
};

class TkvDFMMember : public TkvDFMBaseObject {
 public:
  TkvDFMMember(TkvDFMBaseObject* aParent, TkvDFMFile* aFile);
  std::string Value;
};

// The properties of an object or an item, in file order.
class TkvDFMMemberList {
 public:
  explicit TkvDFMMemberList(TkvDFMBaseObject* aParent) : FParent(aParent) {}
  TkvDFMBaseObject* FParent;
  std::vector<std::unique_ptr<TkvDFMMember>> List;
};

class TkvDFMObject : public TkvDFMBaseObject {
 public:
  TkvDFMObject(TkvDFMBaseObject* aParent, TkvDFMFile* aFile);
  void Clear() override;
  // The list only stores the pointer, so this may be passed while the object is still being built.
  TkvDFMMemberList Members{this};
  std::vector<std::unique_ptr<TkvDFMObject>> Objects;
};

class TkvDFMInheritedObject : public TkvDFMObject {
 public:
  TkvDFMInheritedObject(TkvDFMBaseObject* aParent, TkvDFMFile* aFile);
};

class TkvDFMInlineObject : public TkvDFMObject {
 public:
  TkvDFMInlineObject(TkvDFMBaseObject* aParent, TkvDFMFile* aFile);
};

class TkvDFMItem : public TkvDFMBaseObject {
 public:
  TkvDFMItem(TkvDFMBaseObject* aParent, TkvDFMFile* aFile);
  void Clear() override;
  TkvDFMMemberList Members{this};
};

// The items of a collection property, in file order.
class TkvDFMItems {
 public:
  explicit TkvDFMItems(TkvDFMBaseObject* aParent) : FParent(aParent) {}
  TkvDFMBaseObject* FParent;
  std::vector<std::unique_ptr<TkvDFMItem>> List;
};

class TkvDFMMemberItems : public TkvDFMMember {
 public:
  TkvDFMMemberItems(TkvDFMBaseObject* aParent, TkvDFMFile* aFile);
  void Clear() override;
  TkvDFMItems Items{this};
};

class TkvDFMMemberLines : public TkvDFMMember {
 public:
  TkvDFMMemberLines(TkvDFMBaseObject* aParent, TkvDFMFile* aFile);
  void Clear() override;
  // Source text of each line, indentation included.
  std::vector<std::string> Lines;
};

class TkvDFMMemberData : public TkvDFMMember {
 public:
  TkvDFMMemberData(TkvDFMBaseObject* aParent, TkvDFMFile* aFile);
  void Clear() override;
  // One entry per line of the block, kept as text and not decoded.
  std::vector<std::string> Data;
};

// A new object of the class the keyword names (object, inherited, inline).
std::unique_ptr<TkvDFMObject> MakeDFMObject(TDFMObjectType aKind, TkvDFMBaseObject* aParent,
                                            TkvDFMFile* aFile);

}  // namespace korvane
