#include "writers/usd_writer.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/collection.hpp"
#include "geometry/extent.hpp"
#include "geometry/geometry_error.hpp"
#include "geometry/grid/regular_grid.hpp"
#include "geometry/grid/s_grid.hpp"
#include "geometry/merged_view.hpp"
#include "geometry/property/property.hpp"
#include "helper/log.hpp"
#include "helper/numbers.hpp"
#include "helper/unreachable.hpp"
#include "writer_helper/chunked_items.hpp"
#include "writer_helper/index_texts.hpp"
#include "writer_helper/point_texts.hpp"
#include "writer_helper/text_out.hpp"
#include "writer_helper/texture_fit.hpp"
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

constexpr const char* kTarget = "orvela_writers::usd";
constexpr std::string_view kFormat = "USD-Writer";

// The document around its slots: «name» «name» «min» «max» «counts» «indices» «points»
// [«st»] «r g b» or «texture».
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
constexpr std::string_view kAfterPoints = "]";
constexpr std::string_view kAfterMesh =
    "\n            uniform token subdivisionScheme = \"none\"\n"
    "            uniform bool doubleSided = 1\n        }\n    }\n\n    def Scope \"Materials\"\n"
    "    {\n        def Material \"meshMaterial\"\n        {\n"
    "            token outputs:surface.connect = "
    "</mesh/Materials/meshMaterial/PBRShader.outputs:surface>\n\n"
    "            def Shader \"PBRShader\"\n            {\n"
    "                uniform token info:id = \"UsdPreviewSurface\"\n"
    "                color3f inputs:diffuseColor";
constexpr std::string_view kBeforeColour = " = (";
constexpr std::string_view kTail =
    ")\n                token outputs:surface\n            }\n        }\n    }\n}";

// The texture coordinates after the points: per vertex, or a palette named per face corner.
constexpr std::string_view kBeforeSt = "\n            texCoord2f[] primvars:st = [";
constexpr std::string_view kAfterVertexSt =
    "] (\n                interpolation = \"vertex\"\n            )";
constexpr std::string_view kAfterPaletteSt =
    "] (\n                interpolation = \"faceVarying\"\n            )\n"
    "            int[] primvars:st:indices = [";
constexpr std::string_view kAfterStIndices = "]";
// A textured material: the diffuse colour read from the image through the st primvar.
constexpr std::string_view kBeforeImage =
    ".connect = </mesh/Materials/meshMaterial/ColourRamp.outputs:rgb>\n"
    "                token outputs:surface\n            }\n\n"
    "            def Shader \"ColourRamp\"\n            {\n"
    "                uniform token info:id = \"UsdUVTexture\"\n"
    "                asset inputs:file = ";
constexpr std::string_view kTexturedTail =
    "\n                float2 inputs:st.connect = "
    "</mesh/Materials/meshMaterial/StReader.outputs:result>\n"
    "                token inputs:wrapS = \"clamp\"\n"
    "                token inputs:wrapT = \"clamp\"\n"
    "                float3 outputs:rgb\n            }\n\n"
    "            def Shader \"StReader\"\n            {\n"
    "                uniform token info:id = \"UsdPrimvarReader_float2\"\n"
    "                string inputs:varname = \"st\"\n"
    "                float2 outputs:result\n            }\n        }\n    }\n}";

// Room for one "(x, z, -y)" item with its separator.
constexpr std::size_t kPointRoom = 3 * numbers::kMaxF64Chars + 16;
// Room for one face (three indices of at most 20 digits) with separators; a tetrahedron is four.
constexpr std::size_t kFaceRoom = 4 * (3 * 22 + 2);
// Usual sizes of a point and a face (coordinates of a projected system, indices of a few
// million), which size the chunks of text formatted apart.
constexpr std::size_t kTypicalPoint = 48;
constexpr std::size_t kTypicalFace = 26;
// One "(u, v)" item with its separator, and its usual size (ramp coordinates).
constexpr writer_helper::ItemRoom kStItem{2 * numbers::kMaxF32Chars + 8, 24};
// One triangle's three palette indices with separators; a palette is small.
constexpr writer_helper::ItemRoom kStIndicesItem{3 * (writer_helper::kIndexChars + 2), 12};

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

