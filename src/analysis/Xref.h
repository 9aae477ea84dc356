#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korvane {

class TkvPasBaseObject;
class TkvPasFile;
class TkvPasToken;
class TkvRun;

// One identifier occurrence of a file and what resolution made of it.
// The texts point into the analysed files and stay valid while they live.
struct TkvXrefRow {
  std::string_view File;
  int32_t Line = 0;  // 1-based, in File as it is on disk
  int32_t Col = 0;   // 1-based byte column
  std::string_view Text;
  // "decl", "ref", "undef", "intrinsic", "word", or "none" for a name no
  // walk reached.
  std::string_view Role;
  // For decl and ref: the declaration's kind, where its name is written
  // and its qualified name.
  std::string_view Kind;
  std::string_view DeclFile;
  int32_t DeclLine = 0;
  int32_t DeclCol = 0;
  std::string_view Name;
};

// Where a token is written: the file on disk (the file itself or the include
// file the line came from), 1-based line and byte column. Empty without a
// token, line or file.
struct TkvSourcePlace {
  std::string_view File;
  int32_t Line = 0;
  int32_t Col = 0;
};
TkvSourcePlace SourcePlaceOf(const TkvPasToken* aToken, const TkvPasFile* aFile);

// The kind of declaration `aDecl` is ("Class", "Var", "Procedure", ...).
std::string_view DeclarationKind(const TkvPasBaseObject* aDecl);
// `aDecl`'s name qualified by the unit, types and routines that hold it.
std::string QualifiedName(const TkvPasBaseObject* aDecl);

// Calls `aRow` for each identifier, reserved and directive word of `aFile`
// in file order, ignored code left out.
void ForEachXrefRow(const TkvPasFile& aFile, const TkvRun& aRun,
                    const std::function<void(const TkvXrefRow&)>& aRow);

}  // namespace korvane
