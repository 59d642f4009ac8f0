#include "writers/obj_writer.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "geometry/grid/regular_grid.hpp"
#include "geometry/grid/s_grid.hpp"
#include "geometry/property/property.hpp"
#include "helper/log.hpp"
#include "helper/numbers.hpp"
#include "writer_helper/chunked_items.hpp"
#include "writer_helper/index_texts.hpp"
#include "writer_helper/point_texts.hpp"
#include "writer_helper/text_out.hpp"
#include "writer_helper/texture_fit.hpp"
#include "writers/colour_helper.hpp"
#include "writers/writer_error.hpp"

namespace vantor::writers::obj {
namespace {

using vantor::geometry::Geometry;
using vantor::geometry::GeometryKind;
using vantor::geometry::Point;
using vantor::helper::Result;
namespace numbers = vantor::helper::numbers;
namespace colour_helper = writer_helper::colour_helper;
using writer_helper::kIndexChars;
using writer_helper::put;

constexpr const char* kTarget = "orvela_writers::obj";
constexpr std::string_view kFormat = "OBJ-Writer";
constexpr std::size_t kLineRoom = 3 * numbers::kMaxF64Chars + 16;
constexpr std::size_t kFaceRoom = 6 * kIndexChars + 16;
// Usual line lengths (coordinates of a projected system, indices of a few million), which size
// the chunks of text formatted apart.
constexpr writer_helper::ItemRoom kVertexLine{kLineRoom, 48};
constexpr writer_helper::ItemRoom kFaceLine{kFaceRoom, 26};
constexpr writer_helper::ItemRoom kStLine{2 * numbers::kMaxF32Chars + 8, 24};

// What one geometry is written with: the base name of the files, the options, and how its
// vertices are addressed.
struct Job {
  const std::string& base;
  const ObjWriterOptions& options;
  bool absolute_indices;
  vantor::helper::ThreadPool* pool;  // formats long runs of lines in chunks, when set
  WriterContext& context;
  // The geometry outlives the writer (it was not converted for it): its point texts may be
  // shared with other writers.
  bool lasting;
  // Where this geometry's vertices and triangles start among those of the whole object: its
  // share of the options' texture.
  std::size_t first_vertex;
  std::size_t first_triangle;
};

// How a face corner names its texture coordinate: not at all, by its vertex's index (one vt
// line per vertex), or by its triangle's palette entry.
enum class Corner : unsigned char { Plain, SameIndex, Palette };

// Index text of vertex k among n written vertices: k + 1, or k - n (last vertex -1).
struct Indexer {
  writer_helper::IndexTexts texts;

  Indexer(bool absolute, std::size_t n, vantor::helper::ThreadPool* pool)
      : texts(n, !absolute, 1, pool) {}

