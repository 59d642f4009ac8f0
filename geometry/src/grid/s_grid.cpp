#include "geometry/grid/s_grid.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "geometry/geometry_error.hpp"
#include "geometry/grid/vertex_matcher.hpp"
#include "grid/s_grid_cells.hpp"
#include "helper/huge_pages.hpp"
#include "helper/log.hpp"
#include "helper/thread_pool.hpp"

namespace vantor::geometry {

using namespace s_grid_cells;

namespace {

constexpr const char* kTarget = "orvela_geometry::buffered_geometry::s_grid";

// Declared counts reserve at most this many points up front; more still fit, by growth.
constexpr std::size_t kMaxReservedPoints = std::size_t{1} << 24;
constexpr std::size_t kMaxReservedFaceSets = std::size_t{1} << 12;

Tin empty_mesh(const SGrid& grid, bool carry_properties) {
  Tin tin;
  tin.header.name = grid.header.name;
  tin.header.metadata = grid.header.metadata;
  tin.header.feature_info = grid.header.feature_info;
  tin.header.feature_flag = grid.header.feature_flag;
  if (carry_properties) {
    tin.header.properties.reserve(grid.header.properties.size());
    for (const Property& p : grid.header.properties)
      tin.header.properties.push_back(p.empty_like());
  }
  return tin;
}

// Ring entry: node index + 1 (0 = empty) and the vertex it resolved to.
struct RecentNode {
  std::size_t node = 0;
  std::size_t vertex = 0;
};

// One shown face of a cell: its corner points, which of them are the nodes' own points, the
// triangles kept and the matcher hashes of the corners to look up.
struct ShownFace {
  unsigned kind = 0;
  std::array<Point, 4> p;
  std::array<bool, 4> own{};
  bool keep_a = false;
  bool keep_b = false;
  std::array<std::uint64_t, 4> hash{};
  std::array<bool, 4> hashed{};
};

// Largest ring per face kind (16 MiB each); larger layers fall back to the hash map more often.
constexpr std::size_t kMaxRecentNodes = std::size_t{1} << 20;

// The node points in either of their forms, read as 64-bit points (a float widens exactly).
struct DoublePoints {
  const Point* points;

  Point operator[](std::size_t node) const { return points[node]; }
};

struct FloatPoints {
  const FloatPoint* points;

