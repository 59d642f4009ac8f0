// Files that mix object kinds: by default only their TSurfs convert and one line names the
// others; --all-objects converts every object in file order. Wells convert as lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::feature_ids;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

// A complete TSurf of one triangle. Like the other builders it closes with END and a newline, so
// the texts can be joined into one file of several objects.
std::string surface(const std::string& name) {
  return "GOCAD TSurf 1\nHEADER {\nname:" + name +
         "\n}\nTFACE\nVRTX 1 0 0 5\nVRTX 2 1 0 5\nVRTX 3 0 1 5\nTRGL 1 2 3\nEND\n";
}

std::string points(const std::string& name) {
  return "GOCAD Vset 1\nHEADER {\nname:" + name + "\n}\nSUBVSET\nVRTX 1 10 20 -30\nEND\n";
}

// A PLine of two vertices joined by one segment, the smallest object that gives a line.
std::string line(const std::string& name) {
  return "GOCAD PLINE 1\nHEADER {\nname:" + name +
         "\n}\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nSEG 1 2\nEND\n";
}

// The first PATH record has zero offsets and the same -5 as WREF, so it falls on the collar; only
// the second adds a point.
const std::string kWell =
    "GOCAD Well 1\nHEADER {\nname:W1\n}\nZPOSITIVE Depth\nWREF 10 20 -5\n"
    "PATH 0 -5 0 0\nPATH 100 95 1 2\nMRKR top 0 50\nEND\n";

// Points, a surface, a line, a second surface, a well: kinds in file order of first appearance.
const std::string kMixed = points("P1") + surface("S1") + line("L1") + points("P2") +
                           surface("S2") + kWell + "GOCAD Model3d 1\nHEADER {\nname:m\n}\nEND\n";

// The fixture has two Vsets, one PLine and one Well beside its two surfaces, which gives the 4
// left out by default and the 6 converted with --all-objects. The closing Model3d counts in
// neither number.
TEST(AllObjects, MixedFileNamesWhatItLeavesOut) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Mixed.ts", kMixed);
  const auto plain =
      run_vantor({"-i", "in", "-o", "plain", "--target-platform", "android"}, dir.path());
  EXPECT_EQ(plain.status, 0) << plain.err;
  // The whole output is compared, so an additional line fails the test too. The kinds are listed
  // by first appearance, not by count or name.
  EXPECT_EQ(plain.out,
            "Starting conversion process ...\n"
            "Not converted: in/Layer/Mixed.ts: 4 objects that are not TSurf (VSet 2, PLine 1, "
            "Well 1); --all-objects converts them\n"
            "Successfully converted 2 geometries and wrote JSON file.\n");
  // Ids number only what was converted: S1 is the second object of the file but gets id 0.
  EXPECT_EQ(feature_ids(read_file(dir.path() / "plain/api/features")),
            (std::map<int, std::string>{{0, "S1"}, {1, "S2"}}));

  // Every object, numbered in file order; the well is a line of its collar and one station.
  const auto all = run_vantor(
      {"-i", "in", "-o", "all", "--target-platform", "android", "--all-objects"}, dir.path());
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out,
            "Starting conversion process ...\n"
            "Successfully converted 6 geometries and wrote JSON file.\n");
  EXPECT_EQ(feature_ids(read_file(dir.path() / "all/api/features")),
            (std::map<int, std::string>{
                {0, "P1"}, {1, "S1"}, {2, "L1"}, {3, "P2"}, {4, "S2"}, {5, "W1"}}));
  // The 5 in the path is the well's feature id from the map above. Negative OBJ indices count back
  // from the latest vertex, so -2 -1 joins the two vertices written just before.
  const std::string well = read_file(dir.path() / "all/featurefiles/0/5/W1.obj");
  EXPECT_NE(well.find("\nl -2 -1"), std::string::npos) << well;

  // For ios points and lines have no form: the run ends with the writer's refusal, or -k skips
  // them.
  const auto ios = run_vantor(
      {"-i", "in", "-o", "ios", "--target-platform", "ios", "--all-objects", "-k"}, dir.path());
  // Skipping lets the run go on to the remaining objects, but the status still tells that some
  // were lost. The four are P1, L1, P2 and W1.
  EXPECT_EQ(ios.status, 1);
  EXPECT_NE(ios.err.find("Skipped in/Layer/Mixed.ts (L1): "), std::string::npos) << ios.err;
  EXPECT_NE(ios.err.find("Skipped in/Layer/Mixed.ts (W1): "), std::string::npos) << ios.err;
  EXPECT_NE(ios.err.find("Skipped 4 of 6 objects"), std::string::npos) << ios.err;
}

