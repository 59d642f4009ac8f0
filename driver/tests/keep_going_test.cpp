// End-to-end runs with --keep-going and --all-gocad-extensions: what converts, what is skipped
// and reported, and that nothing of a skipped object stays in the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "posix_only.hpp"
#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::feature_ids;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

constexpr const char* kSurface =
    "GOCAD TSurf 1\nHEADER {\nname:Top\n*solid*color:0.5 0.5 0.5 1\n}\nTFACE\n"
    "VRTX 1 0 0 5\nVRTX 2 1 0 5\nVRTX 3 0 1 5\nTRGL 1 2 3\nEND\n";
// Two objects: the file's lines name them.
constexpr const char* kPointsAndLine =
    "GOCAD VSet 1\nHEADER {\nname:Picks\n}\nSUBVSET\nVRTX 1 10 20 -30\nEND\n"
    "GOCAD PLine 1\nHEADER {\nname:Trace\n}\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nSEG 1 2\nEND\n";
constexpr const char* kLine =
    "GOCAD PLine 1\nHEADER {\nname:Trace\n}\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nSEG 1 2\nEND\n";
constexpr const char* kSolid =
    "GOCAD TSolid 1\nHEADER {\nname:Block\n}\nTVOLUME\nVRTX 1 0 0 0\nVRTX 2 1 0 0\n"
    "VRTX 3 0 1 0\nVRTX 4 0 0 1\nTETRA 1 2 3 4\nEND\n";
constexpr const char* kBadIndex =
    "GOCAD TSurf 1\nHEADER {\nname:Broken\n}\nTFACE\nVRTX 1 0 0 0\nTRGL 1 2 3\nEND\n";
constexpr const char* kCutShort = "GOCAD TSurf 1\nHEADER {\nname:Cut\n";
constexpr const char* kVoxet = "GOCAD Voxet 1\nHEADER {\nname:Grid\n}\nEND\n";

