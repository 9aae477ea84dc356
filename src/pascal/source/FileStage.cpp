/*
 * Walks a file's tokens to give stretches of them an owner, to find where a declaration ends and
 * to copy out source text. The owning methods return the token they stopped at, so a parser can go
 * on from there. One of them takes its end from FindLineEnd and passes it to OwnToken_UntilToken.
 * Failures inside the owning and copying walks are logged as warnings and answered with a fallback
 * result instead of an exception.
 */
#include "pascal/source/FileStage.h"

#include <limits>

#include "log/KvError.h"
#include "pascal/model/PasObjects.h"
#include "pascal/run/Run.h"

namespace korvane {

// Owns tokens from StartToken up to the first of type EndType and returns that one, owned only
// with includeEnd. Null means the tokens ran out first; everything passed on the way is then owned
// already. A halt is looked at on entry only.
TkvPasToken* TkvFileStage::OwnToken(TkvPasToken* StartToken, TkvPasToken* TokenOwner,
                                    int32_t EndType, bool includeEnd) {
  if (!StartToken || !TokenOwner || IsHalted()) return StartToken;
  Log(nullptr, "OwnToken", DISPLAY_TYPE::dsFull);
  TkvPasToken* token = StartToken;
  try {
    while (token) {
      if (token->TType == EndType) {
        if (includeEnd) token->SetOwner(TokenOwner);
        return token;
      }
      token->SetOwner(TokenOwner);
      token = NextAnyToken(token);
    }
    return nullptr;
  } catch (const std::exception& e) {
    Log(token, std::string("OwnToken: ") + e.what(), DISPLAY_TYPE::dsWarning);
    // Steps past the token that failed, so that the caller does not meet it again.
    return token ? NextAnyToken(token) : nullptr;
  }
}

TkvPasToken* TkvFileStage::OwnToken_UntilToken(TkvPasToken* StartToken, TkvPasToken* TokenOwner,
                                               TkvPasToken* EndToken, bool includeEnd) {
  // Without an end or an owner nothing is owned, and the caller gets its start back.
  if (!EndToken || !TokenOwner) return StartToken;
  Log(nullptr, "OwnToken_UntilToken", DISPLAY_TYPE::dsDebug);
  TkvPasToken* token = StartToken;
  try {
    if (!token) throw KvError("Invalid Token");
    // A section the file lacks gives null here, which matches no token of the walk.
    const TkvPasToken* intf = FFile.FInterface ? FFile.FInterface->token : nullptr;
    const TkvPasToken* impl = FFile.FImplementation ? FFile.FImplementation->token : nullptr;
    auto refuse = [&](const char* word) {
      throw KvError("[Line " + std::to_string(token->Line->LineNum) + "] Syntax Error: Found \"" +
                    word + "\" Token");
    };
    const int32_t end = EndToken->Index();
    while (true) {
      if (IsHalted()) return token;
      if (token == intf) refuse("Interface");
      if (token == impl) refuse("Implementation");
      // Compared by position, not by pointer, so the walk also stops when it starts beyond
      // EndToken: with the end at 10 and a start at 12, token 12 is returned at once.
      if (token->Index() >= end) {
        if (includeEnd) token->SetOwner(TokenOwner);
        return token;
      }
      token->SetOwner(TokenOwner);
      TkvPasToken* next = NextAnyToken(token);
      if (!next) throw KvError("Invalid Token!");
      token = next;
    }
  } catch (const std::exception& e) {
    Log(token, std::string("OwnToken_UntilToken: ") + e.what(), DISPLAY_TYPE::dsWarning);
    // A refused section word also lands here: it stays unowned, and the token after it is
    // returned. A null start gives null.
    return token ? NextAnyToken(token) : nullptr;
  }
}

TkvPasToken* TkvFileStage::OwnTokens_InBrakets_Until_LineBrk(TkvPasToken* StartToken,
                                                             TkvPasToken* TokenOwner) {
  try {
    Log(nullptr, "OwnTokens_InBrakets_Until_LineBrk", DISPLAY_TYPE::dsDebug);
    // When FindLineEnd gives null, nothing is owned and StartToken comes back.
    return OwnToken_UntilToken(StartToken, TokenOwner, FindLineEnd(StartToken), true);
  } catch (const std::exception& e) {
    Log(StartToken, std::string("OwnTokens_InBrakets_Until_LineBrk: ") + e.what(),
        DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
}

TkvPasToken* TkvFileStage::FindLineEnd(TkvPasToken* StartToken) {
  Log(nullptr, "FindLineEnd", DISPLAY_TYPE::dsFull);
  if (!StartToken) {
    Log(nullptr, "FindLineEnd: Invalid StartToken", DISPLAY_TYPE::dsWarning);
    return nullptr;
  }
  // One depth for every kind of bracket; angle signs count as brackets too.
  int depth = 0;
  TkvPasToken* token = StartToken;
  if (!token->Valid() || token->IsWhiteSpace() || token->IsComment())
    token = NextToken(token, 0, true, 1);
  for (; token && !IsHalted(); token = NextToken(token, 0, true, 1)) {
    // Inside brackets neither word nor semicolon ends the search: in "(a: Integer; b: Byte);" the
    // first semicolon is met at depth 1 and only the last is returned.
    if (depth == 0) {
      if (token->Is_End()) {
        Log(nullptr, "FindLineEnd: Found \"End\"", DISPLAY_TYPE::dsDebug);
        // The "end" belongs to an enclosing block, so the token before it is the last of this
        // stretch.
        return PrevAnyToken(token);
      }
      if (token->TType == tt::Semicolon) {
        Log(nullptr, "FindLineEnd: Found \";\" out of Brakets ", DISPLAY_TYPE::dsDebug);
        return token;
      }
    }
    switch (token->TType) {
      case tt::OpenBraket:
      case tt::OpenSquareBraket:
      case tt::Smaller:
        ++depth;
        break;
      case tt::CloseBraket:
      case tt::CloseSquareBraket:
      case tt::Bigger:
        // A `>` that compares closes nothing.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return nullptr;
}

std::string TkvFileStage::GetText(TkvPasToken* aStartToken, TkvPasToken* aEndToken,
                                  bool aIncludeEnd) {
  std::string text;
  try {
    // The end is exclusive; without an end token the copy runs to the last token.
    const int32_t end = aEndToken ? aEndToken->Index() : std::numeric_limits<int32_t>::max();
    // Valid tokens that lie side by side in a line are one piece of its
    // text: a long constant's value is copied line by line, not token by
    // token. Ignored tokens give no text, as Text() would.
    for (TkvPasToken* t = aStartToken; t;) {
      TkvPasLine* line = t->Line;
      if (!line) {
        if (t->Index() < end) text += t->Text();
        break;
      }
      const std::string_view lineText = line->FullTextView();
      TkvPasToken* const lineEnd = line->end();
      // The token the next step starts from: the last one taken.
      TkvPasToken* from = t;
      size_t pieceStart = std::string_view::npos, pieceEnd = 0;
      bool reachedEnd = false;
      for (TkvPasToken* u = t; u != lineEnd; ++u) {
        if (u->Index() >= end) {
          reachedEnd = true;
          break;
        }
        if (!u->Valid()) continue;
        from = u;
        const size_t start = u->FTextOffset;
        // A gap left by an ignored token closes the piece. With tokens at 0, 3 and 5 in a line of
        // 9 characters and the middle one ignored, characters 0 to 2 are copied here and 5 to 8
        // after the loop.
        if (start != pieceEnd && pieceStart != std::string_view::npos) {
          text.append(lineText.substr(pieceStart, pieceEnd - pieceStart));
          pieceStart = std::string_view::npos;
        }
        if (pieceStart == std::string_view::npos) pieceStart = start;
        // A token stores only its start, so it reaches to the next token's start or to the line's
        // end.
        pieceEnd = u + 1 != lineEnd ? u[1].FTextOffset : lineText.size();
      }
      if (pieceStart != std::string_view::npos)
        text.append(lineText.substr(pieceStart, pieceEnd - pieceStart));
      if (reachedEnd) break;
      // Nothing is put between the texts of two lines.
      t = NextAnyToken(from);
    }
    if (aIncludeEnd && aEndToken) text += aEndToken->Text();
  } catch (const std::exception& e) {
    Log(aStartToken, std::string("GetText: ") + e.what(), DISPLAY_TYPE::dsWarning);
  }
  return text;
}

}  // namespace korvane
