#include "helper/file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "helper/helper_error.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vantor::helper::file;

fs::path fresh_dir(const std::string& name) {
  fs::path dir =
      fs::temp_directory_path() / ("vantor_file_test_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

TEST(SanitizeFileName, ReplacesEveryOtherCharacter) {
  struct Case {
    std::string name;
    std::string sanitized;
  };

  const Case cases[] = {
      {"Top surface (rev 2)/3", "Top_surface__rev_2__3"},
      {"a.b-c+d", "a.b-c+d"},
      {"@[x]_", "@[x]_"},
      {"\xC3\xA4\xC3\xB6\xE2\x82\xAC\xF0\x9F\x98\x80", "____"},  // one '_' per character
      {"", ""},
      {"a:b\\c", "a_b_c"},
      // Bytes that are not UTF-8: each ill-formed run counts as one character.
      {"a\xFF"
       "b",
       "a_b"},
      {"a\xF0\x9F\x98"
       "b",
       "a_b"},
      {"a\xC0\xAF"
       "b",
       "a__b"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_file_name(c.name), c.sanitized) << c.name;
}

std::string name_of(const vantor::helper::Result<fs::path>& p) {
  return p ? p->filename().string() : "error: " + p.error().display();
}

TEST(UniqueFilePath, CountsPerStemAcrossExtensions) {
  const fs::path dir = fresh_dir("counts");
  EXPECT_EQ(name_of(unique_file_path(dir, std::nullopt, "Horizon", "usda")), "Horizon.usda");
  EXPECT_EQ(name_of(unique_file_path(dir, std::nullopt, "Horizon", "usda")), "Horizon_1.usda");
  EXPECT_EQ(name_of(unique_file_path(dir, std::nullopt, "Horizon", "usda")), "Horizon_2.usda");
  EXPECT_EQ(name_of(unique_file_path(dir, std::nullopt, "Horizon", "obj")), "Horizon_3.obj");
  EXPECT_TRUE(fs::is_directory(dir));
  // Names that sanitise alike share one counter.
  EXPECT_EQ(name_of(unique_file_path(dir, std::nullopt, "Fault A", "obj")), "Fault_A.obj");
  EXPECT_EQ(name_of(unique_file_path(dir, std::nullopt, "Fault?A", "obj")), "Fault_A_1.obj");
  fs::remove_all(dir);
}

TEST(UniqueFilePath, NeverOverwritesExistingFiles) {
  const fs::path dir = fresh_dir("existing");
  fs::create_directories(dir);
  std::ofstream(dir / "Horizon.usda") << "x";
  std::ofstream(dir / "Horizon_2.usda") << "x";
  EXPECT_EQ(name_of(unique_file_path(dir, std::nullopt, "Horizon", "usda")), "Horizon_1.usda");
  // Horizon_2 appeared before the process asked: it is skipped too.
  EXPECT_EQ(name_of(unique_file_path(dir, std::nullopt, "Horizon", "usda")), "Horizon_3.usda");
  // Created behind the registry's back after the first search.
  std::ofstream(dir / "Horizon_4.usda") << "x";
  EXPECT_EQ(name_of(unique_file_path(dir, std::nullopt, "Horizon", "usda")), "Horizon_5.usda");
  fs::remove_all(dir);
}

TEST(UniqueFilePath, ForgottenFolderHandsOutItsNamesAgain) {
  const fs::path dir = fresh_dir("forget");
  const fs::path kept = dir / "3";
  const fs::path forgotten = dir / "30";  // a name that starts like `kept`'s does not count
  for (const fs::path& folder : {kept, forgotten}) {
    ASSERT_EQ(name_of(unique_file_path(folder, std::nullopt, "Tin", "usda")), "Tin.usda");
    ASSERT_EQ(name_of(unique_file_path(folder, "sub", "Tin", "obj")), "Tin.obj");
  }
  fs::remove_all(forgotten);
  forget_file_paths(forgotten);
  EXPECT_EQ(name_of(unique_file_path(forgotten, std::nullopt, "Tin", "usda")), "Tin.usda");
  EXPECT_EQ(name_of(unique_file_path(forgotten, "sub", "Tin", "obj")), "Tin.obj");
  EXPECT_EQ(name_of(unique_file_path(kept, std::nullopt, "Tin", "mtl")), "Tin_1.mtl");
  fs::remove_all(dir);
}

// Threads asking at once for the same name in one folder, and each in a folder of its own
// (where "a" and "a_1" share candidates): every path is handed out once, and each folder counts
// from its first name on.
TEST(UniqueFilePath, ConcurrentCallersGetDistinctPaths) {
  const fs::path dir = fresh_dir("threads");
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  std::vector<std::vector<fs::path>> got(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kPerThread; ++i) {
          for (const fs::path& folder : {dir / "shared", dir / std::to_string(t)}) {
            const bool own = folder != dir / "shared";
            auto p = unique_file_path(folder, std::nullopt, own && i % 3 == 0 ? "a_1" : "a", "obj");
            ASSERT_TRUE(p);
            std::ofstream(*p) << "x";
            got[t].push_back(*p);
          }
        }
      });
    }
  }
  std::set<fs::path> all;
  for (const auto& paths : got) all.insert(paths.begin(), paths.end());
  EXPECT_EQ(all.size(), std::size_t{kThreads * kPerThread * 2});
  EXPECT_EQ(got[1][1].filename(), "a_1.obj");  // the first name of its own folder
  fs::remove_all(dir);
}

TEST(UniqueFilePath, SubfolderIsSanitised) {
  const fs::path dir = fresh_dir("sub");
  auto p = unique_file_path(dir, std::string("a b"), "x", "obj");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, dir / "a_b" / "x.obj");
  fs::remove_all(dir);
}

TEST(UniqueFilePath, FolderThatCannotBeCreatedIsAnIoError) {
  const fs::path dir = fresh_dir("blocked");
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  auto p = unique_file_path(dir / "file", std::nullopt, "x", "obj");
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error().domain(), vantor::helper::ErrorDomain::Io);
  fs::remove_all(dir);
}

}  // namespace