  char* put(char* p, std::size_t k) const { return texts.put(p, k); }
};

// The three written numbers of a point or normal under the axis options.
char* put_axes(char* p, const ObjWriterOptions& o, double x, double y, double z) {
  double second = 0;
  double third = 0;
  if (o.keep_z_up) {
    second = o.mirror ? -y : y;
    third = z;
  } else {
    second = z;
    third = o.mirror ? y : -y;
  }
  p = numbers::write_f64(p, x);
  *p++ = ' ';
  p = numbers::write_f64(p, second);
  *p++ = ' ';
  return numbers::write_f64(p, third);
}

// put_axes from texts formatted once for every writer.
char* put_axes(char* p, const ObjWriterOptions& o, const writer_helper::PointTexts& texts,
               std::size_t k) {
  p = texts.put(p, k, 0);
  *p++ = ' ';
  if (o.keep_z_up) {
    p = o.mirror ? texts.put_negated(p, k, 1) : texts.put(p, k, 1);
    *p++ = ' ';
    return texts.put(p, k, 2);
  }
  p = texts.put(p, k, 2);
  *p++ = ' ';
  return o.mirror ? texts.put(p, k, 1) : texts.put_negated(p, k, 1);
}

void write_vertices(OutputFile& file, const Job& job, std::span<const Point> points) {
  if (const writer_helper::PointTexts* texts =
          job.lasting ? job.context.point_texts(points) : nullptr) {
    writer_helper::write_items(file, job.pool, points.size(), kVertexLine,
                               [&o = job.options, texts](char* p, std::size_t i) {
                                 p = put(p, "v ");
                                 p = put_axes(p, o, *texts, i);
                                 return put(p, " 1.0\n");
                               });
    return;
  }
  writer_helper::write_items(file, job.pool, points.size(), kVertexLine,
                             [&o = job.options, points](char* p, std::size_t i) {
                               const Point& v = points[i];
                               p = put(p, "v ");
                               p = put_axes(p, o, v.x, v.y, v.z);
                               return put(p, " 1.0\n");
                             });
}

// The first Points-aligned Float64 property of that name.
const vantor::geometry::Float64Column* texture_column(
    const vantor::geometry::GeometryHeader& header, std::string_view name) {
  for (const auto& property : header.properties) {
    if (property.name != name ||
        property.alignment != vantor::geometry::PropertyAlignment::Points) {
      continue;
    }
    if (const auto* column =
            std::get_if<vantor::geometry::Float64Column>(&property.values.column())) {
      return column;
    }
  }
  return nullptr;
}

// "vt u v" per entry pair; a missing entry repeats the previous value (0 at first).
void write_texture(OutputFile& file, const Job& job,
                   const vantor::geometry::Float64Column& u_column,
                   const vantor::geometry::Float64Column& v_column) {
  const std::size_t count = std::min(u_column.size(), v_column.size());
  const std::vector<bool>& u_missing = u_column.missing();
  const std::vector<bool>& v_missing = v_column.missing();
  // The values carried up to `seen`, the first entry a cursor has not passed yet.
  double carried_u = 0;
  double carried_v = 0;
  std::size_t seen = 0;
  const auto cursor_at = [&](std::size_t begin) {
    for (; seen < begin; ++seen) {
      if (!u_missing[seen]) carried_u = u_column.values()[seen];
      if (!v_missing[seen]) carried_v = v_column.values()[seen];
    }
    return [&u_column, &v_column, &u_missing, &v_missing, u = carried_u, v = carried_v,
            i = begin](char* p) mutable {
      if (!u_missing[i]) u = u_column.values()[i];
      if (!v_missing[i]) v = v_column.values()[i];
      ++i;
      p = put(p, "vt ");
      p = numbers::write_f64(p, u);
      *p++ = ' ';
      p = numbers::write_f64(p, v);
      *p++ = '\n';
      return p;
    };
  };
  writer_helper::write_sequence(file, job.pool, count, {2 * numbers::kMaxF64Chars + 8, 34},
                                cursor_at);
}

// "vt u v" per texture coordinate.
void write_st(OutputFile& file, const Job& job, std::span<const std::array<float, 2>> st) {
  writer_helper::write_items(file, job.pool, st.size(), kStLine, [st](char* p, std::size_t i) {
    p = put(p, "vt ");
    p = numbers::write_f32(p, st[i][0]);
    *p++ = ' ';
    p = numbers::write_f32(p, st[i][1]);
    *p++ = '\n';
    return p;
  });
}

// A triangle mesh given as parts: each part's vertices follow those of the parts before it,
// and every triangle indexes the whole vertex list (one part for a plain Tin). Texture
// coordinates come from the options' texture (per vertex: this mesh's share; per face: the whole
// palette, so that relative vt indices stay within the mesh), else from the first part's
// properties, only for a mesh of one part.
Result<void> write_tin(OutputFile& file, std::span<const vantor::geometry::Tin> parts,
                       const Job& job) {
  std::size_t vertex_count = 0;
  for (const vantor::geometry::Tin& part : parts) {
    write_vertices(file, job, part.vertices);
    vertex_count += part.vertices.size();
  }
  const SurfaceTexture* texture = job.options.texture;
  Corner corner = Corner::Plain;
  if (texture != nullptr) {
    if (texture->per_face) {
      write_st(file, job, texture->st);
      corner = Corner::Palette;
    } else {
      write_st(file, job, std::span(texture->st).subspan(job.first_vertex, vertex_count));
      corner = Corner::SameIndex;
    }
  } else if (parts.size() == 1) {
    const auto* tex_u = texture_column(parts[0].header, "tex_u");
    const auto* tex_v = texture_column(parts[0].header, "tex_v");
    if (tex_u != nullptr && tex_v != nullptr) {
      write_texture(file, job, *tex_u, *tex_v);
      corner = Corner::SameIndex;
    }
  }
  if (job.options.write_normals) {
    // The normals need the whole mesh in one list: parts are joined for them alone.
    std::optional<vantor::geometry::Tin> joined;
    if (parts.size() > 1) joined = vantor::geometry::joined_mesh(parts);
    const vantor::geometry::Tin& whole = joined ? *joined : parts[0];
    VANTOR_TRY(const auto normals,
               colour_helper::vertex_normals(whole.vertices, whole.triangles, true));
    writer_helper::write_items(file, job.pool, normals.normals.size(), kVertexLine,
                               [&](char* p, std::size_t i) {
                                 const auto& n = normals.normals[i];
                                 p = put(p, "vn ");
                                 p = put_axes(p, job.options, n.x, n.y, n.z);
                                 *p++ = '\n';
                                 return p;
                               });
  }
  const Indexer index(job.absolute_indices, vertex_count, job.pool);
  std::optional<Indexer> palette_index;
  if (corner == Corner::Palette) {
    palette_index.emplace(job.absolute_indices, texture->st.size(), job.pool);
  }
  // `triangle` counts over the whole object, as the texture's face entries do.
  const auto put_face = [&](char* p, const vantor::geometry::Triangle& t, std::size_t triangle,
                            auto form) {
    p = put(p, "f ");
    for (std::size_t k = 0; k < 3; ++k) {
      if (k != 0) *p++ = ' ';
      p = index.put(p, t.vertices[k]);
      if constexpr (decltype(form)::value == Corner::SameIndex) {
        *p++ = '/';
        p = index.put(p, t.vertices[k]);
      } else if constexpr (decltype(form)::value == Corner::Palette) {
        *p++ = '/';
        p = palette_index->put(p, texture->face_st[triangle]);
      }
    }
    *p++ = '\n';
    return p;
  };
  // Every form of the face line: the choice is made once, not per face.
  std::size_t first_triangle = job.first_triangle;
  for (const vantor::geometry::Tin& part : parts) {
    const auto write_faces = [&](auto form) {
      const auto& triangles = part.triangles;
      writer_helper::write_items(file, job.pool, triangles.size(), kFaceLine,
                                 [&](char* p, std::size_t i) {
                                   return put_face(p, triangles[i], first_triangle + i, form);
                                 });
    };
    switch (corner) {
      case Corner::Plain:
        write_faces(std::integral_constant<Corner, Corner::Plain>{});
        break;
      case Corner::SameIndex:
        write_faces(std::integral_constant<Corner, Corner::SameIndex>{});
        break;
      case Corner::Palette:
        write_faces(std::integral_constant<Corner, Corner::Palette>{});
        break;
    }
    first_triangle += part.triangles.size();
  }
  return {};
}

// Segments that continue each other (start = previous end) share one "l" line.
void write_polylines(OutputFile& file, std::size_t vertex_count,
                     std::span<const vantor::geometry::Segment> segments, const Job& job) {
  const Indexer index(job.absolute_indices, vertex_count, job.pool);
  bool line_open = false;
  std::size_t previous_end = 0;
  for (const auto& segment : segments) {
    const std::size_t s = segment.vertices[0];
    const std::size_t e = segment.vertices[1];
    char* p = file.reserve(2 * kIndexChars + 8);
    if (line_open && previous_end == s) {
      *p++ = ' ';
      p = index.put(p, e);
    } else {
      if (line_open) *p++ = '\n';
      p = put(p, "l ");
      p = index.put(p, s);
      *p++ = ' ';
      p = index.put(p, e);
      line_open = true;
    }
    file.commit(p);
    previous_end = e;
  }
  if (line_open) file.write("\n");
}

Result<void> write_geometry(const Geometry& geometry, WriterContext& context, const Job& job);

Result<void> write_converted(vantor::helper::Result<vantor::geometry::Tin> converted,
                             WriterContext& context, const Job& job) {
  if (!converted) return std::move(converted).error();
  const Job converted_job{job.base,    job.options, job.absolute_indices, job.pool,
                          job.context, false,       job.first_vertex,     job.first_triangle};
  return write_geometry(Geometry(std::move(*converted)), context, converted_job);
}

Result<void> write_geometry(const Geometry& geometry, WriterContext& context, const Job& job) {
  switch (geometry.kind()) {
    case GeometryKind::Tetrahedral:
      return WriterError::TetrahedraNotSupported();
    case GeometryKind::Voxet:
    case GeometryKind::PlainVoxet:
      return WriterError::VoxetsNotSupported();
    case GeometryKind::SGrid: {
      // Converted once for every writer of the object.
      VANTOR_TRY(const vantor::geometry::FaceMesh* mesh,
                 vantor::geometry::shared_face_mesh(*geometry.get_if<vantor::geometry::SGrid>(),
                                                    context.pool()));
      VANTOR_TRY(OutputFile * file, context.open_file(job.base, "obj"));
      VANTOR_TRY_VOID(write_tin(*file, mesh->parts, job));
      return file->status();
    }
    case GeometryKind::ElevationGrid:
      return write_converted(vantor::geometry::elevation_grid_to_tin(
                                 geometry.get_if<vantor::geometry::ElevationGrid>()->grid),
                             context, job);
    case GeometryKind::Subdivided:
    case GeometryKind::Collection: {
      const auto& parts = geometry.kind() == GeometryKind::Collection
                              ? geometry.get_if<vantor::geometry::Collection>()->parts
                              : geometry.get_if<vantor::geometry::Subdivided>()->parts;
      std::size_t first_vertex = job.first_vertex;
      std::size_t first_triangle = job.first_triangle;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const Job part_job{job.base,    job.options, false,        job.pool,
                           job.context, job.lasting, first_vertex, first_triangle};
        VANTOR_TRY(OutputFile * file, context.open_file(job.base, "obj"));
        char* p = file->reserve(kIndexChars + 16);
        p = put(p, "s group_");
        p = writer_helper::put_index(p, i);
        *p++ = '\n';
        file->commit(p);
        VANTOR_TRY_VOID(write_geometry(parts[i], context, part_job));
        if (const auto* tin = parts[i].get_if<vantor::geometry::Tin>()) {
          first_vertex += tin->vertices.size();
          first_triangle += tin->triangles.size();
        }
      }
      return {};
    }
    default:
      break;
  }

