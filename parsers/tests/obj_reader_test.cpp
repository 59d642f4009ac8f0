// The OBJ header scan and parse: object headers with material colours, the "Tin-Metadata"
// collection, and the errors each shows.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "geometry/collection.hpp"
#include "parsers/obj/header_scan.hpp"
#include "parsers/obj/parse_obj.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::geometry::Color;
using vantor::geometry::Point;
using vantor::geometry::Tin;
using vantor::geometry::Triangle;
namespace obj = vantor::parsers::obj;
namespace gocad = vantor::parsers::gocad;

// Gives each test its own temporary directory. dir_ refers to what temp_.path() returns, so temp_
// must stay declared above it: members are initialised in declaration order.
class ObjReader : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) const { temp_.write(name, text); }

  vantor::parsers::testing::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

// Three positions and no face or object line. It ends in a newline, so tests can append further
// records directly.
constexpr const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

TEST_F(ObjReader, HeadersCarryMaterialColourTexturesAndTextureColumns) {
  // map_Ka names a file that is never created and map_Ks names a directory, so of the three maps
  // only map_Kd can end up in texture_files.
  write("m.mtl",
        "newmtl red\nKa 0 0 0.25\nKd 1 0 0\nd 0.5\nmap_Kd red.png\nmap_Ka gone.png\n"
        "map_Ks folder\n");
  write("red.png", "");
  fs::create_directory(dir_ / "folder");
  // A's face refers to the vt line and B's does not, which is why only A gets the tex_u and tex_v
  // columns. B asks for a material that the library does not define, so it has no colour.
  write("model.obj", std::string("mtllib m.mtl\n") + kTriangle +
                         "vt 0 0\no A\nusemtl red\nf 1/1 2/1 3/1\no B\nusemtl other\nf 1 2 3\n");

  auto headers = obj::read_obj_headers(dir_, "model.obj", gocad::kTSurfKind);
  ASSERT_TRUE(headers.has_value()) << headers.error().display();
  ASSERT_EQ(headers->size(), 2u);
  const auto& a = (*headers)[0];
  EXPECT_EQ(a.name, "A");
  // Color lists alpha first: 0.5 comes from "d 0.5" and 1, 0, 0 from the Kd line.
  EXPECT_EQ(a.colour, (Color{0.5f, 1.0f, 0.0f, 0.0f}));
  ASSERT_EQ(a.properties.size(), 2u);
  EXPECT_EQ(a.properties[0].name, "tex_u");
  EXPECT_EQ(a.properties[1].name, "tex_v");
  ASSERT_EQ(a.texture_files.size(), 1u);
  EXPECT_EQ(a.texture_files[0].first, "diffuse");
  EXPECT_EQ(a.texture_files[0].second, (dir_ / "red.png").string());
  const auto& b = (*headers)[1];
  EXPECT_EQ(b.name, "B");
  EXPECT_FALSE(b.colour.has_value());
  EXPECT_TRUE(b.properties.empty());

  // All kinds: the ambient colour. Other kinds: nothing from an OBJ file.
  auto all = obj::read_obj_headers(dir_, "model.obj", gocad::kAllKinds);
  ASSERT_TRUE(all.has_value());
  // The alpha is still 0.5 from d, but the other three now come from Ka (0 0 0.25). The kind mask
  // therefore affects the colour as well as which objects are listed.
  EXPECT_EQ((*all)[0].colour, (Color{0.5f, 0.0f, 0.0f, 0.25f}));
  // A mask without the surface kind is no error: the scan succeeds with an empty list.
  auto lines = obj::read_obj_headers(dir_, "model.obj", 2);
  ASSERT_TRUE(lines.has_value());
  EXPECT_TRUE(lines->empty());
}

TEST_F(ObjReader, MissingLibraryLeavesGeometryWithoutColour) {
  write("model.obj", std::string("mtllib missing.mtl\n") + kTriangle + "usemtl red\nf 1 2 3\n");
  auto headers = obj::read_obj_headers(dir_, "model.obj", gocad::kTSurfKind);
  ASSERT_TRUE(headers.has_value()) << headers.error().display();
  ASSERT_EQ(headers->size(), 1u);
  EXPECT_FALSE((*headers)[0].colour.has_value());
  // The full parse tolerates the missing library too, and still gives the one part.
  auto parsed = obj::parse_obj({}, dir_, "model.obj");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->parts.size(), 1u);
}

