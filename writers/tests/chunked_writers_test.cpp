// The writers' text formatted on a pool of threads is the text written without one.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "geometry/geometry.hpp"
#include "geometry/grid/regular_grid.hpp"
#include "geometry/grid/s_grid.hpp"
#include "geometry/property/property.hpp"
#include "helper/thread_pool.hpp"
#include "test_folder.hpp"
#include "writer_helper/chunked_items.hpp"
#include "writers/obj_writer.hpp"
#include "writers/surface_texture.hpp"
#include "writers/usd_writer.hpp"
#include "writers/writer_context.hpp"

namespace {

using namespace vantor::geometry;
using vantor::helper::ThreadPool;
using vantor::writers::WriterContext;
namespace writer_helper = vantor::writers::writer_helper;

// A columns x rows elevation grid from (x0, y0) in steps of `step`, with a wavy height.
RegularGrid grid(std::string name, std::int64_t columns, std::int64_t rows, double x0, double y0,
                 double step = 12.5) {
  RegularGrid g;
  g.header.name = std::move(name);
  g.header.feature_info = {x0, y0, 0};
  g.bound = GridBound{GridPoint{0, 0, 0}, GridPoint{columns, rows, 1}};
  g.cell_vectors = {Vec3u{step, 0, 0}, Vec3u{0, step, 0}, Vec3u{0, 0, 1}};
  for (std::int64_t i = 0; i < columns * rows; ++i) {
    g.append_elevation(-1955.0 + 40.0 * std::sin(0.01 * static_cast<double>(i)));
  }
  return g;
}

// The same grid as a triangle mesh.
Tin sheet(std::string name, std::int64_t columns, std::int64_t rows, double x0, double y0,
          double step = 12.5) {
  auto tin = elevation_grid_to_tin(grid(std::move(name), columns, rows, x0, y0, step));
  EXPECT_TRUE(tin);
  return std::move(*tin);
}

Geometry collection(std::vector<Geometry> parts) {
  Collection c;
  c.header.name = parts.front().name();
  c.parts = std::move(parts);
  return Geometry(std::move(c));
}

// Tetrahedra over a row of points, each sharing three vertices with the one before.
Tetrahedral tetrahedra(std::size_t count) {
  Tetrahedral t;
  t.header.name = "Solid";
  for (std::size_t i = 0; i < count + 3; ++i) {
    const auto f = static_cast<double>(i);
    t.vertices.push_back({f, std::fmod(f * 0.7, 3.0), std::fmod(f * 1.3, 5.0)});
  }
  for (std::size_t i = 0; i < count; ++i)
    t.tetrahedra.push_back(Tetrahedron{{i, i + 1, i + 2, i + 3}});
  return t;
}

// A structured grid of nu x nv x nw nodes on a wavy lattice, without node flags: its outer
// boundary shows.
SGrid structured_grid(std::int64_t nu, std::int64_t nv, std::int64_t nw) {
  SGridLayout layout;
  layout.bound = {{0, 0, 0}, {nu, nv, nw}};
  GeometryHeader header;
  header.name = "Block";
  SGrid g = *SGrid::create(std::move(header), layout);
  for (std::int64_t w = 0; w < nw; ++w) {
    for (std::int64_t v = 0; v < nv; ++v) {
      for (std::int64_t u = 0; u < nu; ++u) {
        const auto x = static_cast<double>(u);
        const auto y = static_cast<double>(v);
        g.push_point(Point{512000.0 + 25.0 * x, 7012000.0 + 25.0 * y,
                           -2000.0 + 10.0 * static_cast<double>(w) + 3.0 * std::sin(0.1 * x)});
      }
    }
  }
  return g;
}

// A Float64 column of `count` entries, missing except every `every`-th.
Property texture(std::string name, std::size_t count, std::size_t every, double scale) {
  Property p;
  p.name = std::move(name);
  p.values = PropertyValues(PropertyType::Float64);
  for (std::size_t i = 0; i < count; ++i) {
    if (i % every == every - 1) {
      EXPECT_TRUE(
          p.push_value(PropertyValue(std::optional<double>(scale * static_cast<double>(i)))));
    } else {
      p.push_missing();
    }
  }
  return p;
}

struct Case {
  const char* name;
  std::function<Geometry()> make;
  bool normals = false;  // OBJ normals too
  // A colour texture for the geometry, when set.
  std::function<vantor::writers::SurfaceTexture(const Geometry&)> texture = {};
};

// Ramp coordinates per vertex of every part, or a palette of 256 entries named per triangle.
vantor::writers::SurfaceTexture ramp(const Geometry& g, bool per_face) {
  vantor::writers::SurfaceTexture texture{"Ramp.png", per_face, {}, {}};
  std::vector<const Tin*> tins;
  if (const auto* c = g.get_if<Collection>()) {
    for (const Geometry& part : c->parts) tins.push_back(part.get_if<Tin>());
  } else {
    tins.push_back(g.get_if<Tin>());
  }
  if (per_face) {
    for (int k = 0; k < 256; ++k) texture.st.push_back({(k + 0.5f) / 256, 0.25f});
  }
  for (const Tin* tin : tins) {
    for (const Point& p : tin->vertices) {
      if (!per_face) texture.st.push_back({static_cast<float>(std::fmod(p.z, 1.0)), 0.25f});
    }
    for (std::size_t t = 0; t < tin->triangles.size(); ++t) {
      if (per_face) texture.face_st.push_back(static_cast<std::uint32_t>(t * 7 % 256));
    }
  }
  return texture;
}

// Sizes: a chunk holds about 8 000 points or 15 000 faces, so the large cases run as many
// chunks, with chunk ends inside parts and parts shorter than a chunk.
const std::vector<Case>& cases() {
  static const std::vector<Case> kCases = {
      {"small tin", [] { return Geometry(sheet("Fault", 3, 2, 0, 0)); }},
      {"small collection",
       [] {
         return collection({Geometry(sheet("Top", 3, 3, 0, 0)), Geometry(sheet("b", 2, 2, 5, 5)),
                            Geometry(sheet("c", 4, 2, 9, 9))});
       }},
      {"small tetrahedral", [] { return Geometry(tetrahedra(5)); }},
      {"large tin", [] { return Geometry(sheet("Horizon", 300, 220, 512345.11, 7012345.37)); },
       true},
      {"large collection",
       [] {
         Tin no_faces;
         no_faces.header.name = "lone";
         no_faces.vertices = {{3, 3, 3}, {4, 4, 4}};
         return collection({Geometry(sheet("Top", 250, 170, 512345.11, 7012345.37)),
                            Geometry(std::move(no_faces)), Geometry(sheet("b", 33, 21, 10, 10)),
                            Geometry(sheet("c", 190, 160, -7000.25, 312.5))});
       }},
      {"large tetrahedral", [] { return Geometry(tetrahedra(90000)); }},
      // Numbers far longer than usual: chunks fill before their last item.
      {"long numbers",
       [] { return Geometry(sheet("Tiny", 220, 200, 1.0 / 3.0e9, 2.0 / 7.0e11, 1.0 / 9.7e10)); }},
      // Texture entries missing in runs longer than a chunk: the carried value crosses chunks.
      {"textured",
       [] {
         Tin tin = sheet("Draped", 260, 200, 0, 0);
         tin.header.properties = {texture("tex_u", tin.vertices.size(), 40000, 1e-5),
                                  texture("tex_v", tin.vertices.size(), 7, 3.1e-6)};
         return collection({Geometry(std::move(tin))});
       }},
      {"textured per vertex",
       [] { return Geometry(sheet("Ramp", 300, 220, 512345.11, 7012345.37)); }, false,
       [](const Geometry& g) { return ramp(g, false); }},
      {"textured per face",
       [] {
         return collection(
             {Geometry(sheet("Ramp", 250, 170, 0, 0)), Geometry(sheet("b", 190, 160, 10, 10))});
       },
       false, [](const Geometry& g) { return ramp(g, true); }},
      {"large elevation grid",
       [] { return Geometry(ElevationGrid{grid("Grid", 260, 240, 100, 200, 10)}); }},
      // Meshed on a pool in one part per thread, which the writers read in order.
      {"structured grid", [] { return Geometry(structured_grid(60, 50, 40)); }, true},
      // Refused after earlier parts were written (OBJ), or at once (USD).
      {"refused part",
       [] {
         return collection({Geometry(sheet("Mixed", 200, 200, 0, 0)), Geometry(tetrahedra(3))});
       }},
  };
  return kCases;
}

class ChunkedWriters : public writers_test::TestFolder {
 protected:
  // The writer's result ("" or the error) and every file it named, by name.
  std::map<std::string, std::string> write(const Case& c, const Geometry& original, bool usd,
                                           ThreadPool* pool, const std::string& sub) {
    // A copy: a grid keeps the face mesh of its first writer, and each pool must make its own.
    const Geometry g = original;
    WriterContext ctx(dir_ / sub);
    ctx.set_pool(pool);
    vantor::writers::obj::ObjWriterOptions options;
    options.write_normals = c.normals;
    std::optional<vantor::writers::SurfaceTexture> texture;
    if (c.texture) texture = c.texture(g);
    options.texture = texture ? &*texture : nullptr;
    auto written = usd ? vantor::writers::usd::write_file(g, ctx, options.texture)
                       : vantor::writers::obj::write_file(g, ctx, options);
    auto closed = ctx.close();
    std::map<std::string, std::string> out;
    out[""] = !written ? written.error().display() : !closed ? closed.error().display() : "";
    for (const auto& file : ctx.files()) out[file->name()] = read(sub + "/" + file->name());
    return out;
  }
};

TEST_F(ChunkedWriters, EveryThreadCountWritesTheSameBytes) {
  for (const Case& c : cases()) {
    const Geometry g = c.make();
    for (bool usd : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (usd ? " usd" : " obj"));
      const auto expected = write(c, g, usd, nullptr, "none");
      // A texture that fits is written, not refused.
      if (c.texture) {
        ASSERT_EQ(expected.at(""), "");
      }
      for (unsigned threads : {1U, 2U, 4U}) {
        ThreadPool pool(threads);
        const auto got = write(c, g, usd, &pool, std::to_string(threads));
        ASSERT_EQ(got.size(), expected.size()) << threads << " threads";
        for (const auto& [name, text] : expected) {
          // Not EXPECT_EQ on the texts: a failure would print megabytes.
          const auto it = got.find(name);
          ASSERT_NE(it, got.end()) << name;
          EXPECT_TRUE(it->second == text) << name << " differs with " << threads << " threads";
        }
      }
    }
  }
}

