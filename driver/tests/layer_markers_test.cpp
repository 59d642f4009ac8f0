// --mesh-lines without --line-radius: the markers of an object whose lines and points lie on one
// point take 0.5 % of the diagonal of its layer's box, written once the walk is over.

#include "layer_markers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "preview_page.hpp"
#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::feature_ids;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

// Layer Site: Ground, a surface whose box is 300 x 400 x 1200 (diagonal 1300); Collar, a point
// set of one point; W1, a well of its reference point only; Pair, two points 10 apart, sized by
// themselves. Layer Lone: Alone, one point, the only object of its layer.
void write_layers(const fs::path& in) {
  write_file(in / "Site/ground.ts",
             "GOCAD TSurf 1\nHEADER {\nname:Ground\n}\nTFACE\nVRTX 1 0 0 0\nVRTX 2 300 0 0\n"
             "VRTX 3 0 400 0\nVRTX 4 300 400 1200\nTRGL 1 2 3\nTRGL 2 4 3\nEND\n");
  write_file(in / "Site/collar.vs",
             "GOCAD VSet 1\nHEADER {\nname:Collar\n}\nVRTX 1 100 200 50\nEND\n");
  write_file(in / "Site/well.wl", "GOCAD Well 1\nHEADER {\nname:W1\n}\nWREF 150 250 10\nEND\n");
  write_file(in / "Site/pair.vs",
             "GOCAD VSet 1\nHEADER {\nname:Pair\n}\nVRTX 1 0 0 0\nVRTX 2 10 0 0\nEND\n");
  write_file(in / "Lone/alone.vs", "GOCAD VSet 1\nHEADER {\nname:Alone\n}\nVRTX 1 7 8 9\nEND\n");
}

// The folder of the object named `name` in the endpoint `out` (folders are numbered in the
// platform's listing order).
fs::path object_folder(const fs::path& out, const std::string& name) {
  for (const auto& [id, feature] : feature_ids(read_file(out / "api/features"))) {
    if (feature == name) return out / "featurefiles/0" / std::to_string(id);
  }
  ADD_FAILURE() << "no object " << name << " in " << out;
  return out;
}

// The spread of the object's OBJ vertices along each of the file's three axes: a marker's is
// twice its radius on every axis.
std::array<double, 3> spread(const fs::path& folder) {
  std::array<double, 3> low, high;
  low.fill(std::numeric_limits<double>::infinity());
  high.fill(-std::numeric_limits<double>::infinity());
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".obj") continue;
    std::istringstream lines(read_file(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("v ")) continue;
      std::istringstream numbers(line.substr(2));
      for (std::size_t axis = 0; axis < 3; ++axis) {
        double value = 0;
        numbers >> value;
        low[axis] = std::min(low[axis], value);
        high[axis] = std::max(high[axis], value);
      }
    }
  }
  return {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
}

void expect_marker_radius(const fs::path& out, const std::string& name, double radius) {
  for (double width : spread(object_folder(out, name))) {
    EXPECT_NEAR(width, 2 * radius, 1e-9) << name << " in " << out;
  }
}

// Relative path -> bytes of every file and folder below `root`.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    entries[fs::relative(entry.path(), root).generic_string()] =
        entry.is_regular_file() ? read_file(entry.path()) : "<folder>";
  }
  return entries;
}

