#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/geometry_header.hpp"
#include "geometry/grid/regular_grid.hpp"
#include "geometry/grid/s_grid.hpp"
#include "geometry/primitive_based.hpp"

namespace vantor::geometry {

class Geometry;

// An ordered list of part geometries (none of them a Collection or Subdivided) with a common
// part that serves as the template for new parts.
struct Collection {
  std::vector<Geometry> parts;
  GeometryHeader header;
};

// Same content as Collection; no reader of ours makes one.
struct Subdivided {
  std::vector<Geometry> parts;
  GeometryHeader header;
};

// The eleven kinds in their fixed order; the number is used wherever a kind is stored.
enum class GeometryKind : unsigned char {
  PointSet,
  Tin,
  MultiLine,
  Tetrahedral,
  Voxet,
  SGrid,
  ElevationGrid,
  LineSet,
  PlainVoxet,
  Subdivided,
  Collection,
};

// "PointSet", "Tin", ... as the kinds are named.
std::string_view kind_name(GeometryKind kind);

// A geometry of one of the eleven kinds; a plain owned value.
class Geometry {
 public:
  using Variant = std::variant<PointSet, Tin, MultiLine, Tetrahedral, Voxet, SGrid, ElevationGrid,
                               LineSet, PlainVoxet, Subdivided, Collection>;

  // Any kind converts into a Geometry.
  template <class Kind>

  requires std::is_constructible_v<Variant, Kind&&> Geometry(Kind&& kind)
      : value_(std::forward<Kind>(kind)) {}  // NOLINT

  GeometryKind kind() const { return static_cast<GeometryKind>(value_.index()); }

  // The common part of whichever kind this is.
  GeometryHeader& header();

  const GeometryHeader& header() const;

  const std::string& name() const { return header().name; }

  // The vertex list of a primitive-based kind, nullptr for the others.
  const std::vector<Point>* vertices() const;

  // The held kind, or nullptr when it is another one.
  template <class Kind>
  Kind* get_if() {
    return std::get_if<Kind>(&value_);
  }

  template <class Kind>
  const Kind* get_if() const {
    return std::get_if<Kind>(&value_);
  }

  Variant& value() { return value_; }

  const Variant& value() const { return value_; }

 private:
  Variant value_;
};

}  // namespace vantor::geometry
