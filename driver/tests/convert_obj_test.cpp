// End-to-end runs over OBJ input: a broken file ends the run with the loader's message, and
// every object of a file lands in its own folder with its own feature.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

TEST(ConvertObj, BrokenFileEndsTheRunWithTheLoaderMessage) {
  // Each text breaks at a different point: a face index that is not a number, index 0 although OBJ
  // counts vertices from 1, a coordinate that is not finite, and a byte that never occurs in
  // UTF-8.
  const std::pair<std::string, std::string> cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", "face parse error"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "face vertex index out of bounds"},
      {"v 0 0 nan\n", "position parse error"},
      {"o \xFF\n", "read error"},
  };
  for (const auto& [text, message] : cases) {
    // A fresh folder per case, so output from one run cannot affect the checks of the next.
    ScratchDir dir;
    write_file(dir.path() / "in/Meshes/model.obj", text);
    const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path());
    EXPECT_EQ(result.status, 1) << text;
    // The file is named relative to the input folder: in/Meshes/model.obj is reported as
    // Meshes/model.obj.
    EXPECT_EQ(result.err, "Error: \"" + message + "\"\nIn Meshes/model.obj: -k converts the rest\n")
        << text;
    EXPECT_FALSE(fs::exists(dir.path() / "out/api/features"));
  }
}

TEST(ConvertObj, EveryObjectGetsItsOwnFolderAndFeature) {
  ScratchDir dir;
  write_file(dir.path() / "in/A/two.obj",
             "v 0 0 0\nv 1 0 0\nv 0 1 0\no P\nf 1 2 3\no Q\nf 3 2 1\no R\nf 1 3 2\n");
  // Without an "o" line the object still counts and gets the name "unnamed_object".
  write_file(dir.path() / "in/B/one.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const auto result = run_vantor({"-i", "in", "-o", "out", "--target-platform", "ios"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Successfully converted 4 geometries"), std::string::npos);
  // Three objects from two.obj and one from one.obj give folders 0 to 3, numbered across files
  // rather than restarting for each.
  for (int id = 0; id < 4; ++id) {
    const fs::path folder = dir.path() / "out/featurefiles/0" / std::to_string(id);
    EXPECT_TRUE(fs::exists(folder / "Tin-Metadata.usda")) << folder;
    // An ios run must leave out the OBJ file that is written when both platforms are targeted.
    EXPECT_FALSE(fs::exists(folder / "Tin-Metadata_1.obj")) << folder;
  }
  const std::string features = read_file(dir.path() / "out/api/features");
  // Names are looked up anywhere in the text, so the test does not depend on which input file is
  // converted first.
  for (const char* name : {"\"P\"", "\"Q\"", "\"R\"", "\"unnamed_object\""}) {
    EXPECT_NE(features.find(name), std::string::npos) << name;
  }
}

}  // namespace
