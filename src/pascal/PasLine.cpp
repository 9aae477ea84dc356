/*
 * Turns a line of source text into an array of tokens that refer to the line's text by offset and
 * length. ParseLine and ParseStableText both end in BuildTokens, which scans into shared scratch
 * space, spells out control characters if there are some, and then places text and tokens in a
 * line store. The store is the file's, or one of the line's own when it has no file. parseState
 * goes through by reference, so a caller can carry it from one line to the next.
 */
#include "pascal/PasLine.h"

#include <string>

#include "log/KvError.h"
#include "pascal/PasFile.h"
#include "pascal/Tokenizer.h"

namespace korvane {

namespace {

// Scratch space reused for every line; everything runs on one thread.
std::vector<RawToken>& ScratchTokens() {
  // The content lasts only until the next line is scanned, so a nested BuildTokens call would
  // overwrite tokens still in use.
  static std::vector<RawToken> scratch;
  return scratch;
}

}  // namespace

TkvPasLine::~TkvPasLine() = default;

TkvLineStore& TkvPasLine::Store() {
  if (FFile) return FFile->Store();
  if (!FOwnStore) FOwnStore = std::make_unique<TkvLineStore>();
  return *FOwnStore;
}

const char* TkvPasLine::StoreText(std::string_view text) { return Store().text.Store(text); }

int32_t TkvPasLine::GetTokenType(std::string_view s) {
  try {
    return korvane::GetTokenType(s);
  } catch (const std::exception& e) {
    throw KvError(std::string("GetTokenType: ") + e.what());
  }
}

void TkvPasLine::Tokenize(std::string_view aText,
                          std::vector<std::pair<std::string, int32_t>>& aList,
                          int32_t& parseState) {
  korvane::Tokenize(aText, aList, parseState);
}

void TkvPasLine::ParseLine(std::string_view sText, int32_t& parseState) {
  BuildTokens(sText, false, parseState);
}

// FText will point straight into sText unless control characters force a rewrite, so the caller
// must keep that text alive as long as the line.
void TkvPasLine::ParseStableText(std::string_view sText, int32_t& parseState) {
  BuildTokens(sText, true, parseState);
}

void TkvPasLine::BuildTokens(std::string_view text, bool textIsStable, int32_t& parseState) {
  try {
    // Offsets are 32 bits wide and a rewrite makes the text longer. One byte becomes at most six
    // characters, as in "{#255}", so a limit of one eighth keeps the result in range.
    if (text.size() > UINT32_MAX / 8) throw KvError("Line Too Long");
    std::vector<RawToken>& raw = ScratchTokens();
    ScanLine(text, parseState, raw);

    bool hasControl = false;
    for (const RawToken& t : raw) hasControl |= t.control;

    // The line keeps its text as the tokens read it: a control character
    // outside strings and comments becomes its "{#%d}" text.
    std::string rewritten;
    if (hasControl) {
      rewritten.reserve(text.size() + 8);
      // Offsets are recomputed while the original text is still being read. An "a", a byte of
      // value 7 and a "b" become "a{#7}b", with tokens at 0, 1 and 5.
      for (RawToken& t : raw) {
        uint32_t at = uint32_t(rewritten.size());
        if (t.control)
          rewritten += ControlCharText(uint8_t(text[t.offset]));
        else
          rewritten.append(text.substr(t.offset, t.length));
        t.offset = at;
        t.length = uint32_t(rewritten.size() - at);
      }
      text = rewritten;
      // rewritten dies with this call, so its text has to be copied into the store even if the
      // caller's text was stable.
      textIsStable = false;
    }

    TkvLineStore& store = Store();
    FText = textIsStable ? text.data() : store.text.Store(text);
    FTextLength = uint32_t(text.size());

    // Numbering continues from the file's counter, which is read but not advanced here; a line
    // without a file starts at 0.
    int32_t firstIndex = FFile ? FFile->FTokenCounter : 0;
    size_t i = 0;
    FTokens = store.tokens.Allocate(raw.size(), [&](TkvPasToken* where) {
      const RawToken& t = raw[i];
      TkvPasToken* tok = new (where) TkvPasToken();
      tok->Line = this;
      tok->FTextOffset = t.offset;
      tok->FTextLength = t.length;
      tok->TType = t.type;
      tok->FIndex = firstIndex + int32_t(i);
      ++i;
    });
    FTokenCount = uint32_t(raw.size());
  } catch (const std::exception& e) {
    std::string msg = std::string("TkvPasLine.ParseLine Error: ") + e.what();
    if (FFile) FFile->Log(nullptr, msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

std::string TkvPasLine::Text() const {
  std::string s;
  for (const TkvPasToken& t : *this) s.append(t.Text());
  return s;
}

void TkvPasLine::Clear() {
  for (TkvPasToken& t : *this) t.Clear();
  // The array lives in the store, so the line only lets go of it; FText and FTextLength are left
  // as they are.
  FTokens = nullptr;
  FTokenCount = 0;
}

// The token must be an element of this line's array, since the loop walks from it to end().
// Replacing three characters at offset 4 with five moves the later tokens by 2, and a shorter text
// moves them back.
void TkvPasLine::ReplaceTokenText(TkvPasToken* token, std::string_view text) {
  std::string_view old = FullTextView();
  std::string updated;
  updated.reserve(old.size() - token->FTextLength + text.size());
  updated.append(old.substr(0, token->FTextOffset));
  updated.append(text);
  updated.append(old.substr(token->FTextOffset + token->FTextLength));
  int64_t shift = int64_t(text.size()) - int64_t(token->FTextLength);
  token->FTextLength = uint32_t(text.size());
  for (TkvPasToken* t = token + 1; t != end(); ++t) t->FTextOffset = uint32_t(t->FTextOffset + shift);
  // Assigned last, because old is a view of the previous text and is needed until updated is
  // complete.
  FText = StoreText(updated);
  FTextLength = uint32_t(updated.size());
}

}  // namespace korvane