// The group wraps a TSurf between its member markers and a Model3d follows. Only the surface
// counts, and the exact output shows that no "Not converted" line appears for the other two.
TEST(AllObjects, GroupsAndModelSectionsAreNoObjectsLeftOut) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Model.ts",
             "GOCAD HeterogeneousGroup 1\nHEADER {\nname:g\n}\nBEGIN_MEMBERS\n" + surface("S") +
                 "END_MEMBERS\nEND\nGOCAD Model3d 1\nHEADER {\nname:m\n}\nEND\n");
  const auto run =
      run_vantor({"-i", "in", "-o", "out", "--target-platform", "android"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Starting conversion process ...\n"
            "Successfully converted 1 geometries and wrote JSON file.\n");
}

// Real files: a benchmark file of 13 objects, and a well.
TEST(AllObjects, CorpusFiles) {
  const fs::path corpus = fs::path(VANTOR_SHARED_DIR) / "corpus";
  const fs::path sparse = corpus / "implicitbenchmark/Hecho/Sparse/Hecho_SparseDataGocadFormat";
  if (!fs::is_directory(sparse)) GTEST_SKIP() << "no shared corpus";
  ScratchDir dir;
  // The files go into a sub-folder because the walk never converts files lying directly in the
  // input folder.
  fs::create_directories(dir.path() / "in/Layer");
  fs::copy_file(sparse / "SparseHechoData_SeparateObjects.vs",
                dir.path() / "in/Layer/SparseHechoData_SeparateObjects.vs");
  fs::copy_file(corpus / "opengeode/test.wl", dir.path() / "in/Layer/test.wl");

  const auto plain = run_vantor(
      {"-i", "in", "-o", "plain", "--target-platform", "android", "--all-gocad-extensions"},
      dir.path());
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.out.find("Not converted: in/Layer/SparseHechoData_SeparateObjects.vs: 10 "
                           "objects that are not TSurf (VSet 6, PLine 4); --all-objects converts "
                           "them\n"),
            std::string::npos)
      << plain.out;
  // The benchmark file's 13 objects less the 10 left out are 3 surfaces; the fourth geometry is
  // the well, which converts without --all-objects when it is alone in its file.
  EXPECT_NE(plain.out.find("Successfully converted 4 geometries"), std::string::npos) << plain.out;

  const auto all = run_vantor({"-i", "in", "-o", "all", "--target-platform", "android",
                               "--all-gocad-extensions", "--all-objects"},
                              dir.path());
  EXPECT_EQ(all.status, 0) << all.err;
  // All 13 objects of the benchmark file plus the well.
  EXPECT_NE(all.out.find("Successfully converted 14 geometries"), std::string::npos) << all.out;
  const auto ids = feature_ids(read_file(dir.path() / "all/api/features"));
  EXPECT_EQ(ids.size(), 14u);
  std::size_t wells = 0;
  for (const auto& [id, name] : ids) {
    // The well is found by name, since its id depends on the order in which the directory listing
    // returns the two files.
    if (name != "test") continue;
    ++wells;
    const std::string obj =
        read_file(dir.path() / "all/featurefiles/0" / std::to_string(id) / "test.obj");
    // 55 stations, written as one polyline through all of them.
    std::size_t vertices = 0;
    std::string polyline;
    // Each step stops at a newline and looks at the start of the line after it, so the first line
    // of the file is not examined. At a final newline, at + 1 equals the size, which compare still
    // accepts.
    for (std::size_t at = 0; (at = obj.find('\n', at)) != std::string::npos; ++at) {
      if (obj.compare(at + 1, 2, "v ") == 0) ++vertices;
      if (obj.compare(at + 1, 2, "l ") == 0)
        polyline = obj.substr(at + 1, obj.find('\n', at + 1) - at - 1);
    }
    EXPECT_EQ(vertices, 55u);
    EXPECT_EQ(polyline.starts_with("l -55 -54 "), true) << polyline;
    // One space follows the l and 54 separate the 55 indices, 55 in all.
    EXPECT_EQ(std::count(polyline.begin(), polyline.end(), ' '), 55) << polyline;
  }
  // Without this count the checks inside the loop would pass unnoticed if no feature were named
  // test.
  EXPECT_EQ(wells, 1u);
}

}  // namespace
