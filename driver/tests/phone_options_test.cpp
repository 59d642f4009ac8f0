// End-to-end runs of the phone options: solids as their skin, a triangle budget, lines and
// points as meshes, and the command-line errors of their values.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "geometry/phone/simplify_mesh.hpp"
#include "phone_step.hpp"
#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::feature_ids;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

// The macro has to expand to a string, and wrapping it in `fs::path` first is what makes `/` a
// path join; two bare string literals could not be joined that way.
const fs::path kCorpus = fs::path(VANTOR_SHARED_DIR) / "corpus";

// Lines of `text` that start with `prefix`.
std::size_t count_lines(const std::string& text, const std::string& prefix) {
  // Walks the text line by line. A last line without a line feed still counts, because `end` falls
  // back to the text's size and the next `at` then ends the loop. A line shorter than the prefix
  // is no match, since `compare` stops at the end of the text.
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, prefix.size(), prefix) == 0) ++n;
    at = end + 1;
  }
  return n;
}

// The one file of `folder` whose name ends in `suffix`.
std::string file_ending(const fs::path& folder, const std::string& suffix) {
  // Directory order is unspecified and the first match is returned, so callers must pass a suffix
  // that only one file in the folder has.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= suffix.size() && name.ends_with(suffix)) return read_file(entry.path());
  }
  // `ADD_FAILURE` does not stop the test: the caller goes on with an empty string. It also keeps a
  // comparison of two missing files from passing as equal.
  ADD_FAILURE() << "no *" << suffix << " in " << folder;
  return {};
}

// Copies corpus files into `in/<layer>/` under `.ts` names, so that the default listing takes them.
void stage(const fs::path& in, const std::vector<std::pair<std::string, std::string>>& files) {
  // Only the stem is kept, so `ringmesh/geomodel3d.so` under `Solids` becomes
  // `in/Solids/geomodel3d.ts`. Two files of one layer must not share a stem: `copy_file` throws
  // when its target exists.
  for (const auto& [layer, file] : files) {
    fs::create_directories(in / layer);
    fs::copy_file(kCorpus / file, in / layer / (fs::path(file).stem().string() + ".ts"));
  }
}

// The cross build for Windows has no meshoptimizer (Debian ships it for Linux only).
constexpr const char* kNoSimplifier = "built without the mesh simplifier (meshoptimizer)";

// The folder of the object named `name` in the endpoint `out` (by its feature id): folders are
// numbered in the platform's listing order.
fs::path object_folder(const fs::path& out, const std::string& name) {
  // The feature id doubles as the folder name, so tests with several objects need not assume which
  // one is listed first.
  for (const auto& [id, feature] : feature_ids(read_file(out / "api/features"))) {
    if (feature == name) return out / "featurefiles/0" / std::to_string(id);
  }
  ADD_FAILURE() << "no object " << name << " in " << out;
  return out;
}

// One file stands for the whole corpus. If it is there but another one is not, `stage` throws and
// the test fails instead of being skipped.
bool have_corpus() { return fs::exists(kCorpus / "ringmesh/geomodel3d.so"); }

TEST(PhoneOptions, SolidBoundaryWritesTheSkinOfGeomodelForBothTargets) {
  if (!have_corpus()) GTEST_SKIP() << "no corpus at " << kCorpus;
  ScratchDir dir;
  stage(dir.path() / "in", {{"Solids", "ringmesh/geomodel3d.so"}});
  const auto result = run_vantor({"-i", "in", "-o", "out", "--solid-boundary"}, dir.path());
  ASSERT_EQ(result.status, 0) << result.err;
  const fs::path folder = dir.path() / "out/featurefiles/0/0";
  const std::string obj = file_ending(folder, ".obj");
  EXPECT_EQ(count_lines(obj, "f "), 2504u);
  // One group per region.
  EXPECT_EQ(count_lines(obj, "s group_"), 4u);
  const std::string usda = file_ending(folder, ".usda");
  // If the list is missing, `counts` is npos and the `substr` below throws. That check must
  // therefore stay ahead of the iterator arithmetic that follows it.
  const auto counts = usda.find("faceVertexCounts = [");
  const auto end = usda.find(']', counts);
  EXPECT_EQ(count_lines(usda.substr(counts, end - counts), "faceVertexCounts"), 1u);
  // Each triangle contributes one entry `3`, and the attribute's name holds no such digit, so
  // counting the character counts the triangles: 2504, as in the OBJ file.
  EXPECT_EQ(std::count(usda.begin() + counts, usda.begin() + end, '3'), 2504);
}

