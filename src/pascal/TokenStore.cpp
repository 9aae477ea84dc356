/*
 * Packs short texts one after another into shared 64 KB blocks and gives long texts and adopted
 * buffers a block of their own.
 */
#include "pascal/TokenStore.h"

#include <cstring>

namespace korvane {

const char* TextArena::Adopt(std::unique_ptr<char[]> buffer) {
  const char* p = buffer.get();
  blocks_.push_back(std::move(buffer));
  return p;
}

const char* TextArena::Store(std::string_view text) {
  if (text.empty()) return "";
  if (text.size() > kBlockSize / 4) {
    auto own = std::make_unique<char[]>(text.size());
    std::memcpy(own.get(), text.data(), text.size());
    return Adopt(std::move(own));
  }
  // A text over 16384 bytes never gets here, so a new block has room, and the unused tail of the
  // old one is given up.
  if (left_ < text.size()) {
    blocks_.push_back(std::make_unique<char[]>(kBlockSize));
    cursor_ = blocks_.back().get();
    left_ = kBlockSize;
  }
  char* p = cursor_;
  std::memcpy(p, text.data(), text.size());
  cursor_ += text.size();
  left_ -= text.size();
  return p;
}

void TextArena::Release() {
  blocks_.clear();
  cursor_ = nullptr;
  left_ = 0;
}

}  // namespace korvane
