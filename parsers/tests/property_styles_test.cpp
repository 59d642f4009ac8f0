// What a header scan makes of the colouring a GOCAD header asks for: PROPERTY_CLASS_HEADER
// blocks in their mesh and grid forms, units, and the painted variable.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "captured_warnings.hpp"
#include "parsers/gocad/header_scan.hpp"

namespace {

using namespace vantor::parsers::gocad;
using vantor::parsers::PropertyStyle;
using vantor::parsers::testing::CapturedWarnings;

// A style written as one line, so a table of cases reads at a glance:
// property|map|points|low|high|unit, absent fields empty.
std::string shown(const PropertyStyle& s) {
  auto number = [](const std::optional<double>& v) {
    if (!v) return std::string();
    std::string text = std::to_string(*v);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  };
  return s.property + "|" + s.map_name.value_or("") + "|" + s.control_points.value_or("") + "|" +
         number(s.low_clip) + "|" + number(s.high_clip) + "|" + s.unit.value_or("");
}

std::vector<std::string> styles_of(const std::string& text) {
  auto headers = read_object_headers(text, kAllKinds);
  EXPECT_TRUE(headers) << headers.error().display();
  std::vector<std::string> out;
  if (!headers || headers->empty()) return out;
  for (const PropertyStyle& s : headers->front().property_styles) out.push_back(shown(s));
  return out;
}

TEST(PropertyStyles, HeaderTextsToStyles) {
  struct Case {
    const char* header;  // the lines between the first line and END
    std::vector<std::string> styles;
  };

  const Case cases[] = {
      // Mesh form; the class maps to its property by position.
      {"PROPERTIES TWT C1\nPROPERTY_CLASSES twt c1\nPROPERTY_CLASS_HEADER c1 {\n*low_clip:0\n"
       "*high_clip:1\n*pclip:99\n*colormap:rainbow1\n*colormap*nbcolors:10\n}\n",
       {"C1|rainbow1||0|1|"}},
      // A class without a property of its own keeps its name; keys with and without a star.
      {"PROPERTY_CLASS_HEADER Z {\nis_z:on\nlow_clip: -13147.5\nhigh_clip:1071\n}\n",
       {"Z|||-13147.5|1071|"}},
      // Control points name the map when "colormap:" does not; the unit of the block.
      {"PROPERTY_CLASS_HEADER depth {\nunit: m\n*colormap*blue_yellow*colors: 0 0 0 1 255 1 1 0 "
       "\n}\n",
       {"depth|blue_yellow|0 0 0 1 255 1 1 0|||m"}},
      // The points of the map "colormap:" names; those of another map are not it.
      {"PROPERTY_CLASS_HEADER a {\ncolormap: Warm\n*colormap*cold*colors: 0 0 0 1\n"
       "*colormap*warm*colors: 0 1 0 0\n}\nPROPERTY_CLASS_HEADER b {\ncolormap: rainbow\n"
       "*colormap*standard*colors: 0 0 0 1\n}\n",
       {"a|Warm|0 1 0 0|||", "b|rainbow||||"}},
      // Grid form: the number links the block to PROPERTY n, PROP_UNIT n gives the unit.
      {"PROPERTY 1 \"layer\"\nPROPERTY_CLASS 1 \"rr\"\nPROPERTY_CLASS_HEADER 1 \"rr\" {\n"
       "low_clip:1\nhigh_clip:5\nunit: cm\n}\nPROP_UNIT 1 none\nPROPERTY 2 porosity\n"
       "PROP_UNIT 2 %\n",
       {"layer|||1|5|none", "porosity|||||%"}},
      // Grid form without a PROPERTY line: the class name.
      {"PROPERTY_CLASS_HEADER 3 \"porosity\" {\nhigh_clip: 0.3\n}\n", {"porosity||||0.3|"}},
      // Mesh units by position; names that start with a blank are kept as written.
      {"PROPERTIES \" default property\" def-prop\nPROPERTY_CLASSES \" default property\" "
       "def-prop\nUNITS unitless m\nPROPERTY_CLASS_HEADER default property {\nname: x\n}\n",
       {" default property|||||unitless", "def-prop|||||m"}},
      // One class for two properties: a style for each.
      {"PROPERTIES a b\nPROPERTY_CLASSES k k\nPROPERTY_CLASS_HEADER k {\nlow_clip:2\n}\n",
       {"a|||2||", "b|||2||"}},
      // Empty values are no values.
      {"PROPERTY_CLASS_HEADER e {\nunit:\ncolormap:\n}\n", {"e|||||"}},
      // No block and no unit: no style.
      {"PROPERTIES a\nESIZES 1\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(styles_of(std::string("GOCAD TSurf 1\n") + c.header + "END\n"), c.styles) << c.header;
  }
}

TEST(PropertyStyles, ClipThatIsNoNumberIsLeftUnsetWithAWarning) {
  CapturedWarnings warnings;
  EXPECT_EQ(styles_of("GOCAD TSurf 1\nHEADER {\nname:Top\n}\nPROPERTY_CLASS_HEADER z {\n"
                      "low_clip:deep\n*high_clip: 12\n}\nEND\n"),
            (std::vector<std::string>{"z||||12|"}));
  EXPECT_EQ(styles_of("GOCAD TSurf 1\nPROPERTY_CLASS_HEADER z {\n*high_clip:nan\n}\nEND\n"),
            (std::vector<std::string>{"z|||||"}));
  EXPECT_EQ(warnings.seen, (std::vector<std::string>{
                               "PROPERTY_CLASS_HEADER z of object Top: low_clip is not a "
                               "number: 'deep'",
                               "PROPERTY_CLASS_HEADER z of the object at byte 0: *high_clip is "
                               "not a number: 'nan'",
                           }));
}

TEST(PropertyStyles, PaintedVariableOnlyWhenPaintingIsOn) {
  struct Case {
    const char* header;
    std::optional<std::string> variable;
  };

  const Case cases[] = {
      {"painted: on\n*painted*variable: porosity\n", "porosity"},
      {"*painted*variable:layer\npainted:on\n", "layer"},
      {"painted:TRUE\n*painted*variable:X\n", "X"},
      {"painted: off\n*painted*variable: porosity\n", std::nullopt},
      {"painted:false\n*painted*variable:azimuth\n", std::nullopt},
      {"*painted*variable: porosity\n", std::nullopt},
      {"painted: on\n*painted*variable:\n", std::nullopt},
  };
  for (const Case& c : cases) {
    auto headers =
        read_object_headers(std::string("GOCAD Voxet 1\nHEADER {\n") + c.header + "}\nEND\n", 0);
    ASSERT_TRUE(headers) << headers.error().display();
    EXPECT_EQ(headers->at(0).painted_variable, c.variable) << c.header;
  }
}

// The corpus's real files, where present: what their headers say, object by object.
TEST(PropertyStyles, CorpusFiles) {
  const std::filesystem::path corpus = std::filesystem::path(VANTOR_SHARED_DIR) / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;

  struct Case {
    const char* file;
    std::size_t object;
    std::vector<std::string> styles;
    std::optional<std::string> painted;
  };

  const Case cases[] = {
      {"earthsci/voxet/test_voxet_5_5_5.vo", 0, {"layer|||1|5|none"}, std::nullopt},
      {"earthsci/sgrid/test_sgrid_binary.sg", 0, {"layer|||1|5|none"}, "layer"},
      {"opengeode/test.vo",
       0,
       {"random|standard|0 0 0 1 85 0 1 1 170 1 1 0 255 1 0 0|2.015344|9.993502|unitless"},
       "random"},
      {"earthsci/pline.gp",
       0,
       {"C1|rainbow1||0|1|", "C2|rainbow1||0|1|", "C3|rainbow1||0|0.866669|",
        "C4|rainbow1||0|0.919044|", "C5|rainbow1||0|1|"},
       std::nullopt},
      {"cfm/SAFS-SGPR-MTSJ-Potatochip1_blind_fault-extended-CRNA-CFM5.ts",
       0,
       {"Z|rainbow||-5000|811.485|", "M|||||none", "XERR|||||none", "YERR|||0|1979.68|none",
        "ZERR|||0|5355.51|none"},
       std::nullopt},
      {"implicitbenchmark/Claudius/Results_Lachlan/Results.vo",
       0,
       {"Strati|BnBu||0|5|unitless"},
       std::nullopt},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = corpus / c.file;
    auto headers = read_object_headers(path.parent_path(), path.filename().string(), kAllKinds);
    ASSERT_TRUE(headers) << c.file << ": " << headers.error().display();
    ASSERT_GT(headers->size(), c.object) << c.file;
    const auto& header = (*headers)[c.object];
    std::vector<std::string> styles;
    for (const PropertyStyle& s : header.property_styles) styles.push_back(shown(s));
    EXPECT_EQ(styles, c.styles) << c.file;
    EXPECT_EQ(header.painted_variable, c.painted) << c.file;
  }
}

}  // namespace