TEST(PhoneOptions, MaxTrianglesSimplifiesAndTellsTheSameForEveryJobCount) {
  if (!have_corpus()) GTEST_SKIP() << "no corpus at " << kCorpus;
  if (!vantor::geometry::can_simplify()) GTEST_SKIP() << kNoSimplifier;
  ScratchDir dir;
  stage(dir.path() / "in", {{"Faults", "cfm/SAFS-SAFZ-MULT-San_Andreas_fault_Fuis-ALT6_500m.ts"},
                            {"Faults", "cfm/CRFA-OCNZ-SLCN-Oceanic_fault-n-CFM3.ts"}});
  std::string first_out;
  // Each job count writes to its own folder, `out1` and `out2`, so that both results are still
  // there for the file comparison after the loop.
  for (const char* jobs : {"1", "2"}) {
    const std::string out = std::string("out") + jobs;
    const auto result =
        run_vantor({"-i", "in", "-o", out, "--max-triangles", "3000", "-j", jobs}, dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    // Only the large fault is over the budget.
    EXPECT_EQ(count_lines(result.out, "Simplified "), 1u) << result.out;
    // The text is matched only up to the deviation's number, which is not pinned here. The
    // comparison of the two outputs below still requires it to be the same for both job counts.
    EXPECT_NE(
        result.out.find("Simplified SAFS-SAFZ-MULT-San_Andreas_fault_Fuis-ALT6_500m: 76292 to "
                        "3000 triangles (deviation "),
        std::string::npos)
        << result.out;
    if (first_out.empty()) {
      first_out = result.out;
    } else {
      EXPECT_EQ(result.out, first_out);
    }
  }
  for (const char* number : {"0", "1"}) {
    const fs::path a = dir.path() / "out1/featurefiles/0" / number;
    const fs::path b = dir.path() / "out2/featurefiles/0" / number;
    for (const char* suffix : {".usda", ".obj", ".mtl"}) {
      EXPECT_EQ(file_ending(a, suffix), file_ending(b, suffix)) << number << suffix;
    }
  }
  const fs::path fault = dir.path() / "out1/featurefiles/0";
  // The bound holds whichever of the two objects takes folder 0: one is cut to 3000 triangles, the
  // other was within the budget from the start.
  EXPECT_LE(count_lines(file_ending(fault / "0", ".obj"), "f "), 3000u);
}

TEST(PhoneOptions, MeshLinesTurnsLinesIntoTubesAndPointsIntoMarkers) {
  if (!have_corpus()) GTEST_SKIP() << "no corpus at " << kCorpus;
  ScratchDir dir;
  stage(dir.path() / "in",
        {{"Lines", "opengeode/closed_lines.pl"}, {"Points", "opengeode/points.vs"}});
  const auto full = run_vantor({"-i", "in", "-o", "full", "--mesh-lines"}, dir.path());
  ASSERT_EQ(full.status, 0) << full.err;
  EXPECT_EQ(count_lines(full.out, "Simplified "), 0u);
  const fs::path lines = object_folder(dir.path() / "full", "xs+ls-ore-25");
  const fs::path markers = object_folder(dir.path() / "full", "points");
  // closed_lines: every SEG is a tube segment of 12 triangles, and its lines are all closed.
  const std::string source = read_file(kCorpus / "opengeode/closed_lines.pl");
  EXPECT_EQ(count_lines(file_ending(lines, ".obj"), "f "), 12 * count_lines(source, "SEG "));
  // points.vs: 8 triangles a point, in the header's colour.
  const std::string points = read_file(kCorpus / "opengeode/points.vs");
  // The prefix must stand at the start of a line, so `VRTX ` does not match a `PVRTX ` line and no
  // vertex is counted twice.
  const std::size_t vertices = count_lines(points, "VRTX ") + count_lines(points, "PVRTX ");
  EXPECT_EQ(count_lines(file_ending(markers, ".obj"), "f "), 8 * vertices);
  EXPECT_EQ(count_lines(file_ending(markers, ".usda"), "            point3f[] points"), 1u);

  // Placed after the checks that need no simplifier, so those still run in a build without it.
  if (!vantor::geometry::can_simplify()) GTEST_SKIP() << kNoSimplifier;
  const auto budget = run_vantor(
      {"-i", "in", "-o", "budget", "--mesh-lines", "--max-triangles", "24", "--line-radius", "2"},
      dir.path());
  ASSERT_EQ(budget.status, 0) << budget.err;
  // Markers are dropped whole: at 8 triangles each, a budget of 24 leaves 24 / 8 = 3 points.
  EXPECT_NE(budget.out.find("Simplified points: " + std::to_string(8 * vertices) +
                            " to 24 triangles (kept 3 of " + std::to_string(vertices) + " points)"),
            std::string::npos)
      << budget.out;
  EXPECT_EQ(count_lines(file_ending(object_folder(dir.path() / "budget", "points"), ".obj"), "f "),
            24u);
}

TEST(PhoneOptions, ASolidOfInnerFacesOnlyIsAClearError) {
  ScratchDir dir;
  // Both tetrahedra use the same four vertices, the second in reverse order. Each face, such as 1
  // 2 3, therefore occurs twice whatever its winding, and no face is left for a skin.
  write_file(dir.path() / "in/Solids/Twice.ts",
             "GOCAD TSolid 1\nHEADER {\nname:Twice\n}\nZPOSITIVE Elevation\nTVOLUME\n"
             "VRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 0 1 0\nVRTX 4 0 0 1\nTETRA 1 2 3 4\n"
             "TETRA 4 3 2 1\nEND\n");
  const auto result = run_vantor({"-i", "in", "-o", "out", "--solid-boundary"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Error: \"The solid Twice has no outer face: each of its faces is shared by two "
            "tetrahedra\"\nIn Solids/Twice.ts (TSolid): -k converts the rest\n");
}

TEST(PhoneOptions, DeviationsShowThreeSignificantDigits) {
  // Digits before the decimal point are never dropped, so 1234.56 gives four of them, rounded to
  // 1235. Leading zeros do not count as significant, and a negative value reads as 0.
  const std::vector<std::pair<double, std::string>> cases = {
      {1.47537, "1.48"},         {60.41, "60.4"}, {1234.56, "1235"},
      {0.000123456, "0.000123"}, {0, "0"},        {-1, "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(vantor::deviation_text(value), text);
}

TEST(PhoneOptions, BadValuesAreCommandLineErrors) {
  ScratchDir dir;
  // `in` is never created. Status 2 instead of the 1 of a failed run thus shows that the values
  // are checked before the input is looked at.
  const std::vector<std::vector<std::string>> cases = {
      {"--max-triangles", "0"},
      {"--max-triangles", "-5"},
      {"--max-triangles", "1.5"},
      {"--max-triangles", "many"},
      {"--max-triangles", "99999999999999999999999"},
      {"--line-radius", "1"},  // without --mesh-lines
      {"--mesh-lines", "--line-radius", "0"},
      {"--mesh-lines", "--line-radius", "nan"},
      {"--mesh-lines", "--line-radius", "-2"},
  };
  for (const auto& extra : cases) {
    std::vector<std::string> args = {"-i", "in", "-o", "out"};
    // The extra options follow an otherwise complete command line, so that only they can be the
    // cause of the error.
    args.insert(args.end(), extra.begin(), extra.end());
    const auto result = run_vantor(args, dir.path());
    EXPECT_EQ(result.status, 2) << extra.back() << ": " << result.err;
    EXPECT_NE(result.err.find("Run with --help"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
  }
}

// The counterpart of the skips above: it runs only in a build where the simplifier is missing.
TEST(PhoneOptions, MaxTrianglesWithoutTheSimplifierFailsBeforeWriting) {
  if (vantor::geometry::can_simplify()) GTEST_SKIP() << "built with the mesh simplifier";
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Top.ts", "GOCAD TSurf 1\nHEADER {\nname:Top\n}\nEND\n");
  const auto result = run_vantor({"-i", "in", "-o", "out", "--max-triangles", "10"}, dir.path());
  // Status 1, not 2: the option's value is valid, it is this build that cannot serve it.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Error: \"This vantor was built without mesh simplification (meshoptimizer was not "
            "found)\"\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out/featurefiles"));
}

}  // namespace
