#pragma once

#include <string>
#include <string_view>

#include "log/KvError.h"
#include "pascal/source/FileStage.h"

namespace korvane {

class TkvPasBaseObject;
class TkvPasType;
enum class TSegmentType : uint8_t;

// What the declaration parsers share: the small navigation steps they are
// written with, the section end test and the hand-over to linking.
class TkvDeclarationParser : public TkvFileStage {
 public:
  explicit TkvDeclarationParser(TkvPasFile& aFile) : TkvFileStage(aFile) {}

  // Whether the section that stands on `t` ends there: for unit sections and
  // routines when the very next token (white space included) opens another
  // section, for class and record bodies when it opens a class segment.
  bool SectionEnds(TkvPasToken* t, TSegmentType aSegmentType);

 protected:
  // The next token that is neither white space nor a comment.
  TkvPasToken* NextSig(TkvPasToken* t) { return t ? NextToken(t, 0, true, 1) : nullptr; }
  static bool Before(const TkvPasToken* t, const TkvPasToken* aEnd) {
    return !aEnd || t->Index() < aEnd->Index();
  }
  static bool After(const TkvPasToken* t, const TkvPasToken* aEnd) {
    return aEnd && t->Index() > aEnd->Index();
  }
  [[noreturn]] static void Fail(const std::string& aMessage) { throw KvError(aMessage); }
  // Logs a trace line at dsDebug; cheap when that level is not written.
  void Trace(std::string_view aText) {
    if (LogPasses(DISPLAY_TYPE::dsDebug)) Log(nullptr, aText, DISPLAY_TYPE::dsDebug);
  }
  // Logs `aPrefix` and the failure at dsWarning.
  void Warn(TkvPasToken* t, std::string_view aPrefix, const std::exception& e);
  // The first `;` outside brackets from `t`, or else the first `;` at all,
  // so that an unbalanced expression does not carry a declaration to the
  // end of the file.
  TkvPasToken* DeclarationEnd(TkvPasToken* t);
  // The declared type behind `tOwner`; fails with `aMessage` without one.
  static TkvPasType* DeclaredType(TkvPasToken* tOwner, const char* aMessage);
  // Words that cannot stand inside a declaration: a construct that meets
  // one is cut off there, so that the unit's own structure is still read.
  static bool EndsUnitPart(const TkvPasToken* t) {
    return t->Is_Implementation() || t->Is_initialization() || t->Is_finalization() ||
           t->Is_Begin() || t->Is_End_Unit();
  }
  // Makes the name a type text is built on (TNode of ^TNode, TItem of
  // `array of TItem`), written from `aFirst` on, the token of the type part
  // `aPart`, so that the name is shown as a use of its type.
  void NameTypeToken(TkvPasBaseObject* aPart, TkvPasToken* aFirst);
  // Marks `t` as the head of a declaration.
  static void MakeHead(TkvPasToken* t) { t->isParent = true; }
  // A declaration of an implementation section or of a routine is linked
  // as soon as it is read (the interface is linked once it is all read);
  // the resolution stage does the linking.
  static bool LinksAtOnce(TSegmentType aSegmentType);
  void Link_Object(TkvPasBaseObject* aObject, TSegmentType aSegmentType);
};

}  // namespace korvane
