#include "log/KvDisplay.h"
#include "log/KvError.h"
#include "log/UiHooks.h"
#include "pascal/source/PasFile.h"

namespace korvane {

void TkvPasFile::PublishStep(TkvPasToken* aToken) {
  // Progress is published every few dozen steps: often enough for the
  // display and for a stop request, rarely enough to cost nothing.
  FStepsToNote = kStepsPerNote;
  if (!kvDisplay) return;
  if (FReadAhead && FReadAhead->onWorker) {
    // Only the analysis's own thread yields: it reads files ahead too.
    YieldToUi();
    if (aToken && aToken->Line) NoteLineOnWorker(aToken->Line);
    return;
  }
  if (aToken && aToken->Line == FPublishedLine && kvDisplay->FProgressOwner == this) {
    YieldToUi();
    return;
  }
  Log(aToken, {}, DISPLAY_TYPE::dsDebug);
}

TkvPasToken* TkvPasFile::NextTokenOutOfLine(TkvPasToken* aTokenStart, int32_t aTokenType,
                                            bool aIgnoreSpace, int32_t aStep) {
  NoteStep(aTokenStart);
  try {
    if (!aTokenStart || !aTokenStart->Line) return nullptr;
    int32_t count = 0;
    TkvPasLine* line = aTokenStart->Line;
    TkvPasToken* t = aTokenStart + 1;
    // Line by line: within a line the next token is the next element.
    while (true) {
      for (TkvPasToken* end = line->end(); t != end; ++t)
        if (t->Qualifies(aTokenType, aIgnoreSpace) && ++count == aStep) return t;
      TkvPasLine* nextLine = line->NextLine;
      if (!nextLine) return nullptr;
      if (nextLine->TokenCount() == 0) throw KvError("Invalid Line - Tokens List is Empty");
      t = nextLine->begin();
      // A line chain that leads back would never end: the next line's first
      // token must come after this line's last.
      if (!t->Qualifies(aTokenType, aIgnoreSpace) &&
          line->FFirstIndex + int32_t(line->TokenCount()) - 1 >= nextLine->FFirstIndex)
        throw KvError("Infinit Seach");
      line = nextLine;
    }
  } catch (const std::exception& e) {
    Log(aTokenStart, std::string("NextToken: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasToken* TkvPasFile::NextAnyTokenOutOfLine(TkvPasToken* aTokenStart) {
  if (!aTokenStart) {
    Log(nullptr, "Invalid Token", DISPLAY_TYPE::dsDebug);
    return nullptr;
  }
  try {
    return NextToken(aTokenStart, 0, false, 1);
  } catch (const std::exception& e) {
    Log(nullptr, std::string("NextAnyToken: ") + e.what(), DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasToken* TkvPasFile::NextWord(TkvPasToken* aTokenStart) {
  try {
    return NextToken(aTokenStart, tt::Word, true, 1);
  } catch (const std::exception& e) {
    std::string msg = std::string("NextWord: ") + e.what();
    Log(aTokenStart, msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

TkvPasToken* TkvPasFile::PrevAnyToken(TkvPasToken* aTokenStart) {
  try {
    if (!aTokenStart || !aTokenStart->Line) return nullptr;
    TkvPasLine* line = aTokenStart->Line;
    TkvPasToken* t = aTokenStart;
    while (true) {
      while (t != line->begin()) {
        --t;
        if (t->Valid()) return t;
      }
      line = line->PrevLine;
      if (!line) return nullptr;
      t = line->end();
    }
  } catch (const std::exception& e) {
    std::string msg = std::string("PrevAnyToken: ") + e.what();
    Log(aTokenStart, msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

TkvPasToken* TkvPasFile::PrevToken(TkvPasToken* aTokenStart, int32_t aTokenType, bool aIgnoreSpace,
                                   int32_t aStep) {
  try {
    int32_t count = 0;
    TkvPasToken* t = aTokenStart;
    while ((t = PrevAnyToken(t)) != nullptr) {
      if (!t->Qualifies(aTokenType, aIgnoreSpace)) continue;
      if (++count == aStep) return t;
    }
    return nullptr;
  } catch (const std::exception& e) {
    std::string msg = std::string("PrevToken: ") + e.what();
    Log(aTokenStart, msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

TkvPasToken* TkvPasFile::FindToken(TkvPasToken* aTokenStart, std::string_view aText,
                                   int32_t aTokenType, int32_t aEndType) {
  (void)aEndType;  // callers pass it; the search always runs to the end of the file
  try {
    // A keyword is matched by the id each token got with its text, which
    // spares comparing the text at every word of the file.
    const TkvKeyword keyword = KeywordOf(aText);
    TkvPasToken* t = aTokenStart;
    while (t) {
      const bool same = keyword != TkvKeyword::NotKeyword
                            ? t->FKeyword == keyword && t->TType == tt::Word && t->Valid()
                            : t->IsWord(aText);
      if (same && t->TType == aTokenType) return t;
      t = NextToken(t, aTokenType, true, 1);
    }
    return nullptr;
  } catch (const std::exception& e) {
    std::string msg = std::string("FindToken: ") + e.what();
    Log(aTokenStart, msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

TkvPasToken* TkvPasFile::TokenIndex(int32_t aIndex) {
  try {
    // Same answer as walking token by token from FirstToken, but lines whose
    // tokens all lie before the index are passed over whole.
    for (TkvPasLine* line = FirstToken ? FirstToken->Line : nullptr; line; line = line->NextLine) {
      TkvPasToken* last = line->LastTokenOfLine();
      if (!last) throw KvError("Invalid Line - Tokens List is Empty");
      if (last->Index() < aIndex) continue;
      for (TkvPasToken& t : *line)
        if (t.Valid() && t.Index() == aIndex) return &t;
    }
    return nullptr;
  } catch (const std::exception& e) {
    std::string msg = std::string("TokenIndex: ") + e.what();
    Log(nullptr, msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

}  // namespace korvane
