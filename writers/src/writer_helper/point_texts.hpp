#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/primitives.hpp"
#include "helper/thread_pool.hpp"

// The coordinates of a list of points as text, formatted once and copied by every writer of an
// object that writes them (USD and OBJ both write each vertex's numbers, in their own order and
// signs). Formatting a coordinate costs several times more than copying its text.
namespace vantor::writers::writer_helper {

class PointTexts {
 public:
  // Lists longer than this are formatted by each writer again: the texts take about 60 bytes a
  // point, and sharing them must not raise a run's peak memory much.
  static constexpr std::size_t kMaxPoints = std::size_t{1} << 20;

  // The texts of x, y and z of every point, formatted in blocks on `pool` (null: here).
  PointTexts(std::span<const vantor::geometry::Point> points, vantor::helper::ThreadPool* pool);

  const vantor::geometry::Point* points() const { return points_; }

  std::size_t size() const { return size_; }

  // Copies the text of coordinate `axis` (0 x, 1 y, 2 z) of point `k` to p and returns its end;
  // writes up to kCopyBytes past p for a short text (the room reserved for a number is larger).
  char* put(char* p, std::size_t k, int axis) const {
    const auto [text, size] = find(k, axis);
    copy(p, text, size);
    return p + size;
  }

  // The same text with the opposite sign: what the number's negation is written as ("NaN" has
  // no sign).
  char* put_negated(char* p, std::size_t k, int axis) const {
    auto [text, size] = find(k, axis);
    if (*text == '-') {
      ++text;
      --size;
    } else if (*text != 'N') {
      *p++ = '-';
    }
    copy(p, text, size);
    return p + size;
  }

  // Bytes copied at once for a text that short; each block's text is followed by as many spare
  // bytes.
  static constexpr std::size_t kCopyBytes = 32;

 private:
  static constexpr std::size_t kBlockPoints = std::size_t{1} << 15;

  struct Block {
    std::unique_ptr<char[]> text;
    std::vector<std::uint32_t> ends;  // per point, the end of each coordinate's text
  };

  struct Found {
    const char* text;
    std::size_t size;
  };

  Found find(std::size_t k, int axis) const {
    const Block& block = blocks_[k / kBlockPoints];
    const std::size_t at = 3 * (k % kBlockPoints) + static_cast<std::size_t>(axis);
    const std::uint32_t begin = at == 0 ? 0 : block.ends[at - 1];
    return {block.text.get() + begin, block.ends[at] - begin};
  }

  static void copy(char* p, const char* text, std::size_t size) {
    if (size <= kCopyBytes) {
      std::memcpy(p, text, kCopyBytes);
    } else {
      std::memcpy(p, text, size);
    }
  }

  const vantor::geometry::Point* points_;
  std::size_t size_;
  std::vector<Block> blocks_;
};

}  // namespace vantor::writers::writer_helper