  VANTOR_TRY(OutputFile * file, context.open_file(job.base, "obj"));
  switch (geometry.kind()) {
    case GeometryKind::PointSet:
      write_vertices(*file, job, geometry.get_if<vantor::geometry::PointSet>()->vertices);
      break;
    case GeometryKind::Tin:
      VANTOR_TRY_VOID(write_tin(*file, {geometry.get_if<vantor::geometry::Tin>(), 1}, job));
      break;
    case GeometryKind::MultiLine: {
      const auto& lines = *geometry.get_if<vantor::geometry::MultiLine>();
      write_vertices(*file, job, lines.vertices);
      write_polylines(*file, lines.vertices.size(), lines.segments, job);
      break;
    }
    case GeometryKind::LineSet: {
      const auto& lines = *geometry.get_if<vantor::geometry::LineSet>();
      write_vertices(*file, job, lines.vertices);
      write_polylines(*file, lines.vertices.size(), lines.segments, job);
      break;
    }
    default:
      break;
  }
  return file->status();
}

}  // namespace

Result<void> write_file(const Geometry& geometry, WriterContext& context,
                        const ObjWriterOptions& options) {
  VANTOR_INFO(kTarget, "write_file");
  if (options.texture != nullptr) {
    VANTOR_TRY_VOID(writer_helper::check_texture_fits(*options.texture, geometry, kFormat));
  }
  const std::string& base = geometry.name();
  const vantor::geometry::Color c = colour_helper::pick_preferred_color(
      geometry.header().metadata, colour_helper::ColorSource::Constrained);

  // The OBJ file is named before the MTL file.
  VANTOR_TRY(OutputFile * obj, context.open_file(base, "obj"));
  VANTOR_TRY(OutputFile * mtl, context.open_file(base, "mtl"));

  if (options.material_name) {
    mtl->write("newmtl mtl ");
    mtl->write(*options.material_name);
    mtl->write("\n");
  } else {
    mtl->write("newmtl mtl\n");
  }
  if (options.texture != nullptr) {
    // three.js multiplies the texture by Kd: white shows the ramp's own colours.
    mtl->write("Ka 1 1 1\nKd 1 1 1\n");
  } else {
    for (std::string_view key : {"Ka ", "Kd "}) {
      char* p = mtl->reserve(3 * numbers::kMaxF32Chars + 8);
      p = put(p, key);
      p = numbers::write_f32(p, c.r);
      *p++ = ' ';
      p = numbers::write_f32(p, c.g);
      *p++ = ' ';
      p = numbers::write_f32(p, c.b);
      *p++ = '\n';
      mtl->commit(p);
    }
  }
  mtl->write("Ks 0.0 0.0 0.0\nd ");
  char* p = mtl->reserve(numbers::kMaxF32Chars + 2);
  p = numbers::write_f32(p, c.a);
  *p++ = '\n';
  mtl->commit(p);
  if (options.texture != nullptr) {
    mtl->write("map_Kd ");
    mtl->write(options.texture->image_file);
    mtl->write("\n");
  }
  VANTOR_TRY_VOID(mtl->status());

  obj->write("mtllib ");
  obj->write(mtl->name());
  obj->write("\nusemtl mtl\no ");
  obj->write(geometry.name());
  obj->write("\n");

  const Job job{base, options, true, context.pool(), context, true, 0, 0};
  VANTOR_TRY_VOID(write_geometry(geometry, context, job));
  return obj->status();
}

}  // namespace vantor::writers::obj