// The tree of the tests: one object of every fate.
void write_mixed_tree(const fs::path& in) {
  write_file(in / "Layer/Top.ts", kSurface);
  write_file(in / "Layer/Mixed.ts", kPointsAndLine);
  write_file(in / "Other/Block.ts", kSolid);
  write_file(in / "Other/Broken.ts", kBadIndex);
  write_file(in / "Other/Cut.ts", kCutShort);
  write_file(in / "Other/Grid.ts", kVoxet);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The files of one object for a platform, named as the writers name them.
std::set<std::string> files_of(const std::string& stem, const std::string& platform) {
  if (platform == "ios") return {stem + ".usda"};
  if (platform == "android") return {stem + ".obj", stem + "_1.mtl"};
  return {stem + ".usda", stem + "_1.obj", stem + "_2.mtl"};
}

// Checks the output of a run that converted `converted` (in any order, as the listing gives
// it): contiguous folders and ids, each folder exactly its object's files.
void expect_converted(const fs::path& out, const std::string& platform,
                      const std::set<std::string>& converted) {
  const auto ids = feature_ids(read_file(out / "api/features"));
  std::set<std::string> names;
  std::set<std::string> folders;
  int next = 0;
  for (const auto& [id, name] : ids) {
    EXPECT_EQ(id, next++);
    names.insert(name);
    folders.insert(std::to_string(id));
    EXPECT_EQ(entries(out / "featurefiles/0" / std::to_string(id)), files_of(name, platform))
        << platform << " " << name;
  }
  EXPECT_EQ(names, converted) << platform;
  if (converted.empty()) {
    EXPECT_FALSE(fs::exists(out / "featurefiles")) << platform;
  } else {
    EXPECT_EQ(entries(out / "featurefiles/0"), folders) << platform;
  }
}

TEST(KeepGoing, SkipsWhatFailsForEachTargetAndDescribesTheRest) {
  ScratchDir dir;
  write_mixed_tree(dir.path() / "in");

  const std::string picks =
      R"(Skipped in/Layer/Mixed.ts (Picks): "Pointset does not support USD-Writer")";
  const std::string trace =
      R"(Skipped in/Layer/Mixed.ts (Trace): "Multiline does not support USD-Writer")";
  const std::string block =
      "Skipped in/Other/Block.ts: \"Tetrahedron based geometries are currently not supported by "
      "the obj writer.\"";
  // A refusal's Skipped line is followed by what converts the object.
  const std::string picks_hint =
      "In Layer/Mixed.ts, object Picks (VSet): --mesh-lines or --target-platform android "
      "converts it";
  const std::string trace_hint =
      "In Layer/Mixed.ts, object Trace (PLine): --mesh-lines or --target-platform android "
      "converts it";
  const std::string block_hint = "In Other/Block.ts (TSolid): --solid-boundary converts it";
  const std::string broken = R"(Skipped in/Other/Broken.ts: "Vertexindex 2 not found")";
  const std::string cut = R"(Skipped in/Other/Cut.ts: "Gocad file ends with incomplete geometry.")";

  struct Case {
    std::string platform;
    std::set<std::string> converted;
    std::set<std::string> skipped;  // without the voxet's line
  };

  // With both, the solid's USD file is written before the OBJ writer refuses it: it must go.
  const Case cases[] = {
      {"both", {"Top"}, {picks, picks_hint, trace, trace_hint, block, block_hint, broken, cut}},
      {"ios", {"Top", "Block"}, {picks, picks_hint, trace, trace_hint, broken, cut}},
      {"android", {"Top", "Picks", "Trace"}, {block, block_hint, broken, cut}},
  };
  for (const Case& c : cases) {
    const std::string out = "out-" + c.platform;
    const auto result =
        run_vantor({"-i", "in", "-o", out, "--target-platform", c.platform, "-k"}, dir.path());
    EXPECT_EQ(result.status, 1) << c.platform;
    EXPECT_EQ(result.out, "Starting conversion process ...\nSuccessfully converted " +
                              std::to_string(c.converted.size()) +
                              " geometries and wrote JSON file.\n");
    std::vector<std::string> lines = lines_of(result.err);
    ASSERT_FALSE(lines.empty()) << c.platform;
    const std::size_t skipped =
        std::count_if(c.skipped.begin(), c.skipped.end(),
                      [](const std::string& line) { return line.starts_with("Skipped "); }) +
        1;
    EXPECT_EQ(lines.back(), "Skipped " + std::to_string(skipped) + " of " +
                                std::to_string(skipped + c.converted.size()) + " objects");
    lines.pop_back();
    // The voxet fails whether its reader or the writers refuse it; only its message varies.
    const auto voxet = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.starts_with("Skipped in/Other/Grid.ts: \"");
    });
    ASSERT_NE(voxet, lines.end()) << result.err;
    // A writer's refusal of the voxet is followed by what converts it.
    if (std::next(voxet) != lines.end() && std::next(voxet)->starts_with("In Other/Grid.ts")) {
      EXPECT_EQ(*std::next(voxet), "In Other/Grid.ts (Voxet): --color-by auto converts it");
      lines.erase(std::next(voxet));
    }
    lines.erase(voxet);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), c.skipped) << c.platform;
    EXPECT_EQ(lines.size(), c.skipped.size()) << result.err;
    expect_converted(dir.path() / out, c.platform, c.converted);
  }

  // Without the option the first failure still ends the run, with no description.
  const auto strict = run_vantor({"-i", "in", "-o", "strict"}, dir.path());
  EXPECT_EQ(strict.status, 1);
  EXPECT_TRUE(strict.err.starts_with("Error: \"")) << strict.err;
  EXPECT_EQ(lines_of(strict.err).size(), 2u) << strict.err;
  EXPECT_TRUE(lines_of(strict.err)[1].ends_with("-k converts the rest")) << strict.err;
  EXPECT_FALSE(fs::exists(dir.path() / "strict/api/features"));
}

TEST(KeepGoing, NothingSkippedEndsAsUsual) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Top.ts", kSurface);
  const auto plain = run_vantor({"-i", "in", "-o", "plain"}, dir.path());
  const auto kept = run_vantor({"-i", "in", "-o", "kept", "--keep-going"}, dir.path());
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.out, plain.out);
  EXPECT_EQ(kept.err, "");
  EXPECT_EQ(read_file(dir.path() / "kept/api/features"),
            read_file(dir.path() / "plain/api/features"));
}

