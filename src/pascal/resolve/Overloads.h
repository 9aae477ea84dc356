#pragma once

#include <cstdint>
#include <string_view>

#include "pascal/source/FileStage.h"

namespace korvane {

class TkvPasBaseCode;
class TkvPasBaseObject;
class TkvPasClass;
class TkvResolver;

// Chooses among the overloads of a routine for one call in the code of a
// file: those that take as many arguments as the call writes (defaults
// allowed), then the one whose parameter types fit best the arguments whose
// types are known (literals, declared names, function results), the first
// declared when still equal.
class TkvOverloads : public TkvFileStage {
 public:
  // `aRoutine` is the routine whose code holds the call (nullptr outside one).
  TkvOverloads(TkvResolver& aResolver, TkvPasFile& aFile, TkvPasBaseCode* aRoutine)
      : TkvFileStage(aFile), FResolver(aResolver), FRoutine(aRoutine) {}

  // The overload that the call written at `aName` means, where `aFound` is
  // the routine that name found; `aFound` itself when it is no overloaded
  // routine or nothing fits better.
  TkvPasBaseObject* ForCall(TkvPasBaseObject* aFound, TkvPasToken* aName);

  // What is known of the type of a value; enough to tell overloads apart.
  enum class TkvValueKind : uint8_t {
    Unknown,
    Integer,
    Float,
    String,
    Char,
    Boolean,
    Nil,
    Pointer,
    Object,
    Record,
    Enum,
    Set,
    Array
  };
  struct TkvValueType {
    TkvValueKind Kind = TkvValueKind::Unknown;
    // The declared type (class, record or enumeration), when there is one.
    const TkvPasBaseObject* Type = nullptr;
    // The name of a predeclared type ("Integer", "Double").
    std::string_view Name;
  };
  // How well an argument of type `aArg` fits a parameter of type `aParam`:
  // higher is better, kRejected when the language would not pass it.
  static constexpr int kRejected = -1000;
  int Fit(const TkvValueType& aArg, const TkvValueType& aParam);

 private:
  static constexpr size_t kMaxArguments = 32;
  struct TkvArgument {
    TkvPasToken* First;
    TkvPasToken* Last;
  };

  // The routines named as `aFound` beside it (and, for a method, in its
  // class's ancestors), each container's in declaration order; at most 16.
  size_t OverloadsOf(TkvPasBaseObject* aFound, TkvPasBaseObject** aOut);
  TkvValueType ArgumentType(const TkvArgument& aArgument);
  TkvValueType DeclaredType(const TkvPasBaseObject* aDecl, int aDepth);
  TkvValueType TypeOfPart(const TkvPasBaseObject* aPart, int aDepth);
  TkvValueType TypeOfTypeObject(const TkvPasBaseObject* aType, int aDepth);
  bool DerivesFrom(const TkvPasBaseObject* aType, const TkvPasBaseObject* aAncestor);

  TkvResolver& FResolver;
  TkvPasBaseCode* FRoutine;
};

}  // namespace korvane
