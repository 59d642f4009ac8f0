/*
 * Checks the reader on Voxet and GSurf objects: node geometry, property files, region flags, text
 * tables and elevation grids. voxet() wraps frame and property lines into an object; a test writes
 * the files those lines name into the fixture's folder, then calls parse for a grid or error_of
 * for the error text. Errors in the frame, the property values or the table end the parse, while
 * bad region flags only lead to a warning. The last test has no object text and calls
 * read_property_values on bytes in memory.
 */
#include <sys/stat.h>

#include <cmath>
#include <map>

#include "geometry/grid/regular_grid.hpp"
#include "grid/property_files.hpp"
#include "grid_test_files.hpp"
#include "helper/log.hpp"
#include "helper/scoped_log_sink.hpp"
#include "parsers/gocad/grid_property_header.hpp"
#include "parsers/gocad/header_scan.hpp"
#include "parsers/side_file.hpp"

namespace {

using grid_test::be_floats;
using vantor::geometry::ElevationGrid;
using vantor::geometry::Point;
using vantor::geometry::RegularGrid;
using vantor::geometry::Vec3u;
using vantor::geometry::Voxet;

// A Voxet header with the given frame lines and extra lines before END.
std::string voxet(const std::string& frame, const std::string& extra = "") {
  return "GOCAD Voxet 1\nHEADER {\nname:v\n}\n" + frame + extra + "END\n";
}

// 4 x 4 x 4 nodes, so a matching density@@ holds 64 floats. The axes differ in length, which lets
// a swapped axis show up in the cell vectors.
const std::string kFrame =
    "AXIS_O 100 200 300\nAXIS_U 3 0 0\nAXIS_V 0 6 0\nAXIS_W 0 0 9\nAXIS_MIN 0 0 0\n"
    "AXIS_MAX 1 1 1\nAXIS_N 4 4 4\n";

const std::string kDensity =
    "PROPERTY 1 density\nPROP_ESIZE 1 4\nPROP_ETYPE 1 IEEE\nPROP_FILE 1 density@@\n";

using VoxetReader = grid_test::GridFolder;

// A part that is no Voxet is taken to be an ElevationGrid, so this is for successful parses of one
// of these two kinds.
const RegularGrid& grid_of(const vantor::parsers::FileGeometries& g) {
  if (const auto* v = g.parts.at(0).get_if<Voxet>()) return v->grid;
  return g.parts.at(0).get_if<ElevationGrid>()->grid;
}

// The grid has exactly AXIS_N nodes from AXIS_MIN to AXIS_MAX along each axis: the cell is the
// extent over N - 1, and the first node sits at AXIS_MIN.
TEST_F(VoxetReader, NodesSpanMinToMax) {
  write("density@@", be_floats(std::vector<float>(64, 1.0f)));
  auto g = parse(voxet(kFrame, kDensity));
  ASSERT_TRUE(g) << g.error().display();
  const RegularGrid& grid = grid_of(*g);
  // Four nodes leave three steps per axis: 3 / 3 = 1 for u, 6 / 3 = 2 for v and 9 / 3 = 3 for w.
  EXPECT_EQ(grid.cell_vectors[0], (Vec3u{1, 0, 0}));
  EXPECT_EQ(grid.cell_vectors[1], (Vec3u{0, 2, 0}));
  EXPECT_EQ(grid.cell_vectors[2], (Vec3u{0, 0, 3}));
  EXPECT_EQ(grid.bound.lower, (vantor::geometry::GridPoint{0, 0, 0}));
  EXPECT_EQ(grid.bound.upper, (vantor::geometry::GridPoint{4, 4, 4}));
  EXPECT_EQ(grid.header.feature_info, (std::array<double, 3>{100, 200, 300}));
  ASSERT_EQ(grid.header.properties.size(), 1u);
  EXPECT_EQ(grid.header.properties[0].values.size(), 64u);

  // A sub-volume starts at its AXIS_MIN, not at the origin.
  auto sub =
      parse(voxet("AXIS_O 100 200 300\nAXIS_U 3 0 0\nAXIS_V 0 6 0\nAXIS_W 0 0 9\nAXIS_MIN 0.5 0 0\n"
                  "AXIS_MAX 1 1 1\nAXIS_N 4 4 4\n",
                  kDensity));
  ASSERT_TRUE(sub) << sub.error().display();
  // The first node is at 100 + 0.5 * 3 = 101.5. The remaining half of AXIS_U is shared by three
  // steps, so a cell is 1.5 / 3 = 0.5 long.
  EXPECT_EQ(grid_of(*sub).header.feature_info, (std::array<double, 3>{101.5, 200, 300}));
  EXPECT_EQ(grid_of(*sub).cell_vectors[0], (Vec3u{0.5, 0, 0}));
}

// With one node along w the extent over N - 1 would divide by zero, so the length 9 of AXIS_W
// plays no part in the cell. The cells are 1 long in u and 2 in v, hence a normal of length 1.
TEST_F(VoxetReader, FlatAxisBecomesTheNormal) {
  write("density@@", be_floats(std::vector<float>(16, 1.0f)));
  auto g =
      parse(voxet("AXIS_O 0 0 0\nAXIS_U 3 0 0\nAXIS_V 0 6 0\nAXIS_W 0 0 9\nAXIS_MIN 0 0 0\n"
                  "AXIS_MAX 1 1 1\nAXIS_N 4 4 1\nZPOSITIVE Elevation\n",
                  kDensity));
  ASSERT_TRUE(g) << g.error().display();
  // Unit normal of u and v, one (shorter) cell long.
  EXPECT_EQ(grid_of(*g).cell_vectors[2], (Vec3u{0, 0, 1}));
}

TEST_F(VoxetReader, FrameErrors) {
  const std::string head = "AXIS_O 0 0 0\nAXIS_U 1 0 0\nAXIS_V 0 1 0\nAXIS_W 0 0 1\n";
  // No side file is written, as each of these objects fails before one is needed. The frame with
  // only AXIS_U lacks several keys, and AXIS_O is the one reported. 2^32 * 2^32 * 2 wraps to 0 in
  // 64 bits, so a plain product could not reveal the excess. With one node in w the normal of u
  // and v is needed, and parallel axes have none. The last frame is valid and fails only for want
  // of a property.
  const std::map<std::string, std::string> cases = {
      {head + "AXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N 10 10\n", "No valid AXIS_N entry found"},
      {"AXIS_U 1 0 0\n", "No valid AXIS_O entry found"},
      {head + "AXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N 10 1 1\n",
       "One dimensional grids are not yet supported."},
      {head + "AXIS_MIN 0 0 0\nAXIS_MAX nan 1 1\nAXIS_N 2 2 2\n",
       "The grid key AXIS_MAX holds a value that is not a finite number"},
      {head + "AXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N 4294967296 4294967296 2\n",
       "A grid of 4294967296 x 4294967296 x 2 nodes is too large"},
      {head + "AXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N 0 2 2\n",
       "AXIS_N must hold node counts from 1 to 2^53, not 0"},
      {"AXIS_O 0 0 0\nAXIS_U 1 0 0\nAXIS_V 2 0 0\nAXIS_W 0 0 1\nAXIS_MIN 0 0 0\n"
       "AXIS_MAX 1 1 1\nAXIS_N 2 2 1\n",
       "Parallel vectors are not valid to describe a Grid."},
      {head + "AXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N 2 2 2\n", "No Property-Headers found"},
  };
  for (const auto& [frame, error] : cases) EXPECT_EQ(error_of(voxet(frame, "")), error) << frame;
}

// Blank lines, comments and lines no record form reads do not reach the property collector.
TEST_F(VoxetReader, IgnoresBlankCommentAndUnreadableHeaderLines) {
  write("density@@", be_floats(std::vector<float>(64, 1.0f)));
  // error_of gives "ok" when the object converts.
  EXPECT_EQ(error_of(voxet(kFrame + "\n# a comment\n\n  \n\t\n", kDensity + "\n\n")), "ok");
}

// Sizes and offsets of the property files: short files fail, PROP_OFFSET is where values start.
TEST_F(VoxetReader, PropertyFiles) {
  write("density@@", be_floats(std::vector<float>(63, 1.0f)));
  EXPECT_EQ(error_of(voxet(kFrame, kDensity)),
            "Failed to read property: " + (dir_ / "density@@").string() +
                " holds 63 values, 64 expected");

  std::vector<float> values(64, 2.0f);
  // Only the first value is 7, so finding it at node 0 shows that the four bytes of "skip" were
  // passed over. The offset 1000 further down lies beyond the 260 bytes of the file and gives the
  // same error as a file that cannot be opened.
  values[0] = 7.0f;
  write("density@@", "skip" + be_floats(values));
  auto g = parse(voxet(kFrame, kDensity + "PROP_OFFSET 1 4\n"));
  ASSERT_TRUE(g) << g.error().display();
  EXPECT_EQ(std::get<1>(grid_of(*g).header.properties[0].value_at(0)), std::optional<float>(7));
  EXPECT_EQ(error_of(voxet(kFrame, kDensity + "PROP_OFFSET 1 1000\n")),
            "Failed to open file: " + (dir_ / "density@@").string());

  // Side files must be regular files.
  std::filesystem::remove(dir_ / "density@@");
  std::filesystem::create_directory(dir_ / "density@@");
  EXPECT_EQ(error_of(voxet(kFrame, kDensity)),
            "Failed to open file: " + (dir_ / "density@@").string());
#if !defined(_WIN32)
  std::filesystem::remove(dir_ / "density@@");
  // A plain blocking open of a FIFO for reading waits for a writer, and this test has none, so the
  // reader has to refuse it without waiting.
  ASSERT_EQ(::mkfifo((dir_ / "density@@").c_str(), 0600), 0);
  EXPECT_EQ(error_of(voxet(kFrame, kDensity)),
            "Failed to open file: " + (dir_ / "density@@").string());
#endif
}

TEST_F(VoxetReader, RegionFlags) {
  write("density@@", be_floats(std::vector<float>(64, 1.0f)));
  write("flags@@", std::string(64, '\x05'));
  // Keys added after this text override it: a second FLAGS_BIT_LENGTH or FLAGS_OFFSET in the cases
  // below is the one reported. Region b has the lower id and so comes first in names.
  const std::string regions =
      "REGION a 2\nREGION b 1\nFLAGS_ARRAY_LENGTH 64\nFLAGS_BIT_LENGTH 3\n"
      "FLAGS_OFFSET 0\nFLAGS_FILE flags@@\n";
  // One-byte flags with three bits are valid.
  auto g = parse(voxet(kFrame + regions + "FLAGS_ESIZE 1\n", kDensity));
  ASSERT_TRUE(g) << g.error().display();
  ASSERT_TRUE(grid_of(*g).region_flags);
  EXPECT_EQ(grid_of(*g).region_flags->data.size(), 64u);
  EXPECT_EQ(grid_of(*g).region_flags->names, (std::vector<std::string>{"b", "a"}));

  // Region flags never reach an output: every problem with them leaves them out with one
  // warning, and the grid converts.
  const std::string flags_file = (dir_ / "flags@@").string();
  std::filesystem::create_directory(dir_ / "dir@@");
  // Each reason is only the start of the expected warning. A flag has to fit its element, so 9
  // bits in one byte are refused. The array has to fit the file: from offset 1 the 64 bytes hold
  // 63 one-byte elements, and from offset 0 they hold 32 two-byte elements.
  const std::pair<std::string, std::string> cases[] = {
      {"FLAGS_ESIZE 0\n", "element size 0, bit length 3, array length 64, offset 0"},
      {"FLAGS_ESIZE 2147483648\n", "element size 2147483648, bit length 3"},
      {"FLAGS_ESIZE 1\nFLAGS_BIT_LENGTH 9\n", "element size 1, bit length 9"},
      {"FLAGS_ESIZE 1\nFLAGS_BIT_LENGTH 0\n", "element size 1, bit length 0"},
      {"FLAGS_ESIZE 1\nFLAGS_OFFSET -1\n",
       "element size 1, bit length 3, array length 64, offset -1"},
      {"FLAGS_ESIZE 1\nFLAGS_ARRAY_LENGTH -1\n", "element size 1, bit length 3, array length -1"},
      {"FLAGS_ESIZE 1\nFLAGS_FILE missing@@\n", "invalid file : '" + (dir_ / "missing@@").string()},
      {"FLAGS_ESIZE 1\nFLAGS_FILE dir@@\n", "invalid file : '" + (dir_ / "dir@@").string()},
      {"FLAGS_ESIZE 1\nFLAGS_OFFSET 65\n",
       "Offset 65 lies beyond the end of " + flags_file + " (64 bytes)"},
      {"FLAGS_ESIZE 1\nFLAGS_OFFSET 1\n",
       flags_file + " holds 63 elements of 1 bytes from offset 1, 64 declared"},
      {"FLAGS_ESIZE 2\nFLAGS_BIT_LENGTH 12\n",
       flags_file + " holds 32 elements of 2 bytes from offset 0, 64 declared"},
  };
  for (const auto& [keys, reason] : cases) {
    // Declared before the sink that fills it, so it is destroyed after the sink. Both are new in
    // each pass, which keeps the count below to the warnings of a single parse.
    std::vector<std::string> warnings;
    const vantor::helper::log::ScopedSink sink(
        [&](auto, std::string_view, std::string_view m) { warnings.emplace_back(m); },
        vantor::helper::log::Level::Warn);
    auto ignored = parse(voxet(kFrame + regions + keys, kDensity));
    ASSERT_TRUE(ignored) << keys << ignored.error().display();
    EXPECT_FALSE(grid_of(*ignored).region_flags) << keys;
    ASSERT_EQ(warnings.size(), 1u) << keys;
    EXPECT_EQ(warnings[0].rfind("Region flags ignored: " + reason, 0), 0u)
        << keys << "\n-> " << warnings[0];
  }
}

// A 3 x 2 x 2 voxet whose two properties take their values from one text table.
const std::string kTableFrame =
    "AXIS_O 0 0 0\nAXIS_U 2 0 0\nAXIS_V 0 1 0\nAXIS_W 0 0 1\nAXIS_MIN 0 0 0\n"
    "AXIS_MAX 1 1 1\nAXIS_N 3 2 2\nASCII_DATA_FILE t@@\n";
// Neither property names a PROP_FILE, since the values come from the table. The no-data value -1
// applies to rock only.
const std::string kTableProperties =
    "PROPERTY 1 density\nPROP_ESIZE 1 4\nPROPERTY 2 rock\nPROP_NO_DATA_VALUE 2 -1\n";

// Each row's I J K places its values (u fastest); nodes without a row and no-data values are
// missing. The header scan declares the same properties.
TEST_F(VoxetReader, AsciiDataFile) {
  std::string table = "*\n*   I J K density rock\n*\n";
  // k runs downwards, so the rows are not in node order and only I J K can place them.
  for (int k = 1; k >= 0; --k) {
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 3; ++i) {
        if (i == 1 && j == 1 && k == 0) continue;  // node 4 has no row
        // u runs fastest, then v, then w: (1, 0, 1) is 1 + 3 * (0 + 2 * 1) = 7, the node whose
        // rock is missing while its density stays 7.5.
        const int node = i + 3 * (j + 2 * k);
        table += "  " + std::to_string(i) + " " + std::to_string(j) + "\t" + std::to_string(k) +
                 "   " + std::to_string(node) + ".5 " + (node == 7 ? "-1" : std::to_string(node)) +
                 " \r\n";
      }
    }
  }
  write("t@@", table);
  const std::string text = voxet(kTableFrame, kTableProperties);
  auto g = parse(text);
  ASSERT_TRUE(g) << g.error().display();
  const auto& properties = grid_of(*g).header.properties;
  ASSERT_EQ(properties.size(), 2u);
  EXPECT_EQ(properties[0].name, "density");
  EXPECT_EQ(properties[1].name, "rock");
  for (std::size_t node = 0; node < 12; ++node) {
    const auto density = std::get<1>(properties[0].value_at(node));
    const auto rock = std::get<1>(properties[1].value_at(node));
    if (node == 4) {
      EXPECT_FALSE(density);
      EXPECT_FALSE(rock);
      continue;
    }
    EXPECT_EQ(density, std::optional<float>(static_cast<float>(node) + 0.5f)) << node;
    EXPECT_EQ(rock, node == 7 ? std::nullopt : std::optional<float>(static_cast<float>(node)))
        << node;
  }

  // The header scan takes a folder and a file name, so the same text is saved there first.
  write("v.vo", text);
  auto headers =
      vantor::parsers::gocad::read_object_headers(dir_, "v.vo", vantor::parsers::gocad::kAllKinds);
  ASSERT_TRUE(headers) << headers.error().display();
  ASSERT_EQ(headers->size(), 1u);
  const auto& declared = headers->front().properties;
  ASSERT_EQ(declared.size(), 2u);
  EXPECT_EQ(declared[0].name, "density");
  // rock gives neither PROP_ESIZE nor PROP_ETYPE and is still declared as Float32.
  EXPECT_EQ(declared[1].values.type(), vantor::geometry::PropertyType::Float32);
}

