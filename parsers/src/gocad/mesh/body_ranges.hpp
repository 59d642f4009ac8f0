#pragma once

// Reads a large mesh body on several threads. The body is split at line ends into ranges that
// are read at once, each into lists of its own (points, vertex ids, property values, elements
// holding raw vertex ids); then the ids are resolved to indices and the lists joined in order.
//
// A range takes only the records of the common case: vertices with their values, the
// object's element records, and the lines a body skips anyway. Anything else (another record,
// a grammar failure, something the builder would warn about, a repeated vertex id, an element
// naming a vertex not defined before it, ids beyond 32 bits) sends the whole body back to the
// sequential reader, which then gives the exact result, warnings and error. Nothing is logged
// and the builder is left untouched until every range is known to be plain.

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "helper/thread_pool.hpp"
#include "mesh/mesh_builder.hpp"
#include "mesh/vertex_values.hpp"
#include "text/body_source.hpp"
#include "text/record_loop.hpp"

namespace vantor::parsers::gocad {

// What one range read.
template <class Element>
struct RangeLists {
  enum class End : std::uint8_t { Input, EndLine, GaveUp };

  End end = End::GaveUp;
  std::vector<Point> points;
  std::vector<std::uint32_t> ids;
  std::vector<vantor::geometry::Property> properties;
  std::vector<Element> elements;  // vertex ids, replaced by point indices once resolved
  // For each run of elements: its first element and how many vertices the range read before
  // it. An element may only name those (and the vertices of earlier ranges).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
};

// What every range of one body shares.
struct RangeSettings {
  const BodySource& source;
  const MeshPropertyHeader& properties;
  const std::vector<vantor::geometry::Property>& declarations;  // empty columns
  bool keep_z = false;
  std::size_t capacity = ParseBuffer::kDefaultCapacity;
};

// Reads the records of `range` into `out`; out.end tells whether it could.
template <class Part, class Element>
void read_body_range(const RangeSettings& settings, ByteRange range, std::uint64_t expected_bytes,
                     RangeLists<Element>& out) {
  using Traits = PartTraits<Part>;
  constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint32_t>::max();
  constexpr std::size_t kMaxCount = VertexRef::kNone;
  out.end = RangeLists<Element>::End::GaveUp;
  auto opened = settings.source.open(range, settings.capacity);
  if (!opened) return;
  ParseBuffer buffer = std::move(*opened);
  out.properties = settings.declarations;
  VertexValues values(settings.properties);
  if (!values.bind(out.properties)) return;
  const auto expected_vertices = static_cast<std::size_t>(expected_bytes / 64);
  const auto expected_elements = static_cast<std::size_t>(expected_bytes / 32);
  bool gave_up = false;
  auto give_up = [&] {
    gave_up = true;
    return Flow::StopBefore;
  };
  auto on_record = [&](const RecordView& r) -> Result<Flow> {
    switch (r.kind) {
      case RecordKind::Vertex: {
        if (r.id < 0 || static_cast<std::uint64_t>(r.id) > kMaxId) return give_up();
        if (out.points.size() >= kMaxCount) return give_up();
        if (values.split(r.text) != values.count() || !values.push_split()) return give_up();
        make_room(out.points, expected_vertices);
        out.points.push_back(
            Point{r.point[0], r.point[1], settings.keep_z ? r.point[2] : -r.point[2]});
        make_room(out.ids, expected_vertices);
        out.ids.push_back(static_cast<std::uint32_t>(r.id));
        return Flow::Continue;
      }
      case RecordKind::Triangle:
      case RecordKind::Tetrahedron:
      case RecordKind::LineSegment: {
        if constexpr (Traits::kArity == 0) {
          return give_up();
        } else {
          if (r.kind != Traits::kElement || out.elements.size() >= kMaxCount) return give_up();
          Element e{};
          for (std::size_t k = 0; k < Traits::kArity; ++k) {
            if (r.ids[k] < 0 || static_cast<std::uint64_t>(r.ids[k]) > kMaxId) return give_up();
            e.vertices[k] = static_cast<typename decltype(e.vertices)::value_type>(r.ids[k]);
          }
          const auto seen = static_cast<std::uint32_t>(out.points.size());
          if (out.runs.empty() || out.runs.back().second != seen) {
            out.runs.emplace_back(static_cast<std::uint32_t>(out.elements.size()), seen);
          }
          make_room(out.elements, expected_elements);
          out.elements.push_back(e);
          return Flow::Continue;
        }
      }
      case RecordKind::Atom:
      case RecordKind::PropertyRecord:
      case RecordKind::GeometryPart:
      case RecordKind::Unknown:
        return give_up();
      default:
        return Flow::Continue;  // skipped by the builder too
    }
  };
  RecordView scratch;
  auto loop = run_record_loop(buffer, scratch, on_record, /*scan_failures=*/false, /*quiet=*/true);
  if (!loop || gave_up || *loop == LoopEnd::Failed || *loop == LoopEnd::Stopped) return;
  out.end = *loop == LoopEnd::EndLine ? RangeLists<Element>::End::EndLine
                                      : RangeLists<Element>::End::Input;
}

// Frees the list's memory now (clear() would keep it).
template <class T>
void release(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

// Replaces the raw vertex ids of `lists` by point indices, the range's first point being
// `offset`. False when an id names no vertex read before its element.
template <class Element>
bool resolve_range(RangeLists<Element>& lists, const VertexIndex& index, std::uint64_t offset) {
  std::size_t run = 0;
  for (std::size_t e = 0; e < lists.elements.size(); ++e) {
    while (run + 1 < lists.runs.size() && lists.runs[run + 1].first <= e) ++run;
    const std::uint64_t limit = offset + lists.runs[run].second;
    for (auto& v : lists.elements[e].vertices) {
      const VertexRef* ref = index.find(static_cast<std::int64_t>(v));
      if (ref == nullptr || ref->index >= limit) return false;
      v = static_cast<std::remove_reference_t<decltype(v)>>(ref->index);
    }
  }
  return true;
}

// Resolves the vertex ids of every range in place (`offsets[i]`: the index of range i's first
// point). False when an id is repeated or names no vertex read before its element. The index
// of ids is dropped before the lists are joined, so it never adds to the peak of memory.
template <class Element>
bool resolve_all(std::vector<RangeLists<Element>>& ranges,
                 const std::vector<std::uint64_t>& offsets, std::size_t vertices,
                 vantor::helper::ThreadPool& pool) {
  VertexIndex index(vertices);
  std::uint32_t next = 0;
  for (auto& lists : ranges) {
    for (const std::uint32_t id : lists.ids) {
      if (index.find(id) != nullptr) return false;  // a repeated id: the sequential reader decides
      index.set(id, VertexRef{0, next++});
    }
    release(lists.ids);
  }
  std::atomic<bool> resolved{true};
  vantor::helper::for_each_index(&pool, ranges.size(), [&](std::size_t i) {
    if (!resolve_range(ranges[i], index, offsets[i])) {
      resolved.store(false, std::memory_order_relaxed);
    }
  });
  return resolved.load();
}

// Joins the lists `member` of every range into one: the longest list is kept and grown in place
// (each range reserved room for the whole object, so that is usually no copy), the others are
// copied before and after it and freed one by one.
template <class Lists, class T>
std::vector<T> join(std::vector<Lists>& ranges, std::vector<T> Lists::*member,
                    vantor::helper::ThreadPool& pool) {
  std::size_t keep = 0;
  std::vector<std::size_t> offsets{0};
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const std::size_t size = (ranges[i].*member).size();
    if (size > (ranges[keep].*member).size()) keep = i;
    offsets.push_back(offsets.back() + size);
  }
  std::vector<T> list = std::move(ranges[keep].*member);
  const std::size_t kept = list.size();
  make_room(list, 0, offsets.back());
  list.resize(offsets.back());
  if (offsets[keep] != 0) {
    std::copy_backward(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kept),
                       list.begin() + static_cast<std::ptrdiff_t>(offsets[keep] + kept));
  }
  vantor::helper::for_each_index(&pool, ranges.size(), [&](std::size_t i) {
    if (i == keep) return;
    auto& from = ranges[i].*member;
    std::copy(from.begin(), from.end(), list.begin() + static_cast<std::ptrdiff_t>(offsets[i]));
    release(from);
  });
  return list;
}

