#include "geometry/grid/voxel_faces.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/property/property.hpp"
#include "geometry/property/property_column.hpp"
#include "helper/error_report.hpp"

namespace vantor::geometry {

namespace {

using Counts = std::array<std::size_t, 3>;

// A face of a merge row: the key of the voxel it belongs to, with kMinus set when that voxel
// lies above the plane (the face looks down the axis); kNoFace where nothing shows.
constexpr std::uint32_t kNoFace = 0xFFFFFFFF;
constexpr std::uint32_t kMinus = 0x10000;

// The key a voxel shows with, or kDeadVoxel.
inline std::uint16_t live_key(double value, std::uint16_t key) {
  return std::isnan(value) ? kDeadVoxel : key;
}

// The face on the plane between a voxel (`lower`) and its neighbour up the axis (`upper`).
inline std::uint32_t face_between(std::uint16_t lower, std::uint16_t upper) {
  const bool lower_live = lower != kDeadVoxel;
  if (lower_live == (upper != kDeadVoxel)) return kNoFace;
  return lower_live ? std::uint32_t{lower} : (std::uint32_t{upper} | kMinus);
}

// Nodes along u, v, w; fails unless values and keys hold one entry per node.
vantor::helper::Result<Counts> node_counts(const RegularGrid& grid, std::size_t values,
                                           std::size_t keys) {
  const std::uint64_t nodes = grid.bound.node_count();
  if (values != nodes || keys != nodes) {
    return vantor::helper::ErrorReport::message(
        "Grid colouring needs one value and one key per node: the grid has " +
        std::to_string(nodes) + " nodes, given " + std::to_string(values) + " values and " +
        std::to_string(keys) + " keys.");
  }
  // Rows and runs are counted in 32 bits; a grid that large along one axis holds no node.
  const std::array<std::uint64_t, 3> n{grid.bound.du(), grid.bound.dv(), grid.bound.dw()};
  for (std::uint64_t count : n) {
    if (count > std::numeric_limits<std::uint32_t>::max()) return Counts{0, 0, 0};
  }
  return Counts{static_cast<std::size_t>(n[0]), static_cast<std::size_t>(n[1]),
                static_cast<std::size_t>(n[2])};
}

// A rectangle still growing row by row: columns [a0, a1) from row `row0` on.
struct OpenRect {
  std::uint32_t a0;
  std::uint32_t a1;
  std::uint32_t row0;
  std::uint32_t face;
  double value;  // of the rectangle's first voxel
};

// Greedy merging of one plane's faces fed a row at a time. It makes the rectangles of the
// classic greedy mesher (take the first free face in row order, widen it along the row while
// the face repeats, then lengthen it while the next row holds the same run free): the
// rectangles that reach the previous row continue when their whole run repeats, and only the
// faces they leave free start new runs. Buffers are kept between rows, so a plane allocates
// only while its widest row of rectangles grows.
class RowMerger {
 public:
  // True when no rectangle is open: a row without faces changes nothing.
  bool idle() const { return open_.empty(); }

  // Adds row `row` of `count` faces; `value_at(a)` gives the value of the voxel of face `a`,
  // `emit(rect, row_end)` receives each rectangle that ends before this row.
  template <class ValueAt, class Emit>
  void add_row(const std::uint32_t* faces, std::uint32_t count, std::uint32_t row,
               ValueAt&& value_at, Emit&& emit) {
    kept_.clear();
    for (const OpenRect& rect : open_) {
      std::uint32_t a = rect.a0;
      while (a < rect.a1 && faces[a] == rect.face) ++a;
      if (a == rect.a1) {
        kept_.push_back(rect);
      } else {
        emit(rect, row);
      }
    }
    next_.clear();
    std::uint32_t a = 0;
    for (std::size_t k = 0; k <= kept_.size(); ++k) {
      const std::uint32_t limit = k < kept_.size() ? kept_[k].a0 : count;
      while (a < limit) {
        const std::uint32_t face = faces[a];
        if (face == kNoFace) {
          ++a;
          continue;
        }
        std::uint32_t b = a + 1;
        while (b < limit && faces[b] == face) ++b;
        next_.push_back(OpenRect{a, b, row, face, value_at(a)});
        a = b;
      }
      if (k < kept_.size()) {
        next_.push_back(kept_[k]);
        a = kept_[k].a1;
      }
    }
    open_.swap(next_);
  }

