// What GOCAD and other tools really write: group objects, named part markers, solids with their
// boundary model, byte-order marks, first lines without a version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "captured_warnings.hpp"
#include "helper/log.hpp"
#include "parsers/gocad/header_scan.hpp"
#include "parsers/gocad/parse_gocad.hpp"

namespace {

using namespace vantor::parsers::gocad;
using Warnings = vantor::parsers::testing::CapturedWarnings;
using vantor::geometry::MultiLine;
using vantor::geometry::Point;
using vantor::geometry::Tetrahedral;
using vantor::geometry::Tin;
using vantor::parsers::ObjectHeader;

std::string surface(const std::string& name, const std::string& header_lines = "") {
  return "GOCAD TSurf 1\nHEADER {\nname:" + name + "\n}\n" + header_lines +
         "TFACE\nVRTX 1 0 0 5\nVRTX 2 1 0 5\nVRTX 3 0 1 5\nTRGL 1 2 3\nEND\n";
}

// Parses the object a header lists, as the driver does.
vantor::helper::Result<vantor::parsers::FileGeometries> parse_listed(const std::string& text,
                                                                     const ObjectHeader& header) {
  GocadParseOptions options;
  options.group_zpositive = header.group_zpositive;
  return parse_gocad(text, options, ByteRange{header.start_offset, header.end_offset});
}

TEST(GocadGroups, MembersAreObjectsInFileOrder) {
  const std::string text =
      "GOCAD HeterogeneousGroup 1\nHEADER {\nname:outer\n}\n"
      "GOCAD_ORIGINAL_COORDINATE_SYSTEM\nZPOSITIVE Depth\nEND_ORIGINAL_COORDINATE_SYSTEM\n"
      "BEGIN_MEMBERS\n" +
      surface("a") +
      "GOCAD PLine 1\nHEADER {\nname:b\n}\nILINE\nVRTX 1 0 0 5\nVRTX 2 1 0 5\nSEG 1 2\nEND\n"
      "GOCAD \"HomogeneousGroup\"\nHEADER {\nname:inner\n}\nTYPE TSurf\nBEGIN_MEMBERS\n" +
      surface("c", "ZPOSITIVE Elevation\n") + surface("d") +
      "END_MEMBERS\nEND\n"
      "END_MEMBERS\nEND\n" +
      surface("top");
  auto headers = read_object_headers(text, kAllKinds);
  ASSERT_TRUE(headers) << headers.error().display();
  std::vector<std::string> names;
  for (const auto& h : *headers) names.push_back(h.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "top"}));
  EXPECT_EQ((*headers)[1].gocad_type, GocadType::PLine);
  EXPECT_EQ(read_object_headers(text, kTSurfKind)->size(), 4u);

  // Each member parses from its own range; the group's ZPOSITIVE Depth reaches members without
  // one of their own, at any depth, and nothing reaches an object outside the group.
  const double z[] = {-5, -5, 5, -5, 5};
  for (std::size_t i = 0; i < headers->size(); ++i) {
    auto geometry = parse_listed(text, (*headers)[i]);
    ASSERT_TRUE(geometry) << geometry.error().display();
    EXPECT_EQ(geometry->header.name, names[i]);
    ASSERT_EQ(geometry->parts.size(), 1u);
    const auto& vertices = i == 1 ? geometry->parts[0].get_if<MultiLine>()->vertices
                                  : geometry->parts[0].get_if<Tin>()->vertices;
    EXPECT_EQ(vertices[0].z, z[i]) << names[i];
  }
}

TEST(GocadGroups, BadInputEndsInAnErrorOrASkip) {
  const std::string member = surface("m");

  struct Case {
    std::string text;
    std::string result;  // the error, or the names listed
  };

  const Case cases[] = {
      {"GOCAD HomogeneousGroup 1\nBEGIN_MEMBERS\n" + member + "END\n",
       "Gocad group has unbalanced BEGIN_MEMBERS/END_MEMBERS."},
      {"GOCAD HomogeneousGroup 1\n" + member + "END_MEMBERS\nEND\n",
       "Gocad group has unbalanced BEGIN_MEMBERS/END_MEMBERS."},
      {"GOCAD HomogeneousGroup 1\nBEGIN_MEMBERS\nEND_MEMBERS\n" + member + "END\n",
       "Gocad group has unbalanced BEGIN_MEMBERS/END_MEMBERS."},
      // A member or group cut off by the end of the file.
      {"GOCAD HomogeneousGroup 1\nBEGIN_MEMBERS\nGOCAD TSurf 1\nHEADER {\nname:m\n}\n",
       "Gocad file ends with incomplete geometry."},
      {"GOCAD HomogeneousGroup 1\nBEGIN_MEMBERS\n" + member,
       "Gocad file ends with incomplete geometry."},
      // Group lines outside any group, and empty groups, are skipped.
      {"END_MEMBERS\nBEGIN_MEMBERS\n" + member, "m"},
      {"GOCAD HomogeneousGroup 1\nEND\nGOCAD HomogeneousGroup "
       "1\nBEGIN_MEMBERS\nEND_MEMBERS\nEND\n" +
           member,
       "m"},
      // A byte-order mark in the middle of a file starts no object; inside one it is a keyword.
      {"\xEF\xBB\xBF" + member + "\xEF\xBB\xBF" + member, "m"},
      {"GOCAD TSurf 1\nHEADER {\nname:m\n}\n\xEF\xBB\xBFGOCAD x\nEND\n", "m"},
  };
  for (const Case& c : cases) {
    auto headers = read_object_headers(c.text, kAllKinds);
    std::string result;
    if (!headers) {
      result = headers.error().display();
    } else {
      for (const auto& h : *headers) result += (result.empty() ? "" : " ") + h.name;
    }
    EXPECT_EQ(result, c.result) << c.text;
  }
}

