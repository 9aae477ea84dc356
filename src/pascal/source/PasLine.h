#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"

#include "pascal/source/PasToken.h"
#include "pascal/source/TokenStore.h"

namespace korvane {

class TkvPasFile;

struct RawToken;

// What the tokens of a file (or of a free-standing line) hold beside them:
// the end tokens of parents and the objects tokens stand for. Filled by the
// directive pass and the parsers of that one file, so by one thread at a
// time; not locked. Tokens are keyed by their 32-bit names (see
// TkvBulkPointer), and an object's address is kept in two 32-bit halves, so
// an entry is 12 bytes, not 16.
struct TkvTokenAside {
  // The 32-bit name of `aToken` and back.
  static uint32_t KeyOf(const TkvPasToken* aToken) {
    return TkvBulkPointer<TkvPasToken>::RefOf(aToken);
  }
  static TkvPasToken* TokenOf(uint32_t aKey) { return TkvBulkPointer<TkvPasToken>::FromRef(aKey); }

  // Tokens are looked up near the last one looked up (parsers walk a file in
  // order), and a file's tokens lie in order in memory: a hash that keeps
  // neighbouring tokens in neighbouring slots keeps those look-ups, and a
  // walk over the table, in the cache. The 7 bits the table matches on
  // first are mixed.
  struct TkvTokenKeyHash {
    size_t operator()(uint32_t aKey) const {
      const uint64_t at = aKey;
      return size_t((at << 7) | ((at * 0x9E3779B97F4A7C15ull) >> 57));
    }
  };
  // An object's address with 4-byte alignment.
  struct TkvObjectAddress {
    TkvObjectAddress(TkvPasBaseObject* aObject) {
      const uint64_t at = reinterpret_cast<uintptr_t>(aObject);
      low = uint32_t(at);
      high = uint32_t(at >> 32);
    }
    operator TkvPasBaseObject*() const {
      return reinterpret_cast<TkvPasBaseObject*>(uintptr_t(uint64_t(high) << 32 | low));
    }
    uint32_t low;
    uint32_t high;
  };
  absl::flat_hash_map<uint32_t, TkvBulkPointer<TkvPasToken>, TkvTokenKeyHash> endTokens;
  absl::flat_hash_map<uint32_t, TkvObjectAddress, TkvTokenKeyHash> objects;
};

// Files hold millions of entries.
static_assert(sizeof(std::pair<const uint32_t, TkvTokenAside::TkvObjectAddress>) == 12);

// Where the lines of a file keep their tokens and texts.
struct TkvLineStore {
  ChunkedArena<TkvPasToken, 256, true> tokens;
  TextArena text;
  TkvTokenAside aside;
};

// What a free-standing line (one outside any file) owns itself.
struct TkvOwnLineStorage {
  std::string text;
  std::unique_ptr<TkvPasToken[]> tokens;
  TkvTokenAside aside;
};

// One source line: its text as read (control characters in their "{#%d}"
// form) and its tokens, which are slices of that text.
class TkvPasLine {
 public:
  TkvPasLine() = default;
  explicit TkvPasLine(std::string_view ignored) { (void)ignored; }
  ~TkvPasLine();
  TkvPasLine(const TkvPasLine&) = delete;
  TkvPasLine& operator=(const TkvPasLine&) = delete;

  // Tokenizes `sText` into this line, carrying `parseState` across lines.
  void ParseLine(std::string_view sText, int32_t& parseState);
  // Makes `count` constructed tokens at `tokens` this line's tokens, slices
  // of `text`, indexed from `firstIndex`; both live in the file's store.
  void AttachTokens(TkvPasToken* tokens, uint32_t count, std::string_view text, int32_t firstIndex);

  static int32_t GetTokenType(std::string_view s);
  static void Tokenize(std::string_view aText, std::vector<std::pair<std::string, int32_t>>& aList,
                       int32_t& parseState);

  // Concatenated texts; ignored tokens give nothing to Text().
  std::string Text() const;
  std::string FullText() const { return std::string(FullTextView()); }
  std::string_view FullTextView() const { return {FText, FTextLength}; }

  // The line text the tokens of `raw` read, scanned from `source`: a control
  // character outside strings and comments becomes its "{#%d}" text. Offsets
  // in `raw` are moved to the rewritten text.
  static std::string RewriteControlChars(std::string_view source, RawToken* raw, size_t count);

  void Clear();

  uint32_t TokenCount() const { return FTokenCount; }
  TkvPasToken* Token(uint32_t i) const { return FTokens + i; }
  TkvPasToken* FirstTokenOfLine() const { return FTokenCount ? FTokens : nullptr; }
  TkvPasToken* LastTokenOfLine() const { return FTokenCount ? FTokens + FTokenCount - 1 : nullptr; }
  TkvPasToken* begin() const { return FTokens; }
  TkvPasToken* end() const { return FTokens + FTokenCount; }

  // Rewrites the line's text with one token's text replaced.
  void ReplaceTokenText(TkvPasToken* token, std::string_view text);
  // Where the end tokens and objects of this line's tokens are kept.
  TkvTokenAside& Aside();

  int32_t LineNum = -1;
  // Index of the line's first token in its file.
  int32_t FFirstIndex = 0;
  // Null for a free-standing line.
  TkvPasFile* FFile = nullptr;
  TkvBulkPointer<TkvPasLine> NextLine;
  TkvBulkPointer<TkvPasLine> PrevLine;

 private:
  // Stores `text` where this line keeps its texts.
  const char* StoreText(std::string_view text);
  // What a free-standing line owns, kept in a table aside: files hold
  // millions of lines, and only a few lines stand free.
  TkvOwnLineStorage& Own();

  TkvPasToken* FTokens = nullptr;
  const char* FText = "";
  uint32_t FTokenCount = 0;
  uint32_t FTextLength = 0;
};

// Files hold millions of lines.
static_assert(sizeof(TkvPasLine) == 48);

// A file's lines in order, 4 bytes a line.
using TkvLineList = std::vector<TkvBulkPointer<TkvPasLine>>;

}  // namespace korvane

namespace korvane {

std::string_view OwnTokenText(const TkvPasToken* token);

inline std::string_view TkvPasToken::FullText() const {
  if (FOwnText) return OwnTokenText(this);
  if (!Line) return {};
  std::string_view line = Line->FullTextView();
  uint32_t end = this + 1 != Line->end() ? this[1].FTextOffset : uint32_t(line.size());
  return line.substr(FTextOffset, end - FTextOffset);
}

inline uint32_t TkvPasToken::PosInLine() const {
  return uint32_t(this - Line->begin());
}

inline int32_t TkvPasToken::Index() const {
  return Line ? Line->FFirstIndex + int32_t(PosInLine()) : -1;
}

}  // namespace korvane