// The indices of one triangle, after a ", " unless it is the first.
char* put_face(char* p, const writer_helper::IndexTexts& index, const Triangle& t,
               std::size_t offset, bool first) {
  if (!first) p = put(p, ", ");
  p = index.put(p, t.vertices[0] + offset);
  p = put(p, ", ");
  p = index.put(p, t.vertices[1] + offset);
  p = put(p, ", ");
  return index.put(p, t.vertices[2] + offset);
}

// A tetrahedron (a, b, c, d) as the faces (c, b, a), (b, c, d), (a, b, d), (c, a, d).
char* put_face(char* p, const writer_helper::IndexTexts& index, const Tetrahedron& t,
               std::size_t offset, bool first) {
  static constexpr int kFaces[4][3] = {{2, 1, 0}, {1, 2, 3}, {0, 1, 3}, {2, 0, 3}};
  for (const auto& face : kFaces) {
    for (int k = 0; k < 3; ++k) {
      if (!first) p = put(p, ", ");
      first = false;
      p = index.put(p, t.vertices[static_cast<std::size_t>(face[k])] + offset);
    }
  }
  return p;
}

// The texture coordinates, then for a palette its index per face corner: all three corners of a
// triangle name the triangle's entry.
void write_st(OutputFile& file, vantor::helper::ThreadPool* pool, const SurfaceTexture& texture) {
  file.write(kBeforeSt);
  const std::span<const std::array<float, 2>> st = texture.st;
  writer_helper::write_items(file, pool, st.size(), kStItem, [st](char* p, std::size_t i) {
    if (i != 0) p = put(p, ", ");
    *p++ = '(';
    p = numbers::write_f32(p, st[i][0]);
    p = put(p, ", ");
    p = numbers::write_f32(p, st[i][1]);
    *p++ = ')';
    return p;
  });
  if (!texture.per_face) {
    file.write(kAfterVertexSt);
    return;
  }
  file.write(kAfterPaletteSt);
  const writer_helper::IndexTexts index(st.size(), false, 0, pool);
  const std::span<const std::uint32_t> face_st = texture.face_st;
  writer_helper::write_items(file, pool, face_st.size(), kStIndicesItem,
                             [&index, face_st](char* p, std::size_t i) {
                               if (i != 0) p = put(p, ", ");
                               p = index.put(p, face_st[i]);
                               p = put(p, ", ");
                               p = index.put(p, face_st[i]);
                               p = put(p, ", ");
                               return index.put(p, face_st[i]);
                             });
  file.write(kAfterStIndices);
}

// "3" once per face, ", "-separated: copied from a block of them, as every face has three.
void write_counts(OutputFile& file, std::size_t faces) {
  if (faces == 0) return;
  static constexpr std::size_t kBlockFaces = 1024;
  static const std::string kBlock = [] {
    std::string block;
    for (std::size_t i = 0; i < kBlockFaces; ++i) block.append(", 3");
    return block;
  }();
  file.write("3");
  for (std::size_t left = faces - 1; left > 0;) {
    const std::size_t n = std::min(left, kBlockFaces);
    file.write(std::string_view(kBlock).substr(0, 3 * n));
    left -= n;
  }
}

// Triangles per element: a tetrahedron is written as its four faces.
template <class Kind>
constexpr std::size_t kFacesPerElement =
    std::is_same_v<std::remove_const_t<Kind>, vantor::geometry::Tetrahedral> ? 4 : 1;