// A mesh whose coordinates take every form of number text: signed zeros, NaN, infinities, a
// text longer than the shared texts copy at once, floats widened, and short decimals.
Geometry odd_numbers() {
  Tin tin = sheet("Odd", 40, 30, 515095.11, 7012345.37);
  const double specials[] = {-0.0,
                             0.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::infinity(),
                             1e-300,
                             -1e-300,
                             static_cast<double>(-1996.482f),
                             static_cast<double>(0.1f),
                             1.0 / 3.0};
  const std::size_t n = std::size(specials);
  for (std::size_t i = 0; i < tin.vertices.size(); i += 2) {
    tin.vertices[i] = {specials[i % n], specials[i / 2 % n], specials[i / 3 % n]};
  }
  return Geometry(std::move(tin));
}

// Both writers of one object share their points' texts: every file is the one each writer
// writes alone, with and without a pool, under every axis option of the OBJ writer.
TEST_F(ChunkedWriters, SharedPointTextsWriteTheSameBytes) {
  std::vector<std::pair<std::string, Geometry>> geometries;
  for (const Case& c : cases()) {
    if (!c.normals) geometries.emplace_back(c.name, c.make());
  }
  geometries.emplace_back("odd numbers", odd_numbers());
  for (const auto& entry : geometries) {
    const std::string& name = entry.first;
    const Geometry& g = entry.second;
    // The run's axes for every mesh, the others for the odd numbers.
    std::vector<std::pair<bool, bool>> axes = {{false, true}};
    if (name == "odd numbers")
      axes.insert(axes.end(), {{false, false}, {true, true}, {true, false}});
    for (const auto& [keep_z_up, mirror] : axes) {
      vantor::writers::obj::ObjWriterOptions options;
      options.keep_z_up = keep_z_up;
      options.mirror = mirror;
      for (unsigned threads : {0U, 2U}) {
        SCOPED_TRACE(name + " keep_z_up " + std::to_string(keep_z_up) + " mirror " +
                     std::to_string(mirror) + " threads " + std::to_string(threads));
        std::optional<ThreadPool> pool;
        if (threads > 0) pool.emplace(threads);
        std::map<std::string, std::string> results;
        const auto write_both = [&](const std::string& sub, bool share) {
          WriterContext ctx(dir_ / sub);
          ctx.set_pool(pool ? &*pool : nullptr);
          ctx.share_point_texts(share);
          auto usd = vantor::writers::usd::write_file(g, ctx);
          auto obj = vantor::writers::obj::write_file(g, ctx, options);
          EXPECT_TRUE(ctx.close());
          std::map<std::string, std::string> out;
          out[""] = (usd ? "" : usd.error().display()) + "|" + (obj ? "" : obj.error().display());
          for (const auto& file : ctx.files()) out[file->name()] = read(sub + "/" + file->name());
          return out;
        };
        const auto alone = write_both("alone", false);
        const auto shared = write_both("shared", true);
        ASSERT_EQ(alone.size(), shared.size());
        for (const auto& [file, text] : alone) {
          const auto it = shared.find(file);
          ASSERT_NE(it, shared.end()) << file;
          EXPECT_TRUE(it->second == text) << file << " differs";
        }
        std::filesystem::remove_all(dir_ / "alone");
        std::filesystem::remove_all(dir_ / "shared");
      }
    }
  }
}

