#include "geometry/phone/line_mesh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <queue>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "finite_coordinates.hpp"
#include "geometry/geometry_extent.hpp"
#include "geometry/phone/simplify_mesh.hpp"
#include "geometry/property/property.hpp"
#include "parts_or_whole.hpp"

namespace vantor::geometry {
namespace {

using vantor::helper::Result;

constexpr std::size_t kSides = 6;
constexpr std::size_t kCapTriangles = kSides - 2;
constexpr std::size_t kMarkerTriangles = 8;
// A sharp bend would push the mitred ring far out: it stays within four radii of the joint.
constexpr double kMitreLimit = 0.25;

struct Vec {
  double x = 0, y = 0, z = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }

double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double length(Vec a) { return std::sqrt(dot(a, a)); }

Vec vec(const Point& p) { return {p.x, p.y, p.z}; }

// `a` scaled to length 1 (first by its largest component, so that no square overflows);
// false when it has no direction.
bool normalise(Vec& a) {
  const double m = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
  if (!(m > 0) || !std::isfinite(m)) return false;
  a = {a.x / m, a.y / m, a.z / m};  // m may be subnormal: its reciprocal would overflow
  const double l = length(a);
  a = {a.x / l, a.y / l, a.z / l};
  return true;
}

// The direction from p to q; halves first, so that far-apart coordinates cannot overflow.
Vec direction(Vec p, Vec q) {
  Vec d = q * 0.5 - p * 0.5;
  normalise(d);
  return d;
}

// A unit vector at right angles to the unit vector `d`.
Vec perpendicular(Vec d) {
  Vec axis{1, 0, 0};
  if (std::fabs(d.y) <= std::fabs(d.x) && std::fabs(d.y) <= std::fabs(d.z)) axis = {0, 1, 0};
  if (std::fabs(d.z) < std::fabs(d.x) && std::fabs(d.z) < std::fabs(d.y)) axis = {0, 0, 1};
  Vec u = axis - d * dot(axis, d);
  if (!normalise(u)) u = {0, 0, 1};
  return u;
}

// One line: vertex indices of its part in order, without repeated positions; a closed line
// does not repeat its first vertex at the end.
struct Polyline {
  std::vector<std::size_t> vertices;
  bool closed = false;
};

std::size_t tube_triangles(std::size_t points, bool closed) {
  if (points < 2) return kMarkerTriangles;
  if (closed) return 2 * kSides * points;
  return 2 * kSides * (points - 1) + 2 * kCapTriangles;
}

// The lines of a part: segments that continue each other are chained; a segment of no length
// is skipped; a vertex on no segment is a line of one point.
std::vector<Polyline> chain(const std::vector<Point>& vertices,
                            const std::vector<Segment>& segments) {
  std::vector<Polyline> lines;
  std::vector<bool> used(vertices.size(), false);
  bool open = false;
  std::size_t last = 0;
  for (const Segment& s : segments) {
    const std::size_t a = s.vertices[0];
    const std::size_t b = s.vertices[1];
    if (a >= vertices.size() || b >= vertices.size()) continue;
    if (vertices[a] == vertices[b]) continue;
    used[a] = used[b] = true;
    if (!open || !(vertices[last] == vertices[a])) {
      lines.push_back({{a}, false});
      open = true;
    }
    lines.back().vertices.push_back(b);
    last = b;
  }
  for (Polyline& line : lines) {
    auto& v = line.vertices;
    if (v.size() >= 4 && vertices[v.front()] == vertices[v.back()]) {
      v.pop_back();
      line.closed = true;
    }
  }
  // Points on no line, each shown once: a segment of no length is one point.
  for (const Segment& s : segments) {
    const std::size_t a = s.vertices[0];
    const std::size_t b = s.vertices[1];
    if (a >= vertices.size() || b >= vertices.size() || used[a] || used[b]) continue;
    lines.push_back({{a}, false});
    used[a] = used[b] = true;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (!used[i]) lines.push_back({{i}, false});
  }
  return lines;
}

std::size_t triangles_of(const std::vector<Polyline>& lines) {
  std::size_t n = 0;
  for (const Polyline& line : lines) n += tube_triangles(line.vertices.size(), line.closed);
  return n;
}

// Distance from p to the segment a-b.
double distance_to_segment(Vec p, Vec a, Vec b) {
  const Vec ab = b - a;
  const double l2 = dot(ab, ab);
  double t = l2 > 0 ? dot(p - a, ab) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return length(p - (a + ab * t));
}

// Drops the line vertices that change the paths least (smallest triangle with their two
// neighbours first; ties by line and position) until the tubes fit `budget`; the ends of open
// lines stay. Returns the farthest a dropped vertex lies from the line that replaced it.
double thin(const std::vector<Point>& vertices, std::vector<Polyline>& lines, std::size_t budget) {
  std::size_t total = triangles_of(lines);
  if (total <= budget) return 0.0;

  struct Node {
    std::size_t prev, next;
    std::uint64_t version = 0;
    bool alive = true;
  };

  struct Candidate {
    double area;
    std::size_t line, at;
    std::uint64_t version;

    bool operator>(const Candidate& o) const {
      return std::tie(area, line, at) > std::tie(o.area, o.line, o.at);
    }
  };

  std::vector<std::vector<Node>> nodes(lines.size());
  std::vector<std::size_t> alive(lines.size());
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> queue;
  const auto point = [&](std::size_t line, std::size_t at) {
    return vec(vertices[lines[line].vertices[at]]);
  };
  const auto removable = [&](std::size_t line, std::size_t at) {
    const Polyline& l = lines[line];
    if (l.closed) return alive[line] > 3;
    return alive[line] > 2 && at != 0 && at + 1 != l.vertices.size();
  };
  const auto push = [&](std::size_t line, std::size_t at) {
    if (!removable(line, at)) return;
    const Node& n = nodes[line][at];
    const Vec a = point(line, n.prev), p = point(line, at), b = point(line, n.next);
    const double area = length(cross(p - a, b - a));
    // Coordinates near the limits of a double overflow here: such a vertex goes last.
    queue.push(
        {std::isfinite(area) ? area : std::numeric_limits<double>::max(), line, at, n.version});
  };
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::size_t n = lines[l].vertices.size();
    alive[l] = n;
    nodes[l].resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      nodes[l][i].prev = i == 0 ? n - 1 : i - 1;
      nodes[l][i].next = i + 1 == n ? 0 : i + 1;
    }
    for (std::size_t i = 0; i < n; ++i) push(l, i);
  }
  double deviation = 0.0;
  const std::size_t step = 2 * kSides;
  while (total > budget && !queue.empty()) {
    const Candidate c = queue.top();
    queue.pop();
    Node& n = nodes[c.line][c.at];
    if (!n.alive || n.version != c.version || !removable(c.line, c.at)) continue;
    deviation = std::max(deviation, distance_to_segment(point(c.line, c.at), point(c.line, n.prev),
                                                        point(c.line, n.next)));
    n.alive = false;
    --alive[c.line];
    total -= step;
    Node& before = nodes[c.line][n.prev];
    Node& after = nodes[c.line][n.next];
    before.next = n.next;
    after.prev = n.prev;
    ++before.version;
    ++after.version;
    push(c.line, n.prev);
    push(c.line, n.next);
  }
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < lines[l].vertices.size(); ++i) {
      if (nodes[l][i].alive) kept.push_back(lines[l].vertices[i]);
    }
    lines[l].vertices = std::move(kept);
  }
  return deviation;
}

