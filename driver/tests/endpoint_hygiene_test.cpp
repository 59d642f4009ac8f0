// End-to-end runs around what a run finds and leaves: the files of an earlier run (--clean and
// the stale-endpoint line), an input that holds nothing to read, objects without geometry,
// nameless objects and the preview page opened without a server.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "posix_only.hpp"
#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::feature_ids;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::RunOptions;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

// A single triangle named Top. The text is a complete object, so it can also be appended to
// another one to make a file of two objects (see ObjectsWithoutGeometryAreNamed).
constexpr const char* kSurface =
    "GOCAD TSurf 1\nHEADER {\nname:Top\n}\nTFACE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 0 1 0\n"
    "TRGL 1 2 3\nEND\n";

constexpr const char* kStaleLine =
    "Output folder out already holds an endpoint: files of earlier runs stay beside the new ones "
    "(--clean removes them first)\n";

// Every entry under `root` (links not followed) with what it is: a file's bytes, a link's
// target, or "folder".
std::map<std::string, std::string> tree(const fs::path& root) {
  // Sorted by relative path, so two trees can be compared with == whatever order the file system
  // lists them in. A missing root gives an empty map.
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = fs::relative(it->path(), root).generic_string();
    // Links must be tested first: is_directory follows them, so a link to a folder would be noted
    // as "folder" and its target lost.
    if (it->is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(it->path()).generic_string();
    } else if (it->is_directory()) {
      entries[name] = "folder";
    } else {
      entries[name] = read_file(it->path());
    }
  }
  return entries;
}

// The files of every numbered folder of an endpoint, by folder.
std::map<std::string, std::vector<std::string>> object_files(const fs::path& endpoint) {
  std::map<std::string, std::vector<std::string>> files;
  // Throws when featurefiles/0 does not exist, which fails the calling test.
  for (const auto& folder : fs::directory_iterator(endpoint / "featurefiles/0")) {
    // Taking the reference creates the entry, so a numbered folder without files still counts in
    // the size of the map.
    auto& names = files[folder.path().filename().string()];
    for (const auto& file : fs::directory_iterator(folder.path())) {
      names.push_back(file.path().filename().string());
    }
    // Directory order is unspecified; sorting lets the lists be compared with fixed ones.
    std::sort(names.begin(), names.end());
  }
  return files;
}

// One endpoint goes through a first run, a second run on top of it and three cleaning runs. The
// file set of the first run is the yardstick for what each cleaning run must leave.
TEST(EndpointHygiene, CleanLeavesOneSetOfFilesAndKeepsTheRest) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Top.ts", kSurface);
  // Beside the endpoint: files of the user that --clean must not touch.
  write_file(dir.path() / "out/README.txt", "served with nginx\n");
  write_file(dir.path() / "out/photos/site.jpg", "jpeg");

  // Only this run asks for the preview, so out/preview exists for the first --clean to remove and
  // must stay absent afterwards.
  auto first = run_vantor({"-i", "in", "-o", "out", "--preview"}, dir.path());
  ASSERT_EQ(first.status, 0) << first.err;
  const auto fresh = object_files(dir.path() / "out");
  EXPECT_EQ(fresh.at("0"), (std::vector<std::string>{"Top.usda", "Top_1.obj", "Top_2.mtl"}));

  // A second run without --clean says that the earlier files stay, and leaves a second set.
  auto again = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  ASSERT_EQ(again.status, 0) << again.err;
  // rfind with position 0 can match only at the start, so the stale line has to come before the
  // conversion begins.
  EXPECT_EQ(again.out.rfind(std::string(kStaleLine) + "Starting conversion process ...\n", 0), 0u)
      << again.out;
  // Three files of the first run plus three of the second, which got names of their own instead of
  // overwriting.
  EXPECT_EQ(object_files(dir.path() / "out").at("0").size(), 6u);

  // Three spellings of the same folder; the message repeats the spelling given. The first pass
  // clears both earlier sets, the later ones clear what the pass before them wrote.
  for (const char* output : {"out", "out/", "./out"}) {
    SCOPED_TRACE(output);
    auto clean = run_vantor({"-i", "in", "-o", output, "--clean"}, dir.path());
    ASSERT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, "Removed the previous endpoint in " + std::string(output) +
                             "\nStarting conversion process ...\n"
                             "Successfully converted 1 geometries and wrote JSON file.\n");
    // Equal names, not just an equal count: the earlier files must be gone before new names are
    // chosen, or the new ones would be numbered past them.
    EXPECT_EQ(object_files(dir.path() / "out"), fresh);
    EXPECT_FALSE(fs::exists(dir.path() / "out/preview"));
    EXPECT_EQ(read_file(dir.path() / "out/README.txt"), "served with nginx\n");
    EXPECT_EQ(read_file(dir.path() / "out/photos/site.jpg"), "jpeg");
  }
}

