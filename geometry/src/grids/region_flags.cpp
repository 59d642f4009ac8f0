#include "geometry/region_flags.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <system_error>

#include "geometry/geometry_error.hpp"

namespace vantor::geometry {

namespace {

// Up-front reservation for the declared byte total; a larger file still fits, by growth.
constexpr std::uint64_t kMaxReserve = std::uint64_t{64} << 20;

}  // namespace

vantor::helper::Result<void> RegionFlags::append(std::span<const std::uint8_t> bytes) {
  if (esize == 0 || bytes.size() % esize != 0) return GeometryError::InvalidRegionFlags();
  data.insert(data.end(), bytes.begin(), bytes.end());
  return {};
}

vantor::helper::Result<RegionFlags> read_region_flags(
    std::istream& file, std::span<const std::pair<std::string, std::int64_t>> regions,
    std::uint64_t array_length, std::uint64_t esize, std::optional<std::uint64_t> offset) {
  if (esize == 0 || esize > kRegionFlagsBlock) {
    return vantor::helper::ErrorReport::message(
        "Region flags element size " + std::to_string(esize) + " does not fit the read block of " +
        std::to_string(kRegionFlagsBlock) + " bytes");
  }
  RegionFlags flags;
  flags.esize = static_cast<std::size_t>(esize);

  std::vector<std::size_t> order(regions.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return regions[a].second < regions[b].second;
  });
  flags.names.reserve(order.size());
  for (std::size_t i : order) flags.names.push_back(regions[i].first);

  if (offset) {
    if (*offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max()) ||
        !file.seekg(static_cast<std::streamoff>(*offset), std::ios::beg)) {
      return vantor::helper::ErrorReport::io(std::make_error_code(std::errc::invalid_seek));
    }
  }

  // Expected byte total, saturating: a huge declared length only means "read to the end".
  const std::uint64_t total_expected =
      array_length > std::numeric_limits<std::uint64_t>::max() / esize
          ? std::numeric_limits<std::uint64_t>::max()
          : array_length * esize;
  flags.data.reserve(static_cast<std::size_t>(std::min(total_expected, kMaxReserve)));

  const std::size_t block = kRegionFlagsBlock - kRegionFlagsBlock % flags.esize;
  std::vector<std::uint8_t> buffer(block);
  std::uint64_t total = 0;
  while (true) {
    file.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(block));
    if (file.bad())
      return vantor::helper::ErrorReport::io(std::make_error_code(std::errc::io_error));
    const std::size_t n = static_cast<std::size_t>(file.gcount());
    total += n;
    if (n == block && total < total_expected) {
      VANTOR_TRY_VOID(flags.append(buffer));
      continue;
    }
    // Last block: never take more than the declared total, then pad to whole elements.
    std::size_t take = n;
    if (total > total_expected) take -= static_cast<std::size_t>(total - total_expected);
    const std::size_t padded = (take + flags.esize - 1) / flags.esize * flags.esize;
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(take),
              buffer.begin() + static_cast<std::ptrdiff_t>(padded), std::uint8_t{0});
    VANTOR_TRY_VOID(flags.append(std::span<const std::uint8_t>(buffer.data(), padded)));
    break;
  }
  return flags;
}

}  // namespace vantor::geometry