  // Ends every open rectangle at `row_end`.
  template <class Emit>
  void finish(std::uint32_t row_end, Emit&& emit) {
    for (const OpenRect& rect : open_) emit(rect, row_end);
    open_.clear();
  }

 private:
  std::vector<OpenRect> open_;
  std::vector<OpenRect> kept_;
  std::vector<OpenRect> next_;
};

// Writes rectangles of a plane across one axis as 4 vertices and 2 triangles each, in model
// coordinates (node (i, j, k) at origin + i·cu + j·cv + k·cw).
class RectWriter {
 public:
  RectWriter(const RegularGrid& grid, Tin& tin, std::vector<double>& values)
      : tin_(tin), values_(values), cell_(grid.cell_vectors) {
    const auto& o = grid.header.feature_info;
    origin_ = Point{o[0], o[1], o[2]};
    const Vec3u& a = cell_[0];
    const Vec3u& b = cell_[1];
    const Vec3u& c = cell_[2];
    const double triple = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                          a.z * (b.x * c.y - b.y * c.x);
    left_handed_ = triple < 0;
  }

  // The rectangle columns [a0, a1) along `a_axis` by rows [r0, r1) along `row_axis` (node
  // indices; the rectangle reaches half a cell beyond them) in the plane at index coordinate
  // `depth` across `axis`, facing up the axis or, with `facing_down`, down it.
  void write(unsigned axis, double depth, unsigned a_axis, unsigned row_axis, std::uint32_t a0,
             std::uint32_t a1, std::uint32_t r0, std::uint32_t r1, bool facing_down, double value) {
    std::array<double, 3> x{};
    x[axis] = depth;
    const std::size_t first = tin_.vertices.size();
    const auto corner = [&](std::uint32_t a, std::uint32_t r) {
      x[a_axis] = static_cast<double>(a) - 0.5;
      x[row_axis] = static_cast<double>(r) - 0.5;
      tin_.vertices.push_back(
          Point{origin_.x + x[0] * cell_[0].x + x[1] * cell_[1].x + x[2] * cell_[2].x,
                origin_.y + x[0] * cell_[0].y + x[1] * cell_[1].y + x[2] * cell_[2].y,
                origin_.z + x[0] * cell_[0].z + x[1] * cell_[1].z + x[2] * cell_[2].z});
    };
    corner(a0, r0);
    corner(a1, r0);
    corner(a1, r1);
    corner(a0, r1);
    values_.insert(values_.end(), 4, value);
    // Corners in this order turn about a_axis × row_axis, which is up `axis` when the axes
    // follow it cyclically; a left-handed frame mirrors the turn in model space.
    const bool turns_up = a_axis == (axis + 1) % 3;
    const bool flip = (turns_up == facing_down) != left_handed_;
    if (flip) {
      tin_.triangles.push_back(Triangle{{first, first + 2, first + 1}});
      tin_.triangles.push_back(Triangle{{first, first + 3, first + 2}});
    } else {
      tin_.triangles.push_back(Triangle{{first, first + 1, first + 2}});
      tin_.triangles.push_back(Triangle{{first, first + 2, first + 3}});
    }
  }

