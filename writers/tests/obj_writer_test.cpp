/*
 * Writes small geometries as OBJ and MTL files and compares the text read back from disk. Most
 * tests go through the fixture's write(), which opens a context, runs the writer, closes the
 * context and returns the error text, so an empty string means success. Two numbering schemes run
 * through the expectations: a lone geometry uses absolute indices from 1, while the parts of a
 * collection use negative indices counted back from the latest vertex. Further tests cover axes,
 * polylines, normals, colours and textures, and which refusals leave output behind.
 */
#include "writers/obj_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "geometry/geometry.hpp"
#include "geometry/property/property.hpp"
#include "test_folder.hpp"
#include "writers/surface_texture.hpp"
#include "writers/usd_writer.hpp"
#include "writers/writer_context.hpp"

namespace {

using namespace vantor::geometry;
using vantor::writers::SurfaceTexture;
using vantor::writers::WriterContext;
namespace obj = vantor::writers::obj;

class ObjWriter : public writers_test::TestFolder {
 protected:
  // Writes into the sub-folder `sub` (output names are unique per process, so every write
  // of a test goes to its own folder).
  std::string write(const Geometry& g, const obj::ObjWriterOptions& options = {},
                    const std::string& sub = ".") {
    // Normalising drops the "." of the default sub-folder, so such a write lands directly in dir_.
    WriterContext ctx((dir_ / sub).lexically_normal());
    auto written = obj::write_file(g, ctx, options);
    // The context is closed even after a failed write, so that a test can still read what was
    // written before the error. The write error is reported ahead of a close error.
    auto closed = ctx.close();
    if (!written) return written.error().display();
    if (!closed) return closed.error().display();
    return "";
  }
};

Tin triangle() {
  Tin tin;
  tin.header.name = "Top";
  // The third vertex lies on the y axis; with the default options y becomes the third output
  // coordinate, giving "v 0 0 1".
  tin.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  tin.triangles = {Triangle{{0, 1, 2}}};
  return tin;
}

Collection top_collection() {
  Collection c;
  c.header.name = "Top";
  c.parts = {Geometry(triangle())};
  return c;
}

// The material expected when no colour is found: the fallback grey with full opacity.
constexpr const char* kGreyMtl =
    "newmtl mtl\nKa 0.8 0.8 0.8\nKd 0.8 0.8 0.8\nKs 0.0 0.0 0.0\nd 1\n";

TEST_F(ObjWriter, TopExampleByteForByte) {
  ASSERT_EQ(write(Geometry(top_collection())), "");
  EXPECT_EQ(read("Top_1.mtl"), kGreyMtl);
  EXPECT_EQ(read("Top.obj"),
            "mtllib Top_1.mtl\nusemtl mtl\no Top\ns group_0\n"
            "v 0 0 0 1.0\nv 1 0 0 1.0\nv 0 0 1 1.0\nf -3 -2 -1\n");
}

TEST_F(ObjWriter, BothPlatformsShareTheNameCounter) {
  WriterContext ctx(dir_);
  const Geometry g(top_collection());
  // Names are handed out in call order: the USD file takes "Top", then the OBJ file "Top_1" and
  // its material "Top_2". The mtllib line has to follow that last name.
  ASSERT_TRUE(vantor::writers::usd::write_file(g, ctx));
  ASSERT_TRUE(obj::write_file(g, ctx));
  ASSERT_TRUE(ctx.close());
  EXPECT_TRUE(exists("Top.usda"));
  EXPECT_EQ(read("Top_2.mtl"), kGreyMtl);
  EXPECT_EQ(read("Top_1.obj").substr(0, 17), "mtllib Top_2.mtl\n");
}

TEST_F(ObjWriter, LoneGeometryUsesAbsoluteIndicesAndAxisOptions) {
  Tin tin = triangle();
  // Different y and z values make a swap of the axes and a change of sign tell apart in the
  // output.
  tin.vertices[2] = {0, 2, 3};

  // For the vertex (0, 2, 3), mirroring negates y while z stays up, but with y up it is the
  // unmirrored case that carries the minus sign: (0, 3, -2) against (0, 3, 2).
  struct Case {
    bool keep_z_up, mirror;
    const char* third;
  } cases[] = {{true, true, "v 0 -2 3 1.0"},
               {true, false, "v 0 2 3 1.0"},
               {false, true, "v 0 3 2 1.0"},
               {false, false, "v 0 3 -2 1.0"}};

  int n = 0;
  for (const auto& c : cases) {
    const std::string sub = std::to_string(n++);
    obj::ObjWriterOptions options;
    options.keep_z_up = c.keep_z_up;
    options.mirror = c.mirror;
    options.material_name = "stone";
    ASSERT_EQ(write(Geometry(tin), options, sub), "");
    const std::string text = read(sub + "/Top.obj");
    // The face line directly after the third vertex shows absolute indices, and no group line is
    // written for a geometry outside a collection.
    EXPECT_NE(text.find(std::string("\n") + c.third + "\nf 1 2 3\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("s group"), std::string::npos);
    EXPECT_EQ(read(sub + "/Top_1.mtl").substr(0, 17), "newmtl mtl stone\n");
  }
}

TEST_F(ObjWriter, PartsGetGroupsAndRelativeIndices) {
  Collection c = top_collection();
  Tin quad;
  quad.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // With four vertices in this part, index i is written as i - 4: (0, 2, 3) becomes -4 -2 -1,
  // whatever the first part contained.
  quad.triangles = {Triangle{{0, 1, 2}}, Triangle{{0, 2, 3}}};
  c.parts.push_back(Geometry(quad));
  ASSERT_EQ(write(Geometry(c)), "");
  const std::string text = read("Top.obj");
  const std::string second = text.substr(text.find("s group_1\n"));
  EXPECT_EQ(second,
            "s group_1\nv 0 0 0 1.0\nv 1 0 0 1.0\nv 1 0 1 1.0\nv 0 0 1 1.0\n"
            "f -4 -3 -2\nf -4 -2 -1\n");
}

TEST_F(ObjWriter, PolylinesJoinOnlyConsecutiveSegments) {
  // Builds a collection with one line part whose points lie along the x axis, so only the order of
  // the segments differs between the two writes.
  auto lines_of = [](std::size_t points, std::vector<Segment> segments) {
    MultiLine ml;
    ml.header.name = "L";
    for (std::size_t i = 0; i < points; ++i) ml.vertices.push_back({double(i), 0, 0});
    ml.segments = std::move(segments);
    Collection c;
    c.header.name = "L";
    c.parts = {Geometry(ml)};
    return Geometry(c);
  };
  // Segments 0-1 and 1-2 share a point and follow each other, so they become one line; 5-6 starts
  // a new one. With seven points, index 0 is written as -7.
  ASSERT_EQ(write(lines_of(7, {Segment{{0, 1}}, Segment{{1, 2}}, Segment{{5, 6}}}), {}, "a"), "");
  std::string text = read("a/L.obj");
  EXPECT_EQ(text.substr(text.find("\nl ") + 1), "l -7 -6 -5\nl -2 -1\n");
  // 1-2 would connect the other two segments, but it comes last and does not start where 2-3
  // ended. The order is kept and three lines are written.
  ASSERT_EQ(write(lines_of(4, {Segment{{0, 1}}, Segment{{2, 3}}, Segment{{1, 2}}}), {}, "b"), "");
  text = read("b/L.obj");
  EXPECT_EQ(text.substr(text.find("\nl ") + 1), "l -4 -3\nl -2 -1\nl -3 -2\n");
}

Property float_property(std::string name, std::vector<std::optional<double>> values,
                        PropertyType type = PropertyType::Float64) {
  Property p;
  p.name = std::move(name);
  p.values = PropertyValues(type);
  // An empty optional becomes a missing entry, so the position in the list stays equal to the
  // vertex index.
  for (auto v : values) {
    if (!v) {
      p.push_missing();
    } else if (type == PropertyType::Float64) {
      EXPECT_TRUE(p.push_value(PropertyValue(std::optional<double>(*v))));
    } else {
      EXPECT_TRUE(p.push_value(PropertyValue(std::optional<float>(static_cast<float>(*v)))));
    }
  }
  return p;
}

TEST_F(ObjWriter, TextureLinesFromTexUAndTexV) {
  Tin tin = triangle();
  // The missing u of vertex 1 comes out as 0.5, the value of the vertex before it; the missing v
  // of vertex 0, which has none before it, comes out as 0.
  tin.header.properties = {float_property("tex_u", {0.5, std::nullopt, 1}),
                           float_property("tex_v", {std::nullopt, 0.25, 0.75})};
  Collection c;
  c.header.name = "Top";
  c.parts = {Geometry(tin)};
  ASSERT_EQ(write(Geometry(c)), "");
  std::string text = read("Top.obj");
  EXPECT_NE(text.find("vt 0.5 0\nvt 0.5 0.25\nvt 1 0.75\nf -3/-3 -2/-2 -1/-1\n"), std::string::npos)
      << text;

  // A Float32 "tex_u" does not count: plain faces, no vt lines.
  tin.header.properties[0] = float_property("tex_u", {0.5, 0.5, 1}, PropertyType::Float32);
  c.parts = {Geometry(tin)};
  ASSERT_EQ(write(Geometry(c), {}, "f32"), "");
  text = read("f32/Top.obj");
  EXPECT_EQ(text.find("vt "), std::string::npos);
  EXPECT_NE(text.find("f -3 -2 -1\n"), std::string::npos);
}

TEST_F(ObjWriter, NormalsAreStrict) {
  obj::ObjWriterOptions options;
  options.write_normals = true;
  // With z up and no mirroring the normals keep the input axes, so the flat triangle gives (0, 0,
  // 1) at each corner.
  options.keep_z_up = true;
  options.mirror = false;
  ASSERT_EQ(write(Geometry(triangle()), options), "");
  EXPECT_NE(read("Top.obj").find("vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1 2 3\n"), std::string::npos);

  Tin loose = triangle();
  // No triangle uses this vertex, so its normal has zero length and the whole write returns an
  // error instead of a zero vn line.
  loose.vertices.push_back({5, 5, 5});
  EXPECT_EQ(write(Geometry(loose), options, "loose"),
            "Tried to normalize a zero normal. This might indicate that a geometry contains "
            "alternating normals");
}

TEST_F(ObjWriter, RefusedPartLeavesEarlierPartsWritten) {
  Collection c = top_collection();
  Tetrahedral solid;
  c.parts.push_back(Geometry(solid));
  EXPECT_EQ(write(Geometry(c)),
            "Tetrahedron based geometries are currently not supported by the obj writer.");
  // The group line of the second part is written before its kind is refused, so the file ends with
  // "s group_1" after the complete first part.
  const std::string text = read("Top.obj");
  EXPECT_EQ(text.substr(text.size() - 10), "s group_1\n");
}

TEST_F(ObjWriter, ColourIsReadFromTheCollectionOnly) {
  Collection c = top_collection();
  // The red sits on the part, not on the collection, and the material stays grey.
  std::get<Tin>(c.parts[0].value())
      .header.metadata.emplace_back(PropertyName::color(), Color{1, 1, 0, 0});
  ASSERT_EQ(write(Geometry(c)), "");
  EXPECT_EQ(read("Top_1.mtl"), kGreyMtl);

  // Color comes first and is half transparent. The result is blue with "d 1", so both the colour
  // and the opacity are taken from m_coc.
  c.header.metadata.emplace_back(PropertyName::color(), Color{0.5f, 0, 1, 0});
  c.header.metadata.emplace_back(PropertyName::coc(), Color{1, 0, 0, 1});
  ASSERT_EQ(write(Geometry(c), {}, "coc"), "");
  EXPECT_EQ(read("coc/Top_1.mtl"), "newmtl mtl\nKa 0 0 1\nKd 0 0 1\nKs 0.0 0.0 0.0\nd 1\n");
}

TEST_F(ObjWriter, EmptyCollectionWritesHeaderAndMaterial) {
  Collection c;
  c.header.name = "Nothing";
  // An empty collection is a success here, with a header and a material but no group.
  ASSERT_EQ(write(Geometry(c)), "");
  EXPECT_EQ(read("Nothing.obj"), "mtllib Nothing_1.mtl\nusemtl mtl\no Nothing\n");
  EXPECT_EQ(read("Nothing_1.mtl"), kGreyMtl);
}

// Two triangles over a unit square.
Tin square() {
  Tin tin;
  tin.header.name = "Ramp";
  tin.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  tin.triangles = {Triangle{{0, 1, 2}}, Triangle{{0, 2, 3}}};
  return tin;
}

// One coordinate for each of the square's four vertices; the face list stays empty because it is
// used only per face.
const SurfaceTexture kPerVertex{
    "Ramp_3.png", false, {{0.125f, 0.25f}, {0.375f, 0.25f}, {0.625f, 0.25f}, {0.5f, 0.75f}}, {}};
// A palette of two coordinates plus one palette index per triangle: triangle 0 takes entry 1 and
// triangle 1 takes entry 0. OBJ counts from 1, so these appear as "/2" and "/1".
const SurfaceTexture kPerFace{"Ramp_3.png", true, {{0.5f, 0.75f}, {0.0019531f, 0.25f}}, {1, 0}};
constexpr const char* kSquareHead =
    "mtllib Ramp_1.mtl\nusemtl mtl\no Ramp\nv 0 0 0 1.0\nv 1 0 0 1.0\nv 1 0 1 1.0\nv 0 0 1 1.0\n";

TEST_F(ObjWriter, TexturedSquareByteForByte) {
  Tin faded = square();
  // Red at half opacity: only the 0.5 may reach the material, as its "d" value.
  faded.header.metadata.emplace_back(PropertyName::color(), Color{0.5f, 1, 0, 0});

  struct Case {
    const char* sub;
    Tin tin;
    const SurfaceTexture& texture;
    const char* after_vertices;
    const char* alpha;
  } cases[] = {
      {"vertex", square(), kPerVertex,
       "vt 0.125 0.25\nvt 0.375 0.25\nvt 0.625 0.25\nvt 0.5 0.75\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n",
       "1"},
      {"face", square(), kPerFace, "vt 0.5 0.75\nvt 0.0019531 0.25\nf 1/2 2/2 3/2\nf 1/1 3/1 4/1\n",
       "1"},
      // The object's colour gives way to the image; its opacity stays.
      {"faded", faded, kPerFace, "vt 0.5 0.75\nvt 0.0019531 0.25\nf 1/2 2/2 3/2\nf 1/1 3/1 4/1\n",
       "0.5"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub);
    obj::ObjWriterOptions options;
    // The options hold only a pointer, so the texture has to outlive the write; here it refers to
    // a constant at namespace scope.
    options.texture = &c.texture;
    ASSERT_EQ(write(Geometry(c.tin), options, c.sub), "");
    EXPECT_EQ(read(std::string(c.sub) + "/Ramp.obj"), std::string(kSquareHead) + c.after_vertices);
    // The colour lines are white in all cases, and the image is named on the last line.
    EXPECT_EQ(read(std::string(c.sub) + "/Ramp_1.mtl"),
              std::string("newmtl mtl\nKa 1 1 1\nKd 1 1 1\nKs 0.0 0.0 0.0\nd ") + c.alpha +
                  "\nmap_Kd Ramp_3.png\n");
  }
}

TEST_F(ObjWriter, TexturedPartsUseRelativeIndicesAndTheirShare) {
  Collection c;
  c.header.name = "Ramp";
  c.parts = {Geometry(square()), Geometry(triangle())};
  // One list serves all parts in order: the square takes the first four coordinates and the
  // triangle the remaining three.
  const SurfaceTexture per_vertex{"R.png",
                                  false,
                                  {{0, 0.25f},
                                   {0.1f, 0.25f},
                                   {0.2f, 0.25f},
                                   {0.3f, 0.25f},
                                   {0.4f, 0.25f},
                                   {0.5f, 0.25f},
                                   {1, 0.75f}},
                                  {}};
  // The face entries are shared out in the same way: 1 and 0 belong to the square's triangles, the
  // last 1 to the single triangle. In a palette of two, entry 1 is written as -1 and entry 0 as
  // -2.
  const SurfaceTexture per_face{"R.png", true, {{0.5f, 0.75f}, {0.25f, 0.25f}}, {1, 0, 1}};

  struct Case {
    const char* sub;
    const SurfaceTexture& texture;
    const char* second_part;
  } cases[] = {
      {"vertex", per_vertex,
       "s group_1\nv 0 0 0 1.0\nv 1 0 0 1.0\nv 0 0 1 1.0\n"
       "vt 0.4 0.25\nvt 0.5 0.25\nvt 1 0.75\nf -3/-3 -2/-2 -1/-1\n"},
      // Each part repeats the palette, so that its relative vt indices stay inside it.
      {"face", per_face,
       "s group_1\nv 0 0 0 1.0\nv 1 0 0 1.0\nv 0 0 1 1.0\n"
       "vt 0.5 0.75\nvt 0.25 0.25\nf -3/-1 -2/-1 -1/-1\n"},
  };

  for (const Case& k : cases) {
    SCOPED_TRACE(k.sub);
    obj::ObjWriterOptions options;
    options.texture = &k.texture;
    ASSERT_EQ(write(Geometry(c), options, k.sub), "");
    const std::string text = read(std::string(k.sub) + "/Ramp.obj");
    const auto second = text.find("s group_1\n");
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_EQ(text.substr(second), k.second_part);
    // The first part is checked too, since a wrong split of the list could still leave the second
    // part correct.
    EXPECT_NE(
        text.find(k.texture.per_face ? "vt 0.25 0.25\nf -4/-1 -3/-1 -2/-1\nf -4/-2 -2/-2 -1/-2\n"
                                     : "vt 0.3 0.25\nf -4/-4 -3/-3 -2/-2\nf -4/-4 -2/-2 -1/-1\n"),
        std::string::npos)
        << text;
  }
}

TEST_F(ObjWriter, TextureOnOtherKindsWritesNothing) {
  Tetrahedral solid;
  solid.header.name = "Solid";
  obj::ObjWriterOptions options;
  options.texture = &kPerVertex;
  EXPECT_EQ(write(Geometry(solid), options),
            "OBJ-Writer: a texture needs a triangle mesh, not a Tetrahedral");
  // Four coordinates do not fit the three vertices of this mesh.
  EXPECT_EQ(write(Geometry(triangle()), options),
            "OBJ-Writer: the texture has 4 coordinates for 3 vertices");
  // Textures are checked before any file is created, unlike the refused part above. The folder may
  // be absent, and is_empty throws for a missing path, so existence is tested first.
  EXPECT_FALSE(std::filesystem::exists(dir_) && !std::filesystem::is_empty(dir_));
}

}  // namespace
