#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "path_text.hpp"
#include "reader_kind.hpp"

namespace {

using vantor::ReaderKind;

TEST(WalkRules, FileExtension) {
  struct Case {
    const char* name;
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
  for (const char* other : {"", "TS", "Obj", "OBJ", "mtl", "vo", "sg", "ts "}) {
    EXPECT_EQ(vantor::reader_kind_for_extension(other), std::nullopt) << other;
  }
}

TEST(WalkRules, PathsCompareComponentWise) {
  using vantor::same_path;
  EXPECT_TRUE(same_path("in", "in/"));
  EXPECT_TRUE(same_path("in/A", "./in//A/."));
  EXPECT_TRUE(same_path("/data/in", "/data/./in/"));
  EXPECT_TRUE(same_path(".", ""));
  EXPECT_FALSE(same_path("in/A", "in/a"));
  EXPECT_FALSE(same_path("/in", "in"));
  EXPECT_FALSE(same_path("in/../in", "in"));
  EXPECT_FALSE(same_path("in/AB", "in/A/B"));
}

TEST(WalkRules, NamesMustBeUtf8) {
  EXPECT_EQ(vantor::path_text("in/\xC3\xA9t\xC3\xA9").value(), "in/\xC3\xA9t\xC3\xA9");
  const auto bad = vantor::name_text("in/\xE9t\xE9/x.ts");
  EXPECT_EQ(bad.value(), "x.ts");
  const auto bad_name = vantor::name_text("in/\xE9t\xE9");
  ASSERT_FALSE(bad_name);
  EXPECT_EQ(bad_name.error().display(),
            "Path is not valid UTF-8 text: in/\xEF\xBF\xBDt\xEF\xBF\xBD");
}

}  // namespace
