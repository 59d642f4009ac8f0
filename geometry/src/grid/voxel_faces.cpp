#include "geometry/grid/voxel_faces.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/property/property.hpp"
#include "geometry/property/property_column.hpp"
#include "helper/error_report.hpp"
#include "helper/huge_pages.hpp"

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

// The first face from `from` on whose bit is set in `shown`, or `limit` when none is before it.
// Rows are mostly free of faces: the search skips 64 of them at a time.
inline std::uint32_t next_shown(const std::uint64_t* shown, std::uint32_t from,
                                std::uint32_t limit) {
  while (from < limit) {
    const std::uint64_t word = shown[from / 64] >> (from % 64);
    if (word != 0)
      return std::min(limit, from + static_cast<std::uint32_t>(std::countr_zero(word)));
    from = (from | 63u) + 1;
  }
  return limit;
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

  // Adds row `row` of `count` faces, whose shown ones have their bit set in `shown` (bit i of
  // word i / 64); `value_at(a)` gives the value of the voxel of face `a`, `emit(rect, row_end)`
  // receives each rectangle that ends before this row.
  template <class ValueAt, class Emit>
  void add_row(const std::uint32_t* faces, const std::uint64_t* shown, std::uint32_t count,
               std::uint32_t row, ValueAt&& value_at, Emit&& emit) {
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
      for (a = next_shown(shown, a, limit); a < limit; a = next_shown(shown, a, limit)) {
        const std::uint32_t face = faces[a];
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

// A merged rectangle: columns [a0, a1) by rows [r0, r1) (node indices; it reaches half a cell
// beyond them) in the plane at index coordinate `depth` across `axis`, facing up the axis or,
// when `down`, down it. Columns run along the faster of the two other axes, rows the slower.
struct Rect {
  double depth;
  double value;
  std::uint32_t a0;
  std::uint32_t a1;
  std::uint32_t r0;
  std::uint32_t r1;
  std::uint8_t axis;
  bool down;
};

// The faster and the slower of the two axes other than `axis`.
constexpr unsigned column_axis(unsigned axis) { return axis == 0 ? 1 : 0; }

constexpr unsigned row_axis(unsigned axis) { return axis == 2 ? 1 : 2; }

// An empty mesh with the grid's header parts.
Tin mesh_of(const RegularGrid& grid) {
  Tin tin;
  tin.header = header_without_properties(grid.header);
  return tin;
}

// The rectangles as 4 vertices and 2 triangles each, in model coordinates (node (i, j, k) at
// origin + i·cu + j·cv + k·cw), with one Points property of their values. Gathered first and
// written once, so the large lists are allocated once at their size.
Tin mesh_of_rects(const RegularGrid& grid, const std::vector<Rect>& rects,
                  const std::string& property_name) {
  Tin tin = mesh_of(grid);
  const auto& o = grid.header.feature_info;
  const std::array<Vec3u, 3>& cell = grid.cell_vectors;
  const Vec3u& p = cell[0];
  const Vec3u& q = cell[1];
  const Vec3u& r = cell[2];
  const double triple =
      p.x * (q.y * r.z - q.z * r.y) - p.y * (q.x * r.z - q.z * r.x) + p.z * (q.x * r.y - q.y * r.x);
  const bool left_handed = triple < 0;
  tin.vertices.reserve(4 * rects.size());
  tin.triangles.reserve(2 * rects.size());
  helper::advise_huge_pages(tin.vertices);
  helper::advise_huge_pages(tin.triangles);
  Float64Column column;
  double* values = column.append_present(4 * rects.size());
  for (const Rect& rect : rects) {
    const unsigned a_axis = column_axis(rect.axis);
    const unsigned r_axis = row_axis(rect.axis);
    std::array<double, 3> x{};
    x[rect.axis] = rect.depth;
    const std::size_t first = tin.vertices.size();
    const auto corner = [&](std::uint32_t a, std::uint32_t row) {
      x[a_axis] = static_cast<double>(a) - 0.5;
      x[r_axis] = static_cast<double>(row) - 0.5;
      tin.vertices.push_back(Point{o[0] + x[0] * cell[0].x + x[1] * cell[1].x + x[2] * cell[2].x,
                                   o[1] + x[0] * cell[0].y + x[1] * cell[1].y + x[2] * cell[2].y,
                                   o[2] + x[0] * cell[0].z + x[1] * cell[1].z + x[2] * cell[2].z});
    };
    corner(rect.a0, rect.r0);
    corner(rect.a1, rect.r0);
    corner(rect.a1, rect.r1);
    corner(rect.a0, rect.r1);
    std::fill(values + first, values + first + 4, rect.value);
    // Corners in this order turn about column x row, which is up the axis when the two follow
    // it cyclically (u, v, w); a left-handed frame mirrors the turn in model space.
    const bool turns_up = a_axis == (rect.axis + 1u) % 3u;
    if ((turns_up == rect.down) != left_handed) {
      tin.triangles.push_back(Triangle{{first, first + 2, first + 1}});
      tin.triangles.push_back(Triangle{{first, first + 3, first + 2}});
    } else {
      tin.triangles.push_back(Triangle{{first, first + 1, first + 2}});
      tin.triangles.push_back(Triangle{{first, first + 2, first + 3}});
    }
  }
  Property property;
  property.alignment = PropertyAlignment::Points;
  property.values = PropertyValues(PropertyValues::Column(std::move(column)));
  property.name = property_name;
  tin.header.properties.push_back(std::move(property));
  return tin;
}

// The live nodes of layer `index` across `axis` as merged rectangles in their plane, facing up
// the axis.
std::vector<Rect> sheet(std::span<const double> values, std::span<const std::uint16_t> keys,
                        const Counts& n, unsigned axis, std::size_t index) {
  std::vector<Rect> rects;
  const unsigned a_axis = column_axis(axis);
  const unsigned r_axis = row_axis(axis);
  const std::array<std::size_t, 3> stride{1, n[0], n[0] * n[1]};
  const std::size_t base = index * stride[axis];
  const auto count = static_cast<std::uint32_t>(n[a_axis]);
  const auto rows = static_cast<std::uint32_t>(n[r_axis]);
  const auto emit = [&](const OpenRect& rect, std::uint32_t row_end) {
    rects.push_back(Rect{static_cast<double>(index), rect.value, rect.a0, rect.a1, rect.row0,
                         row_end, static_cast<std::uint8_t>(axis), false});
  };
  std::vector<std::uint32_t> faces(count);
  std::vector<std::uint64_t> shown((count + 63) / 64);
  RowMerger merger;
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::size_t row_base = base + r * stride[r_axis];
    std::fill(shown.begin(), shown.end(), 0);
    for (std::uint32_t a = 0; a < count; ++a) {
      const std::size_t node = row_base + a * stride[a_axis];
      const std::uint16_t key = live_key(values[node], keys[node]);
      faces[a] = key == kDeadVoxel ? kNoFace : key;
      if (key != kDeadVoxel) shown[a / 64] |= std::uint64_t{1} << (a % 64);
    }
    merger.add_row(
        faces.data(), shown.data(), count, r,
        [&](std::uint32_t a) { return values[row_base + a * stride[a_axis]]; }, emit);
  }
  merger.finish(rows, emit);
  return rects;
}

// Fills `faces` with the faces between two rows of voxels, `lower` below `upper` along the
// plane's axis, and `shown` with their bits (see RowMerger::add_row); true when any shows.
// Most rows show nothing: the first loop has no branches and runs in vector registers, the
// bits are gathered only for rows that show something.
bool faces_between(const std::uint16_t* lower, const std::uint16_t* upper, std::size_t count,
                   std::uint32_t* faces, std::uint64_t* shown) {
  std::uint32_t any = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t l = lower[i];
    const std::uint32_t u = upper[i];
    const std::uint32_t lower_live = l != kDeadVoxel;
    const std::uint32_t is_shown = lower_live ^ static_cast<std::uint32_t>(u != kDeadVoxel);
    const std::uint32_t face = lower_live != 0 ? l : (u | kMinus);
    faces[i] = is_shown != 0 ? face : kNoFace;
    any |= is_shown;
  }
  if (any == 0) {
    std::fill(shown, shown + (count + 63) / 64, 0);
    return false;
  }
  for (std::size_t begin = 0; begin < count; begin += 64) {
    const std::size_t end = std::min(count, begin + 64);
    std::uint64_t bits = 0;
    for (std::size_t i = begin; i < end; ++i) {
      bits |= std::uint64_t{faces[i] != kNoFace} << (i - begin);
    }
    shown[begin / 64] = bits;
  }
  return true;
}

// The shown faces of every live voxel, one node layer (w) at a time: the faces across w lie
// between the previous layer and this one, those across u and v within the layer. The planes
// across u and v take their rows along w, so their mergers stay open from layer to layer; only
// the shown keys of two layers (and a copy of one with v fastest, so that the rows across u
// are read in order) are held besides them.
std::vector<Rect> box_faces(std::span<const double> values, std::span<const std::uint16_t> keys,
                            const Counts& n) {
  std::vector<Rect> rects;
  const std::size_t nu = n[0];
  const std::size_t nv = n[1];
  const std::size_t nw = n[2];
  const std::size_t layer_size = nu * nv;
  std::vector<std::uint16_t> below(layer_size, kDeadVoxel);
  std::vector<std::uint16_t> layer(layer_size);
  std::vector<std::uint16_t> across(layer_size);  // layer with v fastest
  const std::vector<std::uint16_t> dead(std::max(nu, nv), kDeadVoxel);
  std::vector<std::uint32_t> faces(std::max(nu, nv));
  std::vector<std::uint64_t> shown((std::max(nu, nv) + 63) / 64);
  RowMerger across_w;
  std::vector<RowMerger> across_u(nu + 1);
  std::vector<RowMerger> across_v(nv + 1);
  const auto emitter = [&rects](unsigned axis, std::size_t plane) {
    return [&rects, axis, plane](const OpenRect& rect, std::uint32_t row_end) {
      rects.push_back(Rect{static_cast<double>(plane) - 0.5, rect.value, rect.a0, rect.a1,
                           rect.row0, row_end, static_cast<std::uint8_t>(axis),
                           (rect.face & kMinus) != 0});
    };
  };

  for (std::size_t w = 0; w <= nw; ++w) {
    const std::size_t layer_base = w * layer_size;
    if (w < nw) {
      for (std::size_t i = 0; i < layer_size; ++i) {
        layer[i] = live_key(values[layer_base + i], keys[layer_base + i]);
      }
    } else {
      std::fill(layer.begin(), layer.end(), kDeadVoxel);
    }

    // Across w: the plane below layer w, rows along v. A face looking down belongs to this
    // layer's voxel, one looking up to the layer below.
    const auto emit_w = emitter(2, w);
    for (std::size_t v = 0; v < nv; ++v) {
      const bool any = faces_between(below.data() + v * nu, layer.data() + v * nu, nu, faces.data(),
                                     shown.data());
      if (!any && across_w.idle()) continue;
      const std::size_t row_node = layer_base + v * nu;
      across_w.add_row(
          faces.data(), shown.data(), static_cast<std::uint32_t>(nu), static_cast<std::uint32_t>(v),
          [&](std::uint32_t u) {
            return values[(faces[u] & kMinus) != 0 ? row_node + u : row_node + u - layer_size];
          },
          emit_w);
    }
    across_w.finish(static_cast<std::uint32_t>(nv), emit_w);
    if (w == nw) break;

    // Across v: plane s lies between node rows s - 1 and s of this layer.
    for (std::size_t s = 0; s <= nv; ++s) {
      const std::uint16_t* lower = s > 0 ? layer.data() + (s - 1) * nu : dead.data();
      const std::uint16_t* upper = s < nv ? layer.data() + s * nu : dead.data();
      const bool any = faces_between(lower, upper, nu, faces.data(), shown.data());
      if (!any && across_v[s].idle()) continue;
      across_v[s].add_row(
          faces.data(), shown.data(), static_cast<std::uint32_t>(nu), static_cast<std::uint32_t>(w),
          [&](std::uint32_t u) {
            const std::size_t row = (faces[u] & kMinus) != 0 ? s : s - 1;
            return values[layer_base + row * nu + u];
          },
          emitter(1, s));
    }

    // Across u: plane s lies between node columns s - 1 and s.
    for (std::size_t v = 0; v < nv; ++v) {
      for (std::size_t u = 0; u < nu; ++u) across[u * nv + v] = layer[v * nu + u];
    }
    for (std::size_t s = 0; s <= nu; ++s) {
      const std::uint16_t* lower = s > 0 ? across.data() + (s - 1) * nv : dead.data();
      const std::uint16_t* upper = s < nu ? across.data() + s * nv : dead.data();
      const bool any = faces_between(lower, upper, nv, faces.data(), shown.data());
      if (!any && across_u[s].idle()) continue;
      across_u[s].add_row(
          faces.data(), shown.data(), static_cast<std::uint32_t>(nv), static_cast<std::uint32_t>(w),
          [&](std::uint32_t v) {
            const std::size_t column = (faces[v] & kMinus) != 0 ? s : s - 1;
            return values[layer_base + v * nu + column];
          },
          emitter(0, s));
    }
    std::swap(below, layer);
  }

  const auto end = static_cast<std::uint32_t>(nw);
  for (std::size_t s = 0; s <= nv; ++s) across_v[s].finish(end, emitter(1, s));
  for (std::size_t s = 0; s <= nu; ++s) across_u[s].finish(end, emitter(0, s));
  return rects;
}

}  // namespace