  Point operator[](std::size_t node) const {
    const FloatPoint& p = points[node];
    return Point{p.x, p.y, p.z};
  }
};

}  // namespace

vantor::helper::Result<SGrid> SGrid::create(GeometryHeader header, SGridLayout layout) {
  for (const Property& p : header.properties) {
    if (p.alignment != layout.alignment) {
      return vantor::helper::ErrorReport::message(
          "Expected SGrid property alignment does not match property alignments.");
    }
  }
  SGrid grid;
  if (layout.has_node_flags) grid.node_flags.emplace();
  grid.bound = layout.bound;
  grid.region_flags = std::move(layout.region_flags);
  grid.points.reserve(std::min(layout.reserved_points, kMaxReservedPoints));
  helper::advise_huge_pages(grid.points);
  grid.split_faces.face_sets.reserve(std::min(layout.reserved_face_sets, kMaxReservedFaceSets));
  grid.header = std::move(header);
  grid.alignment = layout.alignment;
  return grid;
}

vantor::helper::Result<std::size_t> SGrid::append_node_flags(std::span<const std::uint8_t> bytes) {
  if (!node_flags) return GeometryError::InvalidRegionFlags();
  return node_flags->append(bytes);
}

vantor::helper::Result<void> SGrid::append_region_flags(std::span<const std::uint8_t> bytes) {
  if (!region_flags) return GeometryError::InvalidRegionFlags();
  return region_flags->append(bytes);
}

// Flag bytes for a grid without node flags: no cell is dead and the outer boundary shows, by
// face bits on the first and last node layer of each axis.
vantor::helper::FreshVector<std::uint8_t> s_grid_cells::boundary_flags(const CellWalk& walk) {
  vantor::helper::FreshVector<std::uint8_t> bytes(4 * walk.du * walk.dv * walk.dw, 0);
  std::size_t n = 0;
  for (std::size_t w = 0; w < walk.dw; ++w) {
    const std::uint32_t w_bit = (w == 0 || w + 1 == walk.dw) ? NodeFlags::kFaceW : 0;
    for (std::size_t v = 0; v < walk.dv; ++v) {
      const std::uint32_t v_bit = (v == 0 || v + 1 == walk.dv) ? NodeFlags::kFaceV : 0;
      for (std::size_t u = 0; u < walk.du; ++u, ++n) {
        const std::uint32_t u_bit = (u == 0 || u + 1 == walk.du) ? NodeFlags::kFaceU : 0;
        const std::uint32_t word = u_bit | v_bit | w_bit;
        bytes[4 * n + 1] = static_cast<std::uint8_t>(word >> 16);
        bytes[4 * n + 2] = static_cast<std::uint8_t>(word >> 8);
      }
    }
  }
  return bytes;
}

// The big-endian flag bytes of every node: the grid's own, or generated ones (held in
// `generated`) for a grid without node flags. Checked against the node count together with the
// carried properties: everything the walk reads is indexed by node.
vantor::helper::Result<const std::uint8_t*> s_grid_cells::node_flag_bytes(
    const SGrid& grid, const CellWalk& walk, std::uint64_t node_count, bool carry_properties,
    vantor::helper::FreshVector<std::uint8_t>& generated) {
  if (!grid.node_flags) generated = boundary_flags(walk);
  if (grid.node_flags && grid.node_flags->flag_esize != 4) {
    return GeometryError::InvalidSGrid(
        "node flags of " + std::to_string(grid.node_flags->flag_esize) + " bytes cannot be read");
  }
  const auto& bytes = grid.node_flags ? grid.node_flags->flag_data : generated;
  if (bytes.size() / 4 < node_count) {
    return GeometryError::InvalidSGrid("the grid holds " + std::to_string(bytes.size() / 4) +
                                       " node flags but has " + std::to_string(node_count) +
                                       " nodes");
  }
  if (carry_properties) {
    for (const Property& p : grid.header.properties) {
      if (p.values.size() < node_count) {
        return GeometryError::InvalidSGrid(
            "property \"" + p.name + "\" holds " + std::to_string(p.values.size()) +
            " values but the grid has " + std::to_string(node_count) + " nodes");
      }
    }
  }
  return bytes.data();
}

namespace {

std::size_t count_shown_faces(const CellWalk& walk, const std::uint8_t* flags,
                              const FlagWords& words, std::size_t w_begin, std::size_t w_end) {
  std::size_t shown = 0;
  walk.for_each_live_cell(flags, w_begin, w_end,
                          [&](std::size_t, const std::array<std::size_t, 8>& node) {
                            for (const FaceKind& face : kFaceKinds)
                              shown += face_shown(face, node, words) ? 1 : 0;
                          });
  return shown;
}

// Builds the triangles of the shown faces into a Tin, sharing vertices per face kind.
//
// A node's own point always resolves to the same vertex of a face kind, so the vertices of
// recently seen (face kind, node) pairs are kept in a small ring that covers the nodes a cell
// shares with the cells before it; only the rest goes through the vertex matcher. NaN points
// never match anything and are not kept.
template <class Matcher, class Points>
class FaceMesher {
 public:
  FaceMesher(const SGrid& grid, Points points, const CellWalk& walk, const FlagWords& words,
             Tin& tin, std::size_t shown, bool carry_properties)
      : grid_(grid),
        points_(points),
        words_(words),
        tin_(tin),
        matcher_(tin.vertices, shown + shown / 4 + 64),
        has_split_(!grid.split_nodes.empty()),
        carry_properties_(carry_properties) {
    while (ring_ < walk.stride_w + walk.stride_v + 2 && ring_ < kMaxRecentNodes) ring_ *= 2;
    recent_.resize(kFaceKinds.size() * ring_);
    ring_mask_ = ring_ - 1;
  }

  // All shown faces of one live cell. They are gathered first, with the hash slots of the
  // corners the ring does not know loaded early, then resolved in order: the loads overlap.
  void add_cell(std::size_t base, const std::array<std::size_t, 8>& node) {
    std::array<ShownFace, 6> faces;
    std::size_t face_count = 0;
    for (unsigned f = 0; f < kFaceKinds.size(); ++f) {
      if (gather_face(f, node, faces[face_count])) ++face_count;
    }
    for (std::size_t i = 0; i < face_count; ++i) emit_face(base, node, faces[i]);
  }

