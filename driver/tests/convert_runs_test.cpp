// End-to-end runs of whole conversions: one folder and one feature per object, refused kinds,
// and output that cannot be written completely.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "posix_only.hpp"
#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::feature_ids;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

TEST(ConvertRuns, ExamplesGiveOneFolderPerObject) {
  ScratchDir dir;
  const auto result = run_vantor(
      {"-i", std::string(VANTOR_SOURCE_DIR) + "/examples", "-o", (dir.path() / "out").string()},
      dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Successfully converted 5 geometries"), std::string::npos);
  const auto ids = feature_ids(read_file(dir.path() / "out/api/features"));
  ASSERT_EQ(ids.size(), 5u);
  const fs::path files = dir.path() / "out/featurefiles/0";
  for (const auto& [id, name] : ids) {
    // Every folder holds exactly its own object's three files, named after it.
    std::string stem = name;
    std::replace(stem.begin(), stem.end(), ' ', '_');
    const fs::path folder = files / std::to_string(id);
    EXPECT_TRUE(fs::exists(folder / (stem + ".usda"))) << folder << " " << name;
    EXPECT_TRUE(fs::exists(folder / (stem + "_1.obj"))) << folder << " " << name;
    EXPECT_TRUE(fs::exists(folder / (stem + "_2.mtl"))) << folder << " " << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(files), fs::directory_iterator()), 5);
  // The two surfaces of one file are consecutive and keep their own colours.
  std::string fault_b;
  for (const auto& [id, name] : ids) {
    if (name == "Fault A") {
      EXPECT_EQ(ids.at(id + 1), "Fault B");
      fault_b = read_file(files / std::to_string(id + 1) / "Fault_B.usda");
    }
  }
  EXPECT_NE(fault_b.find("diffuseColor = (0, 0.5, 0)"), std::string::npos);
}

constexpr const char* kSolid =
    "GOCAD TSolid 1\nHEADER {\nname:Block\n}\nZPOSITIVE Elevation\nTVOLUME\n"
    "VRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 0 1 0\nVRTX 4 0 0 1\nTETRA 1 2 3 4\nEND\n";

TEST(ConvertRuns, SolidIsWrittenForIosAndRefusedForAndroid) {
  ScratchDir dir;
  write_file(dir.path() / "in/Solids/Block.ts", kSolid);
  auto ios = run_vantor({"-i", "in", "-o", "ios", "--target-platform", "ios"}, dir.path());
  ASSERT_EQ(ios.status, 0) << ios.err;
  const std::string usd = read_file(dir.path() / "ios/featurefiles/0/0/Block.usda");
  EXPECT_NE(usd.find("faceVertexIndices = [2, 1, 0, 1, 2, 3, 0, 1, 3, 2, 0, 3]"),
            std::string::npos);
  EXPECT_NE(read_file(dir.path() / "ios/api/features").find("\"name\":\"Block\""),
            std::string::npos);

  auto android =
      run_vantor({"-i", "in", "-o", "android", "--target-platform", "android"}, dir.path());
  EXPECT_EQ(android.status, 1);
  EXPECT_EQ(android.err,
            "Error: \"Tetrahedron based geometries are currently not supported by the obj "
            "writer.\"\nIn Solids/Block.ts (TSolid): --solid-boundary converts it; -k converts "
            "the rest\n");
  EXPECT_FALSE(fs::exists(dir.path() / "android/api/features"));
}

TEST(ConvertRuns, OutputThatCannotBeWrittenEndsTheRun) {
  VANTOR_POSIX_ONLY("a file-size limit (ulimit -f)");
  // A file-size limit makes writes beyond it fail: the run must report it instead of leaving a
  // truncated file behind a success.
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Big.ts", vantor::testing::big_surface());
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path(), {.max_file_kib = 64});
  EXPECT_EQ(result.status, 1);
  // The file that could not be written is named; skipping the object would not get past it.
  EXPECT_EQ(
      result.err,
      "Error: \"File too large\"\nIn Layer/Big.ts (TSurf): at out/featurefiles/0/0/Big.usda\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out/api/features"));
}

}  // namespace
