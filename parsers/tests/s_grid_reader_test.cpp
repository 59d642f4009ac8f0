/*
 * Parses SGrid objects given as text and checks the grids or error texts that come out. A test
 * writes the side files into the fixture's folder dir_, builds the object with sgrid() and hands
 * it to parse or error_of, or to parse_gocad itself when it needs its own options. The files are
 * looked up at each parse, so several tests rewrite or remove one between two parses of the same
 * text. The last test has no object text and calls read_binary_points on a file it has opened.
 */
#include <map>
#include <random>

#include "geometry/grid/s_grid.hpp"
#include "grid/s_grid_side_files.hpp"
#include "grid_test_files.hpp"
#include "helper/thread_pool.hpp"

namespace {

using grid_test::be_doubles;
using grid_test::be_floats;
using grid_test::be_words;
using vantor::geometry::FaceOrientation;
using vantor::geometry::Point;
using vantor::geometry::SGrid;

std::string sgrid(const std::string& keys, const std::string& body = "") {
  return "GOCAD SGrid 1\nHEADER {\nname:g\n}\n" + keys + body + "END\n";
}

const std::string kKeys =
    "ZPOSITIVE Elevation\nAXIS_N 2 2 2\nPROP_ALIGNMENT POINTS\nPOINTS_FILE p@@\n";

// The nodes of a 2 x 2 x 2 grid at (u, v, w) as float32.
std::string unit_cube_points() {
  std::vector<float> xyz;
  // Node n has u in bit 0, v in bit 1 and w in bit 2, so u runs fastest: node 5 is (1, 0, 1). The
  // eight points take 8 * 12 = 96 bytes.
  for (int n = 0; n < 8; ++n) {
    xyz.insert(xyz.end(), {float(n & 1), float(n >> 1 & 1), float(n >> 2 & 1)});
  }
  return be_floats(xyz);
}

using SGridReader = grid_test::GridFolder;

const SGrid& grid_of(const vantor::parsers::FileGeometries& g) {
  return *g.parts.at(0).get_if<SGrid>();
}

TEST_F(SGridReader, PointsBoundAndSplitNodes) {
  write("p@@", unit_cube_points());
  write("other@@", "");
  // Of the keys given twice the first counts: AXIS_N gives 2 2 2, with 2.9 cut to 2, and the empty
  // other@@ does not supply the points. The first SPLIT names node 1 + 2 * (1 + 2 * 1) = 7. The
  // second has u = 2, past the last index 1; its flat index 2 would be a real node, so the bound
  // has to be tested per axis.
  auto g =
      parse(sgrid("AXIS_N 2.9 2 2\nAXIS_N 5 5 5\nZPOSITIVE Depth\nPROP_ALIGNMENT CELLS\n"
                  "POINTS_FILE p@@\nPOINTS_FILE other@@\n",
                  "SPLIT 1 1 1 7 8 9 0 0 0 0 0 0 0 0 1\nSPLIT 2 0 0 1 1 1 0 1 1 1 1 1 1 1 1\n"));
  ASSERT_TRUE(g) << g.error().display();
  const SGrid& grid = grid_of(*g);
  EXPECT_EQ(grid.bound.upper, (vantor::geometry::GridPoint{2, 2, 2}));
  ASSERT_EQ(grid.point_count(), 8u);
  EXPECT_TRUE(grid.points.empty());             // float32 points stay 32-bit
  EXPECT_EQ(grid.point(7), (Point{1, 1, -1}));  // Depth: z negated
  EXPECT_FALSE(grid.node_flags);
  // The split node outside the bound is left out.
  ASSERT_EQ(grid.split_nodes.size(), 1u);
  EXPECT_EQ(grid.split_nodes.nodes()[0].node_index, 7u);
  EXPECT_EQ(grid.split_nodes.nodes()[0].point, (Point{7, 8, -9}));
  EXPECT_TRUE(grid.split_nodes.nodes()[0].corners[7]);
}

TEST_F(SGridReader, FaceSets) {
  write("p@@", unit_cube_points());
  // The data are pairs of a cell index and a face, where 1 stands for V and 2 for W, and a missing
  // sign reads as plus. So "4 1" is VPlus of cell 4 and "13 2-" is WMinus of cell 13. A sided and
  // a plain set may share the name "one", and quotes around a name are dropped.
  auto g = parse(sgrid(kKeys,
                       "FACE_SET \"one\" 2\n12 0 13 2-\nSIDED_FACE_SET one 1\n4 1\n"
                       "FACE_SET two 1\n9 0+\nFACE_SET two 3\n3 1- 4 2+\n"));
  ASSERT_TRUE(g) << g.error().display();
  const auto& sets = grid_of(*g).split_faces.face_sets;
  ASSERT_EQ(sets.size(), 3u);
  // Sided sets first, then the plain ones; only the later "two" is read.
  EXPECT_TRUE(sets[0].sided);
  EXPECT_EQ(sets[0].at(0), (vantor::geometry::CellFace{FaceOrientation::VPlus, 4}));
  EXPECT_EQ(sets[1].name, "one");
  EXPECT_EQ(sets[1].at(1), (vantor::geometry::CellFace{FaceOrientation::WMinus, 13}));
  EXPECT_EQ(sets[2].name, "two");
  ASSERT_EQ(sets[2].size(), 2u);
  EXPECT_EQ(sets[2].at(0), (vantor::geometry::CellFace{FaceOrientation::VMinus, 3}));

  // Three declared faces need six entries and only five are there. The two cases after it fail on
  // the face number 3 and on a negative cell index.
  EXPECT_EQ(error_of(sgrid(kKeys, "FACE_SET s 3\n12 0 13 2- 14\n")),
            "Invalid Split Face:name=s, length=3, data=12 0 13 2- 14\n");
  EXPECT_EQ(error_of(sgrid(kKeys, "FACE_SET s 1\n12 3+\n")), "Invalid Face number: 3+");
  EXPECT_EQ(error_of(sgrid(kKeys, "FACE_SET s 1\n-4 0\n")),
            "Could not parse cell index '-4' of face set s");
}

// Face-set data longer than the parse buffer is read through refills.
TEST_F(SGridReader, LongFaceSetData) {
  write("p@@", unit_cube_points());
  std::string data;
  // The text comes to 888890 bytes, about 217 times the 4096-byte buffer. Most lines are 9 bytes
  // long, which does not divide the buffer evenly, so an entry can be split across two refills.
  for (int i = 0; i < 100000; ++i) data += std::to_string(i) + " 2-\n";
  vantor::parsers::gocad::GocadParseOptions options;
  options.buffer_capacity = 4096;
  auto g = vantor::parsers::gocad::parse_gocad(sgrid(kKeys, "FACE_SET big 100000\n" + data),
                                               options, std::nullopt, dir_);
  ASSERT_TRUE(g) << g.error().display();
  EXPECT_EQ(grid_of(*g).split_faces.face_sets.at(0).size(), 100000u);
}

TEST_F(SGridReader, HeaderErrors) {
  write("p@@", unit_cube_points());
  // AXIS_N with only two numbers counts as absent. The product 2^32 * 2^32 * 2 is 2^65, which
  // wraps to 0 in 64 bits, so the overflow has to be caught while the node count is formed.
  const std::map<std::string, std::string> cases = {
      {"GOCAD SGrid 1\nAXIS_N 2 2 2\nEND\n", "No Header found"},
      {sgrid("AXIS_N 2 2 2\nPROP_ALIGNMENT POINTS\n"), "No points file/AXIS_N found for SGrid"},
      {sgrid("AXIS_N 2 2\nPOINTS_FILE p@@\n"), "No points file/AXIS_N found for SGrid"},
      {sgrid("AXIS_N 2 2 2\nPOINTS_FILE p@@\n"),
       "SGrid header file should contain PROP_ALIGNMENT but it was not found."},
      {sgrid("AXIS_N 4294967296 4294967296 2\nPROP_ALIGNMENT POINTS\nPOINTS_FILE p@@\n"),
       "An SGrid of 4294967296 x 4294967296 x 2 nodes is too large"},
      {sgrid(kKeys, "VRTX 1 0 0 0\n"),
       "invalid syntax: 'Parser failed at/after line/Position "
       "`VRTX 1 0 0 0\nEND`' "},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(error_of(text), error) << text;
}

TEST_F(SGridReader, PointFiles) {
  const std::string p = (dir_ / "p@@").string();
  // 96 + 5 bytes is no multiple of the 12 bytes of a float32 point, which is reported as corrupt.
  // Dropping the first 12 bytes instead leaves 7 whole points, so that file is merely too short
  // for the grid.
  write("p@@", unit_cube_points() + "12345");
  EXPECT_EQ(error_of(sgrid(kKeys)), "Corrupt point file.");
  write("p@@", unit_cube_points().substr(12));
  EXPECT_EQ(error_of(sgrid(kKeys)), "Points file " + p + " holds 7 points, the grid has 8 nodes");
  std::filesystem::remove(dir_ / "p@@");
  EXPECT_EQ(error_of(sgrid(kKeys)), "invalid file : '" + p + "'");

  // 64-bit points: told by a file of 24 bytes per node, or said by the header (here the file
  // holds one point more, so its size alone would read it as 18 float32 points).
  std::vector<double> xyz;
  // 1e300 does not fit a float and 0.1 * n loses digits in one, so an exact match shows that the
  // values were read and kept as doubles. The file is 8 * 24 = 192 bytes.
  for (int n = 0; n < 8; ++n) xyz.insert(xyz.end(), {0.1 * n, 0, 1e300});
  write("p@@", be_doubles(xyz));
  auto by_size = parse(sgrid(kKeys));
  ASSERT_TRUE(by_size) << by_size.error().display();
  EXPECT_EQ(grid_of(*by_size).point(3), (Point{0.1 * 3, 0, 1e300}));
  xyz.insert(xyz.end(), {0, 0, 0});
  write("p@@", be_doubles(xyz));
  const std::string header_on = "GOCAD SGrid 1\nHEADER {\nname:g\ndouble_precision_binary: on\n}\n";
  for (const std::string& text :
       {sgrid(kKeys + "BINARY_POINTS_IN_DOUBLE_PRECISION 1\n"), header_on + kKeys + "END\n"}) {
    auto g = parse(text);
    ASSERT_TRUE(g) << g.error().display();
    EXPECT_EQ(grid_of(*g).point(3), (Point{0.1 * 3, 0, 1e300}));
  }
  // POINTS_OFFSET skips a prefix.
  write("p@@", "abcd" + unit_cube_points());
  // The prefix makes the file 100 bytes long, so the offset has to be taken off before the size is
  // divided into points.
  auto shifted = parse(sgrid(kKeys + "POINTS_OFFSET 4\n"));
  ASSERT_TRUE(shifted) << shifted.error().display();
  EXPECT_EQ(grid_of(*shifted).point(1), (Point{1, 0, 0}));
}

TEST_F(SGridReader, AsciiDataFile) {
  std::string table = "* comment\n*  X Y Z density I J K\n";
  // I J K are 0 in each row, so the nodes can only come from the order of the rows. Tabs and CRLF
  // line ends are mixed in, and node 2 holds the no-data value.
  for (int n = 0; n < 8; ++n) {
    table += std::to_string(n & 1) + " " + std::to_string(n >> 1 & 1) + " " +
             std::to_string(n >> 2 & 1) + " " + (n == 2 ? "-99" : std::to_string(n * 10)) +
             "\t0 0 0\r\n";
  }
  write("a@@", table);
  const std::string keys =
      "ZPOSITIVE Depth\nAXIS_N 2 2 2\nPROP_ALIGNMENT POINTS\n"
      "ASCII_DATA_FILE a@@\nPROPERTY 1 density\nPROP_NO_DATA_VALUE 1 -99\n";
  auto g = parse(sgrid(keys));
  ASSERT_TRUE(g) << g.error().display();
  const SGrid& grid = grid_of(*g);
  // Points from a table land in this vector, which stays empty for the float32 points of a binary
  // file.
  ASSERT_EQ(grid.points.size(), 8u);
  EXPECT_EQ(grid.points[5], (Point{1, 0, -1}));
  ASSERT_EQ(grid.header.properties.size(), 1u);
  EXPECT_EQ(std::get<1>(grid.header.properties[0].value_at(1)), std::optional<float>(10));
  EXPECT_FALSE(std::get<1>(grid.header.properties[0].value_at(2)));

  // Two comment lines and eight rows come before the extra row, so comment lines count in the
  // reported line number.
  write("a@@", table + "1 1 1 1 0 0 0\n");
  EXPECT_EQ(error_of(sgrid(keys)), "ASCII data file " + (dir_ / "a@@").string() +
                                       ": line 11 is beyond the grid's 8 nodes");
  write("a@@", "0 0 0 1 0 0\n");
  EXPECT_EQ(error_of(sgrid(keys)),
            "ASCII data file " + (dir_ / "a@@").string() + ": line 1 holds 6 values, 7 expected");
}

// Node flags start at FLAGS_OFFSET; property files hold one value per cell or per node.
TEST_F(SGridReader, FlagsRegionsAndProperties) {
  write("p@@", unit_cube_points());
  write("f@@", "head" + be_words(std::vector<std::uint32_t>(8, 1u << 28)));
  write("r@@", std::string(8, '\x01'));
  // With PROP_ALIGNMENT CELLS the 2 x 2 x 2 nodes make a single cell, so the property file holds
  // one value.
  write("c@@", be_floats({5}));
  const std::string keys =
      "ZPOSITIVE Elevation\nAXIS_N 2 2 2\nPROP_ALIGNMENT CELLS\nPOINTS_FILE p@@\n"
      "FLAGS_FILE f@@\nFLAGS_OFFSET 4\nREGION r 1\nREGION_FLAGS_ARRAY_LENGTH 8\n"
      "REGION_FLAGS_BIT_LENGTH 3\nREGION_FLAGS_ESIZE 1\nREGION_FLAGS_OFFSET 0\n"
      "REGION_FLAGS_FILE r@@\nPROPERTY 1 c\nPROP_ESIZE 1 4\nPROP_ETYPE 1 IEEE\nPROP_FILE 1 c@@\n";
  auto g = parse(sgrid(keys));
  ASSERT_TRUE(g) << g.error().display();
  const SGrid& grid = grid_of(*g);
  ASSERT_TRUE(grid.node_flags);
  EXPECT_EQ(grid.node_flags->decode(), std::vector<std::uint32_t>(8, 1u << 28));
  ASSERT_TRUE(grid.region_flags);
  EXPECT_EQ(grid.region_flags->data.size(), 8u);
  ASSERT_EQ(grid.header.properties.size(), 1u);
  EXPECT_EQ(grid.header.properties[0].values.size(), 1u);
  auto tin = vantor::geometry::convert_to_mesh(grid, false);
  EXPECT_EQ(tin->triangles.size(), 12u);

  // Without property values (a run that only writes the face mesh) the property is declared
  // but empty, and its file still fails as it would when read.
  vantor::parsers::gocad::GocadParseOptions no_values;
  no_values.s_grid_property_values = false;
  // Parses anew on each call, so it sees c@@ as it is on disk at that moment.
  auto parse_without = [&] {
    return vantor::parsers::gocad::parse_gocad(sgrid(keys), no_values, std::nullopt, dir_);
  };
  auto without = parse_without();
  ASSERT_TRUE(without) << without.error().display();
  ASSERT_EQ(grid_of(*without).header.properties.size(), 1u);
  EXPECT_EQ(grid_of(*without).header.properties[0].name, "c");
  EXPECT_TRUE(grid_of(*without).header.properties[0].values.empty());
  write("c@@", "");
  EXPECT_EQ(parse_without().error().display(), error_of(sgrid(keys)));
  std::filesystem::remove(dir_ / "c@@");
  EXPECT_EQ(parse_without().error().display(), error_of(sgrid(keys)));
  EXPECT_EQ(error_of(sgrid(keys)), "Failed to open file: " + (dir_ / "c@@").string());
  // c@@ is put back so that the errors below come from the flags file.
  write("c@@", be_floats({5}));

  write("f@@", "head" + be_words(std::vector<std::uint32_t>(7, 0)));
  EXPECT_EQ(error_of(sgrid(keys)),
            "Node flags file " + (dir_ / "f@@").string() + " holds 7 flags, the grid has 8 nodes");
  // After the offset 33 bytes are left, no whole number of 4-byte words; this is reported
  // differently from too few flags.
  write("f@@", "head" + be_words(std::vector<std::uint32_t>(8, 0)) + "x");
  EXPECT_EQ(error_of(sgrid(keys)), "Corrupt node flags file.");
}

// Side files of several read steps are read in runs on the pool's threads: the same points
// and flag words as one thread reads, from any offset, in single and double precision.
TEST_F(SGridReader, LargeSideFilesReadOnAPoolAsAlone) {
  constexpr int kNodes = 64 * 64 * 40;  // about 2 MB of float32 points
  std::vector<float> floats;
  std::vector<double> doubles;
  std::vector<std::uint32_t> words;
  // The fixed seed gives the same data in each run. The offsets 5 and 3 used with it start the
  // values at file positions that are not multiples of 4.
  std::mt19937 random(3);
  for (int n = 0; n < 3 * kNodes; ++n) {
    floats.push_back(static_cast<float>(random()) / 7.0f - 1e6f);
    doubles.push_back(static_cast<double>(random()) / 3.0);
  }
  for (int n = 0; n < kNodes; ++n) words.push_back(static_cast<std::uint32_t>(random()));
  write("f@@", "abc" + be_words(words));
  const std::string keys =
      "AXIS_N 64 64 40\nPROP_ALIGNMENT POINTS\nPOINTS_FILE p@@\n"
      "POINTS_OFFSET 5\nFLAGS_FILE f@@\nFLAGS_OFFSET 3\n";
  for (const bool wide : {false, true}) {
    write("p@@", "12345" + (wide ? be_doubles(doubles) : be_floats(floats)));
    const std::string text = sgrid(keys + (wide ? "BINARY_POINTS_IN_DOUBLE_PRECISION 1\n" : ""));
    for (unsigned threads : {1u, 2u, 3u}) {
      vantor::helper::ThreadPool pool(threads);
      vantor::parsers::gocad::GocadParseOptions options;
      options.pool = &pool;
      auto g = vantor::parsers::gocad::parse_gocad(text, options, std::nullopt, dir_);
      ASSERT_TRUE(g) << g.error().display();
      const SGrid& grid = grid_of(*g);
      ASSERT_EQ(grid.point_count(), std::size_t{kNodes});
      for (std::size_t n = 0; n < kNodes; ++n) {
        const Point expected = wide ? Point{doubles[3 * n], doubles[3 * n + 1], doubles[3 * n + 2]}
                                    : Point{floats[3 * n], floats[3 * n + 1], floats[3 * n + 2]};
        ASSERT_EQ(grid.point(n), expected) << n << " on " << threads << " threads";
      }
      EXPECT_EQ(grid.node_flags->decode(), words);
    }
  }
  // A short file fails alike on every pool.
  write("p@@", "12345" + be_floats(floats).substr(12));
  for (unsigned threads : {1u, 2u}) {
    vantor::helper::ThreadPool pool(threads);
    vantor::parsers::gocad::GocadParseOptions options;
    options.pool = &pool;
    auto g = vantor::parsers::gocad::parse_gocad(sgrid(keys), options, std::nullopt, dir_);
    EXPECT_EQ(g.error().display(), "Points file " + (dir_ / "p@@").string() + " holds " +
                                       std::to_string(kNodes - 1) + " points, the grid has " +
                                       std::to_string(kNodes) + " nodes");
  }
}

// A side file that shrinks after it was opened (another program writing it) ends in the same
// error on any pool: the first step in file order that comes up short.
TEST_F(SGridReader, SideFileShortenedWhileReadFailsAlikeOnAnyPool) {
  constexpr std::size_t kNodes = 200000;  // 2.4 MB: several read steps
  const std::vector<float> xyz(3 * kNodes, 1.5f);
  for (unsigned threads : {1u, 2u, 3u}) {
    // Written again for each pool size, since the resize below cuts the file in half.
    write("p@@", be_floats(xyz));
    auto file = vantor::parsers::SideFile::open({dir_, {}}, "p@@");
    ASSERT_TRUE(file) << file.error().display();
    // The cut has to come after the open and before the read. The 1200000 bytes left are still
    // 100000 whole points, so the loss shows only when a read runs past the new end.
    std::filesystem::resize_file(dir_ / "p@@", 12 * kNodes / 2);
    vantor::helper::ThreadPool pool(threads);
    SGrid grid;
    const auto read =
        vantor::parsers::gocad::read_binary_points(*file, kNodes, false, true, grid, &pool);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().display(), "Unexpected end of " + (dir_ / "p@@").string()) << threads;
  }
}

}  // namespace