TEST(LayerMarkers, ALonePointTakesHalfAPercentOfItsLayersDiagonalForAnyJobCount) {
  ScratchDir dir;
  write_layers(dir.path() / "in");
  std::vector<std::string> args = {"-i", "in", "--mesh-lines", "--all-gocad-extensions"};
  if (vantor::preview_available()) args.push_back("--preview");
  std::map<std::string, std::string> first;
  for (const char* jobs : {"1", "4"}) {
    const fs::path out = dir.path() / (std::string("out") + jobs);
    std::vector<std::string> run = args;
    run.insert(run.end(), {"-o", out.string(), "-j", jobs});
    const auto result = run_vantor(run, dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    expect_marker_radius(out, "Collar", 6.5);
    expect_marker_radius(out, "W1", 6.5);
    expect_marker_radius(out, "Alone", 1.0);
    // Pair keeps the size of its own extent: across its line, two marker radii of 0.05.
    const auto pair = spread(object_folder(out, "Pair"));
    EXPECT_NEAR(*std::min_element(pair.begin(), pair.end()), 0.1, 1e-9);
    const auto files = tree(out);
    if (first.empty()) {
      first = files;
    } else {
      EXPECT_EQ(files, first) << "-j 1 and -j 4 differ";
    }
    // Nothing is left of the rewrite's own folder, and the preview lists the files as they are.
    for (const auto& [path, bytes] : files) EXPECT_EQ(path.find(".markers"), std::string::npos);
    if (!vantor::preview_available()) continue;
    const auto listed = nlohmann::json::parse(read_file(out / "preview/files.json"));
    const fs::path collar = object_folder(out, "Collar");
    std::set<std::string> present;
    for (const auto& entry : fs::directory_iterator(collar)) {
      present.insert(entry.path().filename().string());
    }
    const auto& names = listed.at("featurefiles").at(std::stoul(collar.filename().string()));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), present);
  }
}

TEST(LayerMarkers, LineRadiusWins) {
  ScratchDir dir;
  write_layers(dir.path() / "in");
  const auto result = run_vantor(
      {"-i", "in", "-o", "out", "--mesh-lines", "--all-gocad-extensions", "--line-radius", "2"},
      dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  for (const char* name : {"Collar", "W1", "Alone"}) {
    expect_marker_radius(dir.path() / "out", name, 2.0);
  }
}

// A file named like the rewrite's folder, left in every numbered folder by an earlier run, makes
// the rewrite fail after the object was written at its turn.
TEST(LayerMarkers, AFailedRewriteEndsTheRunOrKeepsTheMarkersOfItsTurn) {
  ScratchDir dir;
  write_layers(dir.path() / "in");
  for (const char* out : {"out", "kept"}) {
    for (int n = 0; n < 5; ++n) {
      write_file(dir.path() / out / "featurefiles/0" / std::to_string(n) / ".markers", "");
    }
  }
  const std::vector<std::string> args = {"-i", "in", "--mesh-lines", "--all-gocad-extensions"};
  std::vector<std::string> failing = args;
  failing.insert(failing.end(), {"-o", "out"});
  const auto failed = run_vantor(failing, dir.path());
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.err.starts_with("Error: \"")) << failed.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out/api/features"));

  std::vector<std::string> keeping = args;
  keeping.insert(keeping.end(), {"-o", "kept", "--keep-going"});
  const auto kept = run_vantor(keeping, dir.path());
  EXPECT_EQ(kept.status, 1);
  std::vector<std::string> lines;
  std::istringstream err(kept.err);
  for (std::string line; std::getline(err, line);) lines.push_back(line.substr(0, line.find(':')));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"Markers of in/Site/collar.vs stay 1 unit wide",
                                             "Markers of in/Site/well.wl stay 1 unit wide"}))
      << kept.err;
  // Converted all the same, with the markers of their turn.
  EXPECT_NE(kept.out.find("Successfully converted 5 geometries"), std::string::npos) << kept.out;
  expect_marker_radius(dir.path() / "kept", "Collar", 1.0);
  expect_marker_radius(dir.path() / "kept", "W1", 1.0);
}

TEST(LayerMarkers, ALayersBoxDoesNotDependOnTheOrderOfItsObjects) {
  const std::vector<vantor::geometry::Extent> boxes = {
      {{0, 0, 0}, {1, 1, 1}}, {{-5, 2, 0}, {-4, 3, 0}}, {{0, -7, 9}, {0, -7, 9}}};
  std::vector<std::size_t> order = {0, 1, 2};
  do {
    vantor::LayerMarkers markers;
    for (std::size_t i : order) markers.widen("Site", boxes[i]);
    const vantor::geometry::Extent box = markers.boxes.at("Site");
    EXPECT_EQ(box, (vantor::geometry::Extent{{-5, -7, 0}, {1, 3, 9}}));
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
