#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

  // Copies the text of coordinate `axis` (0 x, 1 y, 2 z) of point `k` to p and returns its end.
  char* put(char* p, std::size_t k, int axis) const {
    const Block& block = blocks_[k / kBlockPoints];
    const std::size_t at = 3 * (k % kBlockPoints) + static_cast<std::size_t>(axis);
    const std::uint32_t begin = at == 0 ? 0 : block.ends[at - 1];
    const std::uint32_t end = block.ends[at];
    std::memcpy(p, block.text.data() + begin, end - begin);
    return p + (end - begin);
  }

  // The same text with the opposite sign: what the number's negation is written as ("NaN" has
  // no sign).
  char* put_negated(char* p, std::size_t k, int axis) const {
    const Block& block = blocks_[k / kBlockPoints];
    const std::size_t at = 3 * (k % kBlockPoints) + static_cast<std::size_t>(axis);
    std::uint32_t begin = at == 0 ? 0 : block.ends[at - 1];
    const std::uint32_t end = block.ends[at];
    const char* text = block.text.data();
    if (text[begin] == '-') {
      ++begin;
    } else if (text[begin] != 'N') {
      *p++ = '-';
    }
    std::memcpy(p, text + begin, end - begin);
    return p + (end - begin);
  }

 private:
  static constexpr std::size_t kBlockPoints = std::size_t{1} << 15;

  struct Block {
    std::vector<char> text;
    std::vector<std::uint32_t> ends;  // per point, the end of each coordinate's text
  };

  const vantor::geometry::Point* points_;
  std::size_t size_;
  std::vector<Block> blocks_;
};

}  // namespace vantor::writers::writer_helper