// The parts of a view (one part for a single geometry) written as one mesh. `lasting`: the parts
// outlive this call (not converted for it), so their point texts may be shared with other writers.
// `texture`, when given, fits the mesh (checked by the caller).
template <class Kind>
Result<void> write_mesh(const vantor::geometry::MergedView<Kind>& mesh, WriterContext& context,
                        bool lasting, const SurfaceTexture* texture) {
  const std::string& name = mesh.header().name;
  const Color colour = colour_helper::pick_preferred_color(mesh.header().metadata,
                                                           colour_helper::ColorSource::Constrained);
  std::vector<std::span<const Point>> vertex_lists;
  for (const auto& part : mesh.parts) vertex_lists.push_back(part.geometry->vertices);
  const std::size_t face_count = mesh.element_count * kFacesPerElement<Kind>;
  const vantor::geometry::Extent extent = mesh_extent(vertex_lists);

  VANTOR_TRY(OutputFile * file, context.open_file(name, "usda"));
  const std::string& file_name = file->name();
  file->write(kHead);
  file->write(asset_path(file_name));
  file->write(kAfterAsset);
  file->write(file_name);
  file->write(kAfterName);

  char* out = file->reserve(6 * numbers::kMaxF64Chars + 16);
  out = put_corner(out, extent.min.x, extent.min.z, -extent.max.y);
  out = put(out, kBetweenCorners);
  out = put_corner(out, extent.max.x, extent.max.z, -extent.min.y);
  file->commit(out);

  file->write(kAfterExtent);
  write_counts(*file, face_count);

  using Element =
      std::remove_cvref_t<decltype(vantor::geometry::elements_of(*mesh.parts[0].geometry)[0])>;
  std::vector<std::span<const Element>> element_lists;
  for (const auto& part : mesh.parts) {
    element_lists.push_back(vantor::geometry::elements_of(*part.geometry));
  }
  file->write(kAfterCounts);
  std::size_t vertex_count = 0;
  for (std::span<const Point> list : vertex_lists) vertex_count += list.size();
  const writer_helper::IndexTexts index(vertex_count, false, 0, context.pool());
  writer_helper::write_lists<Element>(
      *file, context.pool(), element_lists, {kFaceRoom, kTypicalFace * kFacesPerElement<Kind>},
      [&mesh, &index](char* p, const Element& e, std::size_t part, std::size_t i) {
        return put_face(p, index, e, mesh.parts[part].vertex_offset, i == 0);
      });

  file->write(kAfterIndices);
  std::vector<const writer_helper::PointTexts*> texts;
  for (std::span<const Point> list : vertex_lists) {
    texts.push_back(lasting ? context.point_texts(list) : nullptr);
  }
  writer_helper::write_lists<Point>(
      *file, context.pool(), vertex_lists, {kPointRoom, kTypicalPoint},
      [&texts](char* p, const Point& v, std::size_t part, std::size_t i) {
        if (i != 0) p = put(p, ", ");
        *p++ = '(';
        if (const writer_helper::PointTexts* shared = texts[part]) {
          const auto k = static_cast<std::size_t>(&v - shared->points());
          p = shared->put(p, k, 0);
          p = put(p, ", ");
          p = shared->put(p, k, 2);
          p = put(p, ", ");
          p = shared->put_negated(p, k, 1);
        } else {
          p = put_corner(p, v.x, v.z, -v.y);
        }
        *p++ = ')';
        return p;
      });

  file->write(kAfterPoints);
  if (texture != nullptr) write_st(*file, context.pool(), *texture);
  file->write(kAfterMesh);
  if (texture != nullptr) {
    file->write(kBeforeImage);
    file->write(asset_path(texture->image_file));
    file->write(kTexturedTail);
    return file->status();
  }
  file->write(kBeforeColour);
  out = file->reserve(3 * numbers::kMaxF32Chars + 8);
  out = numbers::write_f32(out, colour.r);
  out = put(out, ", ");
  out = numbers::write_f32(out, colour.g);
  out = put(out, ", ");
  out = numbers::write_f32(out, colour.b);
  file->commit(out);
  file->write(kTail);
  return file->status();
}

vantor::helper::ErrorReport refused(std::string_view geom) {
  return WriterError::UnsupportedGeometryType(geom, kFormat);
}

// A single geometry as a part list of one, to be seen through a merged view.
std::span<const Geometry> one_part(const Geometry& geometry) { return {&geometry, 1}; }