TEST_F(VoxetReader, AsciiDataFileErrors) {
  const std::string file = (dir_ / "t@@").string();
  const std::pair<std::string, std::string> cases[] = {
      {"0 0 0 1 2\n2 1 2 1 2\n", "line 2: node (2, 1, 2) lies outside the grid of 3 x 2 x 2 nodes"},
      {"* I J K\n\n0 -1 0 1 2\n",
       "line 3: node (0, -1, 0) lies outside the grid of 3 x 2 x 2 nodes"},
      {"0 0.5 0 1 2\n", "line 1: node index 0.5 is not a whole number"},
      {"0 0 0 1\n", "line 1: holds 4 values, 5 expected (I J K and one per property)"},
      {"0 0 0 1 x\n", "line 1: holds a value that is not a number"},
  };
  for (const auto& [table, reason] : cases) {
    write("t@@", table);
    EXPECT_EQ(error_of(voxet(kTableFrame, kTableProperties)),
              "ASCII data file " + file + ": " + reason)
        << table;
  }
  // A missing table fails as a missing property file does.
  std::filesystem::remove(dir_ / "t@@");
  EXPECT_EQ(error_of(voxet(kTableFrame, kTableProperties)), "Failed to open file: " + file);
}

// GSurf and elevation voxets: heights from the W or Z property, -9999 missing by default,
// negated under ZPOSITIVE Depth like every other z of the model.
TEST_F(VoxetReader, ElevationGrids) {
  // One height per node of the 3 x 2 grid below, u fastest; node 2 holds the default no-data
  // value.
  write("z@@", be_floats({1, 2, -9999, 4, 5, 6}));
  const std::string gsurf_frame =
      "ORIGIN 10 20 0\nAXIS_U 4 0 0\nAXIS_V 0 2 0\nAXIS_W 0 0 1\nAXIS_MIN 0.5 0 0\n"
      "AXIS_MAX 1 1 1\nAXIS_N 3 2\n";
  const std::string z_property = "PROPERTY 1 Z\nPROP_FILE 1 z@@\n";
  for (const auto& [zpositive, sign] : {std::pair{"", 1.0}, std::pair{"ZPOSITIVE Elevation\n", 1.0},
                                        std::pair{"ZPOSITIVE Depth\n", -1.0}}) {
    auto g = parse("GOCAD GSurf 1\nHEADER {\nname:s\n}\n" + std::string(zpositive) + gsurf_frame +
                   z_property + "END\n");
    ASSERT_TRUE(g) << g.error().display();
    const auto* surface = g->parts.at(0).get_if<ElevationGrid>();
    ASSERT_NE(surface, nullptr);
    auto tin = vantor::geometry::elevation_grid_to_tin(surface->grid);
    ASSERT_TRUE(tin) << tin.error().display();
    // u runs from 0.5 to 1 of AXIS_U in two cells of 1; v from 0 to 1 of AXIS_V in one of 2.
    ASSERT_EQ(tin->vertices.size(), 5u);
    EXPECT_EQ(tin->vertices[0], (Point{12, 20, sign * 1}));
    EXPECT_EQ(tin->vertices[1], (Point{13, 20, sign * 2}));
    // Node 2 has no height and leaves no vertex, so node 5 becomes vertex 4. It lies at 10 + 4 =
    // 14 and 20 + 2 = 22.
    EXPECT_EQ(tin->vertices[4], (Point{14, 22, sign * 6}));
  }
  EXPECT_EQ(error_of("GOCAD GSurf 1\nHEADER {\nname:s\n}\n" + gsurf_frame +
                     "PROPERTY 1 height\nPROP_FILE 1 z@@\nEND\n"),
            "GSurf is broken: GSurf is missing height property.");
  // Half of the six heights needed. The property error is passed on with the elevation message in
  // front.
  write("z@@", be_floats({1, 2, 3}));
  EXPECT_EQ(error_of("GOCAD GSurf 1\nHEADER {\nname:s\n}\n" + gsurf_frame + z_property + "END\n"),
            "Failed to read elevation data: Failed to read property: " + (dir_ / "z@@").string() +
                " holds 3 values, 6 expected");

  // A Voxet with a W property is an elevation grid too.
  write("w@@", be_floats(std::vector<float>(16, 3.0f)));
  // The heights are one per node in u and v, so 4 * 4 = 16 values are enough although the frame
  // has 64 nodes.
  auto v = parse(voxet(kFrame, "PROPERTY 1 W\nPROP_FILE 1 w@@\n"));
  ASSERT_TRUE(v) << v.error().display();
  EXPECT_NE(v->parts.at(0).get_if<ElevationGrid>(), nullptr);
}

}  // namespace

