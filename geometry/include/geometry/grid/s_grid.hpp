#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "geometry/geometry_header.hpp"
#include "geometry/grid/grid_bounds.hpp"
#include "geometry/grid/node_flags.hpp"
#include "geometry/grid/region_flags.hpp"
#include "geometry/grid/split_faces.hpp"
#include "geometry/grid/split_nodes.hpp"
#include "geometry/primitive_based.hpp"
#include "geometry/property/property.hpp"
#include "helper/fresh_vector.hpp"
#include "helper/result.hpp"

namespace vantor::helper {
class ThreadPool;
}

namespace vantor::geometry {

// What a structured grid is created with besides its common part.
struct SGridLayout {
  GridBound bound;
  std::size_t reserved_points = 0;
  bool has_node_flags = false;
  std::optional<RegionFlags> region_flags;
  std::size_t reserved_face_sets = 0;
  PropertyAlignment alignment = PropertyAlignment::Cells;
};

// A node point as a single-precision points file holds it. No member initialisers: a reader
// resizes a list of them and fills it from the file (see FreshVector).
struct FloatPoint {
  float x;
  float y;
  float z;
};

struct SGrid;

// A grid's face mesh as the parts it was meshed in, one per thread that meshed it: the vertices
// of a part follow those of the parts before it in the mesh's vertex list, and the triangles of
// every part index that whole list. The parts joined are convert_to_mesh(grid, false); a writer
// reads them in order and copies nothing.
struct FaceMesh {
  std::vector<Tin> parts;  // at least one; the first carries the header

  std::size_t vertex_count() const;
  std::size_t triangle_count() const;
};

// The parts of a face mesh (see FaceMesh) copied into one Tin with the first part's header, for
// callers that need one list.
Tin joined_mesh(std::span<const Tin> parts);

// Where a grid keeps its face mesh once converted (see shared_face_mesh). A copied or moved
// grid starts without one: the mesh belongs to the points it was made from.
class FaceMeshSlot {
 public:
  FaceMeshSlot();
  FaceMeshSlot(const FaceMeshSlot&);
  FaceMeshSlot(FaceMeshSlot&&) noexcept;
  FaceMeshSlot& operator=(const FaceMeshSlot&);
  FaceMeshSlot& operator=(FaceMeshSlot&&) noexcept;
  ~FaceMeshSlot();

 private:
  friend vantor::helper::Result<const FaceMesh*> shared_face_mesh(const SGrid& grid,
                                                                  vantor::helper::ThreadPool* pool);

  std::mutex mutex_;
  std::unique_ptr<FaceMesh> mesh_;
};

// A structured hexahedral grid: one point per node in node order, optional flag words, split
// nodes and face sets, and properties aligned to cells or nodes.
//
// The node points are held as the file gives them: `float_points` for a single-precision
// points file (half the memory; the output is 32-bit anyway), `points` otherwise. One of the
// two is empty.
struct SGrid {
  std::optional<NodeFlags> node_flags;
  GridBound bound;
  std::optional<RegionFlags> region_flags;
  SplitNodes split_nodes;
  std::vector<Point> points;
  vantor::helper::FreshVector<FloatPoint> float_points;
  SplitFaces split_faces;
  GeometryHeader header;
  PropertyAlignment alignment = PropertyAlignment::Cells;
  mutable FaceMeshSlot face_mesh;

  // An empty grid (node flags empty when present). Fails with "Expected SGrid property
  // alignment does not match property alignments." when a property of `header` has another
  // alignment. Reservations from declared counts are capped.
  static vantor::helper::Result<SGrid> create(GeometryHeader header, SGridLayout layout);

  // Node points held, in either form.
  std::size_t point_count() const { return points.size() + float_points.size(); }

  // The point of `node` in either form (a float widens exactly).
  Point point(std::size_t node) const {
    if (float_points.empty()) return points[node];
    const FloatPoint& p = float_points[node];
    return Point{p.x, p.y, p.z};
  }

  // Appends a node point and returns its index.
  std::size_t push_point(const Point& point) {
    points.push_back(point);
    return points.size() - 1;
  }

  // Appends one flag word (see NodeFlags::append); fails with InvalidRegionFlags when the
  // grid has no node flags.
  vantor::helper::Result<std::size_t> append_node_flags(std::span<const std::uint8_t> bytes);

  // Appends raw region-flag bytes; fails with InvalidRegionFlags when the count does not fit
  // the element size or the grid has no region flags.
  vantor::helper::Result<void> append_region_flags(std::span<const std::uint8_t> bytes);

  // Records an extra copy of a node (see SplitNodes::add).
  void add_split_node(const SplitNode& node) { split_nodes.add(node); }

  // Position of the face set with this name and sided flag, created when there is none.
  std::size_t find_or_create_face_set(std::string_view name, std::size_t declared_length,
                                      bool sided) {
    return split_faces.find_or_create(name, declared_length, sided);
  }

  // Appends one face to the face set at `position`.
  void add_cell_face(std::size_t position, std::uint64_t cell_index, FaceOrientation orientation) {
    split_faces.add_cell_face(position, cell_index, orientation);
  }
};

// The visible faces of the live cells as triangles; a vertex is shared only between faces of
// the same face kind. With `carry_properties` each property gets one value per new vertex.
// Fails with GeometryError::InvalidSGrid when the grid holds fewer points or flag words than
// nodes, or (carrying properties) a property has fewer entries than nodes. Given a pool of
// several threads, the cell layers are meshed on them in parts (not when carrying properties);
// the mesh is the same.
vantor::helper::Result<Tin> convert_to_mesh(const SGrid& grid, bool carry_properties,
                                            vantor::helper::ThreadPool* pool = nullptr);

// convert_to_mesh with a chosen vertex matcher (FlatVertexMatcher or StdVertexMatcher, see
// vertex_matcher.hpp); for measuring one against the other.
template <class Matcher>
vantor::helper::Result<Tin> convert_to_mesh_with(const SGrid& grid, bool carry_properties,
                                                 vantor::helper::ThreadPool* pool = nullptr);

// The face mesh without properties in the parts it was meshed in (see FaceMesh): the same
// conversion as convert_to_mesh(grid, false), without joining the parts into one list.
vantor::helper::Result<FaceMesh> convert_to_face_mesh(const SGrid& grid,
                                                      vantor::helper::ThreadPool* pool = nullptr);

// convert_to_face_mesh converted on the first call and kept in the grid, so that every writer
// of one object shares one conversion. Safe to call from several threads; a failed conversion
// is not kept (the next call fails the same way).
vantor::helper::Result<const FaceMesh*> shared_face_mesh(
    const SGrid& grid, vantor::helper::ThreadPool* pool = nullptr);

}  // namespace vantor::geometry
