#include "geometry/phone/solid_boundary.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "compact_vertices.hpp"
#include "helper/error_report.hpp"
#include "parts_or_whole.hpp"

namespace vantor::geometry {
namespace {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

// A vertex of some part: which part, which index.
struct VertexAt {
  std::array<std::uint64_t, 3> bits;
  std::uint32_t part;
  std::size_t index;
};

// One face of one tetrahedron: its vertices as solid-wide numbers (sorted, the key that meets
// the same face of a neighbour) and as indices of its part in outward order.
struct Face {
  std::array<std::uint64_t, 3> key;
  std::uint64_t order;  // tetrahedron number * 4 + face: the order faces are written in
  std::uint32_t part;
  std::array<std::size_t, 3> vertices;
};

// A solid-wide number for every vertex of every part: equal positions (bit for bit, so that
// NaN or -0 cannot confuse the order) get equal numbers.
std::vector<std::vector<std::uint64_t>> vertex_numbers(const std::vector<Tetrahedral*>& parts) {
  std::vector<VertexAt> all;
  std::vector<std::vector<std::uint64_t>> numbers(parts.size());
  for (std::uint32_t p = 0; p < parts.size(); ++p) {
    const auto& vertices = parts[p]->vertices;
    numbers[p].resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const Point& v = vertices[i];
      all.push_back({{std::bit_cast<std::uint64_t>(v.x), std::bit_cast<std::uint64_t>(v.y),
                      std::bit_cast<std::uint64_t>(v.z)},
                     p,
                     i});
    }
  }
  std::sort(all.begin(), all.end(), [](const VertexAt& a, const VertexAt& b) {
    return std::tie(a.bits, a.part, a.index) < std::tie(b.bits, b.part, b.index);
  });
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i > 0 && all[i].bits != all[i - 1].bits) ++number;
    numbers[all[i].part][all[i].index] = number;
  }
  return numbers;
}

// Positive when d lies on the side of the plane (a, b, c) that its normal points to.
double orientation(const Point& a, const Point& b, const Point& c, const Point& d) {
  const double bx = b.x - a.x, by = b.y - a.y, bz = b.z - a.z;
  const double cx = c.x - a.x, cy = c.y - a.y, cz = c.z - a.z;
  const double dx = d.x - a.x, dy = d.y - a.y, dz = d.z - a.z;
  return bx * (cy * dz - cz * dy) - by * (cx * dz - cz * dx) + bz * (cx * dy - cy * dx);
}

// The faces of a positively oriented tetrahedron (a, b, c, d), each seen from outside.
constexpr std::array<std::array<std::size_t, 3>, 4> kOutwardFaces = {
    {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}}};

}  // namespace

Result<Geometry> solid_boundary(Geometry solid) {
  std::vector<Tetrahedral*> parts;
  for (Geometry& part : parts_or_whole(solid)) {
    if (auto* t = part.get_if<Tetrahedral>()) parts.push_back(t);
  }
  if (parts.empty()) return solid;

  const auto numbers = vertex_numbers(parts);
  std::vector<Face> faces;
  std::size_t tetrahedra = 0;
  for (const Tetrahedral* part : parts) tetrahedra += part->tetrahedra.size();
  faces.reserve(4 * tetrahedra);
  std::uint64_t order = 0;
  for (std::uint32_t p = 0; p < parts.size(); ++p) {
    const Tetrahedral& part = *parts[p];
    for (const Tetrahedron& t : part.tetrahedra) {
      const auto& v = t.vertices;
      // A tetrahedron with a repeated corner has no inside: none of its faces counts.
      std::array<std::uint64_t, 4> numbered{numbers[p][v[0]], numbers[p][v[1]], numbers[p][v[2]],
                                            numbers[p][v[3]]};
      std::sort(numbered.begin(), numbered.end());
      if (std::adjacent_find(numbered.begin(), numbered.end()) != numbered.end()) continue;
      // A flat tetrahedron has no outside: its faces keep the order of a positive one.
      const bool flipped = orientation(part.vertices[v[0]], part.vertices[v[1]],
                                       part.vertices[v[2]], part.vertices[v[3]]) < 0;
      for (const auto& corners : kOutwardFaces) {
        Face face{{}, order++, p, {v[corners[0]], v[corners[1]], v[corners[2]]}};
        if (flipped) std::swap(face.vertices[1], face.vertices[2]);
        for (std::size_t k = 0; k < 3; ++k) face.key[k] = numbers[p][face.vertices[k]];
        std::sort(face.key.begin(), face.key.end());
        faces.push_back(face);
      }
    }
  }
  std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
    return std::tie(a.key, a.order) < std::tie(b.key, b.order);
  });
  // Faces met once are outside; those met twice (or more, where the solid is not a manifold)
  // are inside.
  std::size_t outer = 0;
  for (std::size_t i = 0; i < faces.size();) {
    std::size_t j = i + 1;
    while (j < faces.size() && faces[j].key == faces[i].key) ++j;
    if (j == i + 1) faces[outer++] = faces[i];
    i = j;
  }
  faces.resize(outer);
  if (tetrahedra > 0 && faces.empty()) {
    return ErrorReport::message("The solid " + solid.name() +
                                " has no outer face: each of its faces is shared by two "
                                "tetrahedra");
  }
  std::sort(faces.begin(), faces.end(),
            [](const Face& a, const Face& b) { return a.order < b.order; });

  std::vector<Tin> skins(parts.size());
  for (std::size_t p = 0; p < parts.size(); ++p) {
    skins[p].header = std::move(parts[p]->header);
    skins[p].vertices = std::move(parts[p]->vertices);
    parts[p]->tetrahedra = {};
  }
  for (const Face& face : faces) skins[face.part].triangles.push_back(Triangle{face.vertices});
  for (Tin& skin : skins) compact_vertices(skin);

  std::size_t next = 0;
  for (Geometry& part : parts_or_whole(solid)) {
    if (part.get_if<Tetrahedral>()) part = Geometry(std::move(skins[next++]));
  }
  return solid;
}

}  // namespace vantor::geometry
