/*
 * Marks the vertices that triangles use, slides them down in place, then maps triangle indices and
 * filters property columns by the same marks.
 */
#include "compact_vertices.hpp"

#include <limits>

#include "geometry/property/property.hpp"

namespace vantor::geometry {

void compact_vertices(Tin& tin) {
  constexpr std::size_t kUnused = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> new_index(tin.vertices.size(), kUnused);
  for (const Triangle& t : tin.triangles) {
    // Zero only marks the vertex as used; every triangle index must be below the vertex count.
    for (std::size_t v : t.vertices) new_index[v] = 0;
  }
  std::vector<bool> keep(tin.vertices.size(), false);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < new_index.size(); ++i) {
    if (new_index[i] == kUnused) continue;
    keep[i] = true;
    // `kept` never passes `i`, so no unread vertex is overwritten: with 0 and 2 used of three,
    // vertex 2 moves to slot 1.
    tin.vertices[kept] = tin.vertices[i];
    new_index[i] = kept++;
  }
  tin.vertices.resize(kept);
  tin.vertices.shrink_to_fit();
  for (Triangle& t : tin.triangles) {
    for (std::size_t& v : t.vertices) v = new_index[v];
  }
  std::vector<Property> properties;
  for (Property& property : tin.header.properties) {
    if (property.alignment != PropertyAlignment::Points) continue;
    // Readers keep one entry per vertex; a column of another length is left out rather than
    // misaligned.
    if (property.filter(keep)) properties.push_back(std::move(property));
  }
  tin.header.properties = std::move(properties);
}

}  // namespace vantor::geometry
