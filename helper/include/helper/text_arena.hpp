#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace vantor::helper {

// Many short texts kept side by side in large blocks, for tables of a million names where a
// std::string each would cost more than the names. A text never moves once added (blocks are
// only ever added, and moving the arena moves the blocks' ownership, not their bytes), so the
// views it hands out stay valid for the arena's life.
class TextArena {
 public:
  TextArena() = default;
  TextArena(TextArena&&) noexcept = default;
  TextArena& operator=(TextArena&&) noexcept = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // A copy of `text` inside the arena.
  std::string_view add(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > left_) {
      // A long text gets a block of its own; the current block stays open for short ones.
      const std::size_t size = std::max(text.size(), kBlock);
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
      if (size == kBlock) {
        at_ = blocks_.back().get();
        left_ = kBlock;
      } else {
        std::memcpy(blocks_.back().get(), text.data(), text.size());
        return {blocks_.back().get(), text.size()};
      }
    }
    char* copy = at_;
    std::memcpy(copy, text.data(), text.size());
    at_ += text.size();
    left_ -= text.size();
    return {copy, text.size()};
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{64} << 10;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* at_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace vantor::helper