// Triangles of a line thinned as far as it goes: its ends, or three points of a closed line.
std::size_t least_triangles(const Polyline& line) {
  const std::size_t least = line.closed ? 3 : 2;
  return tube_triangles(std::min(line.vertices.size(), least), line.closed);
}

// Leaves out the shortest lines (the later of equal ones first) until the rest, thinned as far
// as they go, fit `budget`.
std::size_t leave_out(const std::vector<Point>& vertices, std::vector<Polyline>& lines,
                      std::size_t budget) {
  std::size_t total = 0;
  for (const Polyline& line : lines) total += least_triangles(line);
  if (total <= budget) return 0;
  std::vector<double> lengths(lines.size(), 0.0);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const auto& v = lines[l].vertices;
    for (std::size_t i = 1; i < v.size(); ++i) {
      lengths[l] += length(vec(vertices[v[i]]) - vec(vertices[v[i - 1]]));
    }
  }
  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return lengths[a] > lengths[b]; });
  std::vector<bool> keep(lines.size(), false);
  std::size_t used = 0;
  for (std::size_t l : order) {
    const std::size_t n = least_triangles(lines[l]);
    if (used + n <= budget) {
      keep[l] = true;
      used += n;
    }
  }
  std::vector<Polyline> kept;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (keep[l]) kept.push_back(std::move(lines[l]));
  }
  const std::size_t left_out = lines.size() - kept.size();
  lines = std::move(kept);
  return left_out;
}