TEST(KeepGoing, RollBackLeavesWhatWasThereBefore) {
  // A second run into the same output: the refused solid's USD file goes, the first run's files
  // in the same numbered folder stay, and so does the folder.
  ScratchDir dir;
  write_file(dir.path() / "first/Layer/Top.ts", kSurface);
  ASSERT_EQ(run_vantor({"-i", "first", "-o", "out"}, dir.path()).status, 0);
  const std::set<std::string> before = entries(dir.path() / "out/featurefiles/0/0");
  write_file(dir.path() / "second/Layer/Block.ts", kSolid);
  const auto result = run_vantor({"-i", "second", "-o", "out", "-k"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(entries(dir.path() / "out/featurefiles/0/0"), before);
  EXPECT_EQ(entries(dir.path() / "out/featurefiles/0"), std::set<std::string>{"0"});
  EXPECT_EQ(read_file(dir.path() / "out/api/features"),
            R"({"data":[{"abbr":"Layer","classType":"modelElementRoot","name":"Layer",)"
            R"("objectProps":[],"parent":"0","parentName":"","shapeType":"any"}],"success":true})");
}

TEST(KeepGoing, FullDiskHalfWayRemovesThePartialFiles) {
  VANTOR_POSIX_ONLY("a file-size limit (ulimit -f)");
  // A file-size limit makes the big surface's writes fail after part of it is on disk; the small
  // surface still converts.
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Big.ts", vantor::testing::big_surface());
  write_file(dir.path() / "in/Small/Top.ts", kSurface);
  const auto result = run_vantor({"-k", "-i", "in", "-o", "out"}, dir.path(), {.max_file_kib = 64});
  EXPECT_EQ(result.status, 1);
  // The file that failed is named; its folder number depends on the listing order.
  EXPECT_TRUE(
      std::regex_match(result.err, std::regex("Skipped in/Layer/Big\\.ts: \"File too large\"\n"
                                              "In Layer/Big\\.ts \\(TSurf\\): at "
                                              "out/featurefiles/0/[01]/Big\\.usda\n"
                                              "Skipped 1 of 2 objects\n")))
      << result.err;
  expect_converted(dir.path() / "out", "both", {"Top"});
}

TEST(KeepGoing, SideFileOutsideTheInputFolderSkipsItsObject) {
  // A height file named beside the input folder is never read (nor served): the object fails,
  // and --keep-going skips it.
  ScratchDir dir;
  write_file(dir.path() / "secret@@", std::string(16, '\x01'));
  write_file(dir.path() / "in/Layer/Top.ts", kSurface);
  write_file(dir.path() / "in/Layer/Height.ts",
             "GOCAD GSurf 1\nHEADER {\nname:Height\n}\nORIGIN 0 0 0\nAXIS_U 1 0 0\n"
             "AXIS_V 0 1 0\nAXIS_W 0 0 1\nAXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N 2 2\n"
             "PROPERTY 1 Z\nPROP_FILE 1 ../../secret@@\nEND\n");
  const std::string message = "Side file ../../secret@@ lies outside the input folder";
  const auto strict = run_vantor({"-i", "in", "-o", "strict"}, dir.path());
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err,
            "Error: \"" + message + "\"\nIn Layer/Height.ts (GSurf2D): -k converts the rest\n");
  const auto kept = run_vantor({"-k", "-i", "in", "-o", "kept"}, dir.path());
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, "Skipped in/Layer/Height.ts: \"" + message + "\"\nSkipped 1 of 2 objects\n");
  expect_converted(dir.path() / "kept", "both", {"Top"});
}

TEST(AllGocadExtensions, ReadsTheProjectFilesOnlyWhenAsked) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Top.ts", kSurface);
  write_file(dir.path() / "in/Layer/Trace.pl", kLine);
  write_file(dir.path() / "in/Layer/Block.so", kSolid);
  write_file(dir.path() / "in/Layer/Grid.vo", kVoxet);
  write_file(dir.path() / "in/Layer/Grid.sg", "GOCAD SGrid 1\nHEADER {\nname:Cells\n}\nEND\n");
  // Exact, lower-case extensions only.
  write_file(dir.path() / "in/Layer/Upper.PL", kLine);
  write_file(dir.path() / "in/Layer/Notes.txt", "not a model");

  const auto plain =
      run_vantor({"-i", "in", "-o", "plain", "--target-platform", "ios"}, dir.path());
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  expect_converted(dir.path() / "plain", "ios", {"Top"});

  const auto all = run_vantor(
      {"-i", "in", "-o", "all", "--target-platform", "android", "--all-gocad-extensions", "-k"},
      dir.path());
  EXPECT_EQ(all.status, 1);
  // The grids fail in their reader or writer; the solid has no OBJ form.
  std::vector<std::string> lines = lines_of(all.err);
  ASSERT_EQ(lines.size(), 5u) << all.err;
  EXPECT_EQ(lines.back(), "Skipped 3 of 5 objects");
  // Only the refusal has more to say than its Skipped line.
  const auto hint = std::find(lines.begin(), lines.end(),
                              "In Layer/Block.so (TSolid): --solid-boundary converts it");
  ASSERT_NE(hint, lines.end()) << all.err;
  lines.erase(hint);
  std::set<std::string> skipped;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    skipped.insert(lines[i].substr(0, lines[i].find(':')));
  }
  EXPECT_EQ(skipped, (std::set<std::string>{"Skipped in/Layer/Block.so", "Skipped in/Layer/Grid.vo",
                                            "Skipped in/Layer/Grid.sg"}));
  expect_converted(dir.path() / "all", "android", {"Top", "Trace"});
}

}  // namespace
