/*
 * Loads a grid's region flags in three stages: is the description complete, are its numbers
 * usable, and can the file be read. The first two stages end in an empty optional, so the object
 * still loads without flags, while the last one ends in an error.
 */
#include "grid_regions.hpp"

#include <fstream>
#include <string>

#include "helper/log.hpp"
#include "parsers/side_file.hpp"

namespace vantor::parsers::gocad {

vantor::helper::Result<std::optional<vantor::geometry::RegionFlags>> read_grid_region_flags(
    const GocadGeomInfo& info, const std::filesystem::path& dir) {
  // A true answer guarantees that every optional dereferenced below holds a value.
  VANTOR_TRY(const bool has_regions, info.has_regions());
  if (!has_regions) return std::optional<vantor::geometry::RegionFlags>();
  const std::int64_t esize = *info.flags_esize;
  // Negative numbers must be stopped before the casts to unsigned, where an offset of -1 would
  // turn into 18446744073709551615.
  if (esize <= 0 || static_cast<std::uint64_t>(esize) > vantor::geometry::kRegionFlagsBlock ||
      *info.flags_array_length < 0 || *info.flags_offset < 0) {
    VANTOR_WARN("orvela_parsers::gocad::grid_helper", "Region flags ignored: element size "
                                                          << esize << ", array length "
                                                          << *info.flags_array_length << ", offset "
                                                          << *info.flags_offset);
    return std::optional<vantor::geometry::RegionFlags>();
  }
  const auto offset = static_cast<std::uint64_t>(*info.flags_offset);
  // Opening it as a side file checks that it is a regular file holding the offset.
  VANTOR_TRY(const SideFile checked, SideFile::open(dir, *info.region_flags_file, offset));
  // This new stream starts at byte 0, so the offset is passed on to the reader as well.
  std::ifstream file(checked.label(), std::ios::binary);
  if (!file) return vantor::helper::ErrorReport::io(std::make_error_code(std::errc::io_error));
  VANTOR_TRY(vantor::geometry::RegionFlags flags,
             vantor::geometry::read_region_flags(
                 file, info.regions, static_cast<std::uint64_t>(*info.flags_array_length),
                 static_cast<std::uint64_t>(esize), offset));
  return std::optional<vantor::geometry::RegionFlags>(std::move(flags));
}

}  // namespace vantor::parsers::gocad