// Appends an octahedron of `radius` around point `at` of `vertices`; `source` gets `at` for each
// new vertex.
void add_marker(Tin& mesh, std::vector<std::size_t>& source, const std::vector<Point>& vertices,
                std::size_t at, double radius) {
  const Vec centre = vec(vertices[at]);
  const std::size_t base = mesh.vertices.size();
  const Vec offsets[6] = {{radius, 0, 0},  {-radius, 0, 0}, {0, radius, 0},
                          {0, -radius, 0}, {0, 0, radius},  {0, 0, -radius}};
  for (const Vec& o : offsets) {
    const Vec p = centre + o;
    mesh.vertices.push_back({p.x, p.y, p.z});
  }
  source.insert(source.end(), 6, at);
  for (std::size_t sx = 0; sx < 2; ++sx) {
    for (std::size_t sy = 2; sy < 4; ++sy) {
      for (std::size_t sz = 4; sz < 6; ++sz) {
        // Seen from outside, +x +y +z runs anticlockwise; each minus sign turns it round.
        const bool even = ((sx + sy + sz) % 2) == 0;
        if (even) {
          mesh.triangles.push_back({{base + sx, base + sy, base + sz}});
        } else {
          mesh.triangles.push_back({{base + sx, base + sz, base + sy}});
        }
      }
    }
  }
}