TEST_F(ObjReader, ParseGivesTinMetadataPartsInGreen) {
  // Negative indices count back from the last position read. With four positions, "-1 -2 -3 1"
  // means vertices 4, 3, 2 and 1.
  write("model.obj", std::string(kTriangle) + "v 1 1 0\no A\nf 1 2 3\no B\nf -1 -2 -3 1\n");
  auto parsed = obj::parse_obj({}, dir_, "model.obj");
  ASSERT_TRUE(parsed.has_value()) << parsed.error().display();
  EXPECT_EQ(parsed->header.name, "Tin-Metadata");
  ASSERT_EQ(parsed->parts.size(), 2u);
  const Tin* a = parsed->parts[0].get_if<Tin>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->header.name, "Tin-Metadata");
  ASSERT_EQ(a->header.metadata.size(), 1u);
  // With no material in the file the part gets opaque green: alpha 1, red 0, green 1, blue 0.
  EXPECT_EQ(std::get<Color>(a->header.metadata[0].second), (Color{1.0f, 0.0f, 1.0f, 0.0f}));
  // The file holds four positions, but A keeps just the three its face uses.
  EXPECT_EQ(a->vertices, (std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(a->triangles, (std::vector<Triangle>{{{0, 1, 2}}}));
  const Tin* b = parsed->parts[1].get_if<Tin>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->vertices.front(), (Point{1, 1, 0}));
  // The four-cornered face is split as a fan around its first corner. Vertices are numbered within
  // the part in order of first use, so corners 0, 1, 2, 3 give {0, 1, 2} and {0, 2, 3}.
  EXPECT_EQ(b->triangles, (std::vector<Triangle>{{{0, 1, 2}}, {{0, 2, 3}}}));

  obj::ObjReaderSettings settings;
  settings.model_name = "B";
  settings.swap_yz = true;
  settings.offset = {10, 20, 30};
  auto only_b = obj::parse_obj(settings, dir_, "model.obj");
  ASSERT_TRUE(only_b.has_value());
  ASSERT_EQ(only_b->parts.size(), 1u);
  // The swap comes before the offset: (1, 1, 0) becomes (1, 0, 1), then adding (10, 20, 30) gives
  // (11, 20, 31). The other order would give (11, 30, 21).
  EXPECT_EQ(only_b->parts[0].get_if<Tin>()->vertices.front(), (Point{11, 20, 31}));
  settings.model_name = "C";
  auto missing = obj::parse_obj(settings, dir_, "model.obj");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "Desired model is \"C\", but it was not found in the file.");
}

TEST_F(ObjReader, ErrorsOfScanAndParse) {
  // The header scan reads face lines as well, so the bad index "x" fails both calls. The scan
  // reports the bare face error, while the parse wraps it in a message about the whole file.
  write("bad.obj", std::string(kTriangle) + "f 1 2 x\n");
  auto scan = obj::read_obj_headers(dir_, "bad.obj", gocad::kTSurfKind);
  ASSERT_FALSE(scan.has_value());
  EXPECT_EQ(scan.error().display(), "face parse error");
  auto parse = obj::parse_obj({}, dir_, "bad.obj");
  ASSERT_FALSE(parse.has_value());
  EXPECT_EQ(parse.error().display(),
            "File (type: OBJ) cannot be parsed into a valid geometry: FaceParseError.");

  auto missing = obj::read_obj_headers(dir_, "missing.obj", gocad::kTSurfKind);
  ASSERT_FALSE(missing.has_value());
  // The scan passes on the system's message for a missing file, whereas parse_obj below names the
  // full path.
  EXPECT_EQ(missing.error().display(), "No such file or directory");
  auto missing_parse = obj::parse_obj({}, dir_, "missing.obj");
  ASSERT_FALSE(missing_parse.has_value());
  EXPECT_EQ(missing_parse.error().display(),
            "invalid file : '" + (dir_ / "missing.obj").string() + "'");

#if !defined(_WIN32)
  // A FIFO is refused without being opened (opening it would wait for a writer).
  ASSERT_EQ(::mkfifo((dir_ / "fifo.obj").c_str(), 0600), 0);
  auto fifo = obj::read_obj_headers(dir_, "fifo.obj", gocad::kTSurfKind);
  ASSERT_FALSE(fifo.has_value());
  // This wording matches what parse_obj gives for a missing file, although it comes from the
  // header scan.
  EXPECT_EQ(fifo.error().display(), "invalid file : '" + (dir_ / "fifo.obj").string() + "'");
#endif
}