TEST(GocadGroups, DeepNestingNeedsNoCallDepth) {
  constexpr int kDepth = 10000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "GOCAD HomogeneousGroup 1\nBEGIN_MEMBERS\n";
  text += surface("deep");
  for (int i = 0; i < kDepth; ++i) text += "END_MEMBERS\nEND\n";
  auto headers = read_object_headers(text, kAllKinds);
  ASSERT_TRUE(headers) << headers.error().display();
  ASSERT_EQ(headers->size(), 1u);
  EXPECT_TRUE(parse_listed(text, headers->front()));
  // Cut off before the groups close.
  EXPECT_EQ(read_object_headers(text.substr(0, text.size() - 16), kAllKinds).error().display(),
            "Gocad file ends with incomplete geometry.");
}

TEST(GocadParts, NamedMarkersOpenParts) {
  auto g = parse_gocad(
      "GOCAD TSurf 1\nHEADER {\nname:s\n}\nTFACE 1\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 0 1 0\n"
      "TRGL 1 2 3\nTFACE fault b\nVRTX 4 1 1 0\nTRGL 2 4 3\nEND\n",
      {});
  ASSERT_TRUE(g) << g.error().display();
  ASSERT_EQ(g->parts.size(), 2u);
  EXPECT_EQ(g->parts[1].get_if<Tin>()->triangles.size(), 1u);
}

TEST(GocadParts, SolidWithBoundaryModel) {
  const std::string solid =
      "GOCAD TSolid 1\nHEADER {\nname:solid\n}\nZPOSITIVE Elevation\n"
      "TVOLUME Region_1\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 0 1 0\nVRTX 4 0 0 1\nTETRA 1 2 3 4\n"
      "TVOLUME Region_2\nVRTX 5 1 1 1\nTETRA 2 3 4 5\n"
      "MODEL\nSURFACE top\nTFACE 1\nKEYVERTICES 1 2 3\nTRGL 1 2 3\nTRGL 2 3 4\n"
      "BSTONE 1\nBORDER 7 1 2\nMODEL_REGION Region_1 +1\nEND\n";
  Warnings warnings;
  auto g = parse_gocad(solid, {});
  ASSERT_TRUE(g) << g.error().display();
  ASSERT_EQ(g->parts.size(), 2u);  // the TFACE of the model opens no part
  EXPECT_EQ(g->parts[0].get_if<Tetrahedral>()->tetrahedra.size(), 1u);
  EXPECT_EQ(g->parts[1].get_if<Tetrahedral>()->tetrahedra.size(), 1u);
  EXPECT_EQ(g->parts[1].get_if<Tetrahedral>()->vertices.size(), 4u);
  EXPECT_EQ(warnings.seen,
            (std::vector<std::string>{"Ignored TRGL records of the boundary model in TSolid"}));
}

TEST(GocadFirstLine, ByteOrderMarkAndMissingVersion) {
  const std::string text = "\xEF\xBB\xBFGOCAD TSurf\nHEADER {\nname:bom\n}\n" +
                           std::string("TFACE\nVRTX 1 0 0 0\nEND\n") + surface("next");
  auto headers = read_object_headers(text, kAllKinds);
  ASSERT_TRUE(headers) << headers.error().display();
  ASSERT_EQ(headers->size(), 2u);
  EXPECT_EQ((*headers)[0].name, "bom");
  EXPECT_EQ((*headers)[0].start_offset, 3u);
  // Without a range the parse reads the first object, past the mark.
  auto first = parse_gocad(text, {});
  ASSERT_TRUE(first) << first.error().display();
  EXPECT_EQ(first->header.name, "bom");
}

