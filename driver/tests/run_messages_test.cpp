// End-to-end: what a run says about where it failed and what next (the line after "Error:" and
// after "Skipped"), and how much it says otherwise (-q, -v).

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/phone/simplify_mesh.hpp"
#include "helper/quote.hpp"
#include "run_vantor.hpp"
#include "writers/png_writer.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

const std::string kLines = "--mesh-lines or --target-platform android converts it";

constexpr const char* kSurface =
    "GOCAD TSurf 1\nHEADER {\nname:Top\n}\nTFACE\n"
    "VRTX 1 0 0 5\nVRTX 2 1 0 5\nVRTX 3 0 1 5\nVRTX 4 1 1 6\nTRGL 1 2 3\nTRGL 2 4 3\nEND\n";
constexpr const char* kLine =
    "GOCAD PLine 1\nHEADER {\nname:W1\n}\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nSEG 1 2\nEND\n";
constexpr const char* kPoints = "GOCAD VSet 1\nHEADER {\nname:picks\n}\nVRTX 1 10 20 -30\nEND\n";
constexpr const char* kWell =
    "GOCAD Well 1\nHEADER {\nname:A\n}\nZPOSITIVE Depth\nWREF 10 20 -5\n"
    "PATH 0 -5 0 0\nPATH 100 95 1 2\nEND\n";
constexpr const char* kSolid =
    "GOCAD TSolid 1\nHEADER {\nname:Block\n}\nTVOLUME\nVRTX 1 0 0 0\nVRTX 2 1 0 0\n"
    "VRTX 3 0 1 0\nVRTX 4 0 0 1\nTETRA 1 2 3 4\nEND\n";

// A 3 x 3 x 3 voxet of one property, which no output format takes as it is.
void write_voxet(const fs::path& folder) {
  write_file(folder / "density.ts",
             "GOCAD Voxet 1\nHEADER {\nname: Density\n}\nAXIS_O 0 0 0\nAXIS_U 2 0 0\n"
             "AXIS_V 0 2 0\nAXIS_W 0 0 2\nAXIS_MIN 0 0 0\nAXIS_MAX 1 1 1\nAXIS_N 3 3 3\n"
             "PROPERTY 1 \"rho\"\nPROP_ESIZE 1 4\nPROP_ETYPE 1 IEEE\nPROP_FILE 1 density__rho@@\n"
             "END\n");
  write_file(folder / "density__rho@@", std::string(27 * 4, '\0'));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every refusal of the writers: the Error line as it was, then where and what converts it; with
// -k the same after the Skipped line, without "-k converts the rest".
TEST(RunMessages, ARefusalSaysWhatConvertsIt) {
  struct Case {
    std::string file;  // below in/
    std::string text;  // empty: the voxet
    std::string platform;
    std::string error;
    std::string hint;  // without "; -k converts the rest"
  };

  const Case cases[] = {
      {"wells/collars.ts", kLine, "ios", "Multiline does not support USD-Writer",
       "In wells/collars.ts, object W1 (PLine): " + kLines},
      {"Layer/picks.ts", kPoints, "both", "Pointset does not support USD-Writer",
       "In Layer/picks.ts (VSet): " + kLines},
      {"wells/a.ts", kWell, "ios", "Multiline does not support USD-Writer",
       "In wells/a.ts, object A (Well): " + kLines},
      {"Other/Block.ts", kSolid, "android",
       "Tetrahedron based geometries are currently not supported by the obj writer.",
       "In Other/Block.ts (TSolid): --solid-boundary converts it"},
      {"Volumes/density.ts", "", "ios", "Ordinary Voxet does not support USD-Writer",
       "In Volumes/density.ts, object Density (Voxet): --color-by auto converts it"},
      {"Volumes/density.ts", "", "android", "Voxets are not supported by the obj writer.",
       "In Volumes/density.ts, object Density (Voxet): --color-by auto converts it"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    if (c.text.empty()) {
      write_voxet((dir.path() / "in" / c.file).parent_path());
    } else {
      write_file(dir.path() / "in" / c.file, c.text);
    }
    const auto failed =
        run_vantor({"-i", "in", "-o", "out", "--target-platform", c.platform}, dir.path());
    EXPECT_EQ(failed.status, 1) << c.file;
    EXPECT_EQ(failed.err, "Error: \"" + c.error + "\"\n" + c.hint + "; -k converts the rest\n");
    const auto kept =
        run_vantor({"-i", "in", "-o", "kept", "--target-platform", c.platform, "-k"}, dir.path());
    EXPECT_EQ(kept.status, 1) << c.file;
    EXPECT_EQ(kept.err, "Skipped in/" + c.file + ": \"" + c.error + "\"\n" + c.hint +
                            "\nSkipped 1 of 1 objects\n");
  }
}

TEST(RunMessages, AMissingSideFileIsNamed) {
  ScratchDir dir;
  write_file(dir.path() / "in/Grids/fault.ts",
             "GOCAD SGrid 1\nHEADER {\nname:fault\n}\nAXIS_N 2 2 2\nPROP_ALIGNMENT CELLS\n"
             "POINTS_FILE fault__points@@\nFLAGS_FILE fault__flags@@\nEND\n");
  // The reader's message shows the path with the system's separators (quoted: a \ doubled), the
  // lines of the run with /.
  const std::string message = vantor::helper::quote_text(
      "invalid file : '" + (fs::path("in") / "Grids" / "fault__flags@@").string() + "'");
  const std::string hint = "In Grids/fault.ts (SGrid): in/Grids/fault__flags@@ is missing";
  const auto failed = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "Error: " + message + "\n" + hint + "; -k converts the rest\n");
  const auto kept = run_vantor({"-i", "in", "-o", "kept", "-k"}, dir.path());
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err,
            "Skipped in/Grids/fault.ts: " + message + "\n" + hint + "\nSkipped 1 of 1 objects\n");
}

