/*
 * Builds up a collection part by part and joins its parts into one geometry. New parts take their
 * header from the collection, are appended to its part list and are handed back by reference or
 * pointer for the caller to fill. Merging goes through one shared routine that copies the vertex
 * lists one after another, shifts the element indices to match and joins the property columns in
 * the same part order. Whether the input is const decides if parts are copied or consumed on the
 * way.
 */
#include "geometry/collection.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "geometry/geometry_error.hpp"
#include "geometry/merged_view.hpp"
#include "helper/unreachable.hpp"

namespace vantor::geometry {

namespace {

// The common part of a new part: the collection's, with `metadata` completed from its metadata.
GeometryHeader part_header(const Collection& collection, Metadata metadata) {
  // The part's own non-empty values win. For example, a part with A empty and B=2 in a collection
  // with A=1, B=3, C=4 ends with A=1, B=2, C=4. The search runs anew for each entry because
  // push_back may invalidate iterators, and so a key the collection repeats is normally added
  // once.
  for (const auto& entry : collection.header.metadata) {
    auto it = std::find_if(metadata.begin(), metadata.end(),
                           [&entry](const auto& own) { return own.first == entry.first; });
    if (it == metadata.end()) {
      metadata.push_back(entry);
    } else if (is_empty(it->second)) {
      it->second = entry.second;
    }
  }
  GeometryHeader header;
  header.name = collection.header.name;
  // Columns are copied whole, with whatever entries the collection's hold.
  header.properties = collection.header.properties;
  header.metadata = std::move(metadata);
  header.feature_info = collection.header.feature_info;
  header.feature_flag = collection.header.feature_flag;
  return header;
}

template <class Kind>
constexpr const char* kPushedText = "";
template <>
constexpr const char* kPushedText<PointSet> = "We pushed a pointset above";
template <>
constexpr const char* kPushedText<MultiLine> = "We pushed a multiline above";
template <>
constexpr const char* kPushedText<Tin> = "We pushed a tin above";
template <>
constexpr const char* kPushedText<Tetrahedral> = "We pushed a tetrahedral above";
template <>
constexpr const char* kPushedText<Voxet> = "We pushed a voxet above";
template <>
constexpr const char* kPushedText<ElevationGrid> = "We pushed an elevation grid above";
template <>
constexpr const char* kPushedText<SGrid> = "We pushed an sgrid above";

// Requires a non-empty part list, since back() on an empty one is undefined. The reference stays
// valid until the list reallocates or the part is replaced.
template <class Kind>
Kind& last_part(Collection& collection) {
  Kind* part = collection.parts.back().get_if<Kind>();
  if (part == nullptr) vantor::helper::unreachable(kPushedText<Kind>);
  return *part;
}

// Const is stripped because views of const parts use const kinds; otherwise a const PointSet would
// count as having elements.
template <class Kind>
constexpr bool kHasElements = !std::is_same_v<std::remove_const_t<Kind>, PointSet>;

// Concatenates the parts of a view. A view of movable parts has each part's lists released as
// soon as they are copied, so the merged geometry and the parts are never both held in full.
template <class Kind>
helper::Result<Geometry> merge_primitive(const MergedView<Kind>& view) {
  constexpr bool kMove = !std::is_const_v<Kind>;
  std::remove_const_t<Kind> result;
  result.header.name = view.header().name;
  result.header.metadata = view.header().metadata;
  result.header.feature_info = view.header().feature_info;
  result.header.feature_flag = view.header().feature_flag;
  result.vertices.reserve(view.vertex_count);
  if constexpr (kHasElements<Kind>) elements_of(result).reserve(view.element_count);

  PropertyAccumulator properties;
  for (const auto& [part, offset] : view.parts) {
    result.vertices.insert(result.vertices.end(), part->vertices.begin(), part->vertices.end());
    if constexpr (kHasElements<Kind>) {
      auto& out = elements_of(result);
      // Elements are taken by value, so shifting leaves the source part untouched. The offset has
      // to equal the vertices already merged: after a first part of 3 vertices, triangle (0, 1, 2)
      // of the second becomes (3, 4, 5).
      for (auto element : elements_of(*part)) {
        for (auto& index : element.vertices) index += offset;
        out.push_back(element);
      }
    }
    if constexpr (kMove) {
      // Swapping with an empty temporary gives the memory back, which clear() would not do.
      std::vector<Point>().swap(part->vertices);
      if constexpr (kHasElements<Kind>) {
        std::remove_reference_t<decltype(elements_of(*part))>().swap(elements_of(*part));
      }
      // Columns are joined in the order of the vertices, so entries stay in step with them. On a
      // failure here, this part and the earlier ones have already lost their lists.
      VANTOR_TRY_VOID(merge_properties(properties, std::move(part->header.properties)));
    } else {
      VANTOR_TRY_VOID(merge_properties(properties, part->header.properties));
    }
  }
  result.header.properties = std::move(properties.properties);
  return Geometry(std::move(result));
}

template <class Parts>
helper::Result<Geometry> merge_part_list(Parts& parts) {
  if (parts.empty()) return GeometryError::EmptyCollection();
  // A single part is passed through with its own kind and header, without building a view.
  if (parts.size() == 1) {
    if constexpr (std::is_const_v<Parts>) {
      return parts.front();
    } else {
      return std::move(parts.front());
    }
  }
  return visit_merged(parts, [](const auto& view) { return merge_primitive(view); });
}

}  // namespace

template <PrimitivePartKind Kind>
Kind& add_part(Collection& collection, Metadata part_metadata) {
  Kind part;
  part.header = part_header(collection, std::move(part_metadata));
  collection.parts.emplace_back(std::move(part));
  return last_part<Kind>(collection);
}

// The template bodies are in this source file, so callers elsewhere link to these instances; a
// further kind needs its own line.
template PointSet& add_part<PointSet>(Collection&, Metadata);
template MultiLine& add_part<MultiLine>(Collection&, Metadata);
template Tin& add_part<Tin>(Collection&, Metadata);
template Tetrahedral& add_part<Tetrahedral>(Collection&, Metadata);

template <GridPartKind Kind>
Kind& add_part(Collection& collection, Metadata part_metadata, RegularGrid grid) {
  // Replaces whatever header the grid arrived with.
  grid.header = part_header(collection, std::move(part_metadata));
  collection.parts.emplace_back(Voxet{std::move(grid)});
  Voxet& voxet = last_part<Voxet>(collection);
  if constexpr (std::is_same_v<Kind, ElevationGrid>) {
    // An elevation grid is a grid part whose kind is then changed.
    Geometry& last = collection.parts.back();
    // The temporary takes the grid out before the assignment destroys the Voxet that held it.
    // After that `voxet` dangles, hence the fresh lookup below.
    last = Geometry(ElevationGrid{std::move(voxet.grid)});
    return last_part<ElevationGrid>(collection);
  } else {
    return voxet;
  }
}

template Voxet& add_part<Voxet>(Collection&, Metadata, RegularGrid);
template ElevationGrid& add_part<ElevationGrid>(Collection&, Metadata, RegularGrid);

vantor::helper::Result<SGrid*> add_part(Collection& collection, Metadata part_metadata,
                                        SGridLayout layout) {
  // The grid is created before the list is touched, so a failed creation adds no part.
  VANTOR_TRY(SGrid grid,
             SGrid::create(part_header(collection, std::move(part_metadata)), std::move(layout)));
  collection.parts.emplace_back(std::move(grid));
  return &last_part<SGrid>(collection);
}

vantor::helper::Result<Geometry> merge_parts(const Collection& collection) {
  return merge_part_list(collection.parts);
}

// Inside the function `collection` is a non-const lvalue, so the list is deduced as mutable and
// its parts are consumed.
vantor::helper::Result<Geometry> merge_parts(Collection&& collection) {
  return merge_part_list(collection.parts);
}

vantor::helper::Result<Geometry> flatten(const Geometry& geometry) {
  if (const auto* c = geometry.get_if<Collection>()) return merge_part_list(c->parts);
  if (const auto* s = geometry.get_if<Subdivided>()) return merge_part_list(s->parts);
  return geometry;
}

vantor::helper::Result<Geometry> flatten(Geometry&& geometry) {
  if (auto* c = geometry.get_if<Collection>()) return merge_part_list(c->parts);
  if (auto* s = geometry.get_if<Subdivided>()) return merge_part_list(s->parts);
  return std::move(geometry);
}

// The pointer refers into `geometry` itself, so changes through it alter that geometry, and it
// lasts only while the geometry keeps its current content.
std::vector<Geometry>* part_list(Geometry& geometry) {
  if (auto* c = geometry.get_if<Collection>()) return &c->parts;
  if (auto* s = geometry.get_if<Subdivided>()) return &s->parts;
  return nullptr;
}

const std::vector<Geometry>* part_list(const Geometry& geometry) {
  if (const auto* c = geometry.get_if<Collection>()) return &c->parts;
  if (const auto* s = geometry.get_if<Subdivided>()) return &s->parts;
  return nullptr;
}

}  // namespace vantor::geometry
