/*
 * Walks the tokens of an analysed file and reports what name resolution attached to each.
 * ForEachXrefRow sorts every token into a role by a chain of tests whose order matters, and for
 * declarations and references adds the declaration's kind, place and qualified name through
 * DeclarationKind, SourcePlaceOf and QualifiedName. Objects are only read, so the file must have
 * been resolved before; tokens without an object still give a row.
 */
#include "analysis/Xref.h"

#include <unordered_map>
#include <vector>

#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// Recognised by its shape alone: no file, no parent and the type text "Undefined".
bool IsUndefinedRecord(const TkvPasBaseObject* o) {
  return !o->FFile && !o->FParent && o->FType == "Undefined";
}

// Structures hang below the type that names them; the type gives the name.
bool IsStructure(const TkvPasBaseObject* o) {
  switch (o->Kind()) {
    case TkvObjectKind::Class:
    case TkvObjectKind::Record:
    case TkvObjectKind::TypeInterface:
    case TkvObjectKind::Enum:
    case TkvObjectKind::RecCase:
      return true;
    default:
      return false;
  }
}

bool IsSection(const TkvPasBaseObject* o) {
  return o->Kind() == TkvObjectKind::Interface || o->Kind() == TkvObjectKind::Implementation ||
         o->Kind() == TkvObjectKind::Unit;
}

// Section words and reserved words carry objects of their own.
bool IsWordObject(const TkvPasBaseObject* o) {
  return o->Kind() == TkvObjectKind::ReservedWord || o->Kind() == TkvObjectKind::Interface ||
         o->Kind() == TkvObjectKind::Implementation || o->Kind() == TkvObjectKind::Data;
}

// A declaration's own object, as opposed to an object that refers: the
// referring objects of code, and the type part a declaration names its
// type by (its parent's structure object).
bool IsDeclaration(const TkvPasBaseObject* o) {
  // An object with a SourceObject refers to something else, so it cannot be the declaration.
  if (o->Kind() == TkvObjectKind::BaseObject || o->SourceObject) return false;
  return !(o->Kind() == TkvObjectKind::Type && o->FParent && o->FParent->FObject.get() == o);
}

}  // namespace

// Line stays 0 when there is no place. Real lines start at 1, so callers can test for that.
TkvSourcePlace SourcePlaceOf(const TkvPasToken* aToken, const TkvPasFile* aFile) {
  TkvSourcePlace place;
  if (!aToken || !aToken->Line || !aFile) return place;
  const TkvLineOrigin origin = aFile->LineOrigin(aToken->Line);
  place.File = aFile->LineFile(origin);
  place.Line = origin.Line + 1;
  place.Col = int32_t(aToken->FTextOffset) + 1;
  return place;
}

std::string_view DeclarationKind(const TkvPasBaseObject* aDecl) {
  switch (aDecl->Kind()) {
    case TkvObjectKind::Unit:
      return "Unit";
    case TkvObjectKind::Uses:
      return "Uses";
    case TkvObjectKind::Member:
      return "Member";
    case TkvObjectKind::EnumType:
      return "EnumValue";
    case TkvObjectKind::Param:
      return "Param";
    case TkvObjectKind::Generic:
      return "TypeParam";
    case TkvObjectKind::Const:
      return "Const";
    case TkvObjectKind::Resource:
      return "ResourceString";
    case TkvObjectKind::Var:
      return "Var";
    case TkvObjectKind::Property:
      return "Property";
    case TkvObjectKind::Type: {
      // A declared type is named by the structure it declares.
      const TkvPasBaseObject* structure = aDecl->FObject.get();
      // RecCase is left out because the recursive call would name it "Object"; such a type falls
      // through to "Type".
      if (structure && IsStructure(structure) && structure->Kind() != TkvObjectKind::RecCase)
        return DeclarationKind(structure);
      return "Type";
    }
    case TkvObjectKind::Function:
      return "Function";
    case TkvObjectKind::Procedure:
      return "Procedure";
    case TkvObjectKind::Constructor:
      return "Constructor";
    case TkvObjectKind::Destructor:
      return "Destructor";
    case TkvObjectKind::Operator:
      return "Operator";
    case TkvObjectKind::Class:
      return "Class";
    case TkvObjectKind::Record:
      return "Record";
    case TkvObjectKind::Enum:
      return "Enum";
    case TkvObjectKind::TypeInterface:
      return "Interface";
    default:
      return "Object";
  }
}

