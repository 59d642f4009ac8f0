// End-to-end runs of the built binary over small folder trees (no convertible files).

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "posix_only.hpp"
#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

// The tests compare the whole standard output, so these texts must match the program's messages
// byte for byte, line ends included.
constexpr const char* kStart = "Starting conversion process ...\n";
constexpr const char* kDoneZero = "Successfully converted 0 geometries and wrote JSON file.\n";
// The second "in" is the folder name given with -i, so these two messages only fit runs whose
// input folder is called "in".
constexpr const char* kNoLayerFolder =
    "No layer folder in in: models are read from its sub-folders\n";
constexpr const char* kNoModelFile =
    "No model file found in in (files ending in .ts, .gp or .obj; --all-gocad-extensions adds "
    ".pl, .vs, .so, .vo, .sg, .ml and .wl)\n";

// The arguments are pasted into the JSON text without escaping, so a name with quotes, backslashes
// or control characters must be passed in its escaped form. The result is compared as text, which
// makes key order and the absence of spaces part of the expectation.
std::string layer(const std::string& name, const std::string& class_type,
                  const std::string& parent) {
  return R"({"abbr":")" + name + R"(","classType":")" + class_type + R"(","name":")" + name +
         R"(","objectProps":[],"parent":")" + parent + R"(","parentName":"","shapeType":"any"})";
}

std::string description(const std::vector<std::string>& features) {
  std::string text = R"({"data":[)";
  // The comma goes before each feature but the first; an empty list gives
  // {"data":[],"success":true}.
  for (std::size_t i = 0; i < features.size(); ++i) text += (i ? "," : "") + features[i];
  return text + R"(],"success":true})";
}

// Names of the entries of `folder` in the order the platform lists them.
std::vector<std::string> listing_order(const fs::path& folder) {
  std::vector<std::string> names;
  // The order of directory_iterator is unspecified and is deliberately left unsorted: tests use it
  // to predict the order in which the program meets the same entries.
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(Walk, EmptyInputGivesAnEmptyDescription) {
  ScratchDir dir;
  fs::create_directory(dir.path() / "in");
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string(kStart) + kNoLayerFolder + kDoneZero);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir.path() / "out/api/features"), R"({"data":[],"success":true})");
  // Exact equality also shows that the run leaves nothing else in out/api.
  EXPECT_EQ(listing_order(dir.path() / "out/api"), std::vector<std::string>{"features"});
}

TEST(Walk, FilesDirectlyInTheInputFolderAreIgnored) {
  ScratchDir dir;
  // Two of these names carry a model extension and two have none. The exact output check below
  // shows that neither sort is converted or reported at this level, unlike in a sub-folder.
  for (const char* name : {"top.ts", "top.obj", "README", ".obj"}) {
    write_file(dir.path() / "in" / name, "not a model");
  }
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string(kStart) + kNoLayerFolder + kDoneZero);
  EXPECT_EQ(read_file(dir.path() / "out/api/features"), R"({"data":[],"success":true})");
}

TEST(Walk, NestedFoldersGiveLayersInStackOrder) {
  ScratchDir dir;
  // B stays empty, so C and D follow the two roots in the same order whichever root the platform
  // lists first.
  fs::create_directories(dir.path() / "in/A/C/D");
  fs::create_directories(dir.path() / "in/B");
  const auto result = run_vantor({"-i", "in/", "-o", "out"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  // A and B are recorded as the input folder is read; then the later found one is entered.
  const auto roots = listing_order(dir.path() / "in");
  // ASSERT rather than EXPECT, because roots[0] and roots[1] are indexed next.
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(read_file(dir.path() / "out/api/features"),
            description({layer(roots[0], "modelElementRoot", "0"),
                         layer(roots[1], "modelElementRoot", "0"), layer("C", "modelElement", "A"),
                         layer("D", "modelElement", "C")}));
}

TEST(Walk, NamesNeedingJsonEscapes) {
  VANTOR_POSIX_ONLY("quotes, backslashes and control characters in folder names");
  ScratchDir dir;
  // The slash splits this into two nested folders, and it also ends the \x1f escape, which would
  // otherwise take in any hex digits after it.
  const std::string name = "q\"b\\s\tt\x1f/\xC3\xA9";  // ends in a folder "\xC3\xA9"
  fs::create_directories(dir.path() / "in" / name);
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(dir.path() / "out/api/features"),
            description({layer(R"(q\"b\\s\tt\u001f)", "modelElementRoot", "0"),
                         layer("\xC3\xA9", "modelElement", R"(q\"b\\s\tt\u001f)")}));
}

TEST(Walk, ExtensionRulesInASubFolder) {
  ScratchDir dir;
  // "model.TS" shows that the extension match is case-sensitive, since the run still reports no
  // model file. ".obj" counts as a name without an extension, while "notes.txt" and "a.tar.gz" are
  // skipped without a message.
  for (const char* name : {"model.TS", "notes.txt", "README", "trailing.", ".obj", "a.tar.gz"}) {
    write_file(dir.path() / "in/A" / name, "x");
  }
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> messages;
  // Messages are expected in listing order. Where "trailing." keeps its dot, it matches none of
  // the names below and so no message is expected for it.
  for (const auto& name : listing_order(dir.path() / "in/A")) {
    // Windows drops a name's trailing dot: "trailing." is stored as "trailing".
    if (name == "README" || name == ".obj" || name == "trailing") {
      messages.push_back("Can't identify file without extension: in/A/" + name + "\n");
    }
  }
  std::string expected = kStart;
  for (const auto& m : messages) expected += m;
  EXPECT_EQ(result.out, expected + kNoModelFile + kDoneZero);
}

TEST(Walk, OutputFolderInsideTheInputIsNeitherWalkedNorListed) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "in/A");
  const std::string expected = description({layer("A", "modelElementRoot", "0")});
  const std::string absolute_out = (dir.path() / "in/out").string();
  // Three spellings of one folder: relative, with "./" and a trailing slash, and absolute. A plain
  // text comparison with the walked path would miss some of them, and "out" and "api" would then
  // appear as layers.
  for (const std::string& out : {std::string("in/out"), std::string("./in/out/"), absolute_out}) {
    // The second and later runs find the output of the first one in place.
    const auto result = run_vantor({"-i", "in", "-o", out}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(dir.path() / "in/out/api/features"), expected) << out;
  }
}

