/*
 * Turns an SGrid and one property into a mesh whose vertices carry values for colouring, either of
 * the shown faces of the live cells or of a section along one node layer. Both entry points pass a
 * function to coloured(), which checks the grid, brings values and keys to one entry per node and
 * finds the flag bytes. The function then picks cells by the node index of their first corner and
 * calls add_face, which grows vertices and values in step. finish() runs last and attaches the
 * values as a Points property.
 */
#include "geometry/grid/s_grid_colouring.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "geometry/geometry_error.hpp"
#include "geometry/property/property_column.hpp"
#include "geometry/property/property_numbers.hpp"
#include "grid/s_grid_cells.hpp"
#include "helper/error_report.hpp"
#include "helper/fresh_vector.hpp"

namespace vantor::geometry {

using namespace s_grid_cells;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What both meshes start from: the checked grid, its flags and the property's numbers.
struct Colouring {
  // Held by reference, as words and keys are views too: a Colouring is usable only while the grid,
  // the flag bytes and the key storage in coloured() live.
  const SGrid& grid;
  CellWalk walk;
  FlagWords words;
  std::vector<double> values;
  std::span<const std::uint16_t> keys;
  bool per_cell;
  Tin tin;
  // One entry per vertex of tin, in the same order; add_face keeps the two lengths equal.
  std::vector<double> vertex_values;

  // Dead by its value: only cell values decide which cells live.
  bool value_dead(std::size_t base) const {
    // base is the cell's first corner node, so a cell property must already be laid out per node
    // here.
    return per_cell && (std::isnan(values[base]) || keys[base] == kDeadVoxel);
  }

  bool live(std::size_t base) const {
    return (words[base] & NodeFlags::kDead) == 0 && !value_dead(base);
  }

  // Appends face `kind` of the cell at `base` with its own 4 vertices, unless it is
  // degenerate (as convert_to_mesh drops it).
  void add_face(std::size_t base, const std::array<std::size_t, 8>& node, unsigned kind) {
    const FaceKind& face = kFaceKinds[kind];
    std::array<Point, 4> p;
    for (unsigned i = 0; i < 4; ++i) {
      const std::size_t n = node[face.corners[i]];
      // A split node that covers this corner of the cell replaces the shared grid point, so cells
      // meeting at one node can have their corners at different places.
      const SplitNode* split =
          grid.split_nodes.empty() ? nullptr : grid.split_nodes.find(n, face.corners[i]);
      p[i] = split != nullptr ? split->point : grid.point(n);
    }
    // Both triangles share the diagonal from p[0] to p[2], so when its ends coincide neither has
    // an area.
    if (p[0] == p[2]) return;
    // Past that test a triangle collapses only if its third corner meets an end of the diagonal;
    // the other one may still be drawn.
    const bool keep_a = !(p[1] == p[0] || p[1] == p[2]);
    const bool keep_b = !(p[3] == p[0] || p[3] == p[2]);
    if (!keep_a && !keep_b) return;
    const std::size_t first = tin.vertices.size();
    for (unsigned i = 0; i < 4; ++i) {
      tin.vertices.push_back(p[i]);
      // A cell value is repeated on all four vertices, giving the face one flat colour; node
      // values differ per corner and blend across it.
      vertex_values.push_back(per_cell ? values[base] : values[node[face.corners[i]]]);
    }
    if (keep_a) tin.triangles.push_back(Triangle{{first, first + 2, first + 1}});
    if (keep_b) tin.triangles.push_back(Triangle{{first, first + 3, first + 2}});
  }

  // The 8 corner nodes of the cell at `base`.
  std::array<std::size_t, 8> corners(std::size_t base) const {
    // With 4 by 3 nodes per layer, stride_v is 4 and stride_w 12, so corner 5 is node base + 13.
    std::array<std::size_t, 8> node;
    for (unsigned k = 0; k < 8; ++k) node[k] = base + walk.corner_offset[k];
    return node;
  }