// Reads the body [start, settings.source.end) in up to `pool.threads()` ranges of at least
// `min_range` bytes and appends it to the builder: true. False when it is too small to split or
// not plain (see above): the builder is untouched and the caller reads the body sequentially.
// Fails only with an error the sequential reader would give at the same point.
template <class Part>
Result<bool> read_body_in_ranges(MeshBuilder<Part>& builder, const RangeSettings& settings,
                                 std::uint64_t start, vantor::helper::ThreadPool& pool,
                                 std::uint64_t min_range) {
  using Traits = PartTraits<Part>;
  using Lists = RangeLists<typename Traits::Element>;
  const std::uint64_t end = settings.source.end;
  if (!builder.fresh() || start >= end || min_range == 0) return false;
  const std::uint64_t bytes = end - start;
  const std::uint64_t count = std::min<std::uint64_t>(pool.threads(), bytes / min_range);
  if (count < 2) return false;

  std::vector<std::uint64_t> starts{start};
  for (std::uint64_t i = 1; i < count; ++i) {
    auto at = settings.source.line_start_from(start + bytes / count * i);
    if (!at) return false;
    if (*at > starts.back() && *at < end) starts.push_back(*at);
  }
  starts.push_back(end);
  if (starts.size() < 3) return false;

  // Every range guesses its lists' room from the whole body: only what is filled costs memory,
  // and whichever range holds most of a list can then take the others in place.
  std::vector<Lists> ranges(starts.size() - 1);
  vantor::helper::for_each_index(&pool, ranges.size(), [&](std::size_t i) {
    read_body_range<Part>(settings, ByteRange{starts[i], starts[i + 1]}, bytes, ranges[i]);
  });

  // The ranges up to the END line make the body; those after it belong to no object.
  std::size_t used = 0;
  while (used < ranges.size()) {
    const auto e = ranges[used++].end;
    if (e == Lists::End::GaveUp) return false;
    if (e == Lists::End::EndLine) break;
  }
  ranges.resize(used);

  std::vector<std::uint64_t> offsets{0};
  std::uint64_t elements = 0;
  for (const auto& lists : ranges) {
    offsets.push_back(offsets.back() + lists.points.size());
    elements += lists.elements.size();
  }
  const std::uint64_t vertices = offsets.back();
  if (vertices >= VertexRef::kNone) return false;
  if (!resolve_all(ranges, offsets, static_cast<std::size_t>(vertices), pool)) return false;
  if (vertices == 0 && elements == 0) return true;  // only lines the body skips

  // The elements first, then the points: the part's lists grow while the ranges' shrink.
  VANTOR_TRY(Part * part, builder.part_for_append());
  if constexpr (Traits::kArity != 0) Traits::elements(*part) = join(ranges, &Lists::elements, pool);
  part->vertices = join(ranges, &Lists::points, pool);
  auto& properties = part->header.properties;
  for (std::size_t p = 0; p < properties.size(); ++p) {
    for (auto& lists : ranges) properties[p].values.append(std::move(lists.properties[p].values));
  }
  return true;
}

}  // namespace vantor::parsers::gocad