TEST(Walk, OutputFolderEqualToTheInputKeepsItsOwnFoldersOut) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "models/A");
  fs::create_directories(dir.path() / "models/featurefiles/0/0");  // as a converted file leaves it
  // The first run meets only the prepared featurefiles folder; the second also finds the api
  // folder the first one wrote. Neither may become a layer.
  for (int run = 0; run < 2; ++run) {
    const auto result = run_vantor({"-i", "models", "-o", "models"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(dir.path() / "models/api/features"),
              description({layer("A", "modelElementRoot", "0")}));
  }
}

TEST(Walk, WideTreeNeedsFewOpenFiles) {
  VANTOR_POSIX_ONLY("a lower limit on open files (ulimit -n)");
  ScratchDir dir;
  for (int i = 0; i < 300; ++i) fs::create_directories(dir.path() / "in/A" / std::to_string(i));
  // With 300 sibling folders and a limit of 32, a walk that kept one handle open per pending
  // folder would run out.
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path(), {.max_open_files = 32});
  EXPECT_EQ(result.status, 0) << result.err;
  // 301 is A plus its 300 sub-folders.
  EXPECT_EQ(nlohmann::json::parse(read_file(dir.path() / "out/api/features"))["data"].size(), 301u);
}

TEST(Walk, LinkToAFolderCountsAsAFile) {
  VANTOR_POSIX_ONLY("symbolic links, which Windows lets only administrators make");
  ScratchDir dir;
  fs::create_directories(dir.path() / "in/A");
  fs::create_directories(dir.path() / "elsewhere/Hidden");
  // A relative link target is resolved from the folder holding the link, so from in/A two steps up
  // lead to the scratch folder.
  fs::create_directory_symlink("../../elsewhere", dir.path() / "in/A/linked");
  fs::create_directory_symlink("../../elsewhere", dir.path() / "in/A/linked.txt");
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  // As a file, "linked" lacks an extension and is reported, while "linked.txt" is skipped
  // silently. Hidden must not show up as a layer below either.
  EXPECT_EQ(result.out, std::string(kStart) +
                            "Can't identify file without extension: in/A/linked\n" + kNoModelFile +
                            kDoneZero);
  EXPECT_EQ(read_file(dir.path() / "out/api/features"),
            description({layer("A", "modelElementRoot", "0")}));
}

TEST(Walk, NameThatIsNotUtf8EndsTheRun) {
  // A name no UTF-8 can carry: ill-formed bytes on POSIX, an unpaired surrogate on Windows.
#if defined(_WIN32)
  const fs::path bad = L"caf\xD800";
#else
  // E9 opens a three-byte UTF-8 sequence, but no continuation bytes follow.
  const fs::path bad = "caf\xE9";
#endif
  ScratchDir dir;
  std::error_code ec;
  // The error_code overload does not throw on a file system error, so a refused name leads to the
  // skip below.
  fs::create_directories(dir.path() / "in/A" / bad, ec);
  // NTFS keeps such a name; wine's folders live on a Linux file system, which holds UTF-8 only.
  if (ec) GTEST_SKIP() << "the file system cannot hold a name that is not valid text";
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kStart);
  // EF BF BD is U+FFFD, the replacement character, standing in for the part that cannot be
  // converted.
  EXPECT_EQ(result.err, "Error: \"Path is not valid UTF-8 text: in/A/caf\xEF\xBF\xBD\"\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out/api/features"));

  // A file that would be skipped anyway needs no text form.
  fs::remove(dir.path() / "in/A" / bad);
  // concat changes the path in place, so it works on a copy of the const name.
  fs::path skipped = bad;
  write_file(dir.path() / "in/A" / skipped.concat(".txt"), "x");
  EXPECT_EQ(run_vantor({"-i", "in", "-o", "out"}, dir.path()).status, 0);
}

TEST(Walk, UnreadableSubFolderEndsTheRunWithThePlatformText) {
  VANTOR_POSIX_ONLY("POSIX permissions");
  // Root can list the folder despite its mode, so the expected failure would not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ScratchDir dir;
  fs::create_directories(dir.path() / "in/A/locked");
  fs::permissions(dir.path() / "in/A/locked", fs::perms::none);
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  // Access is restored before the checks, so the folder can be opened again whatever their
  // outcome.
  fs::permissions(dir.path() / "in/A/locked", fs::perms::owner_all);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Error: \"Permission denied\"\n");
}

TEST(Walk, DescriptionIsValidJsonForTheViewer) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "in/A/B");
  ASSERT_EQ(run_vantor({"-i", "in", "-o", "out"}, dir.path()).status, 0);
  // parse throws on malformed text, which fails the test; the other tests compare text and never
  // prove that it is valid JSON.
  const auto document = nlohmann::json::parse(read_file(dir.path() / "out/api/features"));
  EXPECT_EQ(document.size(), 2u);
  EXPECT_EQ(document["success"], true);
  EXPECT_EQ(document["data"].size(), 2u);
}

}  // namespace
