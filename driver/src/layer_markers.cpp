/*
 * Gathers one box per layer as objects are committed, then uses it to size the markers of objects
 * that are a single point. rewrite_late has to come after the last widen, since a later object can
 * still enlarge a box.
 */
#include "layer_markers.hpp"

#include <ostream>
#include <utility>

#include "geometry/phone/line_mesh.hpp"
#include "helper/quote.hpp"
#include "path_text.hpp"

namespace vantor {

using vantor::helper::Result;

// The negated test also counts a NaN radius as not given.
bool sizes_markers_by_layer(const Args& args) { return args.mesh_lines && !(args.line_radius > 0); }

bool takes_layer_size(const vantor::geometry::Geometry& geometry) {
  const auto box = vantor::geometry::line_extent(geometry);
  return box && box->min == box->max;
}

void LayerMarkers::widen(const std::string& layer, const vantor::geometry::Extent& box) {
  // try_emplace leaves an existing box untouched, so only then are the two corners merged in.
  const auto [it, fresh] = boxes.try_emplace(layer, box);
  if (fresh) return;
  it->second.include(box.min);
  it->second.include(box.max);
}

Result<void> LayerMarkers::rewrite_late(bool keep_going, std::ostream& errors) {
  // Each object lets its geometry go once it is rewritten.
  std::vector<LateMarkers> waiting = std::exchange(late, {});
  // The member list is already empty here: after an early return, a second call finds nothing to
  // rewrite.
  for (LateMarkers& object : waiting) {
    const auto box = boxes.find(object.layer);
    const double radius = vantor::geometry::line_radius_for(
        box == boxes.end() ? std::nullopt : std::optional(box->second));
    // Its own box, a single point, gave it markers of that size at its turn already.
    if (radius == vantor::geometry::line_radius_for(std::nullopt)) continue;
    const Result<void> rewritten = std::exchange(object.rewrite, nullptr)(radius);
    if (rewritten) continue;
    if (!keep_going) return rewritten;
    VANTOR_TRY(const std::string path, path_text(object.file));
    errors << "Markers of " << path;
    if (!object.object_name.empty()) errors << " (" << object.object_name << ')';
    errors << " stay 1 unit wide: " << vantor::helper::quote_text(rewritten.error().display())
           << '\n';
    ++left_small;
  }
  return {};
}

}  // namespace vantor