  // Keeps the face kind of every new vertex in `kinds`, for join_parts().
  void record_kinds(std::vector<std::uint8_t>* kinds) { kinds_ = kinds; }

  static std::uint64_t hash(unsigned face_kind, const Point& point) {
    return Matcher::hash(face_kind, point);
  }

  void prefetch(std::uint64_t hash) const { matcher_.prefetch(hash); }

  // The vertex this mesher made for (face kind, point), or kNoVertex. Safe from several
  // threads once the walk is over.
  std::size_t find(unsigned face_kind, const Point& point, std::uint64_t hash) const {
    return matcher_.find(face_kind, point, hash);
  }

 private:
  // Fills `s` for face kind `f` when the face is shown and keeps a triangle.
  bool gather_face(unsigned f, const std::array<std::size_t, 8>& node, ShownFace& s) {
    const FaceKind& face = kFaceKinds[f];
    if (!face_shown(face, node, words_)) return false;
    s.kind = f;
    s.hashed = {};
    for (unsigned i = 0; i < 4; ++i) {
      const unsigned corner = face.corners[i];
      const SplitNode* split = has_split_ ? grid_.split_nodes.find(node[corner], corner) : nullptr;
      s.own[i] = split == nullptr;
      s.p[i] = s.own[i] ? points_[node[corner]] : split->point;
    }
    if (s.p[0] == s.p[2]) return false;
    s.keep_a = !(s.p[1] == s.p[0] || s.p[1] == s.p[2]);
    s.keep_b = !(s.p[3] == s.p[0] || s.p[3] == s.p[2]);
    if (!s.keep_a && !s.keep_b) return false;
    for (unsigned i = 0; i < 4; ++i) {
      if (skipped(s, i)) continue;
      const std::size_t n = node[face.corners[i]];
      if (s.own[i] && recent_[f * ring_ + (n & ring_mask_)].node == n + 1) continue;
      s.hash[i] = matcher_.hash(f, s.p[i]);
      s.hashed[i] = true;
      matcher_.prefetch(s.hash[i]);
    }
    return true;
  }

  static bool skipped(const ShownFace& s, unsigned i) {
    return (i == 1 && !s.keep_a) || (i == 3 && !s.keep_b);
  }

  // Resolves the corners of a gathered face to vertices and appends its triangles.
  void emit_face(std::size_t base, const std::array<std::size_t, 8>& node, const ShownFace& s) {
    const unsigned f = s.kind;
    const FaceKind& face = kFaceKinds[f];
    std::array<std::size_t, 4> index{};
    std::array<unsigned, 4> added{};  // face corner of each new vertex, in order
    std::size_t added_count = 0;
    for (unsigned i = 0; i < 4; ++i) {
      if (skipped(s, i)) continue;
      const std::size_t n = node[face.corners[i]];
      RecentNode* cached = s.own[i] ? &recent_[f * ring_ + (n & ring_mask_)] : nullptr;
      if (cached != nullptr && cached->node == n + 1) {
        index[i] = cached->vertex;
        continue;
      }
      const std::size_t before = tin_.vertices.size();
      // A ring entry seen while gathering may have been replaced since when the ring is
      // smaller than a cell's reach; then the hash is computed here.
      index[i] = matcher_.index_of(f, s.p[i], s.hashed[i] ? s.hash[i] : matcher_.hash(f, s.p[i]));
      if (tin_.vertices.size() != before) {
        added[added_count++] = i;
        if (kinds_ != nullptr) kinds_->push_back(static_cast<std::uint8_t>(f));
      }
      if (cached != nullptr && s.p[i] == s.p[i]) *cached = RecentNode{n + 1, index[i]};
    }
    if (s.keep_a) tin_.triangles.push_back(Triangle{{index[0], index[2], index[1]}});
    if (s.keep_b) tin_.triangles.push_back(Triangle{{index[0], index[3], index[2]}});
    if (carry_properties_) carry_values(base, node, face, added, added_count);
  }