// Modelling scripts write type words in their own case; GOCAD compares them in upper case.
TEST(GocadFirstLine, TypeWordsInAnyCase) {
  struct Case {
    std::string word;
    std::optional<GocadType> type;  // nullopt: not a type, skipped
  };

  const std::vector<Case> cases = {
      {"Tsurf", GocadType::TSurf},     {"TSURF", GocadType::TSurf},
      {"tsurf", GocadType::TSurf},     {"Pline", GocadType::PLine},
      {"PLINE", GocadType::PLine},     {"Vset", GocadType::VSet},
      {"tsolid", GocadType::TSolid},   {"LIGHTTSOLID", GocadType::TSolid},
      {"VOXET", GocadType::Voxet},     {"Sgrid", GocadType::SGrid},
      {"gsurf", GocadType::GSurf2D},   {"WELL", GocadType::Well},
      {"\"tsurf\"", GocadType::TSurf}, {"Surface", std::nullopt},
      {"TSurface", std::nullopt},      {"T\xC3\xA9urf", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string text =
        "GOCAD " + c.word + " 1\nHEADER {\nname:x\n}\nPROP_ALIGNMENT POINTS\nEND\n";
    auto headers = read_object_headers(text, kAllKinds);
    ASSERT_TRUE(headers) << c.word << ": " << headers.error().display();
    if (!c.type) {
      EXPECT_TRUE(headers->empty()) << c.word;
      continue;
    }
    ASSERT_EQ(headers->size(), 1u) << c.word;
    EXPECT_EQ((*headers)[0].gocad_type, *c.type) << c.word;
    EXPECT_EQ((*headers)[0].requested_kind, requested_kind_of(*c.type)) << c.word;
  }
  // The parse reads the same objects, and the group words fold too.
  auto line = parse_gocad(
      "GOCAD PLINE 1\nHEADER {\nname:p\n}\nILINE\nVRTX 1 0 0 0\n"
      "VRTX 2 1 0 0\nSEG 1 2\nEND\n",
      {});
  ASSERT_TRUE(line) << line.error().display();
  EXPECT_EQ(line->parts.at(0).get_if<MultiLine>()->segments.size(), 1u);
  auto members =
      read_object_headers("GOCAD heterogeneousgroup 1\nHEADER {\nname:g\n}\nBEGIN_MEMBERS\n" +
                              surface("a") + "END_MEMBERS\nEND\n",
                          kAllKinds);
  ASSERT_TRUE(members) << members.error().display();
  ASSERT_EQ(members->size(), 1u);
  EXPECT_EQ((*members)[0].name, "a");
}

// Hand-written files: PROPERTIES alone, and objects without a name in a HEADER.
TEST(GocadHandWritten, PropertiesWithoutSizesOrNoDataValues) {
  auto g = parse_gocad(
      "GOCAD TSurf 1\nHEADER {\nname:h\n}\nPROPERTIES Z\nTFACE\n"
      "PVRTX 1 0 0 0 -99999\nPVRTX 2 1 0 0 7\nEND\n",
      {});
  ASSERT_TRUE(g) << g.error().display();
  const auto& column = std::get<vantor::geometry::Float64Column>(
      g->parts.at(0).get_if<Tin>()->header.properties.at(0).values.column());
  ASSERT_EQ(column.size(), 2u);
  EXPECT_EQ(column.get(0), -99999.0);  // no NO_DATA_VALUES: every number is a value
  EXPECT_EQ(column.get(1), 7.0);
}

TEST(GocadHandWritten, ObjectsWithoutNameTakeTheFileStem) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vantor_nameless_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string body = "TFACE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 0 1 0\nTRGL 1 2 3\nEND\n";
  // No HEADER; a named one; `name = x` is no GOCAD name (key:value); a block without name.
  std::ofstream(dir / "mnt.ts") << "GOCAD TSurf 1\n" + body + surface("named") +
                                       "GOCAD TSurf 1\nHEADER {\nname = x\n}\n" + body +
                                       "GOCAD TSurf 1\nHEADER {\n*solid*color:1 0 0\n}\n" + body;
  auto headers = read_object_headers(dir, "mnt.ts", kAllKinds);
  ASSERT_TRUE(headers) << headers.error().display();
  std::vector<std::string> names;
  for (const ObjectHeader& header : *headers) {
    names.push_back(header.name);
    Warnings warnings;
    GocadParseOptions options;
    options.fallback_name = header.name;
    auto g = parse_gocad(dir, "mnt.ts", options, ByteRange{header.start_offset, header.end_offset});
    ASSERT_TRUE(g) << header.name << ": " << g.error().display();
    EXPECT_EQ(g->header.name, header.name);
    EXPECT_EQ(warnings.seen.size(), header.name == "named" ? 0u : 1u) << header.name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"mnt", "named", "mnt_2", "mnt_3"}));
  EXPECT_EQ((*headers)[3].colour, (vantor::geometry::Color{1, 1, 0, 0}));
  // Read by its path alone the first object takes the stem; held in memory it has no name.
  EXPECT_EQ(parse_gocad(dir, "mnt.ts", {})->header.name, "mnt");
  EXPECT_EQ(parse_gocad("GOCAD TSurf 1\n" + body, {}).error().display(), "No Header found");
  std::filesystem::remove_all(dir);
}

}  // namespace
