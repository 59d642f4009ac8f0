#pragma once

// Builds the collection of one mesh object (TSurf, TSolid, PLine, VSet) from its body records.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/collection.hpp"
#include "helper/floats.hpp"
#include "helper/huge_pages.hpp"
#include "helper/log.hpp"
#include "mesh/vertex_values.hpp"
#include "parsers/gocad/mesh_property_header.hpp"
#include "parsers/gocad/records.hpp"
#include "text/record_loop.hpp"
#include "text/scanner.hpp"

namespace vantor::parsers::gocad {

using vantor::geometry::Collection;
using vantor::geometry::Float64Column;
using vantor::geometry::Int64Column;
using vantor::geometry::Point;
using vantor::helper::ErrorReport;
using vantor::helper::Result;

inline constexpr const char* kMeshTarget = "orvela_parsers::gocad::mesh";

// Makes room for one more element. Large meshes grow these lists to hundreds of megabytes;
// each new block is advised for huge pages before anything is copied into it, which saves
// most of the page faults that first touching the memory costs.
// `expected` is a guess of the final size from the object's byte count: a list that has
// grown large jumps straight to it instead of doubling (and copying) several more times.
template <class T>
void make_room(std::vector<T>& list, std::size_t expected, std::size_t needed = 0) {
  if (list.size() < list.capacity() && needed <= list.capacity()) return;
  std::size_t capacity = std::max<std::size_t>(2 * list.capacity(), 16);
  if (list.capacity() >= (std::size_t{1} << 16)) capacity = std::max(capacity, expected);
  capacity = std::max(capacity, needed);
  std::vector<T> bigger;
  bigger.reserve(capacity);
  vantor::helper::advise_huge_pages(bigger);
  bigger.insert(bigger.end(), std::make_move_iterator(list.begin()),
                std::make_move_iterator(list.end()));
  list.swap(bigger);
}

// Where a vertex id lives: a part of the collection and an index into its vertex list.
struct VertexRef {
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t part = kNone;
  std::uint32_t index = 0;
};

// Vertex id -> VertexRef. Ids are usually small and dense (1..n or 0..n-1), so those live in
// a vector; far-off or negative ids go to a hash map. The vector never grows beyond a few
// times the number of vertices, whatever ids a file uses.
class VertexIndex {
 public:
  explicit VertexIndex(std::size_t expected) : expected_(expected) {}

  void set(std::int64_t id, VertexRef ref) {
    ++count_;
    if (id >= 0) {
      const auto u = static_cast<std::uint64_t>(id);
      if (u < dense_.size()) {
        dense_[u] = ref;
        return;
      }
      const std::uint64_t limit = 4 * (count_ + 4096);
      if (u < limit) {
        const std::uint64_t size = std::max<std::uint64_t>(u + 1, 2 * dense_.size());
        make_room(dense_, expected_, static_cast<std::size_t>(std::min(size, limit)));
        dense_.resize(static_cast<std::size_t>(std::min(size, limit)));
        dense_[u] = ref;
        return;
      }
    }
    sparse_[id] = ref;
  }

  const VertexRef* find(std::int64_t id) const {
    if (id >= 0 && static_cast<std::uint64_t>(id) < dense_.size()) {
      const VertexRef& ref = dense_[static_cast<std::size_t>(id)];
      if (ref.part != VertexRef::kNone) return &ref;
    }
    if (sparse_.empty()) return nullptr;
    auto it = sparse_.find(id);
    return it == sparse_.end() ? nullptr : &it->second;
  }

  VertexRef* find(std::int64_t id) { return const_cast<VertexRef*>(std::as_const(*this).find(id)); }

 private:
  std::vector<VertexRef> dense_;
  std::unordered_map<std::int64_t, VertexRef> sparse_;
  std::uint64_t count_ = 0;
  std::size_t expected_;
};

template <class Part>
struct PartTraits;

template <>
struct PartTraits<vantor::geometry::PointSet> {
  static constexpr std::size_t kArity = 0;  // no elements: every element record is refused

  struct Element {  // so that code over any part may name one
    std::array<std::size_t, 0> vertices;
  };
};

template <>
struct PartTraits<vantor::geometry::Tin> {
  using Element = vantor::geometry::Triangle;
  static constexpr GocadType kType = GocadType::TSurf;
  static constexpr std::size_t kArity = 3;
  static constexpr RecordKind kElement = RecordKind::Triangle;

