#include "grid/region_flags.hpp"

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <utility>

#include "helper/log.hpp"
#include "parsers/parser_error.hpp"

namespace vantor::parsers::gocad {

namespace {

constexpr const char* kTarget = "orvela_parsers::gocad::grid_helper";

using RegionFlagsResult = vantor::helper::Result<std::optional<vantor::geometry::RegionFlags>>;

RegionFlagsResult ignored(const std::string& why) {
  VANTOR_WARN(kTarget, "Region flags ignored: " << why);
  return std::optional<vantor::geometry::RegionFlags>();
}

}  // namespace

RegionFlagsResult read_grid_region_flags(const GocadGeomInfo& info, const SideFileFolder& dir) {
  VANTOR_TRY(const bool has_regions, info.has_regions());
  if (!has_regions) return std::optional<vantor::geometry::RegionFlags>();
  const std::int64_t esize = *info.flags_esize;
  const std::int64_t bits = *info.flags_bit_length;
  const std::int64_t length = *info.flags_array_length;
  const std::int64_t offset = *info.flags_offset;
  if (esize <= 0 || static_cast<std::uint64_t>(esize) > vantor::geometry::kRegionFlagsBlock ||
      bits <= 0 || static_cast<std::uint64_t>(bits) > 8 * static_cast<std::uint64_t>(esize) ||
      length < 0 || offset < 0) {
    return ignored("element size " + std::to_string(esize) + ", bit length " +
                   std::to_string(bits) + ", array length " + std::to_string(length) + ", offset " +
                   std::to_string(offset));
  }
  // Opening it as a side file checks where it lies, that it is a regular file and that it holds
  // the offset. Its own warning for a missing file is replaced by the one below.
  auto checked = [&] {
    vantor::helper::log::EventList quiet;
    const vantor::helper::log::ScopedCapture capture(quiet);
    return SideFile::open(dir, *info.region_flags_file, static_cast<std::uint64_t>(offset));
  }();
  if (!checked) {
    if (checked.error().is(ParserError::Kind::SideFileOutsideInput)) {
      return std::move(checked).error();
    }
    return ignored(checked.error().display());
  }
  const std::uint64_t elements = checked->size() / static_cast<std::uint64_t>(esize);
  if (elements < static_cast<std::uint64_t>(length)) {
    return ignored(checked->label() + " holds " + std::to_string(elements) + " elements of " +
                   std::to_string(esize) + " bytes from offset " + std::to_string(offset) + ", " +
                   std::to_string(length) + " declared");
  }
  std::ifstream file(checked->label(), std::ios::binary);
  if (!file) return ignored(checked->label() + " cannot be read");
  auto flags = vantor::geometry::read_region_flags(
      file, info.regions, static_cast<std::uint64_t>(length), static_cast<std::uint64_t>(esize),
      static_cast<std::uint64_t>(offset));
  if (!flags) return ignored(checked->label() + ": " + flags.error().display());
  return std::optional<vantor::geometry::RegionFlags>(std::move(flags).value());
}

}  // namespace vantor::parsers::gocad