  // Moves the mesh out, so it can be called only once, after the last add_face.
  Tin finish(const std::string& name) {
    Float64Column column;
    column.append_present(vertex_values.data(), vertex_values.size());
    Property property;
    property.alignment = PropertyAlignment::Points;
    property.values = PropertyValues(PropertyValues::Column(std::move(column)));
    property.name = name;
    tin.header.properties.push_back(std::move(property));
    return std::move(tin);
  }
};

// The result still carries the named property, without values, so an empty mesh has the same
// property list as a filled one.
Tin empty_coloured(const SGrid& grid, const std::string& name) {
  Tin tin;
  tin.header = header_without_properties(grid.header);
  Property property;
  property.values = PropertyValues(PropertyType::Float64);
  property.name = name;
  tin.header.properties.push_back(std::move(property));
  return tin;
}

// Runs `mesh(colouring)` on the checked grid, or returns an empty mesh for a grid without
// cells; `generated` keeps the flag bytes of a grid without node flags alive.
template <class Mesh>
vantor::helper::Result<Tin> coloured(const SGrid& grid, const Property& property,
                                     std::span<const std::uint16_t> keys, Mesh&& mesh) {
  const GridPoint& lo = grid.bound.lower;
  const GridPoint& hi = grid.bound.upper;
  // A cell needs two node layers along each axis. Past this test the cell count below multiplies
  // factors of at least 1.
  if (grid.bound.du() < 2 || grid.bound.dv() < 2 || grid.bound.dw() < 2 || hi.x < lo.x ||
      hi.y < lo.y || hi.z < lo.z) {
    return empty_coloured(grid, property.name);
  }
  const std::uint64_t node_count = grid.bound.node_count();
  // A property without a numeric form becomes all NaN: as a cell property it makes every cell
  // dead, as a node property it leaves the cells alive with NaN on their vertices.
  std::vector<double> values =
      numbers_of(property.values).value_or(std::vector<double>(property.values.size(), kNaN));
  // A cell property may also hold one entry per cell (u fastest), as binary SGrid files give
  // them: spread to the first corner node of each cell, where the walk looks them up.
  const std::uint64_t cell_count =
      (grid.bound.du() - 1) * (grid.bound.dv() - 1) * (grid.bound.dw() - 1);
  std::vector<std::uint16_t> node_keys;
  // A grid of 3 by 3 by 3 nodes has 8 cells, so 8 values and 8 keys are spread over 27 nodes. Both
  // lists must have the cell count; otherwise they are taken as per-node lists and checked below.
  if (property.alignment == PropertyAlignment::Cells && values.size() == cell_count &&
      keys.size() == cell_count && cell_count < node_count) {
    // Nodes on the last layer of an axis start no cell and keep these dead entries.
    std::vector<double> by_node(static_cast<std::size_t>(node_count), kNaN);
    node_keys.assign(static_cast<std::size_t>(node_count), kDeadVoxel);
    const std::size_t du = static_cast<std::size_t>(grid.bound.du());
    const std::size_t dv = static_cast<std::size_t>(grid.bound.dv());
    std::size_t cell = 0;
    for (std::size_t w = 0; w + 1 < static_cast<std::size_t>(grid.bound.dw()); ++w) {
      for (std::size_t v = 0; v + 1 < dv; ++v) {
        for (std::size_t u = 0; u + 1 < du; ++u, ++cell) {
          // In that 3 by 3 by 3 grid, cell 5 is u = 1, v = 0, w = 1 and goes to node (1 * 3 + 0) *
          // 3 + 1 = 10.
          const std::size_t node = (w * dv + v) * du + u;
          by_node[node] = values[cell];
          node_keys[node] = keys[cell];
        }
      }
    }
    values = std::move(by_node);
    // The span now views node_keys, which is declared outside this block so that it lasts until
    // the mesh is built.
    keys = node_keys;
  }
  // Longer lists pass; only a missing entry would make the walk read past an end.
  if (grid.point_count() < node_count || values.size() < node_count || keys.size() < node_count) {
    return GeometryError::InvalidSGrid(
        "the grid has " + std::to_string(node_count) + " nodes but holds " +
        std::to_string(grid.point_count()) + " points, " + std::to_string(property.values.size()) +
        " values of \"" + property.name + "\" and " + std::to_string(keys.size()) + " keys");
  }
  const CellWalk walk(static_cast<std::size_t>(grid.bound.du()),
                      static_cast<std::size_t>(grid.bound.dv()),
                      static_cast<std::size_t>(grid.bound.dw()));
  vantor::helper::FreshVector<std::uint8_t> generated;
  VANTOR_TRY(const std::uint8_t* flag_bytes,
             node_flag_bytes(grid, walk, node_count, false, generated));
  Colouring c{grid,
              walk,
              FlagWords(flag_bytes),
              std::move(values),
              keys,
              property.alignment == PropertyAlignment::Cells,
              empty_coloured(grid, property.name),
              {}};
  // finish() adds the filled property; without this clear the empty one of the same name would
  // stay beside it.
  c.tin.header.properties.clear();
  mesh(c);
  return c.finish(property.name);
}

}  // namespace

