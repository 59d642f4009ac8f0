/*
 * Gives uniform access to the kinds held in a Geometry: their names, headers and vertex lists. The
 * accessors visit the variant and choose at compile time by whether a kind has a `grid` or
 * `vertices` member, so they need no list of kinds.
 */
#include "geometry/geometry.hpp"

namespace vantor::geometry {

namespace {

// The common part of a kind; the grid kinds keep it inside their grid value.
template <class Kind>
auto& header_of(Kind& kind) {
  // `Kind` is deduced as const for a const argument, so both header() overloads share this
  // function.
  if constexpr (requires { kind.grid; }) {
    return kind.grid.header;
  } else {
    return kind.header;
  }
}

}  // namespace

std::string_view kind_name(GeometryKind kind) {
  switch (kind) {
    case GeometryKind::PointSet:
      return "PointSet";
    case GeometryKind::Tin:
      return "Tin";
    case GeometryKind::MultiLine:
      return "MultiLine";
    case GeometryKind::Tetrahedral:
      return "Tetrahedral";
    case GeometryKind::Voxet:
      return "Voxet";
    case GeometryKind::SGrid:
      return "SGrid";
    case GeometryKind::ElevationGrid:
      return "ElevationGrid";
    case GeometryKind::LineSet:
      return "LineSet";
    case GeometryKind::PlainVoxet:
      return "PlainVoxet";
    case GeometryKind::Subdivided:
      return "Subdivided";
    case GeometryKind::Collection:
      return "Collection";
  }
  return "?";
}

GeometryHeader& Geometry::header() {
  // The explicit reference return type matters: a plain lambda would return a copy of the header.
  return std::visit([](auto& kind) -> GeometryHeader& { return header_of(kind); }, value_);
}

const GeometryHeader& Geometry::header() const {
  return std::visit([](const auto& kind) -> const GeometryHeader& { return header_of(kind); },
                    value_);
}

// Null for kinds without a `vertices` member. Otherwise the pointer refers into this object and
// must not outlive it.
const std::vector<Point>* Geometry::vertices() const {
  return std::visit(
      [](const auto& kind) -> const std::vector<Point>* {
        if constexpr (requires { kind.vertices; }) {
          return &kind.vertices;
        } else {
          return nullptr;
        }
      },
      value_);
}

}  // namespace vantor::geometry
