/*
 * Carries a failure as a kind, for code to branch on, together with a finished message for people
 * to read. The static factories are the way to make an error from its parts, because the
 * constructor is private. Arguments such as a name or a line index are not kept as fields, so code
 * further up has just the kind and the text.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/primitives.hpp"
#include "geometry/vec3u.hpp"
#include "helper/error_report.hpp"

namespace vantor::geometry {

// Errors of the geometry model and its conversions. Each factory composes the display text.
class GeometryError {
 public:
  // A new enumerator also needs a factory, since outside code cannot pair a kind with a text
  // itself.
  enum class Kind : unsigned char {
    PropertyTypeMismatch,
    StreamExhausted,
    NotEnoughPointsForConcaveHull,
    PropertyNotFound,
    NamedPropertyNotFound,
    BrokenConcaveHull,
    NoPartsForCollection,
    EmptyCollection,
    InvalidRegionFlags,
    InvalidGridOrientation,
    InvalidSGrid,
    InvalidSGridPropertyOutputType,
    InvalidElevationGrid,
    InvalidHex,
    InvalidGeologicalProfile,
    NormalizedZeroNormal,
    DegeneratedTriangle,
  };
  static constexpr vantor::helper::ErrorDomain kDomain = vantor::helper::ErrorDomain::Geometry;

  static GeometryError PropertyTypeMismatch();
  static GeometryError StreamExhausted();
  static GeometryError NotEnoughPointsForConcaveHull();
  static GeometryError PropertyNotFound();
  // The error stores an owning string and no view, so `name` need only outlive this call.
  static GeometryError NamedPropertyNotFound(std::string_view name);
  static GeometryError BrokenConcaveHull();
  static GeometryError NoPartsForCollection(std::string_view feature_name, std::int64_t feature_id);
  static GeometryError EmptyCollection();
  static GeometryError InvalidRegionFlags();
  // The axis vectors are not part of the message.
  static GeometryError InvalidGridOrientation(const std::array<Vec3u, 3>& axis);
  static GeometryError InvalidSGrid(std::string_view msg);
  static GeometryError InvalidSGridPropertyOutputType();
  static GeometryError InvalidElevationGrid(std::string_view msg);
  static GeometryError InvalidHex(std::string_view hex);
  static GeometryError InvalidGeologicalProfile(std::uint64_t line_idx, std::string_view msg);
  static GeometryError NormalizedZeroNormal();
  static GeometryError DegeneratedTriangle(const Triangle& broken,
                                           const std::array<Point, 3>& vertices);

  Kind kind() const { return kind_; }

  // The reference points into this error; copy the text if it must outlive it.
  const std::string& display() const { return text_; }

 private:
  GeometryError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

// Argument-dependent lookup finds this from a bare kind, without qualification. The value is
// ignored because all kinds share one domain, which must stay equal to `kDomain`.
constexpr vantor::helper::ErrorDomain domain_of(GeometryError::Kind) {
  return vantor::helper::ErrorDomain::Geometry;
}

}  // namespace vantor::geometry
