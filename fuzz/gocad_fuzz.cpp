// Feeds arbitrary bytes to the GOCAD header scan and full parse: every input must end in a
// value or an error, never a crash, hang or out-of-bounds read. A small parse buffer makes
// refills and "line longer than the buffer" paths reachable with short inputs. A body read in
// tiny ranges on two threads must give exactly what the sequential read gives.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "helper/thread_pool.hpp"
#include "parsers/gocad/header_scan.hpp"
#include "parsers/gocad/parse_gocad.hpp"

namespace {

using vantor::geometry::Geometry;

// Same parts with the same bytes (NaN coordinates included), or the same error.
template <class Part>
bool same_part(const Geometry& a, const Geometry& b) {
  const Part* x = a.get_if<Part>();
  const Part* y = b.get_if<Part>();
  if (x == nullptr || y == nullptr) return x == y;
  // Compared as bytes so that NaN coordinates match; an empty list may have no storage at all,
  // and memcmp must not see its null pointer.
  const auto a_bytes = std::as_bytes(std::span(x->vertices));
  const auto b_bytes = std::as_bytes(std::span(y->vertices));
  if (!std::equal(a_bytes.begin(), a_bytes.end(), b_bytes.begin(), b_bytes.end())) return false;
  if constexpr (requires { x->triangles; }) return x->triangles == y->triangles;
  if constexpr (requires { x->segments; }) return x->segments == y->segments;
  if constexpr (requires { x->tetrahedra; }) return x->tetrahedra == y->tetrahedra;
  return true;
}

bool same(const vantor::helper::Result<vantor::parsers::FileGeometries>& a,
          const vantor::helper::Result<vantor::parsers::FileGeometries>& b) {
  if (!a || !b) return !a && !b && a.error().display() == b.error().display();
  if (a->parts.size() != b->parts.size()) return false;
  for (std::size_t i = 0; i < a->parts.size(); ++i) {
    const Geometry& x = a->parts[i];
    const Geometry& y = b->parts[i];
    if (!same_part<vantor::geometry::Tin>(x, y) || !same_part<vantor::geometry::MultiLine>(x, y) ||
        !same_part<vantor::geometry::Tetrahedral>(x, y) ||
        !same_part<vantor::geometry::PointSet>(x, y)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantor::parsers::gocad;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto headers = read_object_headers(text, kAllKinds);
  GocadParseOptions small;
  small.buffer_capacity = 64;
  GocadParseOptions modes[] = {GocadParseOptions{}, small};
  modes[0].z_mode = static_cast<ZMode>(size % 3);
  for (const GocadParseOptions& options : modes) {
    (void)parse_gocad(text, options);
    if (headers) {
      for (const auto& header : *headers) {
        GocadParseOptions member = options;
        member.group_zpositive = header.group_zpositive;
        member.fallback_name = "nameless";  // as the driver names objects without a name
        (void)parse_gocad(text, member, ByteRange{header.start_offset, header.end_offset});
      }
    }
  }
  static vantor::helper::ThreadPool pool(2);
  GocadParseOptions ranges;
  ranges.pool = &pool;
  ranges.min_range_bytes = 8;
  if (!same(parse_gocad(text, ranges), parse_gocad(text, GocadParseOptions{}))) std::abort();
  return 0;
}
