#include "grid/region_flags.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "helper/log.hpp"
#include "parsers/parser_error.hpp"

namespace vantor::parsers::gocad {

namespace {

constexpr const char* kTarget = "orvela_parsers::gocad::grid_helper";

using vantor::geometry::RegionFlags;
using RegionFlagsResult = vantor::helper::Result<std::optional<RegionFlags>>;

RegionFlagsResult ignored(const std::string& why) {
  VANTOR_WARN(kTarget, "Region flags ignored: " << why);
  return std::optional<RegionFlags>();
}

}  // namespace

vantor::helper::Result<RegionFlags> read_region_flags(
    const SideFile& file, std::span<const std::pair<std::string, std::int64_t>> regions,
    std::uint64_t array_length, std::uint64_t esize) {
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

  // Expected byte total, saturating: a huge declared length only means "read to the end".
  const std::uint64_t total_expected =
      array_length > std::numeric_limits<std::uint64_t>::max() / esize
          ? std::numeric_limits<std::uint64_t>::max()
          : array_length * esize;
  // Straight into the result, as far as the file goes: memory follows what the file holds, not
  // what it declares, and a short file ends in one zero-padded element.
  const auto wanted = static_cast<std::size_t>(std::min(total_expected, file.size()));
  const auto whole = [&flags](std::size_t bytes) {
    return (bytes + flags.esize - 1) / flags.esize * flags.esize;
  };
  flags.data.resize(whole(wanted));
  VANTOR_TRY(const std::size_t got, file.read_at(std::span(flags.data.data(), wanted), 0));
  flags.data.resize(whole(got));
  return flags;
}

RegionFlagsResult read_grid_region_flags(const GocadGeomInfo& info, const SideFileFolder& dir) {
  VANTOR_TRY(const bool has_regions, info.has_regions());
  if (!has_regions) return std::optional<RegionFlags>();
  const std::int64_t esize = *info.flags_esize;
  const std::int64_t bits = *info.flags_bit_length;
  const std::int64_t length = *info.flags_array_length;
  const std::int64_t offset = *info.flags_offset;
  if (esize <= 0 || static_cast<std::uint64_t>(esize) > kRegionFlagsBlock || bits <= 0 ||
      static_cast<std::uint64_t>(bits) > 8 * static_cast<std::uint64_t>(esize) || length < 0 ||
      offset < 0) {
    return ignored("element size " + std::to_string(esize) + ", bit length " +
                   std::to_string(bits) + ", array length " + std::to_string(length) + ", offset " +
                   std::to_string(offset));
  }
  // Opening it as a side file checks where it lies, that it is a regular file and that it holds
  // the offset. Its own warning for a missing file is replaced by the one below.
  auto file = [&] {
    vantor::helper::log::EventList quiet;
    const vantor::helper::log::ScopedCapture capture(quiet);
    return SideFile::open(dir, *info.region_flags_file, static_cast<std::uint64_t>(offset));
  }();
  if (!file) {
    if (file.error().is(ParserError::Kind::SideFileOutsideInput)) return std::move(file).error();
    return ignored(file.error().display());
  }
  const std::uint64_t elements = file->size() / static_cast<std::uint64_t>(esize);
  if (elements < static_cast<std::uint64_t>(length)) {
    return ignored(file->label() + " holds " + std::to_string(elements) + " elements of " +
                   std::to_string(esize) + " bytes from offset " + std::to_string(offset) + ", " +
                   std::to_string(length) + " declared");
  }
  auto flags = read_region_flags(*file, info.regions, static_cast<std::uint64_t>(length),
                                 static_cast<std::uint64_t>(esize));
  if (!flags) return ignored(file->label() + ": " + flags.error().display());
  return std::optional<RegionFlags>(std::move(flags).value());
}

}  // namespace vantor::parsers::gocad
