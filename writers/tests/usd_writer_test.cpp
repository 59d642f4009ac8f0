/*
 * Writes geometries as USD text files and compares whole documents or single lines of them. The
 * fixture's write() runs the writer in a fresh context, closes it and returns the error text, and
 * line_of() then picks one attribute out of the file. All writes of a test share one folder, so
 * the tests give their geometries different names. The expectations cover the axis change from (x,
 * y, z) to (x, z, -y), the merging of collection parts into one mesh, colours, textures, and
 * refusals that must leave no file.
 */
#include "writers/usd_writer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "geometry/geometry.hpp"
#include "geometry/property/property.hpp"
#include "test_folder.hpp"
#include "writers/surface_texture.hpp"
#include "writers/writer_context.hpp"

namespace {

using namespace vantor::geometry;
using vantor::writers::SurfaceTexture;
using vantor::writers::WriterContext;
namespace usd = vantor::writers::usd;

class UsdWriter : public writers_test::TestFolder {
 protected:
  // Writes `g` through a fresh context and returns the error text, or "" on success.
  std::string write(const Geometry& g, const SurfaceTexture* texture = nullptr) {
    WriterContext ctx(dir_);
    auto written = usd::write_file(g, ctx, texture);
    // Closed before any result is returned, so a failed write ends its context as well; its own
    // error takes precedence over one from closing.
    auto closed = ctx.close();
    if (!written) return written.error().display();
    if (!closed) return closed.error().display();
    return "";
  }

