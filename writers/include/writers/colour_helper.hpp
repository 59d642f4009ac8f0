#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/color.hpp"
#include "geometry/metadata.hpp"
#include "geometry/primitives.hpp"
#include "helper/result.hpp"

namespace vantor::writers::writer_helper::colour_helper {

// Which metadata colour a caller prefers: Feature is the key "Color", Constrained "m_coc".
enum class ColorSource : unsigned char { Feature, Constrained };

// "Feature" or "Constrained".
std::string_view debug_name(ColorSource source);

// Light grey (a 1, r g b 0.8) for geometries without a colour in their metadata.
inline constexpr vantor::geometry::Color kFallbackColor{1.0f, 0.8f, 0.8f, 0.8f};

// The first Color value under the preferred key, else under the other key, else the fallback
// grey. Never fails; the colour is returned exactly as stored.
vantor::geometry::Color pick_preferred_color(const vantor::geometry::Metadata& metadata,
                                             ColorSource preferred_color);

// A unit vertex normal, or (0, 0, 0) where a lenient computation found none.
struct VertexNormal {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const VertexNormal&, const VertexNormal&) = default;
};

// The triangles around each vertex, in stored triangle order (a triangle naming a vertex twice
// is listed twice): triangles_of(i) for vertex i.
struct VertexTriangles {
  std::vector<std::size_t> offsets;    // vertex count + 1 entries
  std::vector<std::size_t> triangles;  // three entries per triangle

  std::span<const std::size_t> triangles_of(std::size_t vertex) const {
    return std::span(triangles).subspan(offsets[vertex], offsets[vertex + 1] - offsets[vertex]);
  }
};

struct VertexNormals {
  std::vector<VertexNormal> normals;  // one per vertex, in vertex order
  VertexTriangles vertex_triangles;
};

// Area-weighted vertex normals of a triangle mesh. Strict mode fails with
// GeometryError::DegeneratedTriangle on the first near-zero face normal met and with
// NormalizedZeroNormal on the first vertex whose summed normal is near zero (every vertex used by
// no triangle); lenient mode skips such faces and records (0, 0, 0). Indices must be in range.
vantor::helper::Result<VertexNormals> vertex_normals(
    std::span<const vantor::geometry::Point> vertices,
    std::span<const vantor::geometry::Triangle> triangles, bool strict);

}  // namespace vantor::writers::writer_helper::colour_helper
