/*
 * Picks one colour for an object from its metadata and computes a unit normal for each vertex of a
 * triangle mesh. The normals are built in two stages: a table is made that lists the triangles
 * around each vertex, then the face normals found through it are summed and scaled to length 1.
 * The table is returned with the normals, so a caller need not build it again.
 */
#include "writers/colour_helper.hpp"

#include <cmath>

#include "geometry/geometry_error.hpp"
#include "helper/log.hpp"
#include "helper/unreachable.hpp"

namespace vantor::writers::writer_helper::colour_helper {
namespace {

using vantor::geometry::Color;
using vantor::geometry::Point;
using vantor::geometry::PropertyName;
using vantor::geometry::Triangle;

constexpr const char* kTarget = "orvela_writers::writer_helper::colour_helper";

// Per-component near-zero threshold: the machine epsilon of 64-bit floats.
constexpr double kNearZero = 2.220446049250313e-16;

PropertyName key_of(ColorSource source) {
  return source == ColorSource::Feature ? PropertyName::color() : PropertyName::coc();
}

// A NaN component fails the comparison, so such a vector does not count as zero.
bool near_zero(const VertexNormal& v) {
  return std::fabs(v.x) < kNearZero && std::fabs(v.y) < kNearZero && std::fabs(v.z) < kNearZero;
}

// Cross product of the edges p0→p1 and p0→p2, left unnormalised: its length is twice the
// triangle's area, so larger faces weigh more in a vertex's sum. (0,0,0), (1,0,0), (0,1,0) give
// (0,0,1); swapping two corners flips the sign.
VertexNormal face_normal(const Point& p0, const Point& p1, const Point& p2) {
  const double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
  const double bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
  return {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
}

VertexTriangles build_vertex_triangles(std::size_t vertex_count,
                                       std::span<const Triangle> triangles) {
  VertexTriangles vt;
  vt.offsets.assign(vertex_count + 1, 0);
  for (const Triangle& t : triangles) {
    for (std::size_t v : t.vertices) {
      // Checked before the count is written; the later passes index by vertex without checking
      // again.
      if (v >= vertex_count) vantor::helper::unreachable("triangle vertex index out of range");
      ++vt.offsets[v + 1];
    }
  }
  // Running sums turn counts into start positions: counts 1, 2, 1 become offsets 0, 1, 3, 4, so
  // vertex 1 owns entries 1 and 2.
  for (std::size_t i = 0; i < vertex_count; ++i) vt.offsets[i + 1] += vt.offsets[i];
  vt.triangles.resize(triangles.size() * 3);
  // A separate write cursor per vertex, because the offsets must keep the starts. Triangles are
  // visited in ascending order, so each vertex's list is ascending too.
  std::vector<std::size_t> next(vt.offsets.begin(), vt.offsets.end() - 1);
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    for (std::size_t v : triangles[t].vertices) vt.triangles[next[v]++] = t;
  }
  return vt;
}

}  // namespace

std::string_view debug_name(ColorSource source) {
  return source == ColorSource::Feature ? "Feature" : "Constrained";
}

Color pick_preferred_color(const vantor::geometry::Metadata& metadata,
                           ColorSource preferred_color) {
  VANTOR_INFO(kTarget, "pick_preferred_color preferred_color=" << debug_name(preferred_color));
  const ColorSource other =
      preferred_color == ColorSource::Feature ? ColorSource::Constrained : ColorSource::Feature;
  for (ColorSource source : {preferred_color, other}) {
    const PropertyName key = key_of(source);
    const vantor::geometry::MetadataValue* value = vantor::geometry::metadata_value(metadata, key);
    if (value == nullptr) continue;
    // A value of another type is passed over like a missing one, and the search goes on to the
    // other source.
    if (const Color* colour = std::get_if<Color>(value)) {
      VANTOR_DEBUG(kTarget, "Using " << key.text());
      VANTOR_INFO(kTarget, "return=" << debug_string(*colour));
      return *colour;
    }
  }
  VANTOR_DEBUG(kTarget, "Picking fallback color (" << debug_string(kFallbackColor) << ")");
  VANTOR_INFO(kTarget, "return=" << debug_string(kFallbackColor));
  return kFallbackColor;
}

vantor::helper::Result<VertexNormals> vertex_normals(std::span<const Point> vertices,
                                                     std::span<const Triangle> triangles,
                                                     bool strict) {
  VertexNormals out;
  out.vertex_triangles = build_vertex_triangles(vertices.size(), triangles);
  out.normals.resize(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    VertexNormal sum;
    for (std::size_t t : out.vertex_triangles.triangles_of(i)) {
      const Triangle& tri = triangles[t];
      const Point& p0 = vertices[tri.vertices[0]];
      const Point& p1 = vertices[tri.vertices[1]];
      const Point& p2 = vertices[tri.vertices[2]];
      const VertexNormal n = face_normal(p0, p1, p2);
      if (near_zero(n)) {
        // Triangles are reached through their vertices, so the one reported belongs to the
        // lowest-numbered vertex that touches a degenerate triangle.
        if (strict) return vantor::geometry::GeometryError::DegeneratedTriangle(tri, {p0, p1, p2});
        continue;
      }
      sum.x += n.x, sum.y += n.y, sum.z += n.z;
    }
    // Reached by a vertex without triangles, or one whose face normals cancel out; dividing by the
    // length would give NaN.
    if (near_zero(sum)) {
      if (strict) return vantor::geometry::GeometryError::NormalizedZeroNormal();
      continue;  // stays (0, 0, 0)
    }
    const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
    out.normals[i] = {sum.x / length, sum.y / length, sum.z / length};
  }
  return out;
}

}  // namespace vantor::writers::writer_helper::colour_helper
