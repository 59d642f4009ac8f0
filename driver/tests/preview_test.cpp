// --preview: the page's files and files.json beside the endpoint, as the page needs them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "preview/page_files.hpp"
#include "preview_page.hpp"
#include "run_vantor.hpp"

namespace {

namespace fs = std::filesystem;
using vantor::testing::read_file;
using vantor::testing::run_vantor;
using vantor::testing::ScratchDir;
using vantor::testing::write_file;

const std::string kSurface =
    "GOCAD TSurf 1\nHEADER {\nname:Top\n}\nTFACE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 0 1 0\n"
    "TRGL 1 2 3\nEND\n";
const std::string kLine =
    "GOCAD PLine 1\nHEADER {\nname:Trace\n}\nILINE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nSEG 1 2\nEND\n";

// The file names in each numbered folder, in folder order, each list sorted.
std::vector<std::set<std::string>> folder_files(const fs::path& endpoint) {
  std::vector<std::set<std::string>> folders;
  for (int n = 0; fs::exists(endpoint / "featurefiles/0" / std::to_string(n)); ++n) {
    std::set<std::string>& names = folders.emplace_back();
    for (const auto& entry :
         fs::directory_iterator(endpoint / "featurefiles/0" / std::to_string(n))) {
      names.insert(entry.path().filename().string());
    }
  }
  return folders;
}

// files.json read back, each list sorted (the page does not depend on their order).
std::vector<std::set<std::string>> listed_files(const fs::path& endpoint) {
  const auto list = nlohmann::json::parse(read_file(endpoint / "preview/files.json"));
  std::vector<std::set<std::string>> folders;
  for (const auto& names : list.at("featurefiles")) {
    folders.emplace_back(names.begin(), names.end());
  }
  return folders;
}

TEST(Preview, WritesThePageAndTheFilesOfEachFolder) {
  if (!vantor::preview_available()) GTEST_SKIP() << "built without the preview page";
  std::vector<std::string> file_lists;
  for (const char* jobs : {"1", "3"}) {
    ScratchDir dir;
    const auto result = run_vantor({"-i", (fs::path(VANTOR_SOURCE_DIR) / "examples").string(), "-o",
                                    "out", "--preview", "-j", jobs},
                                   dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    for (const vantor::preview::PageFile& file : vantor::preview::page_files()) {
      EXPECT_TRUE(read_file(dir.path() / "out/preview" / std::string(file.path)) == file.bytes)
          << file.path;
    }
    const auto folders = folder_files(dir.path() / "out");
    EXPECT_EQ(folders.size(), 5u);
    EXPECT_EQ(listed_files(dir.path() / "out"), folders) << "-j " << jobs;
    // The same list, in the same order, for every number of threads.
    file_lists.push_back(read_file(dir.path() / "out/preview/files.json"));
    // Folder 0's files first, by name (which object is folder 0 follows the listing order).
    std::string first = R"({"featurefiles":[[)";
    for (const std::string& name : folders.at(0)) first.append("\"").append(name).append("\",");
    first.back() = ']';
    EXPECT_TRUE(file_lists.back().starts_with(first + ",[")) << file_lists.back();
  }
  EXPECT_EQ(file_lists[0], file_lists[1]);
}

// A skipped object takes no folder: the list names the folders of the features and only them,
// and a file left from an earlier run in a folder is not listed.
TEST(Preview, ListsWhatThisRunWrote) {
  if (!vantor::preview_available()) GTEST_SKIP() << "built without the preview page";
  ScratchDir dir;
  write_file(dir.path() / "in/A/1.ts", kSurface);
  write_file(dir.path() / "in/A/2.ts", kLine);
  write_file(dir.path() / "in/A/3.ts", kSurface);
  write_file(dir.path() / "out/featurefiles/0/1/Old.usda", "#usda 1.0\n");
  const auto result =
      run_vantor({"-i", "in", "-o", "out", "--preview", "--target-platform", "ios", "--keep-going"},
                 dir.path());
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(read_file(dir.path() / "out/preview/files.json"),
            R"({"featurefiles":[["Top.usda"],["Top.usda"]]})");
}

TEST(Preview, EmptyEndpoint) {
  if (!vantor::preview_available()) GTEST_SKIP() << "built without the preview page";
  ScratchDir dir;
  fs::create_directories(dir.path() / "in");
  const auto result = run_vantor({"-i", "in", "-o", "out", "--preview"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(dir.path() / "out/preview/files.json"), R"({"featurefiles":[]})");
  EXPECT_TRUE(fs::exists(dir.path() / "out/preview/index.html"));
}

// legends.json is written only when there is something to describe, and a run without it
// removes the one an earlier run wrote (its images may be gone).
TEST(Preview, LegendsWrittenOnlyWhenGivenAndStaleOnesRemoved) {
  if (!vantor::preview_available()) GTEST_SKIP() << "built without the preview page";
  ScratchDir dir;
  const std::vector<std::vector<std::string>> files = {{"Box.usda", "Box.png"}};
  const std::string legends =
      R"({"0":{"property":"porosity","unit":"%","image":"Box.png","map":"viridis",)"
      R"("low":0.02,"high":0.31}})";
  ASSERT_TRUE(vantor::write_preview(dir.path(), files, legends).has_value());
  EXPECT_EQ(read_file(dir.path() / "preview/legends.json"), legends);
  EXPECT_EQ(read_file(dir.path() / "preview/files.json"),
            R"({"featurefiles":[["Box.usda","Box.png"]]})");
  // Replaced as a whole by the next coloured run.
  const std::string shorter =
      R"({"0":{"property":"z","unit":"","image":"Box.png","low":0,"high":1}})";
  ASSERT_TRUE(vantor::write_preview(dir.path(), files, shorter).has_value());
  EXPECT_EQ(read_file(dir.path() / "preview/legends.json"), shorter);
  ASSERT_TRUE(vantor::write_preview(dir.path(), {{"Box.usda"}}).has_value());
  EXPECT_FALSE(fs::exists(dir.path() / "preview/legends.json"));
  EXPECT_TRUE(fs::exists(dir.path() / "preview/index.html"));
  EXPECT_EQ(read_file(dir.path() / "preview/files.json"), R"({"featurefiles":[["Box.usda"]]})");
  // Nothing to remove is no error.
  EXPECT_TRUE(vantor::write_preview(dir.path(), {{"Box.usda"}}, "").has_value());
  EXPECT_FALSE(fs::exists(dir.path() / "preview/legends.json"));
}

// An uncoloured run over an endpoint of a coloured one leaves no legends behind.
TEST(Preview, UncolouredRunRemovesEarlierLegends) {
  if (!vantor::preview_available()) GTEST_SKIP() << "built without the preview page";
  ScratchDir dir;
  write_file(dir.path() / "in/A/1.ts", kSurface);
  write_file(dir.path() / "out/preview/legends.json", R"({"0":{"property":"z"}})");
  const auto result =
      run_vantor({"-i", "in", "-o", "out", "--preview", "--target-platform", "ios"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out/preview/legends.json"));
  EXPECT_EQ(read_file(dir.path() / "out/preview/files.json"), R"({"featurefiles":[["Top.usda"]]})");
}

TEST(Preview, NotAskedNotWritten) {
  ScratchDir dir;
  write_file(dir.path() / "in/A/1.ts", kSurface);
  const auto result = run_vantor({"-i", "in", "-o", "out"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out/preview"));
}

// A vantor built without the page says so before converting anything.
TEST(Preview, WithoutThePageTheRunFailsAtOnce) {
  if (vantor::preview_available()) GTEST_SKIP() << "built with the preview page";
  ScratchDir dir;
  write_file(dir.path() / "in/A/1.ts", kSurface);
  const auto result = run_vantor({"-i", "in", "-o", "out", "--preview"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Error: \"This vantor was built without the preview page (three.js was not "
            "installed)\"\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

}  // namespace
