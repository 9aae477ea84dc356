/*
 * Keeps texts at fixed addresses until Release frees their blocks: short ones are packed one
 * behind the other in a shared block, longer ones get a block each.
 */
#include "pascal/source/TokenStore.h"

#include <cstring>

namespace korvane {

char* TextArena::Buffer(size_t size) {
  blocks_.push_back(AllocateBulk(size));
  return static_cast<char*>(blocks_.back().data);
}

const char* TextArena::Store(std::string_view text) {
  if (text.empty()) return "";
  // With 4096-byte blocks, 1025 bytes get their own buffer and leave the shared cursor alone.
  if (text.size() > kBlockSize / 4) {
    char* own = Buffer(text.size());
    std::memcpy(own, text.data(), text.size());
    return own;
  }
  // Gives up at most 1023 bytes.
  if (left_ < text.size()) {
    cursor_ = Buffer(kBlockSize);
    left_ = kBlockSize;
  }
  char* p = cursor_;
  std::memcpy(p, text.data(), text.size());
  cursor_ += text.size();
  left_ -= text.size();
  return p;
}

void TextArena::Adopt(TextArena& other) {
  blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
  other.blocks_.clear();
  other.cursor_ = nullptr;
  other.left_ = 0;
}

void TextArena::Release() {
  for (const BulkBlock& b : blocks_) ReleaseBulk(b);
  blocks_.clear();
  cursor_ = nullptr;
  left_ = 0;
}

}  // namespace korvane