TEST(RunMessages, AnInputPathThatCannotBeReadIsNamed) {
  ScratchDir dir;
  // No input file is concerned: the path itself.
  const auto no_input = run_vantor({"-i", "missing", "-o", "out"}, dir.path());
  EXPECT_EQ(no_input.status, 1);
  EXPECT_EQ(no_input.err, "Error: \"No such file or directory\"\nIn missing\n");
  // A model file that is a link to nothing: the file is where it failed, and under -k the
  // Skipped line says all there is.
#if !defined(_WIN32)
  write_file(dir.path() / "in/Layer/Top.ts", kSurface);
  fs::create_symlink("nowhere.ts", dir.path() / "in/Layer/gone.ts");
  const auto gone = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(
      gone.err,
      "Error: \"invalid file : 'in/Layer/gone.ts'\"\nIn Layer/gone.ts: -k converts the rest\n");
  const auto kept = run_vantor({"-i", "in", "-o", "kept", "-k"}, dir.path());
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err,
            "Skipped in/Layer/gone.ts: \"invalid file : 'in/Layer/gone.ts'\"\n"
            "Skipped 1 of 2 objects\n");
#endif
}

// -q leaves out exactly the notices about single files and objects: errors, their hints,
// Skipped lines and the summary stay, and the output is the same.
TEST(RunMessages, QuietLeavesOutTheNoticesOnly) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/mixed.ts", std::string(kSurface) + kLine);
  write_file(dir.path() / "in/Layer/empty.ts", "nothing here\n");
  write_file(dir.path() / "in/Layer/notes", "no extension\n");
  write_file(dir.path() / "in/wells/collars.ts", kLine);
  std::vector<std::string> notices = {"Not converted: ", "No GOCAD object found in file",
                                      "Can't identify file without extension: "};
  std::vector<std::string> options = {"--target-platform", "ios", "-k"};
  if (vantor::geometry::can_simplify()) {
    options.insert(options.end(), {"--max-triangles", "1"});
    notices.push_back("Simplified ");
  }
  if (vantor::writers::png_available()) {
    options.insert(options.end(), {"--color-by", "elevation"});
    notices.push_back("Colored ");
  }
  auto run = [&](const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> args = {"-i", "in", "-o", out};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return run_vantor(args, dir.path());
  };
  const auto loud = run("loud", {});
  const auto quiet = run("quiet", {"-q"});
  EXPECT_EQ(loud.status, 1);
  EXPECT_EQ(quiet.status, 1);
  std::string kept;
  for (const std::string& line : lines_of(loud.out)) {
    bool notice = false;
    for (const std::string& start : notices) notice = notice || line.starts_with(start);
    if (!notice) kept += line + '\n';
  }
  for (const std::string& start : notices) {
    EXPECT_NE(loud.out.find(start), std::string::npos) << start;
  }
  EXPECT_EQ(quiet.out, kept);
  EXPECT_NE(quiet.out.find("Successfully converted 1 geometries"), std::string::npos);
  EXPECT_EQ(quiet.err, loud.err);
  EXPECT_EQ(quiet.err,
            "Skipped in/wells/collars.ts: \"Multiline does not support USD-Writer\"\n"
            "In wells/collars.ts, object W1 (PLine): " +
                kLines + "\nSkipped 1 of 2 objects\n");
  EXPECT_EQ(read_file(dir.path() / "quiet/api/features"),
            read_file(dir.path() / "loud/api/features"));
}

