#include "geometry/region_flags.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <system_error>

#include "geometry/geometry_error.hpp"

namespace vantor::geometry {

namespace {

// Bytes from the current position to the end of `file`; none when the stream cannot tell.
std::optional<std::uint64_t> bytes_left(std::istream& file) {
  const std::streampos here = file.tellg();
  if (here < 0) return std::nullopt;
  file.seekg(0, std::ios::end);
  const std::streampos end = file.tellg();
  file.clear();
  file.seekg(here);
  if (!file || end < here) return std::nullopt;
  return static_cast<std::uint64_t>(end - here);
}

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
  // Memory follows what the file holds, not what it declares: the result is reserved and the
  // block buffer sized only as far as the file goes (a short file then reads as one last block,
  // exactly as through a full-size buffer).
  std::size_t block = kRegionFlagsBlock - kRegionFlagsBlock % flags.esize;
  if (const auto left = bytes_left(file)) {
    const std::uint64_t held = std::min(total_expected, *left + esize);
    flags.data.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(held, std::numeric_limits<std::size_t>::max())));
    // Whole elements covering one byte more than is left, so the last read comes up short.
    const std::uint64_t covering = (*left / esize + 1) * esize;
    block = static_cast<std::size_t>(std::min<std::uint64_t>(block, covering));
  }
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
