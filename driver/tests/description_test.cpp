/*
 * Checks how features become the JSON text of an endpoint description and how that text reaches
 * the disk. Features built by directory_feature and file_feature go as a list into describe, which
 * gives either the text or an error; write_description puts a finished text in place of a file.
 * Texts are compared byte for byte, so key order, number format and escapes are all fixed here.
 * The tests share no state, and those that write use a ScratchDir of their own.
 */
#include "description.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "feature_entry.hpp"
#include "run_vantor.hpp"

namespace {

using vantor::describe;
using vantor::directory_feature;
using vantor::file_feature;
using vantor::kClassModelElementRoot;

TEST(Description, OneLayerWithOneSurface) {
  const auto text = describe({directory_feature("Layers", kClassModelElementRoot, "0"),
                              file_feature("Top", 1.0f, 1.0f, 1.0f, "Layers", 0)});
  EXPECT_EQ(
      text.value(),
      R"({"data":[{"abbr":"Layers","classType":"modelElementRoot","name":"Layers","objectProps":[],"parent":"0","parentName":"","shapeType":"any"},{"abbr":"","classType":"feature","name":"Top","objectProps":[{"name":"color_red","type":"FLOAT","value":"1"},{"name":"color_green","type":"FLOAT","value":"1"},{"name":"color_blue","type":"FLOAT","value":"1"},{"name":"id","type":"INT","value":"0"}],"parent":"Layers","parentName":"","shapeType":"tin"}],"success":true})");
  EXPECT_EQ(describe({}).value(), R"({"data":[],"success":true})");
}

TEST(Description, ColourComponentsAndIdsAsText) {
  const auto values = [](float r, float g, float b, std::int64_t id) {
    std::vector<std::string> texts;
    for (const auto& prop : file_feature("x", r, g, b, "p", id).object_props) {
      texts.push_back(prop.value);
    }
    return texts;
  };
  using V = std::vector<std::string>;
  // The shortest digits that give the float back are expected: 0.2f widened to double first would
  // print as 0.20000000298 and so on.
  EXPECT_EQ(values(0.2f, 0.4f, 0.6f, 7), (V{"0.2", "0.4", "0.6", "7"}));
  // Small values are written out without an exponent, and negative zero keeps its sign.
  EXPECT_EQ(values(1e-7f, 0.5f, -0.0f, -3), (V{"0.0000001", "0.5", "-0", "-3"}));
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(values(std::nanf(""), inf, -inf, std::numeric_limits<std::int64_t>::max()),
            (V{"NaN", "inf", "-inf", "9223372036854775807"}));
}

TEST(Description, EscapesOnlyWhatJsonRequires) {
  std::string controls;
  for (char c = 1; c < 0x20; ++c) controls += c;
  // The explicit NUL needs its own one-character string, since a literal would end there. The tail
  // holds DEL and UTF-8 sequences of two, three and four bytes.
  const std::string name = std::string("\"\\/", 3) + std::string(1, '\0') + controls +
                           "\x7f \xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";
  const auto text = describe({directory_feature(name, kClassModelElementRoot, "0")});
  const std::string escaped =
      R"(\"\\/\u0000\u0001\u0002\u0003\u0004\u0005\u0006\u0007\b\t\n\u000b\f\r\u000e\u000f)"
      R"(\u0010\u0011\u0012\u0013\u0014\u0015\u0016\u0017\u0018\u0019\u001a\u001b\u001c)"
      R"(\u001d\u001e\u001f)"
      "\x7f \xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";
  EXPECT_EQ(
      text.value(),
      R"({"data":[{"abbr":")" + escaped + R"(","classType":"modelElementRoot","name":")" + escaped +
          R"(","objectProps":[],"parent":"0","parentName":"","shapeType":"any"}],"success":true})");
}

TEST(Description, InvalidUtf8IsAnErrorNotACrash) {
  // 0xE9 opens a three-byte UTF-8 sequence, so the "s" (0x73) at index 4 is reported as the bad
  // byte, not the 0xE9 at index 3.
  const auto text = describe({file_feature("Caf\xE9s", 1, 1, 1, "root", 0)});
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().display(),
            "[json.exception.type_error.316] invalid UTF-8 byte at index 4: 0x73");
}

TEST(Description, WriteReplacesTheWholeFile) {
  vantor::testing::ScratchDir dir;
  const auto path = dir.path() / "features";
  // Far longer than the new text, so a write that did not truncate would leave a tail of x.
  vantor::testing::write_file(path, std::string(5000, 'x'));
  ASSERT_TRUE(vantor::write_description(path, R"({"data":[],"success":true})"));
  EXPECT_EQ(vantor::testing::read_file(path), R"({"data":[],"success":true})");
  // The temporary file is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(Description, WriteFailuresCarryThePlatformTextAndLeaveNothing) {
  vantor::testing::ScratchDir dir;
  const auto missing = vantor::write_description(dir.path() / "nope" / "features", "{}");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "No such file or directory");

  std::filesystem::create_directories(dir.path() / "features" / "inside");
  const auto onto_folder = vantor::write_description(dir.path() / "features", "{}");
  ASSERT_FALSE(onto_folder);
  EXPECT_EQ(onto_folder.error().display(), "Is a directory");
  // The one entry is the features folder itself; a temporary file left by either failed write
  // would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