// -v prints the warnings with their file and object, in the order of the output, whatever the
// number of threads; without it they stay unseen.
TEST(RunMessages, VerboseNamesTheFileAndObjectOfEachWarning) {
  ScratchDir dir;
  // A nameless surface whose vertices do not match PROPERTIES, and a second object, so that the
  // first is named.
  write_file(dir.path() / "in/Layer/s.ts",
             "GOCAD TSurf 1\nPROPERTIES a b\nTFACE\nPVRTX 1 0 0 0 1\nPVRTX 2 1 0 0 1 2\n"
             "PVRTX 3 0 1 0 1 2 3\nTRGL 1 2 3\nEND\n" +
                 std::string(kSurface));
  const auto plain = run_vantor({"-i", "in", "-o", "plain"}, dir.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  const std::string warnings =
      "Warning: Layer/s.ts, object s: Object without a name in its HEADER, named after its file: "
      "s\n"
      "Warning: Layer/s.ts, object s: found VRTX with less properties than PROPERTIES suggests\n"
      "Warning: Layer/s.ts, object s: found VRTX with more properties than PROPERTIES suggests\n";
  for (const char* jobs : {"1", "2"}) {
    const auto verbose =
        run_vantor({"-i", "in", "-o", std::string("v") + jobs, "-v", "-j", jobs}, dir.path());
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.out, plain.out);
    EXPECT_EQ(verbose.err, warnings) << jobs;
  }
  // The log's own lines stay as VANTOR_LOG asks, beside them.
  const auto logged = run_vantor({"-i", "in", "-o", "logged", "--verbose"}, dir.path(),
                                 {.environment = {"VANTOR_LOG=error"}});
  EXPECT_EQ(logged.err, warnings);
  // A warning of the file itself, met while it was loaded, names no object.
  write_file(dir.path() / "obj/Meshes/m.obj",
             "mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\no wall\nf 1 2 3\n");
  const auto obj = run_vantor({"-i", "obj", "-o", "obj-out", "-v"}, dir.path());
  EXPECT_EQ(obj.status, 0);
  EXPECT_EQ(obj.err, "Warning: Meshes/m.obj: material library " +
                         (fs::path("obj") / "Meshes" / "gone.mtl").string() +
                         " not loaded: open file failed\n");
}

TEST(RunMessages, QuietAndVerboseExcludeEachOther) {
  ScratchDir dir;
  const auto result = run_vantor({"-i", "in", "-o", "out", "-q", "-v"}, dir.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("--quiet excludes --verbose"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

}  // namespace