// A face shows through its flag bits or because the neighbour across it is dead by value. A
// neighbour dead by its flag word does not open a face by itself.
vantor::helper::Result<Tin> s_grid_coloured_faces(const SGrid& grid, const Property& property,
                                                  std::span<const std::uint16_t> keys) {
  return coloured(grid, property, keys, [](Colouring& c) {
    const CellWalk& walk = c.walk;
    // The neighbour across each face kind (lower u, upper u, lower v, ...).
    const std::array<std::ptrdiff_t, 6> step{-1,
                                             1,
                                             -static_cast<std::ptrdiff_t>(walk.stride_v),
                                             static_cast<std::ptrdiff_t>(walk.stride_v),
                                             -static_cast<std::ptrdiff_t>(walk.stride_w),
                                             static_cast<std::ptrdiff_t>(walk.stride_w)};
    // Every cell is visited, unlike in for_each_live_cell: a cell without any show bit can still
    // need a face next to a cell that is dead by value.
    for (std::size_t w = 0; w + 1 < walk.dw; ++w) {
      for (std::size_t v = 0; v + 1 < walk.dv; ++v) {
        for (std::size_t u = 0; u + 1 < walk.du; ++u) {
          const std::size_t base = w * walk.stride_w + v * walk.stride_v + u;
          if (!c.live(base)) continue;
          const std::array<std::size_t, 8> node = c.corners(base);
          // Whether a neighbour cell exists, in the order of kFaceKinds and step. With 4 nodes
          // along u the cells are 0 to 2, so u = 1 has an upper neighbour (3 < 4) and u = 2 has
          // none.
          const std::array<bool, 6> inside{u > 0,           u + 2 < walk.du, v > 0,
                                           v + 2 < walk.dv, w > 0,           w + 2 < walk.dw};
          for (unsigned kind = 0; kind < kFaceKinds.size(); ++kind) {
            // inside is tested first, since on the boundary the step would leave the grid or land
            // in another row.
            const bool by_value =
                inside[kind] && c.value_dead(static_cast<std::size_t>(
                                    static_cast<std::ptrdiff_t>(base) + step[kind]));
            if (by_value || face_shown(kFaceKinds[kind], node, c.words)) {
              c.add_face(base, node, kind);
            }
          }
        }
      }
    }
  });
}

vantor::helper::Result<Tin> s_grid_section(const SGrid& grid, const Property& property,
                                           std::span<const std::uint16_t> keys, GridAxis axis,
                                           double fraction) {
  // clamp passes NaN through, and converting it to a layer number would be undefined.
  if (std::isnan(fraction)) {
    return vantor::helper::ErrorReport::message("A grid section needs a position from 0 to 1.");
  }
  return coloured(grid, property, keys, [&](Colouring& c) {
    const CellWalk& walk = c.walk;
    const auto a = static_cast<unsigned>(axis);
    const std::array<std::size_t, 3> n{walk.du, walk.dv, walk.dw};
    const auto layer = static_cast<std::size_t>(
        std::round(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(n[a] - 1)));
    // The cell layer whose face lies in the node layer, and which of its faces that is.
    const std::size_t cell_layer = std::min(layer, n[a] - 2);
    // The last node layer starts no cells, so it is drawn as the upper face of the cells before
    // it. With 5 node layers, fraction 0.6 gives layer 2 and the lower faces of cell layer 2,
    // while 1.0 gives layer 4 and the upper faces of cell layer 3.
    const unsigned kind = 2 * a + (layer == n[a] - 1 ? 1 : 0);
    std::array<std::size_t, 3> from{0, 0, 0};
    std::array<std::size_t, 3> to{n[0] - 1, n[1] - 1, n[2] - 1};
    from[a] = cell_layer;
    to[a] = cell_layer + 1;
    for (std::size_t w = from[2]; w < to[2]; ++w) {
      for (std::size_t v = from[1]; v < to[1]; ++v) {
        for (std::size_t u = from[0]; u < to[0]; ++u) {
          const std::size_t base = w * walk.stride_w + v * walk.stride_v + u;
          // Face bits play no part here: each live cell of the layer gives its face, and dead
          // cells leave holes.
          if (c.live(base)) c.add_face(base, c.corners(base), kind);
        }
      }
    }
  });
}

}  // namespace vantor::geometry
