// End-to-end runs of --color-by: the texture each target gets, the map and range chosen, voxets
// as coloured faces, the run's lines, and the command-line errors of the colour options.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_vantor.hpp"
#include "writers/png_writer.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::RunOptions;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// Lines of `text` that start with `prefix`.
std::size_t count_lines(const std::string& text, const std::string& prefix) {
  std::size_t n = text.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
  return n + count(text, "\n" + prefix);
}

// Every file below `folder` with its bytes, by relative path.
std::map<std::string, std::string> tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).generic_string()] = read_file(entry.path());
    }
  }
  return files;
}

// A TSurf of two triangles whose third vertex has no porosity, with `extra` header lines.
std::string porosity_surface(const std::string& style = "", const std::string& values = "") {
  const std::vector<std::string> v =
      values.empty() ? std::vector<std::string>{"0.1", "0.2", "-99", "0.4"}
                     : std::vector<std::string>{values.substr(0, 1), values.substr(2, 1),
                                                values.substr(4, 1), values.substr(6, 1)};
  return "GOCAD TSurf 1\nHEADER {\nname: Top\n}\n" + style +
         "PROPERTIES porosity\nNO_DATA_VALUES -99\n"
         "PVRTX 1 0 0 0 " +
         v[0] + "\nPVRTX 2 1 0 0 " + v[1] + "\nPVRTX 3 1 1 0 " + v[2] + "\nPVRTX 4 0 1 0 " + v[3] +
         "\nTRGL 1 2 3\nTRGL 1 3 4\nEND\n";
}

// A 3 x 3 x 3 voxet of unit steps whose property "temp" is `value(i, j, k)` at node (i, j, k),
// written big-endian beside it.
template <class Value>
void write_voxet(const fs::path& folder, Value value) {
  write_file(folder / "block.vo",
             "GOCAD Voxet 1\nHEADER {\nname: Block\n}\nAXIS_O 0 0 0\nAXIS_U 2 0 0\nAXIS_V 0 2 0\n"
             "AXIS_W 0 0 2\nAXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N 3 3 3\n"
             "PROPERTY 1 \"temp\"\nPROP_ESIZE 1 4\nPROP_ETYPE 1 IEEE\n"
             "PROP_NO_DATA_VALUE 1 -99999\nPROP_FILE 1 block__temp@@\nEND\n");
  std::string bytes;
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        const auto word = std::bit_cast<std::uint32_t>(static_cast<float>(value(i, j, k)));
        for (int shift = 24; shift >= 0; shift -= 8) {
          bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
        }
      }
    }
  }
  write_file(folder / "block__temp@@", bytes);
}

class ColourRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vantor::writers::png_available()) GTEST_SKIP() << "built without libpng";
  }
};