// Writes one geometry that is not a collection; `lasting` and `texture` as for write_mesh.
Result<void> write_single(const Geometry& geometry, WriterContext& context,
                          const SurfaceTexture* texture, bool lasting = true) {
  switch (geometry.kind()) {
    case GeometryKind::PointSet:
      return refused("Pointset");
    case GeometryKind::MultiLine:
    case GeometryKind::LineSet:
      return refused("Multiline");
    case GeometryKind::Voxet:
    case GeometryKind::PlainVoxet:
      return refused("Ordinary Voxet");
    case GeometryKind::Tin:
      return write_mesh(
          vantor::geometry::merged_view<const vantor::geometry::Tin>(one_part(geometry)), context,
          lasting, texture);
    case GeometryKind::Tetrahedral:
      return write_mesh(
          vantor::geometry::merged_view<const vantor::geometry::Tetrahedral>(one_part(geometry)),
          context, lasting, texture);
    case GeometryKind::SGrid: {
      // Converted once for every writer of the object.
      VANTOR_TRY(const vantor::geometry::FaceMesh* mesh,
                 vantor::geometry::shared_face_mesh(*geometry.get_if<vantor::geometry::SGrid>(),
                                                    context.pool()));
      // Its parts' triangles index the whole vertex list already: no offsets.
      vantor::geometry::MergedView<const vantor::geometry::Tin> view;
      for (const vantor::geometry::Tin& part : mesh->parts) view.parts.push_back({&part, 0});
      view.vertex_count = mesh->vertex_count();
      view.element_count = mesh->triangle_count();
      return write_mesh(view, context, true, texture);
    }
    case GeometryKind::ElevationGrid: {
      VANTOR_TRY(vantor::geometry::Tin tin,
                 vantor::geometry::elevation_grid_to_tin(
                     geometry.get_if<vantor::geometry::ElevationGrid>()->grid));
      return write_single(Geometry(std::move(tin)), context, texture, false);
    }
    case GeometryKind::Subdivided:
    case GeometryKind::Collection:
      break;
  }
  vantor::helper::unreachable("collections are handled earlier");
}

// A collection's parts as one mesh, read in place: nothing is copied.
Result<void> write_parts(const std::vector<Geometry>& parts, WriterContext& context,
                         const SurfaceTexture* texture) {
  if (parts.empty()) return geometry::GeometryError::EmptyCollection();
  if (parts.size() == 1) {
    if (parts[0].get_if<geometry::Collection>() || parts[0].get_if<geometry::Subdivided>()) {
      helper::unreachable("nested collections are not supported");
    }
    return write_single(parts[0], context, texture);
  }
  return geometry::visit_merged(
      parts, [&]<class Kind>(const geometry::MergedView<Kind>& view) -> Result<void> {
        // Refused only after the merge's own checks, so its errors come first.
        VANTOR_TRY_VOID(geometry::check_merged_properties(view));
        using Plain = std::remove_const_t<Kind>;
        if constexpr (std::is_same_v<Plain, geometry::Tin> ||
                      std::is_same_v<Plain, geometry::Tetrahedral>) {
          return write_mesh(view, context, true, texture);
        } else if constexpr (std::is_same_v<Plain, geometry::PointSet>) {
          return refused("Pointset");
        } else {
          return refused("Multiline");
        }
      });
}

}  // namespace

const std::string& document_name(const Geometry& geometry) {
  if (const auto* c = geometry.get_if<vantor::geometry::Collection>(); c && !c->parts.empty()) {
    return c->parts.front().name();
  }
  if (const auto* s = geometry.get_if<vantor::geometry::Subdivided>(); s && !s->parts.empty()) {
    return s->parts.front().name();
  }
  return geometry.name();
}

Result<void> write_file(const Geometry& geometry, WriterContext& context,
                        const SurfaceTexture* texture) {
  VANTOR_INFO(kTarget, "write_file");
  if (texture != nullptr) {
    VANTOR_TRY_VOID(writer_helper::check_texture_fits(*texture, geometry, kFormat));
  }
  if (const auto* c = geometry.get_if<vantor::geometry::Collection>()) {
    return write_parts(c->parts, context, texture);
  }
  if (const auto* s = geometry.get_if<vantor::geometry::Subdivided>()) {
    return write_parts(s->parts, context, texture);
  }
  return write_single(geometry, context, texture);
}

}  // namespace vantor::writers::usd