namespace {

// Property values are decoded a step at a time; values equal to the no-data value are missing
// wherever they fall, values merely near it are kept.
TEST(GridPropertyValues, NoDataValuesInAnyStep) {
  using vantor::parsers::SideFile;
  using vantor::parsers::gocad::GridPropertyHeader;
  std::vector<float> values(70000, 5.5f);
  values[1] = -99999;
  values[2] = -99998.5f;  // within 1 of it, but another value
  values[69999] = -99999;
  const std::string bytes = be_floats(values);
  const std::span data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  GridPropertyHeader header;
  header.name = "p";
  header.no_data_value = -99999;
  // The pass with a no-data value comes first because the reset is not undone. Without one, -99999
  // is an ordinary value and is kept.
  for (const bool with_no_data : {true, false}) {
    if (!with_no_data) header.no_data_value.reset();
    auto file = SideFile::from_memory(data);
    ASSERT_TRUE(file);
    auto property = vantor::parsers::gocad::read_property_values(
        *file, header, values.size(), vantor::geometry::PropertyAlignment::Points);
    ASSERT_TRUE(property) << property.error().display();
    ASSERT_EQ(property->values.size(), values.size());
    // Looks at both ends of the data and at both sides of index 65536.
    for (const std::size_t i : {0, 1, 2, 65535, 65536, 69998, 69999}) {
      const auto value = std::get<1>(property->value_at(i));
      const bool missing = with_no_data && values[i] == -99999;
      EXPECT_EQ(value, missing ? std::nullopt : std::optional<float>(values[i])) << i;
    }
  }
}

}  // namespace