TEST_F(ColourRun, SurfaceGetsAVertexTextureInBothFormatsNamedAfterTheModelFiles) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/top.ts", porosity_surface());
  const auto plain = run_vantor({"-i", "in", "-o", "plain"}, dir.path());
  const auto result = run_vantor({"-i", "in", "-o", "out", "--color-by", "porosity"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  // The 2nd to 98th percentile of 0.1, 0.2 and 0.4.
  EXPECT_NE(result.out.find("Colored Top by porosity: 0.104 to 0.392 (viridis)\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("Not colored"), std::string::npos) << result.out;

  const fs::path folder = dir.path() / "out/featurefiles/0/0";
  // The model files keep their names; the image comes after them.
  EXPECT_EQ(tree(folder).size(), 4u);
  for (const char* name : {"Top.usda", "Top_1.obj", "Top_2.mtl", "Top_3.png"}) {
    EXPECT_TRUE(fs::exists(folder / name)) << name;
  }
  const std::string usda = read_file(folder / "Top.usda");
  EXPECT_NE(usda.find("texCoord2f[] primvars:st = ["), std::string::npos);
  EXPECT_NE(usda.find("interpolation = \"vertex\""), std::string::npos);
  EXPECT_NE(usda.find("(0.5, 0.75)"), std::string::npos) << "the no-data vertex is grey";
  EXPECT_NE(usda.find("@Top_3.png@"), std::string::npos);
  const std::string obj = read_file(folder / "Top_1.obj");
  EXPECT_EQ(count_lines(obj, "vt "), 4u);
  // A GOCAD object is written as parts: relative indices, the vt as the v.
  EXPECT_NE(obj.find("f -4/-4 -3/-3 -2/-2\n"), std::string::npos) << obj;
  const std::string mtl = read_file(folder / "Top_2.mtl");
  EXPECT_NE(mtl.find("Kd 1 1 1\n"), std::string::npos) << mtl;
  EXPECT_NE(mtl.find("map_Kd Top_3.png"), std::string::npos) << mtl;
  EXPECT_EQ(read_file(folder / "Top_3.png").substr(1, 3), "PNG");

  // The geometry is what the plain run wrote: the same points.
  const std::string plain_usda = read_file(dir.path() / "plain/featurefiles/0/0/Top.usda");
  const auto points = [](const std::string& text) {
    const std::size_t at = text.find("point3f[] points");
    return text.substr(at, text.find('\n', at) - at);
  };
  EXPECT_EQ(points(usda), points(plain_usda));
  // The description is the same.
  EXPECT_EQ(read_file(dir.path() / "out/api/features"),
            read_file(dir.path() / "plain/api/features"));
}

TEST_F(ColourRun, MapAndRangeComeFromTheCommandLineThenTheFileThenTheDefault) {
  struct Case {
    std::string style;
    std::vector<std::string> options;
    std::string values;
    std::string line;
  };

  const std::string file_style =
      "PROPERTY_CLASS_HEADER porosity {\nlow_clip: 0\nhigh_clip: 0.5\n"
      "*colormap*blue_yellow*colors: 0 0 0 1 255 1 1 0\n}\n";
  const Case cases[] = {
      {file_style, {}, "", "Colored Top by porosity: 0 to 0.5 (blue_yellow)\n"},
      {file_style, {"--color-map", "magma"}, "", "Colored Top by porosity: 0 to 0.5 (magma)\n"},
      {file_style,
       {"--color-range", "-1:1"},
       "",
       "Colored Top by porosity: -1 to 1 (blue_yellow)\n"},
      {"",
       {"--color-range", "0:2", "--color-map", "gray"},
       "",
       "Colored Top by porosity: 0 to 2 (gray)\n"},
      // Whole numbers: one colour each, unless a map or range is asked for.
      {"", {}, "1 2 2 3", "Colored Top by porosity: 3 categories\n"},
      {"", {"--color-map", "turbo"}, "1 2 2 3", "(turbo)\n"},
      // A map the file names but we do not hold, and clips that cannot be used: the default.
      {"PROPERTY_CLASS_HEADER porosity {\ncolormap: rainbow1\nlow_clip: 3\nhigh_clip: 1\n}\n",
       {},
       "",
       "(viridis)\n"},
      {"PROPERTY_CLASS_HEADER porosity {\n*colormap*bad*colors: 0 0 0 1 300 x 1 0\n}\n",
       {},
       "",
       "(viridis)\n"},
      {"", {}, "9 9 9 9", "Colored Top by porosity: 1 category\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_file(dir.path() / "in/Layer/top.ts", porosity_surface(c.style, c.values));
    std::vector<std::string> args = {"-i", "in", "-o", "out", "--color-by", "porosity"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto result =
        run_vantor(args, dir.path(), RunOptions{.environment = {"VANTOR_LOG=warn"}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(c.line), std::string::npos) << c.style << "\n" << result.out;
  }
}

TEST_F(ColourRun, VoxetBecomesItsMergedShownFacesWithOneColourPerFace) {
  ScratchDir dir;
  // Three values along u: the sides across u merge per column of one value.
  write_voxet(dir.path() / "in/Grids", [](int i, int, int) { return i; });
  const auto result = run_vantor(
      {"-i", "in", "-o", "out", "--all-gocad-extensions", "--color-by", "temp"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Colored Block by temp: 3 categories\n"), std::string::npos)
      << result.out;
  const fs::path folder = dir.path() / "out/featurefiles/0/0";
  const std::string usda = read_file(folder / "Block.usda");
  EXPECT_NE(usda.find("interpolation = \"faceVarying\""), std::string::npos);
  EXPECT_NE(usda.find("int[] primvars:st:indices = ["), std::string::npos);
  // 2 ends across u + 4 sides of 3 columns each: 14 rectangles.
  const std::string obj = read_file(folder / "Block_1.obj");
  EXPECT_EQ(count_lines(obj, "f "), 28u);
  EXPECT_EQ(count_lines(obj, "vt "), 3u);

  // Every value no data: the whole box in grey.
  ScratchDir empty;
  write_voxet(empty.path() / "in/Grids", [](int, int, int) { return -99999; });
  const auto grey = run_vantor(
      {"-i", "in", "-o", "out", "--all-gocad-extensions", "--color-by", "temp"}, empty.path());
  ASSERT_EQ(grey.status, 0) << grey.err;
  EXPECT_NE(grey.out.find("Colored Block by temp: no data\n"), std::string::npos) << grey.out;
  EXPECT_EQ(count_lines(read_file(empty.path() / "out/featurefiles/0/0/Block_1.obj"), "f "), 12u);

  // Sections add parts; a hole inside shows its walls.
  ScratchDir sections;
  write_voxet(sections.path() / "in/Grids",
              [](int i, int j, int k) { return i == 1 && j == 1 && k == 1 ? -99999 : 5; });
  const auto cut = run_vantor({"-i", "in", "-o", "out", "--all-gocad-extensions", "--color-by",
                               "temp", "--grid-sections", "w=0"},
                              sections.path());
  ASSERT_EQ(cut.status, 0) << cut.err;
  const std::string cut_obj = read_file(sections.path() / "out/featurefiles/0/0/Block_1.obj");
  // Six outer sides and six walls of the hole, then the bottom layer as a sheet of two sides.
  EXPECT_EQ(count_lines(cut_obj, "s group_"), 2u) << cut_obj;
}

TEST_F(ColourRun, ObjectsThatCannotBeColouredAreCountedInOneLine) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/top.ts", porosity_surface());
  write_file(dir.path() / "in/Layer/fault.ts",
             "GOCAD TSurf 1\nHEADER {\nname: Fault\n}\nVRTX 1 0 0 0\nVRTX 2 1 0 0\n"
             "VRTX 3 0 1 0\nTRGL 1 2 3\nEND\n");
  write_file(dir.path() / "in/Layer/trace.pl",
             "GOCAD PLine 1\nHEADER {\nname: Trace\n}\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\n"
             "SEG 1 2\nEND\n");
  const auto result = run_vantor({"-i", "in", "-o", "out", "--all-gocad-extensions",
                                  "--target-platform", "android", "--color-by", "porosity"},
                                 dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(
      result.out.find("Not colored: 2 of 3 objects (1 lines and points without --mesh-lines, 1 "
                      "without the property porosity)\n"),
      std::string::npos)
      << result.out;

  // Elevation colours every mesh, tubes included.
  const auto elevation =
      run_vantor({"-i", "in", "-o", "out2", "--all-gocad-extensions", "--mesh-lines", "--color-by",
                  "elevation", "--target-platform", "android"},
                 dir.path());
  ASSERT_EQ(elevation.status, 0) << elevation.err;
  EXPECT_EQ(count(elevation.out, "Colored "), 3u) << elevation.out;
  EXPECT_EQ(elevation.out.find("Not colored"), std::string::npos) << elevation.out;
}

TEST_F(ColourRun, OutputDoesNotDependOnThreads) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/top.ts", porosity_surface());
  write_voxet(dir.path() / "in/Grids", [](int i, int j, int k) { return i * j + k; });
  std::vector<std::map<std::string, std::string>> trees;
  std::vector<std::string> outs;
  for (const char* jobs : {"1", "3"}) {
    // Each run from a folder of its own, so that the preview line names the same output folder.
    const fs::path run_dir = dir.path() / jobs;
    fs::create_directories(run_dir);
    const auto result =
        run_vantor({"-i", "../in", "-o", "out", "--all-gocad-extensions", "--color-by", "auto",
                    "--grid-sections", "--preview", "-j", jobs},
                   run_dir);
    ASSERT_EQ(result.status, 0) << result.err;
    trees.push_back(tree(run_dir / "out"));
    outs.push_back(result.out);
  }
  EXPECT_EQ(trees[0], trees[1]);
  EXPECT_EQ(outs[0], outs[1]);
}

TEST(ColourOptions, BadValuesExitTwo) {
  ScratchDir dir;

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };

  const Case cases[] = {
      {{"--color-range", "5:1", "--color-by", "p"}, "LOW:HIGH must be two numbers"},
      {{"--color-range", "a:2", "--color-by", "p"}, "LOW:HIGH must be two numbers"},
      {{"--color-range", "1", "--color-by", "p"}, "LOW:HIGH must be two numbers"},
      {{"--color-range", "nan:2", "--color-by", "p"}, "LOW:HIGH must be two numbers"},
      {{"--color-map", "rainbow1", "--color-by", "p"}, "rainbow1 is not a colour map"},
      {{"--grid-sections", "x=0.5", "--color-by", "p"}, "SPEC must be AXIS=FRACTION"},
      {{"--grid-sections", "u=1.5", "--color-by", "p"}, "SPEC must be AXIS=FRACTION"},
      {{"--color-map", "viridis"}, "--color-map requires --color-by"},
      {{"--grid-sections"}, "--grid-sections requires --color-by"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-i", "in", "-o", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = run_vantor(args, dir.path());
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

}  // namespace
