#include "writers/usd_writer.hpp"

#include <charconv>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/collection.hpp"
#include "geometry/extent.hpp"
#include "geometry/geometry_error.hpp"
#include "geometry/property.hpp"
#include "geometry/regular_grid.hpp"
#include "geometry/s_grid.hpp"
#include "helper/log.hpp"
#include "helper/numbers.hpp"
#include "helper/unreachable.hpp"
#include "writer_helper/text_out.hpp"
#include "writers/colour_helper.hpp"
#include "writers/writer_error.hpp"

namespace vantor::writers::usd {
namespace {

using vantor::geometry::Color;
using vantor::geometry::Geometry;
using vantor::geometry::GeometryKind;
using vantor::geometry::Point;
using vantor::geometry::Tetrahedron;
using vantor::geometry::Triangle;
using vantor::helper::Result;
namespace numbers = vantor::helper::numbers;
namespace colour_helper = writer_helper::colour_helper;
using writer_helper::put;
using writer_helper::put_index;

constexpr const char* kTarget = "orvela_writers::usd";
constexpr std::string_view kFormat = "USD-Writer";

// The document around its slots: «name» «name» «min» «max» «counts» «indices» «points» «r g b».
constexpr std::string_view kHead =
    "#usda 1.0\n(\n    defaultPrim = \"mesh\"\n    upAxis = \"Y\"\n)\n\ndef Xform \"mesh\" (\n"
    "    assetInfo = {\n        asset identifier = ";
constexpr std::string_view kAfterAsset = "\n        string name = \"";
constexpr std::string_view kAfterName =
    "\"\n    }\n    kind = \"component\"\n)\n{\n    def Scope \"Geom\"\n    {\n"
    "        def Mesh \"mesh\"\n        {\n            float3[] extent = [(";
constexpr std::string_view kBetweenCorners = "), (";
constexpr std::string_view kAfterExtent = ")]\n            int[] faceVertexCounts = [";
constexpr std::string_view kAfterCounts = "]\n            int[] faceVertexIndices = [";
constexpr std::string_view kAfterIndices =
    "]\n            rel material:binding = </mesh/Materials/meshMaterial>\n"
    "            point3f[] points = [";
constexpr std::string_view kAfterPoints =
    "]\n            uniform token subdivisionScheme = \"none\"\n"
    "            uniform bool doubleSided = 1\n        }\n    }\n\n    def Scope \"Materials\"\n"
    "    {\n        def Material \"meshMaterial\"\n        {\n"
    "            token outputs:surface.connect = "
    "</mesh/Materials/meshMaterial/PBRShader.outputs:surface>\n\n"
    "            def Shader \"PBRShader\"\n            {\n"
    "                uniform token info:id = \"UsdPreviewSurface\"\n"
    "                color3f inputs:diffuseColor = (";
constexpr std::string_view kTail =
    ")\n                token outputs:surface\n            }\n        }\n    }\n}";

// Room for one "(x, z, -y)" item with its separator.
constexpr std::size_t kPointRoom = 3 * numbers::kMaxF64Chars + 16;
// Room for one face (three indices of at most 20 digits) with separators; a tetrahedron is four.
constexpr std::size_t kFaceRoom = 4 * (3 * 22 + 2);

// The mesh to write, possibly spread over the parts of a collection: each part's elements index
// its own vertices and are offset by the vertices of the parts before it, as a merge would do.
template <class Element>
struct MeshParts {
  struct Part {
    std::span<const Point> vertices;
    std::span<const Element> elements;
  };

