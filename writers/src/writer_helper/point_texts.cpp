#include "writer_helper/point_texts.hpp"

#include <cstring>
#include <memory>

#include "helper/numbers.hpp"

namespace vantor::writers::writer_helper {

namespace numbers = vantor::helper::numbers;

PointTexts::PointTexts(std::span<const vantor::geometry::Point> points,
                       vantor::helper::ThreadPool* pool)
    : points_(points.data()),
      size_(points.size()),
      blocks_((points.size() + kBlockPoints - 1) / kBlockPoints) {
  vantor::helper::for_each_index(pool, blocks_.size(), [&](std::size_t b) {
    Block& block = blocks_[b];
    const auto first = points.begin() + static_cast<std::ptrdiff_t>(b * kBlockPoints);
    const std::size_t count = std::min(kBlockPoints, points.size() - b * kBlockPoints);
    // Sized for the usual coordinates of a projected system, grown when longer ones come;
    // every number is written in place, with room for the longest and the spare copy bytes.
    constexpr std::size_t kRoom = numbers::kMaxF64Chars + kCopyBytes;
    std::size_t capacity = count * 3 * 16 + kRoom;
    block.text = std::make_unique_for_overwrite<char[]>(capacity);
    block.ends.resize(3 * count);
    std::size_t used = 0;
    for (std::size_t i = 0; i < 3 * count; ++i) {
      if (capacity - used < kRoom) {
        auto grown = std::make_unique_for_overwrite<char[]>(2 * capacity);
        std::memcpy(grown.get(), block.text.get(), used);
        block.text = std::move(grown);
        capacity *= 2;
      }
      const vantor::geometry::Point& point = first[static_cast<std::ptrdiff_t>(i / 3)];
      const double value = i % 3 == 0 ? point.x : i % 3 == 1 ? point.y : point.z;
      char* const start = block.text.get() + used;
      used += static_cast<std::size_t>(numbers::write_f64(start, value) - start);
      block.ends[i] = static_cast<std::uint32_t>(used);
    }
    // The spare bytes after the last text are read by the fixed-size copies: give them a value.
    std::memset(block.text.get() + used, 0, kCopyBytes);
  });
}

}  // namespace vantor::writers::writer_helper