  static auto& elements(vantor::geometry::Tin& p) { return p.triangles; }
};

template <>
struct PartTraits<vantor::geometry::MultiLine> {
  using Element = vantor::geometry::Segment;
  static constexpr GocadType kType = GocadType::PLine;
  static constexpr std::size_t kArity = 2;
  static constexpr RecordKind kElement = RecordKind::LineSegment;

  static auto& elements(vantor::geometry::MultiLine& p) { return p.segments; }
};

template <>
struct PartTraits<vantor::geometry::Tetrahedral> {
  using Element = vantor::geometry::Tetrahedron;
  static constexpr GocadType kType = GocadType::TSolid;
  static constexpr std::size_t kArity = 4;
  static constexpr RecordKind kElement = RecordKind::Tetrahedron;

  static auto& elements(vantor::geometry::Tetrahedral& p) { return p.tetrahedra; }
};

// Fills the collection of one mesh object record by record.
template <class Part>
class MeshBuilder {
  using Traits = PartTraits<Part>;

 public:
  // `bytes` is the size of the object's text, used to guess how large the lists grow.
  MeshBuilder(Collection& collection, const MeshPropertyHeader& properties, bool keep_z,
              std::uint64_t bytes)
      : collection_(collection),
        values_(properties),
        keep_z_(keep_z),
        expected_vertices_(static_cast<std::size_t>(bytes / 64)),
        expected_elements_(static_cast<std::size_t>(bytes / 32)),
        index_(expected_vertices_) {}

  Result<Flow> handle(const RecordView& r) {
    switch (r.kind) {
      case RecordKind::Vertex: {
        if (part_ == nullptr) VANTOR_TRY_VOID(open_part());
        const double z = keep_z_ ? r.point[2] : -r.point[2];
        VANTOR_TRY(const VertexRef ref, next_vertex());
        index_.set(r.id, ref);
        make_room(part_->vertices, expected_vertices_);
        part_->vertices.push_back(Point{r.point[0], r.point[1], z});
        VANTOR_TRY_VOID(add_values(r.text));
        return Flow::Continue;
      }
      case RecordKind::Atom: {
        if (part_ == nullptr) VANTOR_TRY_VOID(open_part());
        // The atom's own point is a copy of its vertex wherever that lies; the vertex itself is
        // not copied into this part.
        VANTOR_TRY(const VertexRef* found, find(r.ref));
        const VertexRef source = *found;  // index_.set below may move what `found` points to
        const Point point =
            collection_.parts[source.part].template get_if<Part>()->vertices[source.index];
        VANTOR_TRY(const VertexRef ref, next_vertex());
        index_.set(r.id, ref);
        part_->vertices.push_back(point);
        // A plain ATOM carries no values of its own: it shares those of its vertex.
        if (is_blank(r.text)) {
          copy_values(source.part, source.index);
        } else {
          VANTOR_TRY_VOID(add_values(r.text));
        }
        return Flow::Continue;
      }
      case RecordKind::PropertyRecord: {
        if (part_ == nullptr) VANTOR_TRY_VOID(open_part());
        VANTOR_TRY_VOID(add_numbers(r.numbers));
        return Flow::Continue;
      }
      case RecordKind::Triangle:
      case RecordKind::Tetrahedron:
      case RecordKind::LineSegment:
        return element(r);
      case RecordKind::GeometryPart: {
        VANTOR_TRY_VOID(part_marker(r.part));
        return Flow::Continue;
      }
      case RecordKind::Unknown: {
        VANTOR_WARN(kMeshTarget, "Ignored unparsable Line: " << r.text);
        return Flow::Continue;
      }
      default:
        return Flow::Continue;
    }
  }

  // A part marker opens a new part, except a TFACE in a TSolid: there it belongs to the
  // boundary model written after the tetrahedra.
  Result<void> part_marker(PartKind kind) {
    if constexpr (std::is_same_v<Part, vantor::geometry::Tetrahedral>) {
      if (kind == PartKind::TFace) return {};
    }
    return open_part();
  }

  // True when no record has reached a part yet: what is read next starts the current part's
  // lists (or opens it).
  bool fresh() const {
    if (part_ == nullptr) return true;
    if constexpr (Traits::kArity == 0) {
      return part_->vertices.empty();
    } else {
      return part_->vertices.empty() && Traits::elements(*part_).empty();
    }
  }

  // The part records go to, opened as the first vertex would open it.
  Result<Part*> part_for_append() {
    if (part_ == nullptr) VANTOR_TRY_VOID(open_part());
    return part_;
  }