 private:
  Tin& tin_;
  std::vector<double>& values_;
  std::array<Vec3u, 3> cell_;
  Point origin_;
  bool left_handed_ = false;
};

// An empty mesh with the grid's header parts.
Tin mesh_of(const RegularGrid& grid) {
  Tin tin;
  tin.header.name = grid.header.name;
  tin.header.metadata = grid.header.metadata;
  tin.header.feature_info = grid.header.feature_info;
  tin.header.feature_flag = grid.header.feature_flag;
  return tin;
}

// Attaches the per-vertex values as the mesh's one property.
Tin with_values(Tin tin, const std::vector<double>& values, const std::string& property_name) {
  Float64Column column;
  column.append_present(values.data(), values.size());
  Property property;
  property.alignment = PropertyAlignment::Points;
  property.values = PropertyValues(PropertyValues::Column(std::move(column)));
  property.name = property_name;
  tin.header.properties.push_back(std::move(property));
  return tin;
}

// The live nodes of layer `index` across `axis` as a merged sheet in their plane, facing up
// the axis.
Tin sheet(const RegularGrid& grid, std::span<const double> values,
          std::span<const std::uint16_t> keys, const Counts& n, unsigned axis, std::size_t index,
          const std::string& property_name) {
  Tin tin = mesh_of(grid);
  std::vector<double> vertex_values;
  // Rows run along the slower of the other two axes, so a row reads nodes close in memory.
  const unsigned a_axis = axis == 0 ? 1 : 0;
  const unsigned row_axis = axis == 2 ? 1 : 2;
  const std::array<std::size_t, 3> stride{1, n[0], n[0] * n[1]};
  const std::size_t base = index * stride[axis];
  const auto count = static_cast<std::uint32_t>(n[a_axis]);
  const auto rows = static_cast<std::uint32_t>(n[row_axis]);
  RectWriter writer(grid, tin, vertex_values);
  const auto emit = [&](const OpenRect& rect, std::uint32_t row_end) {
    writer.write(axis, static_cast<double>(index), a_axis, row_axis, rect.a0, rect.a1, rect.row0,
                 row_end, false, rect.value);
  };
  std::vector<std::uint32_t> faces(count);
  RowMerger merger;
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::size_t row_base = base + r * stride[row_axis];
    for (std::uint32_t a = 0; a < count; ++a) {
      const std::size_t node = row_base + a * stride[a_axis];
      const std::uint16_t key = live_key(values[node], keys[node]);
      faces[a] = key == kDeadVoxel ? kNoFace : key;
    }
    merger.add_row(
        faces.data(), count, r,
        [&](std::uint32_t a) { return values[row_base + a * stride[a_axis]]; }, emit);
  }
  merger.finish(rows, emit);
  return with_values(std::move(tin), vertex_values, property_name);
}

// The shown faces of every live voxel, one node layer (w) at a time: the faces across w lie
// between the previous layer and this one, those across u and v within the layer. The planes
// across u and v are merged with their rows along w, so their mergers stay open from layer to
// layer; only the shown keys of two layers are held besides them.
Tin box_faces(const RegularGrid& grid, std::span<const double> values,
              std::span<const std::uint16_t> keys, const Counts& n,
              const std::string& property_name) {
  Tin tin = mesh_of(grid);
  std::vector<double> vertex_values;
  RectWriter writer(grid, tin, vertex_values);
  const std::size_t nu = n[0];
  const std::size_t nv = n[1];
  const std::size_t nw = n[2];
  const std::size_t layer_size = nu * nv;
  std::vector<std::uint16_t> below(layer_size, kDeadVoxel);
  std::vector<std::uint16_t> layer(layer_size);
  std::vector<std::uint32_t> faces(std::max(nu, nv));
  RowMerger across_w;
  std::vector<RowMerger> across_u(nu + 1);
  std::vector<RowMerger> across_v(nv + 1);
  for (std::size_t w = 0; w <= nw; ++w) {
    const std::size_t layer_base = w * layer_size;
    if (w < nw) {
      for (std::size_t i = 0; i < layer_size; ++i) {
        layer[i] = live_key(values[layer_base + i], keys[layer_base + i]);
      }
    } else {
      std::fill(layer.begin(), layer.end(), kDeadVoxel);
    }

    // Across w: the plane below layer w, rows along v.
    const auto emit_w = [&](const OpenRect& rect, std::uint32_t row_end) {
      writer.write(2, static_cast<double>(w) - 0.5, 0, 1, rect.a0, rect.a1, rect.row0, row_end,
                   (rect.face & kMinus) != 0, rect.value);
    };
    for (std::size_t v = 0; v < nv; ++v) {
      const std::uint16_t* lower = below.data() + v * nu;
      const std::uint16_t* upper = layer.data() + v * nu;
      bool any = false;
      for (std::size_t u = 0; u < nu; ++u) {
        faces[u] = face_between(lower[u], upper[u]);
        any |= faces[u] != kNoFace;
      }
      if (!any && across_w.idle()) continue;
      // A face looking down belongs to this layer's voxel, one looking up to the layer below.
      const std::size_t row_node = layer_base + v * nu;
      across_w.add_row(
          faces.data(), static_cast<std::uint32_t>(nu), static_cast<std::uint32_t>(v),
          [&](std::uint32_t u) {
            return values[(faces[u] & kMinus) != 0 ? row_node + u : row_node + u - layer_size];
          },
          emit_w);
    }
    across_w.finish(static_cast<std::uint32_t>(nv), emit_w);
    if (w == nw) break;

    // Across v: plane s lies between node rows s - 1 and s of this layer; its rows run along w.
    for (std::size_t s = 0; s <= nv; ++s) {
      const auto emit_v = [&](const OpenRect& rect, std::uint32_t row_end) {
        writer.write(1, static_cast<double>(s) - 0.5, 0, 2, rect.a0, rect.a1, rect.row0, row_end,
                     (rect.face & kMinus) != 0, rect.value);
      };
      bool any = false;
      for (std::size_t u = 0; u < nu; ++u) {
        const std::uint16_t lower = s > 0 ? layer[(s - 1) * nu + u] : kDeadVoxel;
        const std::uint16_t upper = s < nv ? layer[s * nu + u] : kDeadVoxel;
        faces[u] = face_between(lower, upper);
        any |= faces[u] != kNoFace;
      }
      if (!any && across_v[s].idle()) continue;
      across_v[s].add_row(
          faces.data(), static_cast<std::uint32_t>(nu), static_cast<std::uint32_t>(w),
          [&](std::uint32_t u) {
            const std::size_t row = (faces[u] & kMinus) != 0 ? s : s - 1;
            return values[layer_base + row * nu + u];
          },
          emit_v);
    }

    // Across u: plane s lies between node columns s - 1 and s; its rows run along w.
    for (std::size_t s = 0; s <= nu; ++s) {
      const auto emit_u = [&](const OpenRect& rect, std::uint32_t row_end) {
        writer.write(0, static_cast<double>(s) - 0.5, 1, 2, rect.a0, rect.a1, rect.row0, row_end,
                     (rect.face & kMinus) != 0, rect.value);
      };
      bool any = false;
      for (std::size_t v = 0; v < nv; ++v) {
        const std::uint16_t lower = s > 0 ? layer[v * nu + s - 1] : kDeadVoxel;
        const std::uint16_t upper = s < nu ? layer[v * nu + s] : kDeadVoxel;
        faces[v] = face_between(lower, upper);
        any |= faces[v] != kNoFace;
      }
      if (!any && across_u[s].idle()) continue;
      across_u[s].add_row(
          faces.data(), static_cast<std::uint32_t>(nv), static_cast<std::uint32_t>(w),
          [&](std::uint32_t v) {
            const std::size_t column = (faces[v] & kMinus) != 0 ? s : s - 1;
            return values[layer_base + v * nu + column];
          },
          emit_u);
    }
    std::swap(below, layer);
  }

  const auto end = static_cast<std::uint32_t>(nw);
  for (std::size_t s = 0; s <= nv; ++s) {
    across_v[s].finish(end, [&](const OpenRect& rect, std::uint32_t row_end) {
      writer.write(1, static_cast<double>(s) - 0.5, 0, 2, rect.a0, rect.a1, rect.row0, row_end,
                   (rect.face & kMinus) != 0, rect.value);
    });
  }
  for (std::size_t s = 0; s <= nu; ++s) {
    across_u[s].finish(end, [&](const OpenRect& rect, std::uint32_t row_end) {
      writer.write(0, static_cast<double>(s) - 0.5, 1, 2, rect.a0, rect.a1, rect.row0, row_end,
                   (rect.face & kMinus) != 0, rect.value);
    });
  }
  return with_values(std::move(tin), vertex_values, property_name);
}

}  // namespace

