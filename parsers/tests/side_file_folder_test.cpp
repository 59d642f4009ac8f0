// Side files stay inside the input folder: a name that resolves (links followed) outside it
// fails the object, whichever side file it names; names within the tree keep working.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "grid_test_files.hpp"
#include "parsers/parser_error.hpp"
#include "parsers/side_file.hpp"

namespace {

namespace fs = std::filesystem;
using grid_test::be_floats;
using vantor::parsers::ParserError;

const std::string kVoxetFrame =
    "GOCAD Voxet 1\nHEADER {\nname:v\n}\nAXIS_O 0 0 0\nAXIS_U 1 0 0\nAXIS_V 0 1 0\n"
    "AXIS_W 0 0 1\nAXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N 2 2 2\n";

std::string voxet_with_property(const std::string& file) {
  return kVoxetFrame + "PROPERTY 1 d\nPROP_ESIZE 1 4\nPROP_ETYPE 1 IEEE\nPROP_FILE 1 " + file +
         "\nEND\n";
}

// <tmp>/in is the input folder; the objects sit in its layer A. Beside the input folder lie a
// file and a folder that no side file may reach.
class SideFileFolder : public grid_test::GridFolder {
 protected:
  void SetUp() override {
    GridFolder::SetUp();
    in_ = dir_ / "in";
    layer_ = in_ / "A";
    fs::create_directories(layer_);
    fs::create_directories(in_ / "shared");
    fs::create_directories(dir_ / "elsewhere");
    const std::string values = be_floats(std::vector<float>(8, 1.0f));
    for (const fs::path& p :
         {layer_ / "d@@", in_ / "shared/d@@", dir_ / "outside@@", dir_ / "elsewhere/d@@"}) {
      std::ofstream(p, std::ios::binary) << values;
    }
  }

  vantor::helper::Result<vantor::parsers::FileGeometries> parse_in_layer(
      const std::string& text) const {
    vantor::parsers::gocad::GocadParseOptions options;
    options.input_root = in_;
    return vantor::parsers::gocad::parse_gocad(text, options, std::nullopt, layer_);
  }

  fs::path in_;
  fs::path layer_;
};

TEST_F(SideFileFolder, NamesResolvingOutsideTheInputFolderFailTheObject) {
  enum class Fate { Converts, Missing, Outside };
  std::vector<std::pair<std::string, Fate>> cases = {
      {"d@@", Fate::Converts},
      {"../shared/d@@", Fate::Converts},
      {"./../A/d@@", Fate::Converts},
      {"../../in/A/d@@", Fate::Converts},  // out by name, back in
      {"../outside@@", Fate::Missing},     // in/outside@@ does not exist, but would be inside
      {"../../outside@@", Fate::Outside},
      {"../../elsewhere/d@@", Fate::Outside},
      {(dir_ / "outside@@").string(), Fate::Outside},
      {"../../missing@@", Fate::Outside},  // said whether or not the file exists
      {"../../../../../../../../etc/passwd", Fate::Outside},
  };
#if !defined(_WIN32)
  // Windows lets only administrators (or Developer Mode) make symbolic links: there the names
  // above are checked without them.
  fs::create_symlink(dir_ / "outside@@", layer_ / "link_out@@");
  fs::create_symlink(dir_ / "elsewhere", layer_ / "linked_folder");
  fs::create_symlink("../shared/d@@", layer_ / "link_in@@");
  cases.insert(cases.end(), {{"link_in@@", Fate::Converts},
                             {"link_out@@", Fate::Outside},
                             {"linked_folder/d@@", Fate::Outside}});
#endif
  for (const auto& [name, fate] : cases) {
    auto g = parse_in_layer(voxet_with_property(name));
    switch (fate) {
      case Fate::Converts:
        EXPECT_TRUE(g.has_value()) << name << " -> " << g.error().display();
        break;
      case Fate::Missing:
        ASSERT_FALSE(g.has_value()) << name;
        EXPECT_EQ(g.error().display(), "Failed to open file: " + (layer_ / name).string());
        break;
      case Fate::Outside:
        ASSERT_FALSE(g.has_value()) << name;
        EXPECT_TRUE(g.error().is(ParserError::Kind::SideFileOutsideInput)) << name;
        EXPECT_EQ(g.error().display(), "Side file " + name + " lies outside the input folder");
        break;
    }
  }
  // Without an input folder (a library caller), names are read wherever they lead.
  auto free = vantor::parsers::gocad::parse_gocad(voxet_with_property("../../outside@@"), {},
                                                  std::nullopt, layer_);
  EXPECT_TRUE(free.has_value()) << free.error().display();
}

TEST_F(SideFileFolder, EverySideFileKeyIsChecked) {
  const std::string points = be_floats(std::vector<float>(24, 0.0f));
  std::ofstream(layer_ / "p@@", std::ios::binary) << points;
  std::ofstream(layer_ / "r@@", std::ios::binary) << std::string(8, '\x01');
  const std::string out = "../../outside@@";
  const std::string regions =
      "REGION r 1\nFLAGS_ARRAY_LENGTH 8\nFLAGS_BIT_LENGTH 3\nFLAGS_ESIZE 1\nFLAGS_OFFSET 0\n";
  const std::string sgrid =
      "GOCAD SGrid 1\nHEADER {\nname:g\n}\nAXIS_N 2 2 2\nPROP_ALIGNMENT POINTS\n";
  const std::string s_regions =
      "REGION r 1\nREGION_FLAGS_ARRAY_LENGTH 8\nREGION_FLAGS_BIT_LENGTH 3\n"
      "REGION_FLAGS_ESIZE 1\nREGION_FLAGS_OFFSET 0\n";
  const std::string texts[] = {
      voxet_with_property(out),
      kVoxetFrame + regions + "FLAGS_FILE " + out + "\nPROPERTY 1 d\nPROP_FILE 1 d@@\nEND\n",
      "GOCAD GSurf 1\nHEADER {\nname:s\n}\nORIGIN 0 0 0\nAXIS_U 1 0 0\nAXIS_V 0 1 0\n"
      "AXIS_W 0 0 1\nAXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N 2 2\nPROPERTY 1 Z\nPROP_FILE 1 " +
          out + "\nEND\n",
      kVoxetFrame + "ASCII_DATA_FILE " + out + "\nPROPERTY 1 d\nEND\n",
      sgrid + "POINTS_FILE " + out + "\nEND\n",
      sgrid + "ASCII_DATA_FILE " + out + "\nEND\n",
      sgrid + "POINTS_FILE p@@\nFLAGS_FILE " + out + "\nEND\n",
      sgrid + "POINTS_FILE p@@\n" + s_regions + "REGION_FLAGS_FILE " + out + "\nEND\n",
      sgrid + "POINTS_FILE p@@\nPROPERTY 1 d\nPROP_ESIZE 1 4\nPROP_ETYPE 1 IEEE\nPROP_FILE 1 " +
          out + "\nEND\n",
  };
  for (const std::string& text : texts) {
    auto g = parse_in_layer(text);
    ASSERT_FALSE(g.has_value()) << text;
    EXPECT_EQ(g.error().display(), "Side file " + out + " lies outside the input folder") << text;
  }
  // The same objects with their side files in the layer convert.
  auto inside = parse_in_layer(sgrid + "POINTS_FILE p@@\n" + s_regions +
                               "REGION_FLAGS_FILE r@@\nPROPERTY 1 d\nPROP_ESIZE 1 4\n"
                               "PROP_ETYPE 1 IEEE\nPROP_FILE 1 d@@\nEND\n");
  EXPECT_TRUE(inside.has_value()) << inside.error().display();
}

}  // namespace