// A folder that is missing or empty is neither refused nor reported as removed, so --clean can be
// given on a first run too.
TEST(EndpointHygiene, NothingToCleanGivesNoLine) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Top.ts", kSurface);
  fs::create_directories(dir.path() / "empty");
  const std::string converted =
      "Starting conversion process ...\nSuccessfully converted 1 geometries and wrote JSON file.\n";
  for (const char* output : {"missing", "empty"}) {
    SCOPED_TRACE(output);
    auto run = run_vantor({"-i", "in", "-o", output, "--clean"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, converted);
  }
}

// A --clean run that must be refused before anything is removed or written.
struct Refusal {
  const char* name;
  // Makes the folders under the scratch folder; `in` holds one layer with a surface.
  void (*setup)(const fs::path& root);
  // Given without --clean, which the loop appends.
  std::vector<std::string> args;
  // "{root}" stands for the scratch folder, as the fake home folder is given.
  std::string message;
  // Set for the cases whose setup makes symbolic links.
  bool posix_only = false;
};

TEST(EndpointHygiene, CleanIsRefusedWhereItCouldRemoveOtherData) {
  const std::vector<Refusal> cases = {
      {"a folder of other files",
       [](const fs::path& root) {
         write_file(root / "docs/report.txt", "mine");
         // A preview folder alone does not mark an endpoint, though --clean would remove one: here
         // it is the user's own page.
         write_file(root / "docs/preview/index.html", "my page");
       },
       {"-i", "in", "-o", "docs"},
       "--clean refused: docs does not look like an endpoint (no api/features or featurefiles/)"},
      {"a link to an endpoint",
       [](const fs::path& root) {
         // The trailing slash in "out/" makes the system resolve the link to its target, so the
         // link is noticed only if the slash is dropped before looking.
         write_file(root / "real/api/features", "{}");
         fs::create_directory_symlink("real", root / "out");
       },
       {"-i", "in", "-o", "out/"},
       "--clean refused: out/ is a link; give the folder it points to",
       true},
      {"the input folder",
       [](const fs::path& root) {
         // Makes the input folder pass as an endpoint, so that the refusal has to come from it
         // being the input.
         write_file(root / "in/api/features", "{}");
         write_file(root / "in/preview/Layer.ts", kSurface);
       },
       {"-i", "in", "-o", "in"},
       "--clean refused: in is the input folder"},
      {"the input folder, named otherwise",
       [](const fs::path& root) { write_file(root / "in/api/features", "{}"); },
       {"-i", "in", "-o", "./in/"},
       "--clean refused: ./in/ is the input folder"},
      {"the input inside featurefiles",
       [](const fs::path& root) {
         write_file(root / "out/api/features", "{}");
         write_file(root / "out/featurefiles/models/Layer/Top.ts", kSurface);
       },
       {"-i", "out/featurefiles/models", "-o", "out"},
       "--clean refused: the input folder out/featurefiles/models lies inside out/featurefiles, "
       "which it would remove"},
      {"the input inside preview, through a link",
       [](const fs::path& root) {
         // The input path "models" looks unrelated to out; only with the link resolved does it
         // turn out to lie in a folder that would be removed.
         write_file(root / "out/api/features", "{}");
         write_file(root / "out/preview/models/Layer/Top.ts", kSurface);
         fs::create_directory_symlink("out/preview/models", root / "models");
       },
       {"-i", "models", "-o", "out"},
       "--clean refused: the input folder models lies inside out/preview, which it would remove",
       true},
      {"the home folder",
       [](const fs::path& root) {
         write_file(root / "home/api/features", "{}");
         write_file(root / "home/letters/a.txt", "dear");
       },
       {"-i", "in", "-o", "home"},
       "--clean refused: home is the home folder"},
      {"the home folder inside api",
       [](const fs::path& root) {
         // There is no api/features here: featurefiles/ alone is enough for the folder to count as
         // an endpoint, and the check of the home folder is reached.
         write_file(root / "out/featurefiles/0/0/Top.usda", "usd");
         write_file(root / "out/api/home/notes.txt", "mine");
       },
       {"-i", "in", "-o", "out"},
       "--clean refused: the home folder {root}/out/api/home lies inside out/api, which it "
       "would remove"},
  };
  for (const Refusal& refusal : cases) {
    SCOPED_TRACE(refusal.name);
#if defined(_WIN32)
    if (refusal.posix_only) continue;  // symbolic links need administrators there
#endif
    ScratchDir dir;
    write_file(dir.path() / "in/Layer/Top.ts", kSurface);
    refusal.setup(dir.path());
    // Asked after setup, because only the last case creates out/api/home; the others get "home"
    // under the scratch folder, which need not exist.
    const bool home_in_api = fs::exists(dir.path() / "out/api/home");
    const fs::path home = dir.path() / (home_in_api ? "out/api/home" : "home");
    // HOME is the usual variable on POSIX and USERPROFILE on Windows; setting both keeps the real
    // home folder out of the test.
    const RunOptions options{
        .environment = {"HOME=" + home.string(), "USERPROFILE=" + home.string()}};
    // Taken once the setup is complete and before the run, so any difference later comes from the
    // run.
    const auto before = tree(dir.path());
    std::vector<std::string> args = refusal.args;
    args.push_back("--clean");
    auto run = run_vantor(args, dir.path(), options);
    EXPECT_EQ(run.status, 1);
    // Not even the "Starting conversion process" line: the refusal comes before the conversion.
    EXPECT_EQ(run.out, "");
    std::string message = refusal.message;
    // 6 is the length of "{root}". The path is put in with forward slashes, as the message is
    // expected to show it.
    if (const std::size_t root = message.find("{root}"); root != std::string::npos) {
      message.replace(root, 6, dir.path().generic_string());
    }
    EXPECT_EQ(run.err, "Error: \"" + message + "\"\n");
    EXPECT_EQ(tree(dir.path()), before);
  }
}

