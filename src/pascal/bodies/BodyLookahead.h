#pragma once

#include <unordered_map>

#include "pascal/declarations/DeclarationParser.h"

namespace korvane {

// Tells whether a routine heading of an implementation section is followed
// by a body. A heading may end in directives the parser does not know
// (`syscall Base 156;`), so the directives cannot tell; the tokens ahead can:
// every body (`begin`/`asm` ... `end`) belongs to the nearest heading before
// it still waiting for one, and the headings still waiting when the section
// ends have none. One scan answers for every heading it passes and the
// answers are kept, so a section is scanned about once however its routines
// nest.
class TkvBodyLookahead : public TkvDeclarationParser {
 public:
  explicit TkvBodyLookahead(TkvPasFile& aFile) : TkvDeclarationParser(aFile) {}

  // Whether the routine named by `aName` has a body, looking from `aFrom`
  // (a token after its heading) up to `aEnd` (not read; nullptr: the file's
  // end or the next section word).
  bool HasBody(TkvPasToken* aName, TkvPasToken* aFrom, TkvPasToken* aEnd);

 private:
  // The name token of the heading that `aKeyword` starts; nullptr when the
  // keyword starts a procedural type instead.
  TkvPasToken* HeadingName(TkvPasToken* aKeyword);
  // Whether the heading named by `aName` ends in a directive the parser
  // does not know (`syscall Base 156;`).
  bool HasUnknownDirectives(TkvPasToken* aName);
  // The `end` that closes the block `aStart` opens, the file's `end.` when
  // that comes first, or nullptr when `aEnd` does.
  TkvPasToken* SkipBlock(TkvPasToken* aStart, TkvPasToken* aEnd);
  // Whether `t` opens a class, object or interface type with members.
  bool OpensTypeBody(TkvPasToken* t);

  std::unordered_map<const TkvPasToken*, bool> FHasBody;
};

}  // namespace korvane