  // One value per new vertex: the node's for point properties, the cell's first corner's for
  // cell properties.
  void carry_values(std::size_t base, const std::array<std::size_t, 8>& node, const FaceKind& face,
                    const std::array<unsigned, 4>& added, std::size_t added_count) {
    std::vector<Property>& out = tin_.header.properties;
    for (std::size_t n = 0; n < added_count; ++n) {
      for (std::size_t q = 0; q < out.size(); ++q) {
        const Property& source = grid_.header.properties[q];
        const std::size_t at =
            source.alignment == PropertyAlignment::Points ? node[face.corners[added[n]]] : base;
        out[q].values.push(source.value_at(at));
      }
    }
  }

  const SGrid& grid_;
  Points points_;
  FlagWords words_;
  Tin& tin_;
  Matcher matcher_;
  bool has_split_;
  bool carry_properties_;
  std::size_t ring_ = 1;
  std::size_t ring_mask_ = 0;
  std::vector<RecentNode> recent_;
  std::vector<std::uint8_t>* kinds_ = nullptr;
};

// Makes the parts meshed apart from the later cell layers (parts[1..]) continue the first, as
// one walk over all layers would have built the mesh: a part's vertex that an earlier run
// already made (same face kind and point) takes that vertex's index and leaves the part's list,
// the others are numbered on in the part's order, and the triangles are renumbered to the whole
// list. Earlier runs are asked through their own meshers (read only), so the lookups and the
// renumbering run on the pool's threads; nothing is copied into one list.
template <class Mesher>
void join_parts(std::vector<Tin>& parts, const std::vector<std::unique_ptr<Mesher>>& meshers,
                const std::vector<std::vector<std::uint8_t>>& kinds,
                vantor::helper::ThreadPool* pool) {
  // global[r][v]: the index in the whole list of vertex v of run r as meshed (run 0's are its
  // own); first[r]: that of run r's first vertex of its own.
  std::vector<std::vector<std::size_t>> global(meshers.size());
  std::vector<std::size_t> first(meshers.size() + 1, 0);
  first[1] = parts[0].vertices.size();
  for (std::size_t r = 1; r < meshers.size(); ++r) {
    Tin& part = parts[r];
    const std::vector<std::uint8_t>& kind = kinds[r - 1];
    std::vector<std::size_t>& to = global[r];
    to.resize(part.vertices.size());
    vantor::helper::for_each_range(pool, to.size(), [&](std::size_t begin, std::size_t end) {
      // In batches whose slots in the first run's table are loaded early, so that the loads
      // overlap: nearly every lookup misses the cache.
      constexpr std::size_t kBatch = 16;
      std::array<std::uint64_t, kBatch> hashes{};
      for (std::size_t from = begin; from < end; from += kBatch) {
        const std::size_t n = std::min(kBatch, end - from);
        for (std::size_t i = 0; i < n; ++i) {
          hashes[i] = Mesher::hash(kind[from + i], part.vertices[from + i]);
          meshers[0]->prefetch(hashes[i]);
        }
        for (std::size_t i = 0; i < n; ++i) {
          const std::size_t v = from + i;
          to[v] = kNoVertex;
          for (std::size_t s = 0; s < r && to[v] == kNoVertex; ++s) {
            const std::size_t found = meshers[s]->find(kind[v], part.vertices[v], hashes[i]);
            if (found != kNoVertex) to[v] = s == 0 ? found : global[s][found];
          }
        }
      }
    });
    std::size_t next = first[r];
    for (std::size_t& index : to) {
      if (index == kNoVertex) index = next++;
    }
    first[r + 1] = next;
    std::vector<Triangle>& triangles = part.triangles;
    vantor::helper::for_each_range(pool, triangles.size(), [&](std::size_t begin, std::size_t end) {
      for (std::size_t t = begin; t < end; ++t) {
        for (std::size_t& index : triangles[t].vertices) index = to[index];
      }
    });
  }
  // Only now, once no later run looks a vertex up in them, the parts keep their own vertices.
  vantor::helper::for_each_index(pool, meshers.size() - 1, [&](std::size_t k) {
    const std::size_t r = k + 1;
    std::vector<Point>& vertices = parts[r].vertices;
    const std::vector<std::size_t>& to = global[r];
    std::size_t kept = 0;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
      if (to[v] < first[r]) continue;
      vertices[kept++] = vertices[v];
    }
    vertices.resize(kept);
  });
}

// The face mesh of `grid` in one part per run (one without a pool of several threads or when
// carrying properties), see FaceMesh.
template <class Matcher>
vantor::helper::Result<std::vector<Tin>> mesh_parts(const SGrid& grid, bool carry_properties,
                                                    vantor::helper::ThreadPool* pool) {
  VANTOR_INFO(kTarget, "convert_to_mesh");
  std::vector<Tin> parts(1);
  parts[0] = empty_mesh(grid, carry_properties);
  // Cells run from lower up to upper - 1: none when an axis holds fewer than two nodes or
  // runs backwards.
  const GridPoint& lo = grid.bound.lower;
  const GridPoint& hi = grid.bound.upper;
  const std::uint64_t node_count = grid.bound.node_count();
  if (grid.bound.du() < 2 || grid.bound.dv() < 2 || grid.bound.dw() < 2 || hi.x < lo.x ||
      hi.y < lo.y || hi.z < lo.z) {
    return parts;
  }
  // Enough points for every node is checked below, so the sizes fit a size_t.
  if (grid.point_count() < node_count) {
    return GeometryError::InvalidSGrid("the grid holds " + std::to_string(grid.point_count()) +
                                       " points but has " + std::to_string(node_count) + " nodes");
  }
  const CellWalk walk(static_cast<std::size_t>(grid.bound.du()),
                      static_cast<std::size_t>(grid.bound.dv()),
                      static_cast<std::size_t>(grid.bound.dw()));
  vantor::helper::FreshVector<std::uint8_t> generated;
  VANTOR_TRY(const std::uint8_t* flag_bytes,
             node_flag_bytes(grid, walk, node_count, carry_properties, generated));
  const FlagWords words(flag_bytes);

  // The cell layers are split into one run per thread: each meshes its layers apart, and the
  // runs after the first are joined to it in order (carried properties are not split). The
  // runs take about as many shown faces each (they cost the time): the faces of every layer
  // are counted first, which also sizes the triangle lists and the matchers exactly enough.
  const std::size_t layers = walk.dw - 1;
  const std::size_t runs =
      pool == nullptr || carry_properties ? 1 : std::min<std::size_t>(pool->threads(), layers);
  std::vector<std::size_t> per_layer(layers);
  vantor::helper::for_each_range(pool, layers, [&](std::size_t begin, std::size_t end) {
    for (std::size_t w = begin; w < end; ++w) {
      per_layer[w] = count_shown_faces(walk, flag_bytes, words, w, w + 1);
    }
  });
  std::size_t all_shown = 0;
  for (std::size_t n : per_layer) all_shown += n;
  if (all_shown == 0) return parts;
  // first_layer[r]: where run r starts; shown[r]: its shown faces.
  std::vector<std::size_t> first_layer(runs + 1, layers);
  std::vector<std::size_t> shown(runs);
  first_layer[0] = 0;
  std::size_t run = 0;
  std::size_t before = 0;  // faces in the layers before w
  for (std::size_t w = 0; w < layers; ++w) {
    // The next run starts once this one holds its share, or when the layers left are just
    // enough for one each; every run keeps at least one layer.
    if (run + 1 < runs && w > first_layer[run] &&
        (before >= all_shown / runs * (run + 1) || layers - w == runs - run - 1)) {
      first_layer[++run] = w;
    }
    shown[run] += per_layer[w];
    before += per_layer[w];
  }

  VANTOR_INFO(kTarget, "convert_to_mesh_with_matcher");
  parts.resize(runs);
  std::vector<std::vector<std::uint8_t>> kinds(runs - 1);
  auto mesh = [&](auto points) {
    using Mesher = FaceMesher<Matcher, decltype(points)>;
    // Each run's mesher is kept until the join, which asks their matchers.
    std::vector<std::unique_ptr<Mesher>> meshers(runs);
    vantor::helper::for_each_index(pool, runs, [&](std::size_t r) {
      // In a closed surface every vertex is shared by about four faces of its kind.
      Tin& part = parts[r];
      part.triangles.reserve(2 * shown[r]);
      part.vertices.reserve(shown[r] + shown[r] / 4 + 64);
      helper::advise_huge_pages(part.triangles);
      helper::advise_huge_pages(part.vertices);
      meshers[r] =
          std::make_unique<Mesher>(grid, points, walk, words, part, shown[r], carry_properties);
      if (r > 0) meshers[r]->record_kinds(&kinds[r - 1]);
      walk.for_each_live_cell(flag_bytes, first_layer[r], first_layer[r + 1],
                              [&](std::size_t base, const std::array<std::size_t, 8>& node) {
                                meshers[r]->add_cell(base, node);
                              });
    });
    if (runs > 1) join_parts(parts, meshers, kinds, pool);
  };
  if (grid.float_points.empty()) {
    mesh(DoublePoints{grid.points.data()});
  } else {
    mesh(FloatPoints{grid.float_points.data()});
  }
  return parts;
}

}  // namespace

