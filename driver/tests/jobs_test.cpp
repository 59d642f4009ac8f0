// End-to-end runs at -j 1 and -j 4 over the same input: the output tree, every byte of it, the
// console text and the exit status must not depend on the number of threads, also when an
// object fails in the middle of the tree (with and without --keep-going).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::golden_cases;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::RunResult;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

const fs::path& kGolden = vantor::testing::kGoldenDir;

// A small TSurf whose coordinates depend on `seed`, so that files written under a wrong number
// or for the wrong object show in the comparison.
std::string surface(const std::string& name, int seed) {
  const std::string s = std::to_string(seed);
  return "GOCAD TSurf 1\nHEADER {\nname:" + name + "\n}\nTFACE\nVRTX 1 " + s + " 0 5\nVRTX 2 " + s +
         ".5 0 5\nVRTX 3 0 " + s + " 5\nVRTX 4 1 1 " + s + "\nTRGL 1 2 3\nTRGL 2 3 4\nEND\n";
}

constexpr const char* kBadIndex =
    "GOCAD TSurf 1\nHEADER {\nname:Broken\n}\nTFACE\nVRTX 1 0 0 0\nTRGL 1 2 3\nEND\n";
constexpr const char* kCutShort = "GOCAD TSurf 1\nHEADER {\nname:Cut\n";
// Written as USD, then refused by the OBJ writer: with `both` its USD file is already there.
constexpr const char* kSolid =
    "GOCAD TSolid 1\nHEADER {\nname:Block\n}\nTVOLUME\nVRTX 1 0 0 0\nVRTX 2 1 0 0\n"
    "VRTX 3 0 1 0\nVRTX 4 0 0 1\nTETRA 1 2 3 4\nEND\n";
// No TSurf, so both objects are converted; the line has no USD form.
constexpr const char* kPointsAndLine =
    "GOCAD VSet 1\nHEADER {\nname:Picks\n}\nSUBVSET\nVRTX 1 10 20 -30\nEND\n"
    "GOCAD PLine 1\nHEADER {\nname:Trace\n}\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nSEG 1 2\nEND\n";
// A point set of one point.
constexpr const char* kCollar = "GOCAD VSet 1\nHEADER {\nname:Collar\n}\nVRTX 1 3 4 5\nEND\n";
constexpr const char* kObjParts =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\no first\nf 1 2 3\no second\nf 2 3 4\n";

// Many small files in three layers, several multi-object files, an OBJ file of two objects, a
// file without extension and a GOCAD file without objects.
void write_tree(const fs::path& in) {
  for (const char* layer : {"Alpha", "Beta", "Gamma"}) {
    for (int i = 0; i < 14; ++i) {
      const std::string name = std::string(layer) + std::to_string(i);
      write_file(in / layer / (name + ".ts"), surface(name, i));
    }
  }
  std::string three;
  for (int i = 0; i < 3; ++i) three += surface("Part" + std::to_string(i), 100 + i);
  write_file(in / "Beta/Three.ts", three);
  write_file(in / "Beta/Nested/Deep.ts", surface("Deep", 7) + surface("Deeper", 8));
  write_file(in / "Gamma/Parts.obj", kObjParts);
  write_file(in / "Gamma/README", "notes\n");
  write_file(in / "Gamma/Empty.ts", "");
}

// A multi-object file whose second object fails while the others convert.
std::string second_of_three_fails() {
  return surface("Good0", 200) +
         "GOCAD TSurf 1\nHEADER {\nname:Bad1\n}\nTFACE\nVRTX 1 0 0 0\n"
         "TRGL 1 2 3\nEND\n" +
         surface("Good2", 202);
}

// Fails to load after two lines on standard output.
constexpr const char* kShortColourList = "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0\nf 1 2 3\n";

