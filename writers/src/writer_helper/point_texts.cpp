#include "writer_helper/point_texts.hpp"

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
    // Room for the usual coordinates of a projected system; longer ones grow the text.
    block.text.reserve(count * 3 * 16);
    block.ends.reserve(3 * count);
    char number[numbers::kMaxF64Chars];
    for (std::size_t i = 0; i < count; ++i) {
      const vantor::geometry::Point& point = first[static_cast<std::ptrdiff_t>(i)];
      for (const double value : {point.x, point.y, point.z}) {
        block.text.insert(block.text.end(), number, numbers::write_f64(number, value));
        block.ends.push_back(static_cast<std::uint32_t>(block.text.size()));
      }
    }
  });
}

}  // namespace vantor::writers::writer_helper