  Result<void> open_part() {
    if (collection_.parts.size() >= VertexRef::kNone) {
      return ErrorReport::message("Too many parts in one object");
    }
    part_ = &vantor::geometry::add_part<Part>(collection_, {});
    part_no_ = static_cast<std::uint32_t>(collection_.parts.size() - 1);
    return values_.bind(part_->header.properties);
  }

 private:
  static bool is_blank(std::string_view text) {
    for (char c : text) {
      if (c != ' ' && c != '\t') return false;
    }
    return true;
  }

  static std::string_view element_type_name() { return display(Traits::kType); }

  Result<Flow> element(const RecordView& r) {
    if constexpr (Traits::kArity == 0) {
      return ErrorReport::message("Invalid record found in VSet file");
    } else {
      if constexpr (std::is_same_v<Part, vantor::geometry::Tetrahedral>) {
        // The triangles of a solid's boundary model (its MODEL section) repeat faces of the
        // tetrahedra: they are not part of the volume.
        if (r.kind == RecordKind::Triangle) {
          if (!warned_triangles_) {
            VANTOR_WARN(kMeshTarget, "Ignored TRGL records of the boundary model in TSolid");
            warned_triangles_ = true;
          }
          return Flow::Continue;
        }
      }
      if (r.kind != Traits::kElement) {
        return ErrorReport::message("Invalid record found in " + std::string(element_type_name()) +
                                    " file");
      }
      if (part_ == nullptr) VANTOR_TRY_VOID(open_part());
      typename std::remove_reference_t<decltype(Traits::elements(*part_))>::value_type e{};
      for (std::size_t k = 0; k < Traits::kArity; ++k) {
        VANTOR_TRY(e.vertices[k], resolve(r.ids[k]));
      }
      make_room(Traits::elements(*part_), expected_elements_);
      Traits::elements(*part_).push_back(e);
      return Flow::Continue;
    }
  }

  // Where vertex `id` lives now; "Vertexindex {id} not found" when no vertex has that id.
  Result<VertexRef*> find(std::int64_t id) {
    VertexRef* ref = index_.find(id);
    if (ref == nullptr)
      return ErrorReport::message("Vertexindex " + std::to_string(id) + " not found");
    return ref;
  }

  // The index of vertex `id` in the current part. Ids are object-wide but indices are per
  // part: a vertex of an earlier part is copied (point and values) into the current one on
  // its first use here, and the copy serves every later use.
  Result<std::size_t> resolve(std::int64_t id) {
    VANTOR_TRY(VertexRef * ref, find(id));
    if (ref->part == part_no_) return ref->index;
    const Part* source = collection_.parts[ref->part].template get_if<Part>();
    VANTOR_TRY(const VertexRef copy, next_vertex());
    part_->vertices.push_back(source->vertices[ref->index]);
    copy_values(ref->part, ref->index);
    *ref = copy;
    return copy.index;
  }

  // Where the next vertex of the current part goes; indices are kept in 32 bits.
  Result<VertexRef> next_vertex() const {
    if (part_->vertices.size() >= VertexRef::kNone) {
      return ErrorReport::message("Too many vertices in one part");
    }
    return VertexRef{part_no_, static_cast<std::uint32_t>(part_->vertices.size())};
  }

  // Appends, to every column of the current part, the entry `index` of part `part_no`.
  void copy_values(std::uint32_t part_no, std::size_t index) {
    values_.push_copy(collection_.parts[part_no].template get_if<Part>()->header.properties, index);
  }

  // Real files leave out trailing values (a group member of the corpus declares seven
  // properties and gives six): the missing ones become missing entries, so the columns keep one
  // entry per vertex.
  void check_count(std::size_t n) {
    const std::size_t m = values_.count();
    if (n < m) VANTOR_WARN(kMeshTarget, "found VRTX with less properties than PROPERTIES suggests");
    if (n > m) VANTOR_WARN(kMeshTarget, "found VRTX with more properties than PROPERTIES suggests");
  }

  // The property text of a vertex or atom: values separated by blanks.
  Result<void> add_values(std::string_view text) {
    check_count(values_.split(text));
    return values_.push_split();
  }

  Result<void> add_numbers(const std::vector<double>& numbers) {
    check_count(numbers.size());
    return values_.push_numbers(numbers);
  }

  Collection& collection_;
  VertexValues values_;
  bool keep_z_;
  std::size_t expected_vertices_;
  std::size_t expected_elements_;
  Part* part_ = nullptr;
  std::uint32_t part_no_ = VertexRef::kNone;
  VertexIndex index_;
  bool warned_triangles_ = false;
};

}  // namespace vantor::parsers::gocad