// A plain voxet: read, then refused by the OBJ writer.
void write_plain_voxet(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(kGolden / "plain_voxet_android/input/Volumes")) {
    fs::copy_file(entry.path(), folder / entry.path().filename());
  }
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  // Adds the case's own files to the common tree.
  void (*add)(const fs::path& in);
  int status;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"all_convert", {"--target-platform", "both"}, [](const fs::path&) {}, 0},
    {"parse_failure",
     {"--target-platform", "both"},
     [](const fs::path& in) { write_file(in / "Beta/Broken.ts", kBadIndex); },
     1},
    {"partial_output_stays",
     {"--target-platform", "both"},
     [](const fs::path& in) { write_file(in / "Alpha/Block.ts", kSolid); },
     1},
    {"writer_failure",
     {"--target-platform", "android"},
     [](const fs::path& in) { write_plain_voxet(in / "Beta"); },
     1},
    {"later_object_fails",
     {"--target-platform", "ios"},
     [](const fs::path& in) { write_file(in / "Gamma/Trio.ts", second_of_three_fails()); },
     1},
    {"keep_going_many_failures",
     {"--target-platform", "both", "--keep-going"},
     [](const fs::path& in) {
       write_file(in / "Alpha/Broken.ts", kBadIndex);
       write_file(in / "Alpha/Cut.ts", kCutShort);
       write_file(in / "Beta/Block.ts", kSolid);
       write_file(in / "Beta/Colours.obj", kShortColourList);
       write_file(in / "Gamma/Trio.ts", second_of_three_fails());
     },
     1},
    {"keep_going_writer_failures",
     {"--target-platform", "ios", "--keep-going"},
     [](const fs::path& in) {
       write_file(in / "Alpha/Mixed.ts", kPointsAndLine);
       write_file(in / "Gamma/Trio.ts", second_of_three_fails());
     },
     1},
    {"mesh_lines_lone_points",
     {"--mesh-lines"},
     [](const fs::path& in) {
       // Each point alone in its object takes the size of its layer, known only at the end.
       write_file(in / "Alpha/Picks.ts", kPointsAndLine);
       write_file(in / "Beta/Nested/Collar.ts", kCollar);
     },
     0},
    {"keep_going_lone_points",
     {"--mesh-lines", "--keep-going"},
     [](const fs::path& in) {
       write_file(in / "Alpha/Picks.ts", kPointsAndLine);
       write_file(in / "Alpha/Broken.ts", kBadIndex);
       write_file(in / "Gamma/Trio.ts", second_of_three_fails());
       write_file(in / "Gamma/Collar.ts", kCollar);
     },
     1},
    {"keep_going_voxet_android",
     {"--target-platform", "android", "--keep-going"},
     [](const fs::path& in) {
       write_plain_voxet(in / "Alpha");
       write_file(in / "Gamma/Block.ts", kSolid);
     },
     1},
};

// Relative path -> content of every file below `root`, folders included (as empty entries), so
// that a folder left behind shows too.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> entries;
  if (!fs::exists(root)) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = fs::relative(entry.path(), root).generic_string();
    entries[path] = entry.is_regular_file() ? read_file(entry.path()) : "<folder>";
  }
  return entries;
}

struct Outcome {
  RunResult run;
  std::map<std::string, std::string> files;
};

// Converts `in` into `<scratch>/out-j<jobs>`, with the log events of the readers and writers
// on standard error: their order counts too. The console text names only the input, which both
// runs share, so it compares as it is.
Outcome convert(const ScratchDir& scratch, const fs::path& in, std::vector<std::string> args,
                int jobs) {
  const fs::path out = scratch.path() / ("out-j" + std::to_string(jobs));
  args.insert(args.begin(), {"-i", in.string(), "-o", out.string(), "-j", std::to_string(jobs)});
  vantor::testing::RunOptions options;
  options.environment = {"VANTOR_LOG=info"};
  Outcome outcome{run_vantor(args, scratch.path(), options), {}};
  outcome.files = tree(out);
  return outcome;
}

void expect_same(const Outcome& sequential, const Outcome& parallel) {
  EXPECT_EQ(parallel.run.status, sequential.run.status);
  EXPECT_EQ(parallel.run.out, sequential.run.out);
  EXPECT_EQ(parallel.run.err, sequential.run.err);
  std::vector<std::string> names, parallel_names;
  for (const auto& [path, content] : sequential.files) names.push_back(path);
  for (const auto& [path, content] : parallel.files) parallel_names.push_back(path);
  ASSERT_EQ(parallel_names, names);
  for (const auto& [path, content] : sequential.files) {
    EXPECT_EQ(parallel.files.at(path), content) << "differs: " << path;
  }
}

class GeneratedTree : public ::testing::TestWithParam<Case> {};

TEST_P(GeneratedTree, SameOutputForOneAndFourThreads) {
  const Case& c = GetParam();
  ScratchDir scratch;
  const fs::path in = scratch.path() / "in";
  write_tree(in);
  c.add(in);
  const Outcome sequential = convert(scratch, in, c.args, 1);
  ASSERT_EQ(sequential.run.status, c.status) << sequential.run.err;
  expect_same(sequential, convert(scratch, in, c.args, 4));
}

INSTANTIATE_TEST_SUITE_P(Jobs, GeneratedTree, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

class GoldenTree : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTree, SameOutputForOneAndFourThreads) {
  const fs::path case_dir = kGolden / GetParam();
  ScratchDir scratch;
  const fs::path in = scratch.path() / "in";
  fs::copy(case_dir / "input", in, fs::copy_options::recursive);
  std::vector<std::string> args;
  std::istringstream lines(read_file(case_dir / "args"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) args.push_back(line);
  }
  expect_same(convert(scratch, in, args, 1), convert(scratch, in, args, 4));
}

INSTANTIATE_TEST_SUITE_P(Jobs, GoldenTree, ::testing::ValuesIn(golden_cases()),
                         [](const auto& test) { return test.param; });

}  // namespace
