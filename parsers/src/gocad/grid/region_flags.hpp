#pragma once

#include <optional>

#include "geometry/region_flags.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/geom_info.hpp"
#include "parsers/side_file.hpp"

namespace vantor::parsers::gocad {

// The region flags a grid header describes, read from their file in `dir`; none when the
// description is incomplete. Region flags never reach an output, so a problem with them leaves
// them out with one WARN and the grid converts: an element size of 0 or above 1 MiB, a bit length
// the element cannot hold, a negative length or offset, a missing file or one that is not a
// regular file, an offset beyond its end, a file that holds fewer bytes than declared, a read
// error. Fails only with ParserError::SideFileOutsideInput: a name outside the input folder
// fails the object, as for every side file.
vantor::helper::Result<std::optional<vantor::geometry::RegionFlags>> read_grid_region_flags(
    const GocadGeomInfo& info, const SideFileFolder& dir);

}  // namespace vantor::parsers::gocad