std::size_t FaceMesh::vertex_count() const {
  std::size_t count = 0;
  for (const Tin& part : parts) count += part.vertices.size();
  return count;
}

std::size_t FaceMesh::triangle_count() const {
  std::size_t count = 0;
  for (const Tin& part : parts) count += part.triangles.size();
  return count;
}

Tin joined_mesh(std::span<const Tin> parts) {
  Tin tin;
  tin.header = parts.front().header;
  for (const Tin& part : parts) {
    tin.vertices.insert(tin.vertices.end(), part.vertices.begin(), part.vertices.end());
    tin.triangles.insert(tin.triangles.end(), part.triangles.begin(), part.triangles.end());
  }
  return tin;
}

template <class Matcher>
vantor::helper::Result<Tin> convert_to_mesh_with(const SGrid& grid, bool carry_properties,
                                                 vantor::helper::ThreadPool* pool) {
  VANTOR_TRY(std::vector<Tin> parts, mesh_parts<Matcher>(grid, carry_properties, pool));
  if (parts.size() == 1) return std::move(parts[0]);
  return joined_mesh(parts);
}

template vantor::helper::Result<Tin> convert_to_mesh_with<FlatVertexMatcher>(
    const SGrid&, bool, vantor::helper::ThreadPool*);
template vantor::helper::Result<Tin> convert_to_mesh_with<StdVertexMatcher>(
    const SGrid&, bool, vantor::helper::ThreadPool*);

