// The OBJ and MTL loaders: triangulation, vertex numbering, object boundaries, material
// libraries, and every kind of bad input ending in its error.

#include "parsers/obj/obj_loader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "helper/scoped_log_sink.hpp"
#include "parsers/obj/mtl_loader.hpp"
#include "parsers/obj/obj_load_error.hpp"
#include "posix_only.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::parsers::obj::ObjFile;
using vantor::parsers::obj::ObjLoadError;
using vantor::parsers::obj::read_mtl_text;
using vantor::parsers::obj::read_obj_objects;
using Kind = ObjLoadError::Kind;
using Indices = std::vector<std::uint32_t>;
using vantor::parsers::testing::TempDir;

// Parses text that is meant to load. A failure is recorded with EXPECT, as ASSERT cannot be used
// in a function that returns a value, and the caller then gets an empty ObjFile. Callers therefore
// check the object count or use at(0) before they rely on an object.
ObjFile load(const std::string& text, const fs::path& dir = {}) {
  auto result = read_obj_objects(text, dir);
  // The streamed part is evaluated only when the check fails, so error() is not called on a result
  // that holds a value.
  EXPECT_TRUE(result.has_value()) << text << "\n-> " << result.error().display();
  return result ? std::move(*result) : ObjFile{};
}

// The corners of a unit square as positions 1 to 4. Text appended after it counts on from there,
// so a further "v" line defines position 5.
constexpr const char* kFourVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST(ObjLoader, FacesBecomeTrianglesOverNumberedVertices) {
  struct Case {
    std::string text;
    // Zero-based vertex numbers, three for each triangle.
    Indices corners;
    // Counts the vertices that faces use, not the "v" lines: "l 1 2" after four positions leaves
    // two.
    std::size_t vertices;
  };

  const std::string four = kFourVertices;
  // Polygons are split as a fan around their first corner, so five corners give (0,1,2), (0,2,3)
  // and (0,3,4). Shorter elements are filled up to a triangle by repeating their last corner: a
  // line becomes 0 1 1 and a point 0 0 0. Negative indices count back from the newest position, so
  // with four positions -4 is the first and -1 the last.
  const Case cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {0, 1, 2}, 3},
      {four + "f 1 2 3 4\n", {0, 1, 2, 0, 2, 3}, 4},
      {four + "f -4 -3 -2 -1\n", {0, 1, 2, 0, 2, 3}, 4},
      {four + "v 2 2 0\nf 1 2 3 4 5\n", {0, 1, 2, 0, 2, 3, 0, 3, 4}, 5},
      {four + "l 1 2\n", {0, 1, 1}, 2},
      {four + "f 1\n", {0, 0, 0}, 1},
      // Vertices are numbered by first use; a repeated face reuses them.
      {four + "f 3 2 1\nf 3 2 1\nf 4 3 1\n", {0, 1, 2, 0, 1, 2, 3, 0, 2}, 4},
      // A face may name a position defined later in the same object.
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n", {0, 1, 2}, 3},
      // Texture index 0 counts as absent; a texture index without "vt" lines is ignored but
      // still tells vertices apart.
      {four + "f 1/0 2/0 3/0\n", {0, 1, 2}, 3},
      {four + "f 1/1 2/1 3/1\nf 1/2 2/1 3/1\n", {0, 1, 2, 3, 1, 2}, 4},
      // CRLF, tabs, blanks around tokens, a missing last line end, Unicode spaces.
      {"v 0 0 0\r\nv\t1 0 0 \r\n  v 0 1 0\r\nf  1  2  3 ", {0, 1, 2}, 3},
      {"v\xC2\xA0"
       "0 0 0\nv 1\xE3\x80\x80"
       "0 0\nv 0 1 0\nf 1 2 3\n",
       {0, 1, 2},
       3},
      // Comments, unknown keywords and blank lines are skipped.
      {"# c\n#f 9 9 9\ns off\nvp 1\n\n  \nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", {0, 1, 2}, 3},
  };
  for (const Case& c : cases) {
    const ObjFile file = load(c.text);
    // Guards the objects[0] accesses below; a failed load yields no object to index.
    ASSERT_EQ(file.objects.size(), 1u) << c.text;
    const auto& mesh = file.objects[0].mesh;
    EXPECT_EQ(file.objects[0].name, "unnamed_object");
    EXPECT_EQ(mesh.corner_indices, c.corners) << c.text;
    EXPECT_EQ(mesh.points.size(), 3 * c.vertices) << c.text;
    // Stays empty for quads and pentagons too, because the corners are already split into
    // triangles.
    EXPECT_TRUE(mesh.corner_counts.empty());
  }
}