vantor::helper::Result<Tin> voxel_faces(const RegularGrid& grid, std::span<const double> values,
                                        std::span<const std::uint16_t> keys,
                                        const std::string& property_name) {
  VANTOR_TRY(const Counts n, node_counts(grid, values.size(), keys.size()));
  if (n[0] == 0 || n[1] == 0 || n[2] == 0) return mesh_of_rects(grid, {}, property_name);
  if (std::count(n.begin(), n.end(), std::size_t{1}) == 1) {
    const auto axis = static_cast<unsigned>(std::find(n.begin(), n.end(), 1) - n.begin());
    return mesh_of_rects(grid, sheet(values, keys, n, axis, 0), property_name);
  }
  return mesh_of_rects(grid, box_faces(values, keys, n), property_name);
}

vantor::helper::Result<Tin> grid_section(const RegularGrid& grid, std::span<const double> values,
                                         std::span<const std::uint16_t> keys, GridAxis axis,
                                         double fraction, const std::string& property_name) {
  if (std::isnan(fraction)) {
    return vantor::helper::ErrorReport::message("A grid section needs a position from 0 to 1.");
  }
  VANTOR_TRY(const Counts n, node_counts(grid, values.size(), keys.size()));
  if (n[0] == 0 || n[1] == 0 || n[2] == 0) return mesh_of_rects(grid, {}, property_name);
  const auto a = static_cast<unsigned>(axis);
  const double at = std::round(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(n[a] - 1));
  return mesh_of_rects(grid, sheet(values, keys, n, a, static_cast<std::size_t>(at)),
                       property_name);
}

}  // namespace vantor::geometry