vantor::helper::Result<Tin> convert_to_mesh(const SGrid& grid, bool carry_properties,
                                            vantor::helper::ThreadPool* pool) {
  return convert_to_mesh_with<FlatVertexMatcher>(grid, carry_properties, pool);
}

FaceMeshSlot::FaceMeshSlot() = default;

FaceMeshSlot::FaceMeshSlot(const FaceMeshSlot&) {}

FaceMeshSlot::FaceMeshSlot(FaceMeshSlot&&) noexcept {}

FaceMeshSlot::~FaceMeshSlot() = default;

// Assigned grids are not shared with a writer at that moment: no lock.
FaceMeshSlot& FaceMeshSlot::operator=(const FaceMeshSlot&) {
  mesh_.reset();
  return *this;
}

FaceMeshSlot& FaceMeshSlot::operator=(FaceMeshSlot&&) noexcept {
  mesh_.reset();
  return *this;
}

vantor::helper::Result<FaceMesh> convert_to_face_mesh(const SGrid& grid,
                                                      vantor::helper::ThreadPool* pool) {
  VANTOR_TRY(std::vector<Tin> parts, mesh_parts<FlatVertexMatcher>(grid, false, pool));
  return FaceMesh{std::move(parts)};
}

vantor::helper::Result<const FaceMesh*> shared_face_mesh(const SGrid& grid,
                                                         vantor::helper::ThreadPool* pool) {
  FaceMeshSlot& slot = grid.face_mesh;
  const std::lock_guard lock(slot.mutex_);
  if (!slot.mesh_) {
    VANTOR_TRY(FaceMesh mesh, convert_to_face_mesh(grid, pool));
    slot.mesh_ = std::make_unique<FaceMesh>(std::move(mesh));
  }
  return slot.mesh_.get();
}

}  // namespace vantor::geometry
