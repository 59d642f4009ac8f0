#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "geometry/geometry.hpp"
#include "geometry/property/property.hpp"
#include "helper/result.hpp"
#include "helper/unreachable.hpp"

namespace vantor::geometry {

// The primitives of a concatenable kind (an empty list for PointSet, which has none).
template <class Kind>
auto& elements_of(Kind& geometry) {
  if constexpr (requires { geometry.triangles; }) {
    return geometry.triangles;
  } else if constexpr (requires { geometry.segments; }) {
    return geometry.segments;
  } else if constexpr (requires { geometry.tetrahedra; }) {
    return geometry.tetrahedra;
  } else {
    static const std::vector<Triangle> kNone;
    return kNone;
  }
}

// Several parts seen as the one geometry merging them gives, without copying any of them: the
// parts of the first part's kind in order (parts of other kinds are dropped, as in a merge),
// each with the offset its element indices get in the merged vertex list. The merged header is
// the first part's (name, metadata, feature_info, feature_flag); properties are merged apart.
// `Kind` is const-qualified for a view of parts that stay as they are.
template <class Kind>
struct MergedView {
  struct Part {
    Kind* geometry;
    std::size_t vertex_offset;
  };

  std::vector<Part> parts;
  std::size_t vertex_count = 0;
  std::size_t element_count = 0;

  const GeometryHeader& header() const { return parts.front().geometry->header; }
};

// The view of `parts` (a list or span of at least one part, the first of kind `Kind`).
template <class Kind, class Parts>
MergedView<Kind> merged_view(Parts&& parts) {
  MergedView<Kind> view;
  for (auto& part : parts) {
    Kind* geometry = part.template get_if<std::remove_const_t<Kind>>();
    if (geometry == nullptr) continue;
    view.parts.push_back({geometry, view.vertex_count});
    view.vertex_count += geometry->vertices.size();
    view.element_count += elements_of(*geometry).size();
  }
  return view;
}

// Fails as merging the view's properties would, comparing the columns by their shape only,
// so nothing large is copied.
template <class Kind>
helper::Result<void> check_merged_properties(const MergedView<Kind>& view) {
  PropertyAccumulator accumulator;
  for (const auto& part : view.parts) {
    std::vector<Property> shapes;
    shapes.reserve(part.geometry->header.properties.size());
    for (const Property& property : part.geometry->header.properties) {
      shapes.push_back(property.empty_like());
    }
    VANTOR_TRY_VOID(merge_properties(accumulator, std::move(shapes)));
  }
  return {};
}

// Calls `visit(MergedView<K>)` with K the first part's kind (const-qualified when `parts` is
// const) and returns its result. For two or more parts; a collection of grids (they come one to
// a collection) or a nested collection stops the process.
template <class Parts, class Visit>
decltype(auto) visit_merged(Parts& parts, Visit&& visit) {
  constexpr bool kConst = std::is_const_v<Parts>;
  const auto view_of = [&]<class Kind>() {
    using Viewed = std::conditional_t<kConst, const Kind, Kind>;
    return merged_view<Viewed>(parts);
  };
  switch (parts.front().kind()) {
    case GeometryKind::PointSet:
      return visit(view_of.template operator()<PointSet>());
    case GeometryKind::Tin:
      return visit(view_of.template operator()<Tin>());
    case GeometryKind::MultiLine:
      return visit(view_of.template operator()<MultiLine>());
    case GeometryKind::Tetrahedral:
      return visit(view_of.template operator()<Tetrahedral>());
    case GeometryKind::LineSet:
      return visit(view_of.template operator()<LineSet>());
    case GeometryKind::Voxet:
    case GeometryKind::SGrid:
    case GeometryKind::ElevationGrid:
    case GeometryKind::PlainVoxet:
      helper::unreachable("returned elsewhere if parts.len()==1");
    case GeometryKind::Subdivided:
    case GeometryKind::Collection:
      break;
  }
  helper::unreachable("nested collections are not supported");
}

}  // namespace vantor::geometry
