/*
 * Builds the errors of the geometry code, pairing a Kind with a finished message. Factories
 * without parameters use fixed text; those that take details write them into the message at once.
 * The factories check nothing themselves: the caller has already found the failure.
 */
#include "geometry/geometry_error.hpp"

#include <string>

namespace vantor::geometry {

GeometryError GeometryError::PropertyTypeMismatch() {
  return GeometryError(Kind::PropertyTypeMismatch, "Mismatch between property type and values");
}

GeometryError GeometryError::StreamExhausted() {
  return GeometryError(Kind::StreamExhausted, "Try to pull an already exhausted stream again");
}

// The limit of 3 is only text here, so it must agree with the check made by whoever raises the
// error.
GeometryError GeometryError::NotEnoughPointsForConcaveHull() {
  return GeometryError(Kind::NotEnoughPointsForConcaveHull,
                       "Cannot calculate the concave hull for less than 3 vertices");
}

GeometryError GeometryError::PropertyNotFound() {
  return GeometryError(Kind::PropertyNotFound, "Desired property was not found");
}

GeometryError GeometryError::NamedPropertyNotFound(std::string_view name) {
  std::string text = "Property by the name of \"";
  // append takes a string_view directly, whereas `+` between a std::string and a string_view does
  // not compile before C++26.
  text.append(name).append("\" not found.");
  return GeometryError(Kind::NamedPropertyNotFound, std::move(text));
}

GeometryError GeometryError::BrokenConcaveHull() {
  return GeometryError(Kind::BrokenConcaveHull,
                       "Was not able to calculate the geometry hull of this object.");
}

GeometryError GeometryError::NoPartsForCollection(std::string_view feature_name,
                                                  std::int64_t feature_id) {
  std::string text =
      "At least one tile is required to create the collection from parts for geometry \"";
  // The id goes inside the quotes: name Fault and id 7 end the message with "Fault (7)".
  text.append(feature_name).append(" (").append(std::to_string(feature_id)).append(")\".");
  return GeometryError(Kind::NoPartsForCollection, std::move(text));
}

GeometryError GeometryError::EmptyCollection() {
  return GeometryError(Kind::EmptyCollection, "The collection is empty.");
}

GeometryError GeometryError::InvalidRegionFlags() {
  return GeometryError(Kind::InvalidRegionFlags, "Voxet Region Flags data is corrupt.");
}

GeometryError GeometryError::InvalidGridOrientation(const std::array<Vec3u, 3>&) {
  return GeometryError(Kind::InvalidGridOrientation,
                       "Parallel vectors are not valid to describe a Grid.");
}

GeometryError GeometryError::InvalidSGrid(std::string_view msg) {
  std::string text = "Invalid SGrid: ";
  text.append(msg);
  return GeometryError(Kind::InvalidSGrid, std::move(text));
}

GeometryError GeometryError::InvalidSGridPropertyOutputType() {
  // Adjacent literals are joined without a separator, so the space at the end of the first one is
  // needed. The same holds in NormalizedZeroNormal.
  return GeometryError(Kind::InvalidSGridPropertyOutputType,
                       "It is currently not possible to create this output for point-based "
                       "properties.");
}

GeometryError GeometryError::InvalidElevationGrid(std::string_view msg) {
  std::string text = "Voxet is not a valid elevation grid (";
  // `msg` lands inside parentheses, so it reads best as a short phrase without a full stop.
  text.append(msg).append(")");
  return GeometryError(Kind::InvalidElevationGrid, std::move(text));
}

// Color::from_hex uses this both for a wrong length and for bad characters, so the message quotes
// the whole input instead of naming the cause.
GeometryError GeometryError::InvalidHex(std::string_view hex) {
  std::string text = "Invalid hex code: ";
  text.append(hex);
  return GeometryError(Kind::InvalidHex, std::move(text));
}

// The index is printed as given, with no offset; whether lines count from 0 or 1 is up to the
// caller.
GeometryError GeometryError::InvalidGeologicalProfile(std::uint64_t line_idx,
                                                      std::string_view msg) {
  std::string text = "Invalid geological profile line ";
  text.append(std::to_string(line_idx)).append(": ").append(msg);
  return GeometryError(Kind::InvalidGeologicalProfile, std::move(text));
}

GeometryError GeometryError::NormalizedZeroNormal() {
  return GeometryError(Kind::NormalizedZeroNormal,
                       "Tried to normalize a zero normal. This might indicate that a geometry "
                       "contains alternating normals");
}

// The message takes two lines: the triangle itself, then a tab-indented, bracketed list of the
// three points in the order passed.
GeometryError GeometryError::DegeneratedTriangle(const Triangle& broken,
                                                 const std::array<Point, 3>& vertices) {
  std::string text = "Encountered a degenerated triangle: ";
  text.append(debug_string(broken)).append("\n\t [");
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    // Putting the separator before each point but the first avoids a trailing comma.
    if (i > 0) text.append(", ");
    text.append(debug_string(vertices[i]));
  }
  text.append("]");
  return GeometryError(Kind::DegeneratedTriangle, std::move(text));
}

}  // namespace vantor::geometry