// Collects names from the declaration outwards and joins them in reverse: a method Draw held by
// type TShape in unit Shapes gives "Shapes.TShape.Draw".
std::string QualifiedName(const TkvPasBaseObject* aDecl) {
  if (aDecl->Kind() == TkvObjectKind::Uses || aDecl->Kind() == TkvObjectKind::Unit)
    return aDecl->Name();
  std::vector<const std::string*> parts;
  for (const TkvPasBaseObject* o = aDecl; o; o = o->FParent) {
    // Sections add no name, and an enclosing structure is skipped because the type above it
    // supplies the name. A structure passed as aDecl itself keeps its own.
    if (IsSection(o) || (o != aDecl && IsStructure(o))) continue;
    if (o->Kind() == TkvObjectKind::BaseObject && o != aDecl) continue;
    if (!o->Name().empty()) parts.push_back(&o->Name());
  }
  std::string name;
  // The unit is taken from the file, since the loop skips unit objects. Without a unit the name
  // starts at the outermost part.
  if (aDecl->FFile && aDecl->FFile->FUnit && aDecl->Kind() != TkvObjectKind::Unit)
    name = aDecl->FFile->FUnit->Name();
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!name.empty()) name += '.';
    name += **it;
  }
  return name;
}

void ForEachXrefRow(const TkvPasFile& aFile, const TkvRun& aRun,
                    const std::function<void(const TkvXrefRow&)>& aRow) {
  // One row is reused for all tokens, so a callback that keeps rows must copy them.
  TkvXrefRow row;
  // Declarations are named once each, however often they are used.
  std::unordered_map<const TkvPasBaseObject*, std::string> names;
  for (const TkvPasLine* line : aFile.Lines) {
    const TkvLineOrigin origin = aFile.LineOrigin(line);
    for (const TkvPasToken& t : *line) {
      if (!t.Valid() || (t.TType != tt::Ident && t.TType != tt::Word && t.TType != tt::Addr))
        continue;
      // An address (`@Proc`, `@@Proc`) is a row of the name it takes.
      const std::string_view text = t.Text();
      // For `@@Proc` at text offset 10, `at` is 2, Text is "Proc" and Col is 13.
      const size_t at = t.TType == tt::Addr ? text.find_first_not_of('@') : 0;
      // Nothing but @ signs: there is no name to report.
      if (at == std::string_view::npos) continue;
      // Clears the declaration fields, which would otherwise carry over from the previous token.
      row = TkvXrefRow{};
      row.File = aFile.LineFile(origin);
      row.Line = origin.Line + 1;
      row.Col = int32_t(t.FTextOffset + at) + 1;
      row.Text = text.substr(at);
      const TkvPasBaseObject* object = t.FObject;
      const TkvPasBaseObject* decl = nullptr;
      if (!object) {
        row.Role = t.TType == tt::Word || IsDirectiveKeyword(t.Keyword()) ? "word" : "none";
      } else if (IsWordObject(object)) {
        row.Role = "word";
      } else if (IsDeclaration(object)) {
        row.Role = "decl";
        decl = object;
      } else if (const TkvPasBaseObject* source = object->SourceObject) {
        // Undefined names and intrinsics leave `decl` null, so their rows carry only place, text
        // and role.
        if (IsUndefinedRecord(source)) {
          row.Role = "undef";
        } else if (source == aRun.SystemInternalType || source == aRun.SystemWordType) {
          row.Role = "intrinsic";
        } else {
          row.Role = "ref";
          decl = source;
        }
      } else {
        // The object neither declares nor refers to anything.
        row.Role = t.TType == tt::Word ? "word" : "none";
      }
      if (decl) {
        row.Kind = DeclarationKind(decl);
        // A unit object stands on its keyword; its name is where it is declared.
        if (row.Role == "decl" && decl->Kind() == TkvObjectKind::Unit) {
          // The row's own place is used, as the unit object's token would give the position of the
          // keyword.
          row.DeclFile = row.File;
          row.DeclLine = row.Line;
          row.DeclCol = row.Col;
        } else {
          const TkvSourcePlace place = SourcePlaceOf(decl->token, decl->FFile);
          // A declaration without a written place still gets its Kind and Name; only the Decl
          // fields stay empty.
          if (place.Line > 0) {
            row.DeclFile = place.File;
            row.DeclLine = place.Line;
            row.DeclCol = place.Col;
          }
        }
        auto named = names.find(decl);
        if (named == names.end()) named = names.emplace(decl, QualifiedName(decl)).first;
        row.Name = named->second;
      }
      aRow(row);
    }
  }
}

}  // namespace korvane