// The exact text matters: a root folder without endpoint files could also be refused as not
// looking like an endpoint, and that answer would fail here.
TEST(EndpointHygiene, CleanRefusesTheRootFolder) {
  VANTOR_POSIX_ONLY("the root folder is /");
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Top.ts", kSurface);
  auto run = run_vantor({"-i", "in", "-o", "/", "--clean"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Error: \"--clean refused: / is the root folder\"\n");
}

TEST(EndpointHygiene, CleanRemovesLinksAsLinks) {
  VANTOR_POSIX_ONLY("symbolic links need administrators on Windows");
  // Each endpoint folder, or a link inside one, points to a folder of the user: the link goes,
  // what it points to stays as it was.
  const std::vector<std::pair<const char*, const char*>> links = {
      {"out/featurefiles", "../user"},
      {"out/api", "../user"},
      {"out/preview", "../user"},
      {"out/featurefiles/0/7", "../../../user"},
  };
  for (const auto& [link, target] : links) {
    SCOPED_TRACE(link);
    ScratchDir dir;
    write_file(dir.path() / "in/Layer/Top.ts", kSurface);
    // The user folder mirrors the endpoint's layout: reached through out/api this is api/features,
    // and through out/featurefiles the model below is 0/0/Top.usda. A run that wrote through the
    // link would hit them.
    write_file(dir.path() / "user/features", "my features");
    write_file(dir.path() / "user/0/0/Top.usda", "my model");
    write_file(dir.path() / "out/api/features", "{}");
    fs::create_directories(dir.path() / "out/featurefiles/0");
    // Makes room for the link, which cannot be created over an existing entry. Where nothing is
    // there yet, as with out/preview, this does nothing.
    fs::remove_all(dir.path() / link);
    // A relative target counts from the folder that holds the link: from out/featurefiles/0,
    // "../../../user" climbs to the scratch folder and then enters user.
    fs::create_directory_symlink(target, dir.path() / link);
    const auto user = tree(dir.path() / "user");

    auto run = run_vantor({"-i", "in", "-o", "out", "--clean"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("Removed the previous endpoint in out\n", 0), 0u) << run.out;
    EXPECT_EQ(tree(dir.path() / "user"), user);
    // Also holds when the path is simply gone, as out/preview and folder 7 are after a run that
    // writes one object and no preview.
    EXPECT_FALSE(fs::is_symlink(dir.path() / link));
    // Just folder 0 of the new run; a surviving 7 would make it two.
    EXPECT_EQ(object_files(dir.path() / "out").size(), 1u);
  }
}

// Finding nothing to convert is not an error: the run exits with 0, explains itself in one line
// and still reports the JSON file.
TEST(EndpointHygiene, NothingFoundLines) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> options;
    std::string line;
  };

  // Closes the bracket that the expected lines leave open. The hint belongs only to runs without
  // --all-gocad-extensions; with the option, the longer list of endings takes its place.
  const std::string more = "; --all-gocad-extensions adds .pl, .vs, .so, .vo, .sg, .ml and .wl)\n";
  const std::vector<Case> cases = {
      {"an empty input folder",
       {},
       {},
       "No layer folder in in: models are read from its sub-folders\n"},
      {"models directly in the input folder",
       {{"in/Top.ts", kSurface}},
       {},
       "No layer folder in in: models are read from its sub-folders\n"},
      {"layers without models",
       {{"in/Layer/notes.txt", "x"}, {"in/Layer/Deep/Top.TS", kSurface}},
       {},
       "No model file found in in (files ending in .ts, .gp or .obj" + more},
      {"GOCAD files read only on request",
       {{"in/Layer/Well.pl", "x"}},
       {},
       "No model file found in in (files ending in .ts, .gp or .obj" + more},
      {"nothing even with every GOCAD extension",
       {{"in/Layer/notes.txt", "x"}},
       {"--all-gocad-extensions"},
       "No model file found in in (files ending in .ts, .gp, .pl, .vs, .so, .vo, .sg, .ml, .wl "
       "or .obj)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // Needed for the first case, which writes no files and would otherwise have no input folder at
    // all.
    fs::create_directories(dir.path() / "in");
    for (const auto& [path, text] : c.files) write_file(dir.path() / path, text);
    std::vector<std::string> args = {"-i", "in", "-o", "out"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto run = run_vantor(args, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Starting conversion process ...\n" + c.line +
                           "Successfully converted 0 geometries and wrote JSON file.\n");
  }
}

// An OBJ object without faces is dropped, while a GOCAD surface without triangles is written empty
// and stays a feature. Both are reported by file and object name.
TEST(EndpointHygiene, ObjectsWithoutGeometryAreNamed) {
  const fs::path cornell = fs::path(VANTOR_SHARED_DIR) / "corpus/tinyobjloader/cornell_box.obj";
  if (!fs::exists(cornell)) GTEST_SKIP() << "no shared corpus";
  ScratchDir dir;
  fs::create_directories(dir.path() / "in/Room");
  fs::copy_file(cornell, dir.path() / "in/Room/cornell_box.obj");
  // The path is copied first because replace_extension changes the path it is called on.
  fs::copy_file(fs::path(cornell).replace_extension("mtl"), dir.path() / "in/Room/cornell_box.mtl");
  // The vertices of an object without faces that a later object uses are not lost: no line.
  write_file(dir.path() / "in/Shared/shared.obj",
             "g default\nv 0 0 0\nv 1 0 0\nv 0 1 0\ng faces\nf 1 2 3\n");
  // Two objects in one file: the empty surface "Nothing", then the triangle. Only the first may be
  // reported.
  write_file(dir.path() / "in/Surfaces/empty.ts",
             "GOCAD TSurf 1\nHEADER {\nname:Nothing\n}\nTFACE\nEND\n" + std::string(kSurface));
  // The lines must be the same with one job and with two. Each pass has an output folder of its
  // own, so neither finds files of the other.
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    auto run = run_vantor({"-i", "in", "-o", std::string("out") + jobs, "-j", jobs}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("No geometry in in/Room/cornell_box.obj (front_wall), not converted\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("No geometry in in/Surfaces/empty.ts (Nothing), written empty\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("shared.obj"), std::string::npos) << run.out;
    // The lines name these two objects and no other; the empty surface is still a feature.
    std::size_t lines = 0;
    // Moving on by one character keeps the search from finding the same line again.
    for (std::size_t at = run.out.find("No geometry"); at != std::string::npos;
         at = run.out.find("No geometry", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, 2u);
    std::map<std::string, int> names;
    for (const auto& [id, name] :
         feature_ids(read_file(dir.path() / ("out" + std::string(jobs)) / "api/features"))) {
      ++names[name];
    }
    EXPECT_EQ(names.count("front_wall"), 0u);
    EXPECT_EQ(names.count("Nothing"), 1u);
  }
}

// A nameless object is called after its file and its position there: the first is "mnt", the
// second "mnt_2". Positions count skipped objects too, so the surface keeps "mnt_2" when the line
// before it is left out.
TEST(EndpointHygiene, NamelessObjectsKeepTheirNameWhateverTheOptions) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/mnt.ts",
             "GOCAD PLine 1\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nSEG 1 2\nEND\n"
             "GOCAD TSurf 1\nTFACE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 0 1 0\nTRGL 1 2 3\nEND\n");
  const auto names = [&](std::vector<std::string> options) {
    // Both calls share one output folder, so --clean keeps the first from leaving files for the
    // second. The android platform is chosen because lines are converted for it; otherwise
    // --all-objects would meet a refusal at the PLine.
    std::vector<std::string> args = {"-i",     "in", "-o", "out", "--clean", "--target-platform",
                                     "android"};
    args.insert(args.end(), options.begin(), options.end());
    auto run = run_vantor(args, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> listed;
    for (const auto& [id, name] : feature_ids(read_file(dir.path() / "out/api/features"))) {
      listed.push_back(name);
    }
    return listed;
  };
  EXPECT_EQ(names({}), (std::vector<std::string>{"mnt_2"}));
  EXPECT_EQ(names({"--all-objects"}), (std::vector<std::string>{"mnt", "mnt_2"}));
}

TEST(EndpointHygiene, PreviewWithoutServerSaysHowToOpenIt) {
  ScratchDir dir;
  write_file(dir.path() / "in/Layer/Top.ts", kSurface);
  auto plain = run_vantor({"-i", "in", "-o", "plain"}, dir.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("Preview"), std::string::npos);
  auto preview = run_vantor({"-i", "in", "-o", "page", "--preview"}, dir.path());
  // A build without the preview page fails the run with a message about it, which skips the test;
  // a failure for another reason goes on to the assertion below.
  if (preview.status != 0 && preview.err.find("preview") != std::string::npos) {
    GTEST_SKIP() << "built without the preview page";
  }
  ASSERT_EQ(preview.status, 0) << preview.err;
  // The whole output is compared, so the advice has to come last, after the JSON file is reported.
  EXPECT_EQ(preview.out,
            "Starting conversion process ...\n"
            "Successfully converted 1 geometries and wrote JSON file.\n"
            "Preview written to page/preview/index.html: it loads the endpoint over HTTP, so open "
            "it through a web server (--start-server serves it)\n");
  EXPECT_TRUE(fs::exists(dir.path() / "page/preview/index.html"));
}

}  // namespace
