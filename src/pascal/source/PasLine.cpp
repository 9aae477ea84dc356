/*
 * Scans source text into tokens that are slices of one stored text, and changes that text later
 * without breaking the slices. ParseLine scans, rewrites control characters where needed, stores
 * the text and then builds the tokens over it. FFile decides where everything lives: in the file's
 * store, or in a table entry of the line's own, so it must be set before parsing and stay the same
 * afterwards.
 */
#include "pascal/source/PasLine.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "log/KvError.h"
#include "pascal/lex/Tokenizer.h"
#include "pascal/source/PasFile.h"

namespace korvane {

namespace {

// Scratch space reused for every line, one per thread.
std::vector<RawToken>& ScratchTokens() {
  thread_local std::vector<RawToken> scratch;
  return scratch;
}

// The length is not copied: a token's text ends where the next one starts, so offsets must rise
// along the line.
void InitToken(TkvPasToken* tok, TkvPasLine* line, const RawToken& raw) {
  tok->Line = line;
  tok->FTextOffset = raw.offset;
  tok->TType = raw.type;
  tok->FKeyword = TkvKeyword(raw.keyword);
}

// What free-standing lines own, by line. Lines may be made on several
// threads, so the table is locked; each entry is used only by its line.
struct OwnStorageTable {
  std::mutex lock;
  std::unordered_map<const TkvPasLine*, std::unique_ptr<TkvOwnLineStorage>> byLine;
};

OwnStorageTable& OwnStorage() {
  // Never deleted, so a free-standing line destroyed during program exit still finds the table and
  // its lock.
  static OwnStorageTable* table = new OwnStorageTable;
  return *table;
}

}  // namespace

TkvPasLine::~TkvPasLine() {
  if (FFile) return;
  OwnStorageTable& table = OwnStorage();
  std::lock_guard<std::mutex> hold(table.lock);
  table.byLine.erase(this);
}

TkvOwnLineStorage& TkvPasLine::Own() {
  OwnStorageTable& table = OwnStorage();
  std::lock_guard<std::mutex> hold(table.lock);
  std::unique_ptr<TkvOwnLineStorage>& own = table.byLine[this];
  if (!own) own = std::make_unique<TkvOwnLineStorage>();
  // Usable after the lock is released: the table holds a pointer to the storage, so growth of the
  // table does not move the storage itself.
  return *own;
}

const char* TkvPasLine::StoreText(std::string_view text) {
  if (FFile) return FFile->Store().text.Store(text);
  TkvOwnLineStorage& own = Own();
  own.text.assign(text);
  return own.text.data();
}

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
  try {
    korvane::Tokenize(aText, aList, parseState);
  } catch (const std::exception& e) {
    throw KvError(std::string("ParseLine Error: ") + e.what());
  }
}

// For the characters a, code 1, b the result is "a{#1}b": the control token stays at offset 1 but
// gets length 4, and b moves from offset 2 to 5. Each old offset must be read before it is
// overwritten.
std::string TkvPasLine::RewriteControlChars(std::string_view source, RawToken* raw, size_t count) {
  std::string rewritten;
  rewritten.reserve(source.size() + 8);
  for (size_t i = 0; i < count; ++i) {
    RawToken& t = raw[i];
    uint32_t at = uint32_t(rewritten.size());
    if (t.control)
      rewritten += ControlCharText(uint8_t(source[t.offset]));
    else
      rewritten.append(source.substr(t.offset, t.length));
    t.offset = at;
    t.length = uint32_t(rewritten.size() - at);
  }
  return rewritten;
}

void TkvPasLine::ParseLine(std::string_view sText, int32_t& parseState) {
  try {
    // A control character grows to six characters at most, as in "{#255}", so a line within this
    // limit still fits 32-bit offsets after rewriting.
    if (sText.size() > UINT32_MAX / 8) throw KvError("Line Too Long");
    std::vector<RawToken>& raw = ScratchTokens();
    raw.clear();
    std::string rewritten;
    if (ScanLine(sText, parseState, raw))
      rewritten = RewriteControlChars(sText, raw.data(), raw.size());
    std::string_view text = rewritten.empty() ? sText : std::string_view(rewritten);

    FText = StoreText(text);
    FTextLength = uint32_t(text.size());
    // The counter is read here, not advanced. With a counter of 120, the line's third token has
    // index 122.
    FFirstIndex = FFile ? FFile->FTokenCounter : 0;
    if (FFile) {
      size_t i = 0;
      // Pairing slots with raw tokens through i++ relies on the callback running once per slot, in
      // order.
      FTokens = FFile->Store().tokens.Allocate(raw.size(), [&](TkvPasToken* where) {
        InitToken(new (where) TkvPasToken(), this, raw[i++]);
      });
    } else {
      TkvOwnLineStorage& own = Own();
      own.tokens = std::make_unique<TkvPasToken[]>(raw.size());
      FTokens = own.tokens.get();
      for (size_t i = 0; i < raw.size(); ++i) InitToken(FTokens + i, this, raw[i]);
    }
    FTokenCount = uint32_t(raw.size());
  } catch (const std::exception& e) {
    std::string msg = std::string("TkvPasLine.ParseLine Error: ") + e.what();
    if (FFile) FFile->Log(nullptr, msg, DISPLAY_TYPE::dsWarning);
    throw KvError(msg);
  }
}

// Nothing is copied, and the tokens' Line is not set here; they must already name this line for
// their text and index to work.
void TkvPasLine::AttachTokens(TkvPasToken* tokens, uint32_t count, std::string_view text,
                              int32_t firstIndex) {
  FFirstIndex = firstIndex;
  FTokens = tokens;
  FTokenCount = count;
  FText = text.data();
  FTextLength = uint32_t(text.size());
}

std::string TkvPasLine::Text() const {
  std::string s;
  for (const TkvPasToken& t : *this) s.append(t.Text());
  return s;
}

void TkvPasLine::Clear() {
  try {
    // Tokens are cleared while their Line is still set, because they reach their entries in the
    // aside tables through it. The line's text is left as it is.
    for (TkvPasToken& t : *this) t.Clear();
    FTokens = nullptr;
    FTokenCount = 0;
    if (!FFile) Own().tokens.reset();
  } catch (const std::exception& e) {
    throw KvError(std::string("TkvPasLine.Clear: ") + e.what());
  }
}

TkvTokenAside& TkvPasLine::Aside() {
  if (FFile) return FFile->Store().aside;
  return Own().aside;
}

// Replacing "1" by "100" in "x := 1;" gives "x := 100;": the shift is 2 and the semicolon moves
// from offset 6 to 8. The new text is built before StoreText, which may overwrite the old one.
void TkvPasLine::ReplaceTokenText(TkvPasToken* token, std::string_view text) {
  std::string_view old = FullTextView();
  std::string_view oldToken = token->FullText();
  std::string updated;
  updated.reserve(old.size() - oldToken.size() + text.size());
  updated.append(old.substr(0, token->FTextOffset));
  updated.append(text);
  updated.append(old.substr(token->FTextOffset + oldToken.size()));
  // Signed, since a shorter text moves the following tokens back.
  int64_t shift = int64_t(text.size()) - int64_t(oldToken.size());
  for (TkvPasToken* t = token + 1; t != end(); ++t)
    t->FTextOffset = uint32_t(t->FTextOffset + shift);
  FText = StoreText(updated);
  FTextLength = uint32_t(updated.size());
  // The keyword follows the new text, but TType keeps its value.
  token->FKeyword = KeywordOf(text);
}

}  // namespace korvane