  std::vector<Part> parts;
};

// The file name as a USD asset path between single @: an '@' inside it (file names may hold
// one) would end the path early and leave an unreadable document, so it is written %40, the
// way URIs escape it; the readers we check against do not all accept USD's @@@ form.
std::string asset_path(std::string_view file_name) {
  std::string path = "@";
  for (char c : file_name) {
    if (c == '@') {
      path.append("%40");
    } else {
      path.push_back(c);
    }
  }
  path.push_back('@');
  return path;
}

char* put_corner(char* p, double x, double y, double z) {
  p = numbers::write_f64(p, x);
  p = put(p, ", ");
  p = numbers::write_f64(p, y);
  p = put(p, ", ");
  return numbers::write_f64(p, z);
}

// Per-axis minimum and maximum over all vertices (a coordinate replaces the current one only
// when strictly beyond it), then through the axis-parallel box as the extent is defined.
vantor::geometry::Extent mesh_extent(const std::vector<std::span<const Point>>& lists) {
  bool any = false;
  vantor::geometry::Extent e;
  for (std::span<const Point> list : lists) {
    for (const Point& p : list) {
      if (!any) {
        e.min = e.max = p;
        any = true;
        continue;
      }
      e.include(p);
    }
  }
  if (!any) return vantor::geometry::OrientedBox::around({}).extent();
  return vantor::geometry::OrientedBox::from_extent(e).extent();
}

void write_faces(OutputFile& file, std::span<const Triangle> triangles, std::size_t offset,
                 bool& first) {
  for (const Triangle& t : triangles) {
    char* p = file.reserve(kFaceRoom);
    if (!first) p = put(p, ", ");
    first = false;
    p = put_index(p, t.vertices[0] + offset);
    p = put(p, ", ");
    p = put_index(p, t.vertices[1] + offset);
    p = put(p, ", ");
    p = put_index(p, t.vertices[2] + offset);
    file.commit(p);
  }
}

// Every tetrahedron (a, b, c, d) as the faces (c, b, a), (b, c, d), (a, b, d), (c, a, d).
void write_faces(OutputFile& file, std::span<const Tetrahedron> tetrahedra, std::size_t offset,
                 bool& first) {
  static constexpr int kFaces[4][3] = {{2, 1, 0}, {1, 2, 3}, {0, 1, 3}, {2, 0, 3}};
  for (const Tetrahedron& t : tetrahedra) {
    char* p = file.reserve(kFaceRoom);
    for (const auto& face : kFaces) {
      for (int k = 0; k < 3; ++k) {
        if (!first) p = put(p, ", ");
        first = false;
        p = put_index(p, t.vertices[static_cast<std::size_t>(face[k])] + offset);
      }
    }
    file.commit(p);
  }
}

constexpr std::size_t faces_per_element(const Triangle*) { return 1; }

constexpr std::size_t faces_per_element(const Tetrahedron*) { return 4; }

template <class Element>
Result<void> write_mesh(const MeshParts<Element>& mesh, const std::string& name,
                        const vantor::geometry::Metadata& metadata, WriterContext& context) {
  const Color colour =
      colour_helper::pick_preferred_color(metadata, colour_helper::ColorSource::Constrained);
  std::vector<std::span<const Point>> vertex_lists;
  std::size_t face_count = 0;
  for (const auto& part : mesh.parts) {
    vertex_lists.push_back(part.vertices);
    face_count += part.elements.size() * faces_per_element(static_cast<const Element*>(nullptr));
  }
  const vantor::geometry::Extent extent = mesh_extent(vertex_lists);

  VANTOR_TRY(OutputFile * file, context.open_file(name, "usda"));
  const std::string& file_name = file->name();
  file->write(kHead);
  file->write(asset_path(file_name));
  file->write(kAfterAsset);
  file->write(file_name);
  file->write(kAfterName);

  char* p = file->reserve(6 * numbers::kMaxF64Chars + 16);
  p = put_corner(p, extent.min.x, extent.min.z, -extent.max.y);
  p = put(p, kBetweenCorners);
  p = put_corner(p, extent.max.x, extent.max.z, -extent.min.y);
  file->commit(p);

  file->write(kAfterExtent);
  for (std::size_t i = 0; i < face_count; ++i) {
    char* q = file->reserve(3);
    q = i == 0 ? put(q, "3") : put(q, ", 3");
    file->commit(q);
  }

  file->write(kAfterCounts);
  bool first = true;
  std::size_t offset = 0;
  for (const auto& part : mesh.parts) {
    write_faces(*file, part.elements, offset, first);
    offset += part.vertices.size();
  }

  file->write(kAfterIndices);
  first = true;
  for (const auto& part : mesh.parts) {
    for (const Point& v : part.vertices) {
      char* q = file->reserve(kPointRoom);
      if (!first) q = put(q, ", ");
      first = false;
      *q++ = '(';
      q = put_corner(q, v.x, v.z, -v.y);
      *q++ = ')';
      file->commit(q);
    }
  }

  file->write(kAfterPoints);
  p = file->reserve(3 * numbers::kMaxF32Chars + 8);
  p = numbers::write_f32(p, colour.r);
  p = put(p, ", ");
  p = numbers::write_f32(p, colour.g);
  p = put(p, ", ");
  p = numbers::write_f32(p, colour.b);
  file->commit(p);
  file->write(kTail);
  return file->status();
}

vantor::helper::ErrorReport refused(std::string_view geom) {
  return WriterError::UnsupportedGeometryType(geom, kFormat);
}

// Writes one geometry that is not a collection.
Result<void> write_single(const Geometry& geometry, WriterContext& context) {
  switch (geometry.kind()) {
    case GeometryKind::PointSet:
      return refused("Pointset");
    case GeometryKind::MultiLine:
    case GeometryKind::LineSet:
      return refused("Multiline");
    case GeometryKind::Voxet:
    case GeometryKind::PlainVoxet:
      return refused("Ordinary Voxet");
    case GeometryKind::Tin: {
      const auto& tin = *geometry.get_if<vantor::geometry::Tin>();
      MeshParts<Triangle> mesh{{{tin.vertices, tin.triangles}}};
      return write_mesh(mesh, tin.header.name, tin.header.metadata, context);
    }
    case GeometryKind::Tetrahedral: {
      const auto& tetra = *geometry.get_if<vantor::geometry::Tetrahedral>();
      MeshParts<Tetrahedron> mesh{{{tetra.vertices, tetra.tetrahedra}}};
      return write_mesh(mesh, tetra.header.name, tetra.header.metadata, context);
    }
    case GeometryKind::SGrid: {
      // Not const: the mesh is moved on, not copied.
      VANTOR_TRY(
          vantor::geometry::Tin tin,
          vantor::geometry::convert_to_mesh(*geometry.get_if<vantor::geometry::SGrid>(), false));
      return write_single(Geometry(std::move(tin)), context);
    }
    case GeometryKind::ElevationGrid: {
      VANTOR_TRY(vantor::geometry::Tin tin,
                 vantor::geometry::elevation_grid_to_tin(
                     geometry.get_if<vantor::geometry::ElevationGrid>()->grid));
      return write_single(Geometry(std::move(tin)), context);
    }
    case GeometryKind::Subdivided:
    case GeometryKind::Collection:
      break;
  }
  vantor::helper::unreachable("collections are handled earlier");
}

// Checks the property lists of the parts of kind `Kind` as a merge would (on empty copies of
// the columns, so nothing large is copied) and fails as it does.
template <class Kind>
Result<void> check_mergeable(const std::vector<Geometry>& parts) {
  vantor::geometry::PropertyAccumulator accumulator;
  for (const Geometry& part : parts) {
    const Kind* typed = part.get_if<Kind>();
    if (typed == nullptr) continue;  // parts of another kind are dropped, as in a merge
    std::vector<vantor::geometry::Property> shapes;
    shapes.reserve(typed->header.properties.size());
    for (const auto& property : typed->header.properties) shapes.push_back(property.empty_like());
    VANTOR_TRY_VOID(vantor::geometry::merge_properties(accumulator, std::move(shapes)));
  }
  return {};
}

// The parts of the first part's kind written as one mesh, read in place.
template <class Kind, class Element>
Result<void> write_merged(const std::vector<Geometry>& parts, WriterContext& context,
                          std::vector<Element> Kind::*elements) {
  VANTOR_TRY_VOID(check_mergeable<Kind>(parts));
  MeshParts<Element> mesh;
  for (const Geometry& part : parts) {
    if (const Kind* typed = part.get_if<Kind>()) {
      mesh.parts.push_back({typed->vertices, typed->*elements});
    }
  }
  const auto& first = parts.front().header();
  return write_mesh(mesh, first.name, first.metadata, context);
}

// A collection's parts as one mesh, without copying them when they need no change.
Result<void> write_parts(const std::vector<Geometry>& parts, WriterContext& context) {
  if (parts.empty()) return vantor::geometry::GeometryError::EmptyCollection();
  if (parts.size() == 1) {
    if (parts[0].get_if<vantor::geometry::Collection>() ||
        parts[0].get_if<vantor::geometry::Subdivided>()) {
      vantor::helper::unreachable("nested collections are not supported");
    }
    return write_single(parts[0], context);
  }
  switch (parts[0].kind()) {
    case GeometryKind::Tin:
      return write_merged(parts, context, &vantor::geometry::Tin::triangles);
    case GeometryKind::Tetrahedral:
      return write_merged(parts, context, &vantor::geometry::Tetrahedral::tetrahedra);
    // Refused after merging, so the merge's own errors come first.
    case GeometryKind::PointSet:
      VANTOR_TRY_VOID(check_mergeable<vantor::geometry::PointSet>(parts));
      return refused("Pointset");
    case GeometryKind::MultiLine:
      VANTOR_TRY_VOID(check_mergeable<vantor::geometry::MultiLine>(parts));
      return refused("Multiline");
    case GeometryKind::LineSet:
      VANTOR_TRY_VOID(check_mergeable<vantor::geometry::LineSet>(parts));
      return refused("Multiline");
    case GeometryKind::Voxet:
    case GeometryKind::SGrid:
    case GeometryKind::ElevationGrid:
    case GeometryKind::PlainVoxet:
      vantor::helper::unreachable("returned elsewhere if parts.len()==1");
    case GeometryKind::Subdivided:
    case GeometryKind::Collection:
      vantor::helper::unreachable("nested collections are not supported");
  }
  vantor::helper::unreachable("every kind is handled above");
}

}  // namespace

Result<void> write_file(const Geometry& geometry, WriterContext& context) {
  VANTOR_INFO(kTarget, "write_file");
  if (const auto* c = geometry.get_if<vantor::geometry::Collection>()) {
    return write_parts(c->parts, context);
  }
  if (const auto* s = geometry.get_if<vantor::geometry::Subdivided>()) {
    return write_parts(s->parts, context);
  }
  return write_single(geometry, context);
}

}  // namespace vantor::writers::usd