vantor::helper::Result<Tin> voxel_faces(const RegularGrid& grid, std::span<const double> values,
                                        std::span<const std::uint16_t> keys,
                                        const std::string& property_name) {
  VANTOR_TRY(const Counts n, node_counts(grid, values.size(), keys.size()));
  if (n[0] == 0 || n[1] == 0 || n[2] == 0) return with_values(mesh_of(grid), {}, property_name);
  const auto single = std::count(n.begin(), n.end(), std::size_t{1});
  if (single == 1) {
    const auto axis = static_cast<unsigned>(std::find(n.begin(), n.end(), 1) - n.begin());
    return sheet(grid, values, keys, n, axis, 0, property_name);
  }
  return box_faces(grid, values, keys, n, property_name);
}

vantor::helper::Result<Tin> grid_section(const RegularGrid& grid, std::span<const double> values,
                                         std::span<const std::uint16_t> keys, GridAxis axis,
                                         double fraction, const std::string& property_name) {
  if (std::isnan(fraction)) {
    return vantor::helper::ErrorReport::message("A grid section needs a position from 0 to 1.");
  }
  VANTOR_TRY(const Counts n, node_counts(grid, values.size(), keys.size()));
  if (n[0] == 0 || n[1] == 0 || n[2] == 0) return with_values(mesh_of(grid), {}, property_name);
  const auto a = static_cast<unsigned>(axis);
  const double at = std::round(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(n[a] - 1));
  return sheet(grid, values, keys, n, a, static_cast<std::size_t>(at), property_name);
}

}  // namespace vantor::geometry