// Appends the tube of one line (at least two points); `source` gets, for each new vertex, the
// line vertex whose ring it belongs to (the caps reuse the end rings).
void add_tube(Tin& mesh, std::vector<std::size_t>& source, const std::vector<Point>& vertices,
              const Polyline& line, double radius) {
  const std::size_t n = line.vertices.size();
  const std::size_t segments = line.closed ? n : n - 1;
  std::vector<Vec> p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = vec(vertices[line.vertices[i]]);
  std::vector<Vec> d(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    // Repeated positions were taken out: every segment has a direction.
    d[i] = direction(p[i], p[(i + 1) % n]);
  }
  const std::size_t base = mesh.vertices.size();
  // The ring frame: u at right angles to the segment coming in, v = in × u.
  const Vec first_in = line.closed ? d[segments - 1] : d[0];
  Vec u = perpendicular(first_in);
  const Vec u0 = u;
  double closing_angle = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool has_in = line.closed || i > 0;
    const bool has_out = line.closed || i + 1 < n;
    const Vec in = has_in ? d[(i + segments - 1) % segments] : d[0];
    const Vec out = has_out ? d[i] : in;
    Vec mitre = in + out;
    if (!normalise(mitre)) mitre = in;
    const double slant = std::max(dot(in, mitre), kMitreLimit);
    const Vec v = cross(in, u);
    // Each ring point slides along the incoming direction onto the mitre plane.
    for (std::size_t k = 0; k < kSides; ++k) {
      const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / kSides;
      const Vec o = (u * std::cos(angle) + v * std::sin(angle)) * radius;
      const Vec q = p[i] + o - in * (dot(o, mitre) / slant);
      mesh.vertices.push_back({q.x, q.y, q.z});
    }
    source.insert(source.end(), kSides, line.vertices[i]);
    // Carry the frame on to the next segment without twisting it.
    const Vec slid = u - in * (dot(u, mitre) / slant);
    Vec next = slid - out * dot(slid, out);
    if (!normalise(next)) next = perpendicular(out);
    u = next;
    if (line.closed && i + 1 == n) {
      closing_angle = std::atan2(dot(u, cross(first_in, u0)), dot(u, u0));
    }
  }
  // A closed line's frame comes back turned: the last ring joins the first where they match.
  std::size_t turn = 0;
  if (line.closed) {
    const double sixths = closing_angle / (2.0 * std::numbers::pi / kSides);
    const long r = std::lround(sixths);
    turn = static_cast<std::size_t>(((r % static_cast<long>(kSides)) + kSides) % kSides);
  }
  const auto ring = [base](std::size_t i, std::size_t k) { return base + kSides * i + k % kSides; };
  for (std::size_t s = 0; s < segments; ++s) {
    const std::size_t a = s;
    const std::size_t b = (s + 1) % n;
    const std::size_t shift = (line.closed && b == 0) ? turn : 0;
    for (std::size_t k = 0; k < kSides; ++k) {
      mesh.triangles.push_back({{ring(a, k), ring(a, k + 1), ring(b, k + 1 + shift)}});
      mesh.triangles.push_back({{ring(a, k), ring(b, k + 1 + shift), ring(b, k + shift)}});
    }
  }
  if (!line.closed) {
    for (std::size_t k = 0; k < kCapTriangles; ++k) {
      mesh.triangles.push_back({{ring(0, 0), ring(0, k + 2), ring(0, k + 1)}});
      mesh.triangles.push_back({{ring(n - 1, 0), ring(n - 1, k + 1), ring(n - 1, k + 2)}});
    }
  }
}

// A part's lines or points, before they become a mesh.
struct Shape {
  Geometry* part;
  const std::vector<Point>* vertices;
  std::vector<Polyline> lines;  // empty for a point set
  bool points = false;
  std::size_t full = 0;  // triangles at full detail
};

// The Points columns of `properties` (one entry per old vertex) carried to the new vertices:
// entry j is the entry of old vertex source[j]. Cells columns and columns of another length are
// left out: they do not describe the old vertices.
std::vector<Property> carried(const std::vector<Property>& properties, std::size_t old_vertices,
                              const std::vector<std::size_t>& source) {
  std::vector<Property> out;
  for (const Property& property : properties) {
    if (property.alignment != PropertyAlignment::Points) continue;
    if (property.values.size() != old_vertices) continue;
    Property column = property.empty_like();
    column.values.reserve(source.size());
    for (std::size_t from : source) column.values.push(property.value_at(from));
    out.push_back(std::move(column));
  }
  return out;
}

}  // namespace