  // The text between `key = [` (or `(`) and the end of its line.
  std::string line_of(const std::string& doc, const std::string& key) {
    const auto at = doc.find(key);
    // The marker makes a missing key show up in the failed comparison instead of throwing from
    // substr.
    if (at == std::string::npos) return "<missing " + key + ">";
    const auto start = at + key.size();
    return doc.substr(start, doc.find('\n', start) - start);
  }
};

Tin triangle(std::string name) {
  Tin tin;
  tin.header.name = std::move(name);
  tin.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  tin.triangles = {Triangle{{0, 1, 2}}};
  return tin;
}

TEST_F(UsdWriter, FaultDocumentByteForByte) {
  ASSERT_EQ(write(triangle("Fault")), "");
  // A y of 0 is negated on output, which is why "-0" appears in the points and in the upper extent
  // corner. The document ends at the closing brace, without a final newline.
  EXPECT_EQ(read("Fault.usda"), R"(#usda 1.0
(
    defaultPrim = "mesh"
    upAxis = "Y"
)

def Xform "mesh" (
    assetInfo = {
        asset identifier = @Fault.usda@
        string name = "Fault.usda"
    }
    kind = "component"
)
{
    def Scope "Geom"
    {
        def Mesh "mesh"
        {
            float3[] extent = [(0, 0, -1), (1, 0, -0)]
            int[] faceVertexCounts = [3]
            int[] faceVertexIndices = [0, 1, 2]
            rel material:binding = </mesh/Materials/meshMaterial>
            point3f[] points = [(0, 0, -0), (1, 0, -0), (0, 0, -1)]
            uniform token subdivisionScheme = "none"
            uniform bool doubleSided = 1
        }
    }

    def Scope "Materials"
    {
        def Material "meshMaterial"
        {
            token outputs:surface.connect = </mesh/Materials/meshMaterial/PBRShader.outputs:surface>

            def Shader "PBRShader"
            {
                uniform token info:id = "UsdPreviewSurface"
                color3f inputs:diffuseColor = (0.8, 0.8, 0.8)
                token outputs:surface
            }
        }
    }
})");
}

TEST_F(UsdWriter, ColourComesFromMetadataConstrainedFirst) {
  Tin red = triangle("Red");
  // The colour fields run alpha, red, green, blue, so this is opaque red.
  red.header.metadata.emplace_back(PropertyName::color(), Color{1, 1, 0, 0});
  ASSERT_EQ(write(red), "");
  EXPECT_EQ(line_of(read("Red.usda"), "diffuseColor = "), "(1, 0, 0)");

  Tin both = triangle("Both");
  both.header.metadata.emplace_back(PropertyName::color(), Color{1, 1, 0, 0});
  // m_coc wins although Color comes first. 128 / 255 is printed as 0.5019608, the short form of
  // the float and not a rounded 0.5.
  both.header.metadata.emplace_back(PropertyName::coc(), Color{1, 0, 0, 128.0f / 255.0f});
  ASSERT_EQ(write(both), "");
  EXPECT_EQ(line_of(read("Both.usda"), "diffuseColor = "), "(0, 0, 0.5019608)");
}

TEST_F(UsdWriter, AxisChangeAndEdgeShapes) {
  Tin one;
  one.header.name = "One";
  // A single point with three different coordinates shows the axis change: y = 2 ends up last and
  // negated. Without triangles both face lists are written empty, and the extent shrinks to the
  // point itself.
  one.vertices = {{1.5, 2, 3.25}};
  ASSERT_EQ(write(one), "");
  const std::string doc = read("One.usda");
  EXPECT_EQ(line_of(doc, "points = "), "[(1.5, 3.25, -2)]");
  EXPECT_EQ(line_of(doc, "faceVertexCounts = "), "[]");
  EXPECT_EQ(line_of(doc, "faceVertexIndices = "), "[]");
  EXPECT_EQ(line_of(doc, "extent = "), "[(1.5, 3.25, -2), (1.5, 3.25, -2)]");

  Tin empty;
  empty.header.name = "Empty";
  ASSERT_EQ(write(empty), "");
  // With no points to measure, the extent falls back to zero corners, while the point list stays
  // empty.
  EXPECT_EQ(line_of(read("Empty.usda"), "extent = "), "[(0, 0, -0), (0, 0, -0)]");
  EXPECT_EQ(line_of(read("Empty.usda"), "points = "), "[]");
}

TEST_F(UsdWriter, TetrahedraBecomeFourFacesEach) {
  Tetrahedral solid;
  solid.header.name = "Solid";
  // The points all lie on one line, so only the index pattern matters here; flat tetrahedra are
  // not refused.
  for (int i = 0; i < 8; ++i) solid.vertices.push_back({double(i), 0, 0});
  solid.tetrahedra = {Tetrahedron{{0, 1, 2, 3}}, Tetrahedron{{4, 5, 6, 7}}};
  ASSERT_EQ(write(solid), "");
  const std::string doc = read("Solid.usda");
  EXPECT_EQ(line_of(doc, "faceVertexCounts = "), "[3, 3, 3, 3, 3, 3, 3, 3]");
  // Each tetrahedron (a, b, c, d) gives the faces (c, b, a), (b, c, d), (a, b, d) and (c, a, d).
  // The second one repeats the pattern with 4 added to each index.
  EXPECT_EQ(line_of(doc, "faceVertexIndices = "),
            "[2, 1, 0, 1, 2, 3, 0, 1, 3, 2, 0, 3, 6, 5, 4, 5, 6, 7, 4, 5, 7, 6, 4, 7]");
}

TEST_F(UsdWriter, CollectionPartsAreWrittenAsOneMesh) {
  Collection c;
  c.header.name = "Top";
  Tin a = triangle("First");
  a.header.metadata.emplace_back(PropertyName::color(), Color{1, 0, 0, 1});
  Tin b;
  b.header.name = "Second";
  b.vertices = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // Vertex 1 is left out on purpose of the faces: it still appears among the merged points.
  b.triangles = {Triangle{{0, 2, 3}}};
  MultiLine other;  // another kind: dropped as a merge drops it
  other.vertices = {{9, 9, 9}};
  c.parts = {Geometry(a), Geometry(other), Geometry(b)};
  ASSERT_EQ(write(Geometry(c)), "");
  // The merged mesh is named after its first part and takes its metadata.
  const std::string doc = read("First.usda");
  // The indices of the second mesh are shifted by the three points of the first, so (0, 2, 3)
  // becomes (3, 5, 6). The dropped line does not add to the shift.
  EXPECT_EQ(line_of(doc, "faceVertexIndices = "), "[0, 1, 2, 3, 5, 6]");
  EXPECT_EQ(line_of(doc, "faceVertexCounts = "), "[3, 3]");
  EXPECT_EQ(line_of(doc, "points = "),
            "[(0, 0, -0), (1, 0, -0), (0, 0, -1), (0, 1, -0), (1, 1, -0), (1, 1, -1), (0, 1, -1)]");
  // The line's point (9, 9, 9) would have widened this box, so the extent also shows that the line
  // is gone.
  EXPECT_EQ(line_of(doc, "extent = "), "[(0, 0, -1), (1, 1, -0)]");
  EXPECT_EQ(line_of(doc, "diffuseColor = "), "(0, 0, 1)");
}

TEST_F(UsdWriter, MergeErrorsComeFromThePropertyLists) {
  // Builds the same triangle each time with a single property that has no values, so two parts can
  // differ only in the property's name or type.
  auto with_property = [](std::string name, PropertyType type) {
    Tin t = triangle("P");
    Property p;
    p.name = std::move(name);
    p.values = PropertyValues(type);
    t.header.properties.push_back(std::move(p));
    return Geometry(std::move(t));
  };
  Collection names;
  names.parts = {with_property("depth", PropertyType::Float64),
                 with_property("age", PropertyType::Float64)};
  // Equal types under different names are reported as different property sets.
  EXPECT_EQ(write(Geometry(names)), "Geometry parts should have the same properties");
  Collection types;
  types.parts = {with_property("depth", PropertyType::Float64),
                 with_property("depth", PropertyType::Float32)};
  // Here the names agree and only the value types differ, which gives another error than the case
  // before.
  EXPECT_EQ(write(Geometry(types)), "Mismatch between property type and values");
  // Both merges fail before a file is created under the first part's name.
  EXPECT_FALSE(exists("P.usda"));
}

TEST_F(UsdWriter, AtSignInTheNameKeepsTheAssetPathReadable) {
  ASSERT_EQ(write(triangle("a@b")), "");
  const std::string doc = read("a@b.usda");
  // "@" delimits asset paths in USD text, so inside one it is written as %40. The quoted string
  // below and the file's own name keep the plain character.
  EXPECT_EQ(line_of(doc, "asset identifier = "), "@a%40b.usda@");
  EXPECT_EQ(line_of(doc, "string name = "), "\"a@b.usda\"");
}

TEST_F(UsdWriter, RefusedKindsWriteNothing) {
  Collection lines;
  MultiLine ml;
  ml.header.name = "L";
  lines.parts = {Geometry(ml)};
  // The collection holds nothing but a line, so the error names that kind and not the collection.
  EXPECT_EQ(write(Geometry(lines)), "Multiline does not support USD-Writer");
  PointSet ps;
  ps.header.name = "P";
  EXPECT_EQ(write(Geometry(ps)), "Pointset does not support USD-Writer");
  Collection empty;
  // An empty collection has no first part to name or merge and is an error here, whereas the OBJ
  // writer accepts it.
  EXPECT_EQ(write(Geometry(empty)), "The collection is empty.");
  // A missing folder and an empty one both count as nothing written; is_empty would throw for a
  // missing path.
  EXPECT_FALSE(std::filesystem::exists(dir_) && !std::filesystem::is_empty(dir_));
}

// Two triangles over a unit square.
Tin square(std::string name) {
  Tin tin;
  tin.header.name = std::move(name);
  tin.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  tin.triangles = {Triangle{{0, 1, 2}}, Triangle{{0, 2, 3}}};
  return tin;
}

// Four coordinates, one for each vertex of square(). It is returned by value so that a test can
// change its own copy.
SurfaceTexture per_vertex_ramp() {
  return {
      "Ramp_3.png", false, {{0.125f, 0.25f}, {0.375f, 0.25f}, {0.625f, 0.25f}, {0.5f, 0.75f}}, {}};
}

TEST_F(UsdWriter, TexturedDocumentByteForByte) {
  const SurfaceTexture texture = per_vertex_ramp();
  ASSERT_EQ(write(square("Ramp"), &texture), "");
  // Compared with the plain document, the mesh gains a primvar and the constant diffuse colour
  // becomes a connection. The chain runs backwards from there: diffuseColor takes the rgb output
  // of ColourRamp, which samples the image at the result of StReader, which reads the primvar
  // named "st".
  EXPECT_EQ(read("Ramp.usda"), R"(#usda 1.0
(
    defaultPrim = "mesh"
    upAxis = "Y"
)

def Xform "mesh" (
    assetInfo = {
        asset identifier = @Ramp.usda@
        string name = "Ramp.usda"
    }
    kind = "component"
)
{
    def Scope "Geom"
    {
        def Mesh "mesh"
        {
            float3[] extent = [(0, 0, -1), (1, 0, -0)]
            int[] faceVertexCounts = [3, 3]
            int[] faceVertexIndices = [0, 1, 2, 0, 2, 3]
            rel material:binding = </mesh/Materials/meshMaterial>
            point3f[] points = [(0, 0, -0), (1, 0, -0), (1, 0, -1), (0, 0, -1)]
            texCoord2f[] primvars:st = [(0.125, 0.25), (0.375, 0.25), (0.625, 0.25), (0.5, 0.75)] (
                interpolation = "vertex"
            )
            uniform token subdivisionScheme = "none"
            uniform bool doubleSided = 1
        }
    }

    def Scope "Materials"
    {
        def Material "meshMaterial"
        {
            token outputs:surface.connect = </mesh/Materials/meshMaterial/PBRShader.outputs:surface>

            def Shader "PBRShader"
            {
                uniform token info:id = "UsdPreviewSurface"
                color3f inputs:diffuseColor.connect = </mesh/Materials/meshMaterial/ColourRamp.outputs:rgb>
                token outputs:surface
            }

            def Shader "ColourRamp"
            {
                uniform token info:id = "UsdUVTexture"
                asset inputs:file = @Ramp_3.png@
                float2 inputs:st.connect = </mesh/Materials/meshMaterial/StReader.outputs:result>
                token inputs:wrapS = "clamp"
                token inputs:wrapT = "clamp"
                float3 outputs:rgb
            }

            def Shader "StReader"
            {
                uniform token info:id = "UsdPrimvarReader_float2"
                string inputs:varname = "st"
                float2 outputs:result
            }
        }
    }
})");
}

// The lines between the points and the mesh's closing settings.
std::string st_block(const std::string& doc) {
  // Starts on the line after the points and stops before subdivisionScheme, so unexpected lines in
  // between would show up in the comparison.
  const auto begin = doc.find('\n', doc.find("point3f[] points")) + 1;
  return doc.substr(begin, doc.find("            uniform token subdivisionScheme") - begin);
}

TEST_F(UsdWriter, TextureCoordinatesPerVertexPerFaceAndOverParts) {
  // The merged mesh takes its first part's name.
  const auto two_parts = [](std::string name) {
    Collection parts;
    // Four vertices and two triangles, followed by three vertices and one triangle: a texture for
    // both needs seven coordinates per vertex or three face entries.
    parts.parts = {Geometry(square(std::move(name))), Geometry(triangle("Second"))};
    return Geometry(std::move(parts));
  };

  // Per face, the palette index of a triangle is repeated for its three corners: the entries 1, 0
  // become 1, 1, 1, 0, 0, 0, and the three triangles of the two parts give nine indices.
  struct Case {
    const char* name;
    Geometry geometry;
    SurfaceTexture texture;
    const char* block;
  } cases[] = {
      {"Vertex", Geometry(square("Vertex")), per_vertex_ramp(),
       "            texCoord2f[] primvars:st = [(0.125, 0.25), (0.375, 0.25), (0.625, 0.25), "
       "(0.5, 0.75)] (\n                interpolation = \"vertex\"\n            )\n"},
      {"Face",
       Geometry(square("Face")),
       {"Face_3.png", true, {{0.5f, 0.75f}, {0.0019531f, 0.25f}}, {1, 0}},
       "            texCoord2f[] primvars:st = [(0.5, 0.75), (0.0019531, 0.25)] (\n"
       "                interpolation = \"faceVarying\"\n            )\n"
       "            int[] primvars:st:indices = [1, 1, 1, 0, 0, 0]\n"},
      // The parts' coordinates follow each other as their points do.
      {"Parts",
       two_parts("Parts"),
       {"Parts_3.png",
        false,
        {{0, 0.25f},
         {0.1f, 0.25f},
         {0.2f, 0.25f},
         {0.3f, 0.25f},
         {0.4f, 0.25f},
         {0.5f, 0.25f},
         {1, 0.75f}},
        {}},
       "            texCoord2f[] primvars:st = [(0, 0.25), (0.1, 0.25), (0.2, 0.25), (0.3, 0.25), "
       "(0.4, 0.25), (0.5, 0.25), (1, 0.75)] (\n"
       "                interpolation = \"vertex\"\n            )\n"},
      {"PartFaces",
       two_parts("PartFaces"),
       {"PartFaces_3.png", true, {{0.25f, 0.25f}}, {0, 0, 0}},
       "            texCoord2f[] primvars:st = [(0.25, 0.25)] (\n"
       "                interpolation = \"faceVarying\"\n            )\n"
       "            int[] primvars:st:indices = [0, 0, 0, 0, 0, 0, 0, 0, 0]\n"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(write(c.geometry, &c.texture), "");
    // Each case has its own name, since all of them write to the same folder and a repeated name
    // would get a suffix.
    const std::string doc = read(std::string(c.name) + ".usda");
    EXPECT_EQ(st_block(doc), c.block);
    EXPECT_EQ(line_of(doc, "asset inputs:file = "), "@" + c.texture.image_file + "@");
  }
}

TEST_F(UsdWriter, ImageNameIsAnAssetPath) {
  SurfaceTexture texture = per_vertex_ramp();
  // The image name follows the same rule as the asset identifier: its "@" is written as %40.
  texture.image_file = "a@b_3.png";
  ASSERT_EQ(write(square("a@b"), &texture), "");
  EXPECT_EQ(line_of(read("a@b.usda"), "asset inputs:file = "), "@a%40b_3.png@");
}

TEST_F(UsdWriter, TextureThatDoesNotFitWritesNothing) {
  Tetrahedral solid;
  solid.header.name = "Solid";
  solid.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  solid.tetrahedra = {Tetrahedron{{0, 1, 2, 3}}};
  Collection mixed;
  MultiLine line;
  line.header.name = "Line";
  // Without a texture such a collection would be written with the line dropped; with one, the line
  // is an error.
  mixed.parts = {Geometry(square("Mixed")), Geometry(line)};
  SurfaceTexture short_list = per_vertex_ramp();
  // Leaves three coordinates for the square's four vertices.
  short_list.st.pop_back();
  SurfaceTexture not_finite = per_vertex_ramp();
  // Only the second component of entry 2 is spoiled, so both components have to be checked.
  not_finite.st[2][1] = std::numeric_limits<float>::quiet_NaN();
  const SurfaceTexture ramp = per_vertex_ramp();
  // One face entry for a mesh of two triangles.
  const SurfaceTexture few_faces{"F.png", true, {{0.5f, 0.75f}}, {0}};
  // The number of face entries is right, but the second one names index 1 while a palette of one
  // coordinate has only index 0.
  const SurfaceTexture beyond_palette{"F.png", true, {{0.5f, 0.75f}}, {0, 1}};

  struct Case {
    Geometry geometry;
    const SurfaceTexture& texture;
    const char* error;
  } cases[] = {
      {Geometry(solid), ramp, "USD-Writer: a texture needs a triangle mesh, not a Tetrahedral"},
      {Geometry(mixed), ramp, "USD-Writer: a texture needs a triangle mesh, not a MultiLine"},
      {Geometry(square("Short")), short_list,
       "USD-Writer: the texture has 3 coordinates for 4 vertices"},
      {Geometry(square("NaN")), not_finite, "USD-Writer: texture coordinate 2 is not finite"},
      {Geometry(square("Few")), few_faces,
       "USD-Writer: the texture has 1 face entries for 2 triangles"},
      {Geometry(square("Beyond")), beyond_palette,
       "USD-Writer: triangle 1 names coordinate 1 of a palette of 1"},
  };

  for (const Case& c : cases) {
    EXPECT_EQ(write(c.geometry, &c.texture), c.error);
  }
  // Checked once after the loop, so it covers all cases together: each texture is refused before
  // any file is created.
  EXPECT_FALSE(std::filesystem::exists(dir_) && !std::filesystem::is_empty(dir_));
}

}  // namespace
