#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

#include "args.hpp"
#include "geometry/extent.hpp"
#include "geometry/geometry.hpp"
#include "helper/result.hpp"

namespace vantor {

// With --mesh-lines and no --line-radius, markers take 0.5 % of the diagonal of their object's
// lines and points. An object whose lines and points all lie on one point (a well collar, a
// VSet of one point) would get markers 1 unit wide, lost at the scale of a survey: its markers
// take the size of its layer instead, the box around every converted object of the same folder.
// That box is known only once the walk is over, so such an object is written at its turn as
// before, and written again then.

// True when the run sizes markers this way.
bool sizes_markers_by_layer(const Args& args);

// True when `geometry` (prepared for colouring, before its phone step) holds lines or points and
// they all lie on one point.
bool takes_layer_size(const vantor::geometry::Geometry& geometry);

// An object written with markers 1 unit wide that takes its layer's size.
struct LateMarkers {
  // The layer: path_key of the folder of its input file.
  std::string layer;
  // For the line of a failed rewrite: the input file, and the object's name when the file holds
  // several objects.
  std::filesystem::path file;
  std::string object_name;
  // Writes the object again with markers of this radius over the files of its turn; a failure
  // leaves those files as they were.
  std::function<vantor::helper::Result<void>(double)> rewrite;
};

// The layers' boxes and the objects waiting for them.
struct LayerMarkers {
  // By layer (path_key of its folder): the box around its committed objects as read.
  std::unordered_map<std::string, vantor::geometry::Extent> boxes;
  std::vector<LateMarkers> late;
  // Objects that kept markers 1 unit wide after a failed rewrite (--keep-going).
  std::int64_t left_small = 0;

  // Widens the box of `layer` to hold `box`; the result does not depend on the order of calls.
  void widen(const std::string& layer, const vantor::geometry::Extent& box);

  // Rewrites each late object, in commit order, with markers of line_radius_for(its layer's
  // box); one whose layer has no extent keeps its files, which have that size already. Fails
  // with the first failure. With `keep_going` a failed object keeps the files of its turn
  // instead: `Markers of <file>[ (<object>)] stay 1 unit wide: "<message>"` on `errors`, and
  // counted in left_small. Fails too for a file name that is not valid UTF-8 (path_text).
  vantor::helper::Result<void> rewrite_late(bool keep_going, std::ostream& errors);
};

}  // namespace vantor