Result<Geometry> mesh_lines(Geometry geometry, const LineMeshOptions& options, LineMeshes& made) {
  made = {};
  const std::span<Geometry> parts = parts_or_whole(geometry);
  std::vector<Shape> shapes;
  for (const Geometry& part : parts) {
    const std::vector<Point>* vertices = part.vertices();
    const auto kind = part.kind();
    if (vertices == nullptr || (kind != GeometryKind::MultiLine && kind != GeometryKind::LineSet &&
                                kind != GeometryKind::PointSet)) {
      continue;
    }
    VANTOR_TRY_VOID(require_finite(*vertices, "Cannot make a mesh of ", part.name()));
  }
  for (Geometry& part : parts) {
    if (const auto* l = part.get_if<MultiLine>()) {
      shapes.push_back({&part, &l->vertices, chain(l->vertices, l->segments), false, 0});
    } else if (const auto* l2 = part.get_if<LineSet>()) {
      shapes.push_back({&part, &l2->vertices, chain(l2->vertices, l2->segments), false, 0});
    } else if (const auto* s = part.get_if<PointSet>()) {
      shapes.push_back({&part, &s->vertices, {}, true, 0});
    }
  }
  if (shapes.empty()) return geometry;
  made.any = true;
  const double radius =
      options.radius > 0 ? options.radius : line_radius_for(line_extent(geometry));
  std::vector<std::size_t> counts;
  for (Shape& shape : shapes) {
    shape.full =
        shape.points ? kMarkerTriangles * shape.vertices->size() : triangles_of(shape.lines);
    counts.push_back(shape.full);
    made.from += shape.full;
  }
  std::vector<std::size_t> shares = counts;
  if (options.budget > 0) shares = share_budget(counts, options.budget);

  for (std::size_t i = 0; i < shapes.size(); ++i) {
    Shape& shape = shapes[i];
    const std::vector<Point>& vertices = *shape.vertices;
    Tin mesh;
    mesh.header = std::move(shape.part->header());
    const std::vector<Property> properties = std::move(mesh.header.properties);
    mesh.header.properties.clear();
    std::vector<std::size_t> source;  // per new vertex, the old vertex it was made from
    if (shape.points) {
      made.points += vertices.size();
      const std::size_t keep = std::min(vertices.size(), shares[i] / kMarkerTriangles);
      made.kept_points += keep;
      mesh.vertices.reserve(6 * keep);
      mesh.triangles.reserve(kMarkerTriangles * keep);
      for (std::size_t k = 0; k < keep; ++k) {
        // Evenly spaced through the list, the first point always among them.
        const std::size_t at =
            static_cast<std::size_t>((static_cast<unsigned long long>(k) * vertices.size()) / keep);
        add_marker(mesh, source, vertices, at, radius);
      }
    } else {
      if (shape.full > shares[i]) {
        made.thinned_lines = true;
        made.left_out_lines += leave_out(vertices, shape.lines, shares[i]);
        made.deviation = std::max(made.deviation, thin(vertices, shape.lines, shares[i]));
      }
      for (const Polyline& line : shape.lines) {
        if (line.vertices.size() < 2) {
          add_marker(mesh, source, vertices, line.vertices[0], radius);
        } else {
          add_tube(mesh, source, vertices, line, radius);
        }
      }
    }
    mesh.header.properties = carried(properties, vertices.size(), source);
    made.to += mesh.triangles.size();
    *shape.part = Geometry(std::move(mesh));
  }
  return geometry;
}

std::optional<Extent> line_extent(const Geometry& geometry) {
  std::optional<Extent> box;
  const auto add = [&box](const std::vector<Point>& vertices) {
    for (const Point& p : vertices) {
      if (!is_finite(p)) continue;
      if (box) {
        box->include(p);
      } else {
        box = Extent{p, p};
      }
    }
  };
  const auto add_part = [&add](const Geometry& part) {
    if (const auto* l = part.get_if<MultiLine>()) add(l->vertices);
    if (const auto* l = part.get_if<LineSet>()) add(l->vertices);
    if (const auto* s = part.get_if<PointSet>()) add(s->vertices);
  };
  if (const auto* c = geometry.get_if<Collection>()) {
    for (const Geometry& part : c->parts) add_part(part);
  } else if (const auto* d = geometry.get_if<Subdivided>()) {
    for (const Geometry& part : d->parts) add_part(part);
  } else {
    add_part(geometry);
  }
  return box;
}

double line_radius_for(const std::optional<Extent>& box) {
  if (!box) return 1.0;
  const double length = diagonal(*box);
  return length > 0 && std::isfinite(length) ? 0.005 * length : 1.0;
}

}  // namespace vantor::geometry