// A device that fails every write: the writer returns the error whatever the thread count.
TEST_F(ChunkedWriters, WriteErrorsAreReturned) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Geometry g(sheet("Full", 300, 220, 0, 0));
  for (bool usd : {true, false}) {
    for (unsigned threads : {1U, 2U}) {
      ThreadPool pool(threads);
      const auto folder = dir_ / (std::to_string(threads) + (usd ? "usd" : "obj"));
      WriterContext ctx(folder);
      ctx.set_pool(&pool);
      // Named first, then replaced by the device: the writer reopens it for appending.
      auto named = ctx.open_file("Full", usd ? "usda" : "obj");
      ASSERT_TRUE(named);
      std::filesystem::remove(folder / (*named)->name());
      std::filesystem::create_symlink("/dev/full", folder / (*named)->name());
      ASSERT_TRUE(ctx.close());
      auto written =
          usd ? vantor::writers::usd::write_file(g, ctx) : vantor::writers::obj::write_file(g, ctx);
      ASSERT_FALSE(written) << threads << (usd ? " usd" : " obj");
      EXPECT_EQ(written.error().display(),
                std::make_error_code(std::errc::no_space_on_device).message());
      (void)ctx.close();
    }
  }
}

// Items of very different lengths, some longer than the whole chunk estimate: the text is the
// sequential text, and the run went through several chunks.
TEST_F(ChunkedWriters, ChunksKeepOrderAcrossOverflowingItems) {
  const auto format = [](char* p, std::size_t i) {
    // Every 5000th item is 2000 bytes long, the rest a number and a blank.
    const std::size_t width = i % 5000 == 4999 ? 2000 : 1;
    for (std::size_t k = 0; k < width; ++k) *p++ = static_cast<char>('a' + i % 26);
    p = std::to_chars(p, p + 24, i).ptr;
    *p++ = ' ';
    return p;
  };
  // Guessed at 4 bytes an item, about 7 on average: the first chunks overflow.
  constexpr std::size_t kCount = 600000;
  std::string expected;
  for (std::size_t i = 0; i < kCount; ++i) {
    char item[2100];
    expected.append(item, format(item, i));
  }
  for (unsigned threads : {2U, 4U}) {
    ThreadPool pool(threads);
    const std::string sub = std::to_string(threads);
    WriterContext ctx(dir_ / sub);
    auto file = ctx.open_file("items", "txt");
    ASSERT_TRUE(file);
    std::size_t cursors = 0;
    writer_helper::write_sequence(**file, &pool, kCount, {2100, 4}, [&](std::size_t begin) {
      ++cursors;
      return [&format, i = begin](char* p) mutable { return format(p, i++); };
    });
    ASSERT_TRUE(ctx.close());
    EXPECT_GT(cursors, 2U);
    EXPECT_TRUE(read(sub + "/items.txt") == expected) << threads << " threads";
  }
}

}  // namespace