TEST(ObjLoader, PositionsTexturesNormalsAndColoursPerVertex) {
  // The face starts with position 3, which makes it vertex 0, followed by positions 1 and 2. Its
  // second corner has no texture index and its third no normal index.
  const ObjFile file = load(
      "v 1 2 3 0.5 0.25 1\nv 4 5 6 0 0 0\nv 7 8 9 1 1 1\nvt 0.5 0.75\nvn 0 0 1\n"
      "f 3/1/1 1//1 2/1\n");
  const auto& mesh = file.objects.at(0).mesh;
  EXPECT_EQ(mesh.points, (std::vector<double>{7, 8, 9, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(mesh.colors, (std::vector<float>{1, 1, 1, 0.5f, 0.25f, 1, 0, 0, 0}));
  // Only the two corners that name a texture coordinate add a pair, so there are four numbers for
  // three vertices. The list is not filled up and cannot be indexed by vertex number; the same
  // holds for the normals below.
  EXPECT_EQ(mesh.uv_values, (std::vector<double>{0.5, 0.75, 0.5, 0.75}));
  EXPECT_EQ(mesh.normal_values, (std::vector<double>{0, 0, 1, 0, 0, 1}));

  // One colour only: every vertex gets it. A fourth number alone (w) is no colour.
  const ObjFile one = load("v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0 7\nf 1 2 3\n");
  EXPECT_EQ(one.objects.at(0).mesh.colors, (std::vector<float>{1, 0, 0, 1, 0, 0, 1, 0, 0}));
}

// A new "o" or "g" closes the current object, which is kept only if it has faces: "o A" directly
// followed by "o B" leaves just B. The object still open at the end of the text is kept even when
// empty, so a load that succeeds here has at least one object.
TEST(ObjLoader, ObjectBoundaries) {
  struct Case {
    std::string body;
    std::vector<std::string> names;
    std::vector<std::size_t> triangles;
  };

  // Face indices keep counting over the whole text, so "f 1 2 3" under B names the same positions
  // as under A. Names lose the blanks at both ends but keep those inside, and "g" without a name
  // falls back to the default name.
  const Case cases[] = {
      {"o A\nf 1 2 3\no B\nf 1 2 3\n", {"A", "B"}, {1, 1}},
      {"o A\no B\nf 1 2 3\n", {"B"}, {1}},
      {"o A\nf 1 2 3\no B\n", {"A", "B"}, {1, 0}},
      {"g  front cube \nf 1 2 3\ng\nf 1 2 3\n", {"front cube", "unnamed_object"}, {1, 1}},
      // An unknown material is no material: no split.
      {"usemtl red\nf 1 2 3\nusemtl blue\nf 1 2 3\n", {"unnamed_object"}, {2}},
      {"", {"unnamed_object"}, {0}},
  };
  for (const Case& c : cases) {
    const ObjFile file = load(std::string(kFourVertices) + c.body);
    std::vector<std::string> names;
    std::vector<std::size_t> triangles;
    for (const auto& object : file.objects) {
      names.push_back(object.name);
      triangles.push_back(object.mesh.corner_indices.size() / 3);
    }
    EXPECT_EQ(names, c.names) << c.body;
    EXPECT_EQ(triangles, c.triangles) << c.body;
  }
  // Objects never share vertices.
  const ObjFile two = load(std::string(kFourVertices) + "o A\nf 1 2 3\no B\nf 1 2 3\n");
  // Three vertices of three coordinates. B gets its own copies and its numbering starts at 0
  // again.
  EXPECT_EQ(two.objects[1].mesh.points.size(), 9u);
  EXPECT_EQ(two.objects[1].mesh.corner_indices, (Indices{0, 1, 2}));
}

// Checks the kind rather than the text of the error, so wording may change without touching this
// table.
TEST(ObjLoader, BadInputEndsInItsError) {
  const std::string four = kFourVertices;
  // Numbers that are not finite or overflow a double, such as 1e999, count as parse errors. A face
  // index that does not fit 64 bits is a parse error too, while the smallest and largest 64-bit
  // values parse and then fail the bounds check. 4294967297 is 2^32 + 1 and would pass as index 1
  // if it were cut to 32 bits. With four positions, -5 points one before the first. The ReadError
  // rows hold bytes that are not valid UTF-8.
  const std::pair<std::string, Kind> cases[] = {
      {"v 1 2\n", Kind::PositionParseError},
      {"v 1 2 x\n", Kind::PositionParseError},
      {"v nan 0 0\n", Kind::PositionParseError},
      {"v 0 -inf 0\n", Kind::PositionParseError},
      {"v 0 0 1e999\n", Kind::PositionParseError},
      {"vt 1\n", Kind::TexcoordParseError},
      {"vn 1 2\n", Kind::NormalParseError},
      {four + "f 1/2/3/4 2 3\n", Kind::FaceParseError},
      {four + "f 1 a 3\n", Kind::FaceParseError},
      {four + "f 1 2 3.0\n", Kind::FaceParseError},
      {four + "f 1 2 99999999999999999999\n", Kind::FaceParseError},
      {four + "f\n", Kind::InvalidPolygon},
      {four + "f 0 1 2\n", Kind::FaceVertexOutOfBounds},
      {four + "f 1 2 5\n", Kind::FaceVertexOutOfBounds},
      {four + "f 1 2 -5\n", Kind::FaceVertexOutOfBounds},
      {four + "f 1 2 -9223372036854775808\n", Kind::FaceVertexOutOfBounds},
      {four + "f 1 2 9223372036854775807\n", Kind::FaceVertexOutOfBounds},
      {four + "f 1 2 4294967297\n", Kind::FaceVertexOutOfBounds},
      {four + "f 1 2 /1\n", Kind::FaceVertexOutOfBounds},
      {four + "vt 0 0\nf 1/1 2/2 3/1\n", Kind::FaceTexCoordOutOfBounds},
      {four + "vt 0 0\nf 1/1 2/-2 3/1\n", Kind::FaceTexCoordOutOfBounds},
      {four + "vn 0 0 1\nf 1//1 2//2 3//1\n", Kind::FaceNormalOutOfBounds},
      {four + "usemtl\n", Kind::MaterialParseError},
      {four + "usemtl  \t\n", Kind::MaterialParseError},
      {four + "mtllib\n", Kind::MaterialParseError},
      {four + "o \xC3\x28\n", Kind::ReadError},
      {"v 0 0 0\n\xFF\n", Kind::ReadError},
  };
  for (const auto& [text, kind] : cases) {
    auto result = read_obj_objects(text, {});
    // Ends the whole test at the first text that loads, since error() has nothing to show then; a
    // wrong kind below lets the remaining rows run.
    ASSERT_FALSE(result.has_value()) << text;
    EXPECT_TRUE(result.error().is(kind)) << text << "\n-> " << result.error().display();
  }
}

// A single colour is spread over all vertices, but two colours for three positions are not: the
// six colour numbers cover vertices 0 and 1, and position 3 would need numbers 6 to 8. Both
// lengths are printed before the error is returned.
TEST(ObjLoader, ColourListShorterThanPositionsFailsAfterPrintingCounts) {
  ::testing::internal::CaptureStdout();
  auto result = read_obj_objects("v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0\nf 1 2 3\n", {});
  // Reading the captured text also ends the capture, which is what allows a second capture further
  // down.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "`add_vertex` v_color.len=6\n`add_vertex` pos.len=9\n");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display(), "face vertex color index out of bounds");

  // A caller that prints them itself, in its own order, gets them on its stream instead.
  std::ostringstream notes;
  ::testing::internal::CaptureStdout();
  auto buffer = vantor::parsers::gocad::ParseBuffer::from_memory(
      "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0\nf 1 2 3\n", 1 << 10);
  // The notes are written even though the call fails, and standard output has to stay empty.
  EXPECT_FALSE(read_obj_objects(buffer, {}, notes).has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(notes.str(), "`add_vertex` v_color.len=6\n`add_vertex` pos.len=9\n");
}

TEST(ObjLoader, LongLinesAndHugeFaces) {
  // A face of a million corners is a polygon like any other.
  std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf";
  // Alternates between position 1 and, through -1, position 3. The line takes about 2.5 MB, well
  // below the 16 MiB limit tested further down.
  for (int i = 0; i < 1000000; ++i) text += i % 2 == 0 ? " 1" : " -1";
  text += "\n";
  const ObjFile file = load(text);
  // A fan over n corners has n - 2 triangles, hence 999998. Only two different positions are used,
  // which leaves six coordinates.
  EXPECT_EQ(file.objects.at(0).mesh.corner_indices.size(), 3u * 999998u);
  EXPECT_EQ(file.objects.at(0).mesh.points.size(), 6u);

  // A line longer than the buffer fails with its number, not an allocation without end.
  const std::string long_comment = "v 0 0 0\n\n#" + std::string(17u << 20, 'x') + "\n";
  auto too_long = read_obj_objects(long_comment, {});
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error().display(), "Line 3 is longer than 16 MiB");
  // The second line has 12 characters plus its line end, 13 bytes in all, one more than the buffer
  // holds.
  auto small = vantor::parsers::gocad::ParseBuffer::from_memory("v 0 0 0\n# 1234567890\n", 12);
  auto cut = read_obj_objects(small, {});
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().display(), "Line 2 is longer than 12 bytes");

  // From a file, the message names it.
  TempDir dir;
  dir.write("long.obj", long_comment);
  auto from_file = vantor::parsers::obj::read_obj_file(dir.path(), "long.obj");
  ASSERT_FALSE(from_file.has_value());
  EXPECT_EQ(from_file.error().display(),
            (dir.path() / "long.obj").string() + ": Line 3 is longer than 16 MiB");
}

// Cuts the text at every byte, so keywords, numbers and index groups end half-way. The results are
// not compared: the test asks only that each call returns.
TEST(ObjLoader, EveryPrefixEndsInAValueOrAnError) {
  const std::string text =
      "mtllib none.mtl\nv 1 2 3\nv 4 5 6 1 0 0\nv 7 8 9\nvt 0 1\nvn 0 0 1\no A\nusemtl m\n"
      "f 1/1/1 2/1/1 3/1/1\ng B\nl -1 -2\nf 1 2 3 1\n";
  // Runs up to and including the full size, so both the empty and the complete text are tried.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    const std::string prefix = text.substr(0, n);
    // With 16 bytes the buffer has to be refilled within the text, and the 19-character "f" line
    // does not fit at all, so longer prefixes also take the path for overlong lines.
    auto small = vantor::parsers::gocad::ParseBuffer::from_memory(prefix, 16);
    (void)read_obj_objects(small, {});
    (void)read_obj_objects(prefix, {});
  }
}

TEST(MtlLoader, MaterialsWithTheirValues) {
  // Missing colour components become 0, as in "Ka 0.1", and a fourth one is ignored. A repeated
  // map keyword replaces the earlier value, so s2.png wins. The value of "map_Kd" is kept whole,
  // options included.
  auto result = read_mtl_text(
      "Kd 1 1 1\n"  // a material without a name is dropped
      "newmtl  red metal \nKa 0.1\nKd 1 0 0 9\nKs 0 0.5 0\nNs 10\nNi 1.5\nd 0.5\nillum +2\n"
      "map_Kd -s 1 1 1 red.png\nmap_NS s.png\nbump b.png\nmap_NS s2.png\nTr 0.5\nTr 0.25\n"
      "newmtl plain\n# comment\nnewmtl red metal\nKd 0 0 1\n");
  ASSERT_TRUE(result.has_value()) << result.error().display();
  const vantor::parsers::obj::MtlMaterials& list = *result;
  // Two materials share a name and both stay in the list, in the order they were read.
  ASSERT_EQ(list.size(), 3u);
  const auto& red = list[0];
  EXPECT_EQ(red.name, "red metal");
  EXPECT_EQ(red.ambient, (std::array<float, 3>{0.1f, 0, 0}));
  EXPECT_EQ(red.diffuse, (std::array<float, 3>{1, 0, 0}));
  // The value of "d" holds although two "Tr" lines follow it.
  EXPECT_EQ(red.dissolve, 0.5f);
  // Textures exist only for a material with at least one map line, so the pointer has to be
  // checked before use; "plain" below has none. Maps that were not given read as empty strings.
  ASSERT_NE(red.textures, nullptr);
  EXPECT_EQ(red.textures->diffuse, "-s 1 1 1 red.png");
  EXPECT_EQ(red.textures->shininess, "s2.png");
  EXPECT_EQ(red.textures->normal, "b.png");
  EXPECT_EQ(red.textures->ambient, "");
  const auto& plain = list[1];
  EXPECT_EQ(plain.name, "plain");
  EXPECT_EQ(plain.diffuse, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(plain.dissolve, 1.0f);
  EXPECT_EQ(plain.textures, nullptr);
  // The later material of a name is the one its name finds.
  EXPECT_EQ(list.find("red metal"), std::optional<std::size_t>(2));
  EXPECT_EQ(list.find("plain"), std::optional<std::size_t>(1));
  // Lookup compares whole names, so the first word of "red metal" finds nothing.
  EXPECT_EQ(list.find("red"), std::nullopt);
  EXPECT_EQ(read_mtl_text("# nothing\n")->find("red"), std::nullopt);
}

TEST(MtlLoader, ManyMaterialsKeepTheirNamesAndLookups) {
  // Enough materials for several name blocks and a table that grows past its first size; names
  // repeat, so the later material of each name is found.
  std::string text;
  // The names repeat after half the count: material_5 is defined at index 5 and again at 15005,
  // and a lookup has to return 15005.
  constexpr int kCount = 30000;
  for (int i = 0; i < kCount; ++i) {
    text += "newmtl material_" + std::to_string(i % (kCount / 2)) + "\nKd " +
            std::to_string(i % 7) + " 0 0\n";
  }
  // One name and one texture path far longer than the others, to be stored whole.
  text += "newmtl " + std::string(100000, 'n') + "\nmap_Kd " + std::string(70000, 't') + "\n";
  auto result = read_mtl_text(text);
  ASSERT_TRUE(result.has_value()) << result.error().display();
  // All checks below use the moved list, so names, textures and the lookup must stay valid after
  // the move.
  const vantor::parsers::obj::MtlMaterials moved = std::move(*result);
  ASSERT_EQ(moved.size(), kCount + 1u);
  // Samples the list in steps of 997, which reaches both halves and varies the expected colour, as
  // 997 is not a multiple of 7.
  for (int i = 0; i < kCount; i += 997) {
    EXPECT_EQ(moved[static_cast<std::size_t>(i)].name,
              "material_" + std::to_string(i % (kCount / 2)));
    EXPECT_EQ(moved[static_cast<std::size_t>(i)].diffuse[0], static_cast<float>(i % 7));
    EXPECT_EQ(moved.find("material_" + std::to_string(i % (kCount / 2))),
              std::optional<std::size_t>(i % (kCount / 2) + kCount / 2));
  }
  // The long name was added after the 30000 others, so its index equals kCount.
  EXPECT_EQ(moved.find(std::string(100000, 'n')), std::optional<std::size_t>(kCount));
  EXPECT_EQ(moved[kCount].textures->diffuse, std::string(70000, 't'));
}

TEST(MtlLoader, BadValuesEndInTheirError) {
  // The "illum" rows lie just outside 0 to 255 on both sides. A map keyword followed only by
  // blanks counts as having no value. The last row breaks off a three-byte UTF-8 sequence after
  // two bytes, which fails as a read error before the name matters.
  const std::pair<std::string, Kind> cases[] = {
      {"newmtl\n", Kind::InvalidObjectName},
      {"newmtl a\nKd 1 x 0\n", Kind::MaterialParseError},
      {"newmtl a\nKd nan 0 0\n", Kind::MaterialParseError},
      {"newmtl a\nd\n", Kind::MaterialParseError},
      {"newmtl a\nd 1e999\n", Kind::MaterialParseError},
      {"newmtl a\nillum 256\n", Kind::MaterialParseError},
      {"newmtl a\nillum -1\n", Kind::MaterialParseError},
      {"newmtl a\nKs 0 0 x\n", Kind::MaterialParseError},
      {"newmtl a\nNs\n", Kind::MaterialParseError},
      {"newmtl a\nNi inf\n", Kind::MaterialParseError},
      {"newmtl a\nmap_Kd  \n", Kind::MaterialParseError},
      {"newmtl \xE2\x82\n", Kind::ReadError},
  };
  for (const auto& [text, kind] : cases) {
    auto result = read_mtl_text(text);
    ASSERT_FALSE(result.has_value()) << text;
    EXPECT_TRUE(result.error().is(kind)) << text << "\n-> " << result.error().display();
  }
}

// A library that cannot be used costs a warning and not the load. The special files would
// otherwise hang it: opening a FIFO for reading normally waits for a writer, and /dev/zero never
// ends.
TEST(ObjLoader, EveryLibraryOfAnMtllibLineAndNoneThatFails) {
  VANTOR_POSIX_ONLY("a FIFO and a link to /dev/zero");
  TempDir dir;
  dir.write("a.mtl", "newmtl red\nKd 1 0 0\nnewmtl green\nKd 0 1 0\n");
  dir.write("with blanks.mtl", "newmtl blue\nKd 0 0 1\nnewmtl red\nKd 0.5 0 0\n");
  dir.write("broken.mtl", "newmtl x\nKd oops\n");
  fs::create_directory(dir.path() / "folder.mtl");
  // Asserted because without the FIFO the name would merely be another missing file, and the
  // warning count would not reveal it.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.mtl").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero.mtl");

  std::vector<std::string> warnings;
  // Has to be in place before the load to see its warnings. The lambda refers to the vector, which
  // is declared first and so outlives the sink; each message is copied into a string.
  const vantor::helper::log::ScopedSink sink(
      [&](auto, std::string_view, std::string_view m) { warnings.emplace_back(m); },
      vantor::helper::log::Level::Warn);
  const ObjFile file =
      load(std::string(kFourVertices) +
               "mtllib missing.mtl a.mtl folder.mtl fifo.mtl zero.mtl with\\ blanks.mtl "
               "broken.mtl\n"
               "usemtl red\nf 1 2 3\nusemtl blue\nf 1 2 3\nusemtl green\nf 1 2 3\n"
               "usemtl unknown\nf 1 2 3\n",
           dir.path());

  // Materials are numbered across the libraries in line order: red 0 and green 1 from a.mtl, then
  // blue 2 and the second red 3.
  ASSERT_EQ(file.material_count(), 4u);
  EXPECT_EQ(file.material(3)->name, "red");
  EXPECT_EQ(file.material(3)->diffuse[0], 0.5f);
  // An index one past the last gives a null pointer.
  EXPECT_EQ(file.material(4), nullptr);
  std::vector<std::optional<std::size_t>> materials;
  // Each change of material starts a new object, so one unnamed mesh becomes four. Going from
  // green to an unknown name is also a change, to no material.
  for (const auto& object : file.objects) materials.push_back(object.mesh.material);
  // "red" names the later library's material.
  EXPECT_EQ(materials, (std::vector<std::optional<std::size_t>>{3, 2, 1, std::nullopt}));
  std::size_t library_warnings = 0;
  for (const auto& w : warnings) {
    if (w.find("material library") != std::string::npos) ++library_warnings;
  }
  // The missing file, the folder, the FIFO, the endless file and the broken one, with one warning
  // for each.
  EXPECT_EQ(library_warnings, 5u);
  EXPECT_NE(warnings.back().find("broken.mtl"), std::string::npos);
}

}  // namespace
