// End-to-end runs of whole conversions: one folder and one feature per object, refused kinds,
// and output that cannot be written completely.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::shell_word;
using vantor::testing::write_file;

// Feature id -> name, from the description text.
std::map<int, std::string> feature_ids(const std::string& description) {
  std::map<int, std::string> ids;
  const std::regex feature(
      R"re("classType":"feature","name":"([^"]*)".*?"name":"id","type":"INT","value":"(-?\d+)")re");
  for (std::sregex_iterator it(description.begin(), description.end(), feature), end; it != end;
       ++it) {
    ids[std::stoi((*it)[2])] = (*it)[1];
  }
  return ids;
}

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
            "writer.\"\n");
  EXPECT_FALSE(fs::exists(dir.path() / "android/api/features"));
}

TEST(ConvertRuns, OutputThatCannotBeWrittenEndsTheRun) {
  // A file-size limit makes writes beyond it fail with EFBIG (SIGXFSZ ignored): the run must
  // report it instead of leaving a truncated file behind a success.
  ScratchDir dir;
  std::string surface = "GOCAD TSurf 1\nHEADER {\nname:Big\n}\nTFACE\n";
  for (int i = 1; i <= 3000; ++i) {
    surface.append("VRTX ").append(std::to_string(i)).append(" ").append(std::to_string(i));
    surface += ".125 2.25 3.5\n";
  }
  for (int i = 1; i + 2 <= 3000; ++i) {
    surface.append("TRGL ").append(std::to_string(i)).append(" ").append(std::to_string(i + 1));
    surface.append(" ").append(std::to_string(i + 2)) += '\n';
  }
  surface += "END\n";
  write_file(dir.path() / "in/Layer/Big.ts", surface);
  std::string command = "cd ";
  command.append(shell_word(dir.path().string())).append(" && trap '' XFSZ && ulimit -f 64 && ");
  command.append(shell_word(VANTOR_BINARY)).append(" -i in -o out 2>err.txt >/dev/null");
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(read_file(dir.path() / "err.txt"), "Error: \"File too large\"\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out/api/features"));
}

}  // namespace