TEST_F(ObjReader, OnlyPositionsGiveOneEmptyObject) {
  write("points.obj", kTriangle);
  auto headers = obj::read_obj_headers(dir_, "points.obj", gocad::kTSurfKind);
  ASSERT_TRUE(headers.has_value());
  // Without any "o" line or face there is still one object, under a fallback name. Its Tin is
  // empty because no face uses the positions.
  ASSERT_EQ(headers->size(), 1u);
  EXPECT_EQ((*headers)[0].name, "unnamed_object");
  auto parsed = obj::parse_obj({}, dir_, "points.obj");
  ASSERT_TRUE(parsed.has_value());
  ASSERT_EQ(parsed->parts.size(), 1u);
  EXPECT_TRUE(parsed->parts[0].get_if<Tin>()->vertices.empty());
}

}  // namespace

namespace {

// The real OBJ files of the shared corpus, when it is present.
TEST(ObjCorpus, RealFilesGiveTheirObjectsAndColours) {
  const fs::path dir = fs::path(VANTOR_SHARED_DIR) / "corpus" / "tinyobjloader";
  // Skips instead of failing, so the suite still passes where the corpus is not installed.
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no shared corpus at " << dir;

  struct Case {
    std::string file;
    std::vector<std::string> names;
    // Runs parallel to names: entry i is the expected colour of the i-th header.
    std::vector<std::optional<Color>> colours;
  };

  const Color white{1, 1, 1, 1};
  const Color green{1, 0, 1, 0};
  // Alpha 0.75 with black, again alpha first.
  const Color cube{0.75f, 0, 0, 0};
  const Case cases[] = {
      {"cornell_box.obj",
       {"floor", "light", "ceiling", "back_wall", "green_wall", "red_wall", "short_block",
        "tall_block"},
       {white, white, white, white, green, Color{1, 1, 0, 0}, white, white}},
      // Two of its three libraries do not exist; the third, whose name holds blanks, loads.
      {"mtl filename with whitespace issue46.obj",
       {"front cube", "back cube", "right cube", "left cube", "top cube", "bottom cube"},
       {green, green, green, green, green, green}},
      // "d" gives the alpha; "Tr" is kept as another key.
      {"tr-and-d-issue-43.obj", {"Cube", "Cube"}, {cube, cube}},
  };
  for (const Case& c : cases) {
    auto headers = obj::read_obj_headers(dir, c.file, gocad::kTSurfKind);
    ASSERT_TRUE(headers.has_value()) << c.file << ": " << headers.error().display();
    std::vector<std::string> names;
    std::vector<std::optional<Color>> colours;
    for (const auto& header : *headers) {
      names.push_back(header.name);
      colours.push_back(header.colour);
    }
    // Whole lists are compared, so the order, the number of objects and repeated names such as the
    // two "Cube" entries all count.
    EXPECT_EQ(names, c.names) << c.file;
    EXPECT_EQ(colours, c.colours) << c.file;
  }
  // The parent of dir is the corpus directory, so this reads corpus/ringmesh/split_cube.obj with
  // default settings.
  auto cube_file = obj::parse_obj({}, dir.parent_path() / "ringmesh", "split_cube.obj");
  ASSERT_TRUE(cube_file.has_value()) << cube_file.error().display();
  ASSERT_EQ(cube_file->parts.size(), 1u);
  EXPECT_EQ(cube_file->parts[0].get_if<Tin>()->vertices.size(), 20u);
  EXPECT_EQ(cube_file->parts[0].get_if<Tin>()->triangles.size(), 22u);
}

}  // namespace
