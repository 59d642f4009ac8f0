/*
 * Checks the rules that decide which input files are converted, calling the library functions
 * directly instead of running the built binary. The first tests take the decisions one at a time
 * on plain strings: cutting the extension off a name, mapping it to a reader, comparing two paths
 * and turning a path into UTF-8 text. The last test builds a real folder tree and checks that
 * counting the input applies such rules together.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "conversion_run.hpp"
#include "path_text.hpp"
#include "reader_kind.hpp"
#include "run_vantor.hpp"
#include "walk.hpp"

namespace {

using vantor::ReaderKind;

TEST(WalkRules, FileExtension) {
  struct Case {
    const char* name;
    // No value means the name has no extension, while an empty one means it ends in a dot. A sole
    // leading dot starts a hidden name, so ".obj" has none, but "..obj" gives "obj" after its
    // second dot.
    std::optional<std::string_view> extension;
  };

  const Case cases[] = {
      {"Top.ts", "ts"},       {"a.tar.gz", "gz"}, {"README", std::nullopt},
      {".obj", std::nullopt}, {"..obj", "obj"},   {"name.", ""},
      {"model.TS", "TS"},     {"a.b.", ""},       {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(vantor::file_extension(c.name), c.extension) << c.name;
}

TEST(WalkRules, ReaderByExactExtension) {
  EXPECT_EQ(vantor::reader_kind_for_extension("ts"), ReaderKind::Gocad);
  EXPECT_EQ(vantor::reader_kind_for_extension("gp"), ReaderKind::Gocad);
  EXPECT_EQ(vantor::reader_kind_for_extension("obj"), ReaderKind::Obj);
  // Case and a trailing space both count, so "TS" and "ts " find no reader.
  for (const char* other : {"", "TS", "Obj", "OBJ", "mtl", "vo", "sg", "ts "}) {
    EXPECT_EQ(vantor::reader_kind_for_extension(other), std::nullopt) << other;
  }
  // GOCAD's own extensions only on request, exact and lower case.
  for (const char* gocad : {"pl", "vs", "so", "vo", "sg", "ml", "wl"}) {
    EXPECT_EQ(vantor::reader_kind_for_extension(gocad), std::nullopt) << gocad;
    EXPECT_EQ(vantor::reader_kind_for_extension(gocad, true), ReaderKind::Gocad) << gocad;
  }
  for (const char* other : {"PL", "Vo", "WL", "gp ", "mtl", ""}) {
    EXPECT_EQ(vantor::reader_kind_for_extension(other, true), std::nullopt) << other;
  }
  EXPECT_EQ(vantor::reader_kind_for_extension("obj", true), ReaderKind::Obj);
}

TEST(WalkRules, PathsCompareComponentWise) {
  using vantor::same_path;
  EXPECT_TRUE(same_path("in", "in/"));
  EXPECT_TRUE(same_path("in/A", "./in//A/."));
  EXPECT_TRUE(same_path("/data/in", "/data/./in/"));
  // An empty path stands for the current folder.
  EXPECT_TRUE(same_path(".", ""));
  EXPECT_FALSE(same_path("in/A", "in/a"));
  EXPECT_FALSE(same_path("/in", "in"));
  // ".." is not resolved: "in/../in" keeps its three components and differs from "in".
  EXPECT_FALSE(same_path("in/../in", "in"));
  EXPECT_FALSE(same_path("in/AB", "in/A/B"));
}

TEST(WalkRules, NamesMustBeUtf8) {
#if defined(_WIN32)
  // Windows names are UTF-16: what no UTF-8 can carry there is an unpaired surrogate.
  EXPECT_EQ(vantor::path_text(L"in/\u00e9t\u00e9").value(), "in/\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(vantor::name_text(L"in/\xD800t/x.ts").value(), "x.ts");
  const auto bad_name = vantor::name_text(L"in/\xD800t");
  ASSERT_FALSE(bad_name);
  EXPECT_EQ(bad_name.error().display(), "Path is not valid UTF-8 text: in/\xEF\xBF\xBDt");
#else
  EXPECT_EQ(vantor::path_text("in/\xC3\xA9t\xC3\xA9").value(), "in/\xC3\xA9t\xC3\xA9");
  // Only the last component has to be valid, so the stray bytes in the folder name do no harm
  // here.
  const auto bad = vantor::name_text("in/\xE9t\xE9/x.ts");
  EXPECT_EQ(bad.value(), "x.ts");
  const auto bad_name = vantor::name_text("in/\xE9t\xE9");
  ASSERT_FALSE(bad_name);
  // The message shows the whole path, with U+FFFD (EF BF BD) in place of each invalid byte.
  EXPECT_EQ(bad_name.error().display(),
            "Path is not valid UTF-8 text: in/\xEF\xBF\xBDt\xEF\xBF\xBD");
#endif
}

TEST(WalkRules, CountFindsWhatTheWalkConverts) {
  namespace fs = std::filesystem;
  vantor::testing::ScratchDir dir;
  const fs::path in = dir.path() / "in";
  using vantor::testing::write_file;
  // Contents differ in length so that the byte total also tells which files were counted.
  write_file(in / "A/Top.ts", "12345");
  write_file(in / "A/B/Deep.gp", "123");
  write_file(in / "A/Line.pl", "1234567");
  write_file(in / "A/Model.obj", "1");
  // Not converted: files directly in the input, other extensions, the output folder, and
  // what lies behind a link to a folder.
  write_file(in / "Root.ts", "1");
  write_file(in / "A/notes.txt", "1");
  write_file(in / "A/README", "1");
  write_file(in / "out/featurefiles/0/0/Old.ts", "1");
  write_file(dir.path() / "elsewhere/Far.ts", "1");
#if !defined(_WIN32)
  // Windows lets only administrators (or Developer Mode) make symbolic links.
  fs::create_directory_symlink(dir.path() / "elsewhere", in / "A/Link");
#endif

  vantor::Args args;
  args.input_path = in;
  // The output folder lies inside the input, so Old.ts would be counted if the walk did not leave
  // this path out.
  args.output_path = in / "out";
  vantor::InputTotals totals = vantor::count_input(args);
  EXPECT_EQ(totals.files, 3u);
  // Top.ts 5 + Deep.gp 3 + Model.obj 1; Line.pl is not counted yet.
  EXPECT_EQ(totals.bytes, 9u);
  args.all_gocad_extensions = true;
  totals = vantor::count_input(args);
  EXPECT_EQ(totals.files, 4u);
  // The 7 bytes of Line.pl join the earlier 9.
  EXPECT_EQ(totals.bytes, 16u);
}

}  // namespace
