#pragma once

#include "pascal/declarations/DeclarationParser.h"

namespace korvane {

// Class, object, record, interface and dispinterface types. For now each
// makes its structure object, reads what its heading says (class
// references, helpers, forward declarations) and passes over the body to
// its end, so that the type section goes on after it; the members of the
// bodies are not read yet. `tOwner` is the token whose `FObject` is the
// declared type.
class TkvStructuredTypeParser : public TkvDeclarationParser {
 public:
  explicit TkvStructuredTypeParser(TkvPasFile& aFile) : TkvDeclarationParser(aFile) {}

  TkvPasToken* ParseType_Class(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseType_Record(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseType_Interface(TkvPasToken* token, TkvPasToken* tOwner);
  TkvPasToken* ParseType_DispInterface(TkvPasToken* token, TkvPasToken* tOwner);

 private:
  // The token after a `helper [(...)] for Name` heading part, or `token`
  // when `token` is not followed by `helper`; `aLast` gets the last token
  // of the heading part.
  TkvPasToken* HelperHeading(TkvPasToken* token, TkvPasToken** aLast);
  // Owns through the `;` after `token` when that comes next and returns
  // it; nullptr when the declaration has a body.
  TkvPasToken* HeaderOnlyEnd(TkvPasToken* token, TkvPasToken* tOwner);
  // Owns the body from `aFrom` through its closing `end` and a following
  // `;` to `tOwner` and returns the last token owned.
  TkvPasToken* PassBody(TkvPasToken* aFrom, TkvPasToken* tOwner);
};

}  // namespace korvane
