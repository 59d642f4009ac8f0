/*
 * Tests what is read from the header part of GOCAD objects: geometry information, property
 * declarations, colours, region tables and the byte ranges of objects in a file. The first tests
 * build records by hand and pass them to one collector at a time, so they depend on neither the
 * line parser nor a file. The later ones give whole texts or files to the header scan, which has
 * to bring the same pieces together. Errors are compared by their full displayed text, so a
 * changed message shows up here.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "captured_warnings.hpp"
#include "grid/property_files.hpp"
#include "header/object_ranges.hpp"
#include "helper/log.hpp"
#include "parsers/gocad/color.hpp"
#include "parsers/gocad/geom_info.hpp"
#include "parsers/gocad/grid_property_header.hpp"
#include "parsers/gocad/header_scan.hpp"
#include "parsers/gocad/mesh_property_header.hpp"
#include "parsers/gocad/region_colors.hpp"

namespace {

using namespace vantor::parsers::gocad;
using vantor::geometry::Color;
using vantor::geometry::PropertyAlignment;
using vantor::geometry::PropertyType;

GocadRecord entry(std::string key, std::vector<std::string> values) {
  GocadRecord r;
  r.kind = RecordKind::PropertyEntry;
  r.text = std::move(key);
  r.values = std::move(values);
  return r;
}

// The map is a list of pairs, so a block keeps the order of its keys and may hold a key twice.
GocadRecord header_block(std::vector<std::pair<std::string, std::string>> map) {
  GocadRecord r;
  r.kind = RecordKind::PropertyMap;
  r.text = "HEADER";
  r.map = std::move(map);
  return r;
}

std::string error_of(const vantor::helper::Result<void>& r) {
  return r ? std::string("ok") : r.error().display();
}

TEST(GeomInfo, ZPositiveAbsentElevationAndDepth) {
  GocadGeomInfo absent(GocadType::TSurf);
  EXPECT_TRUE(absent.keeps_z());
  // Without a ZPOSITIVE line z is kept just as for "Elevation", yet the flag stays false. Only a
  // stated elevation sets it, and the check against a temporal z unit relies on that difference.
  EXPECT_FALSE(absent.zpositive_elevation);

  GocadGeomInfo elevation(GocadType::TSurf);
  ASSERT_TRUE(elevation.apply(entry("ZPOSITIVE", {"Elevation"}), kAnyZ));
  EXPECT_TRUE(elevation.keeps_z());
  EXPECT_TRUE(elevation.zpositive_elevation);

  GocadGeomInfo depth(GocadType::TSurf);
  ASSERT_TRUE(depth.apply(entry("ZPOSITIVE", {"Depth"}), kAnyZ));
  EXPECT_FALSE(depth.keeps_z());
  // An empty value leaves the earlier "Depth" in force instead of returning to the default.
  ASSERT_TRUE(depth.apply(entry("ZPOSITIVE", {""}), kAnyZ));  // ignored
  EXPECT_FALSE(depth.keeps_z());
}

TEST(GeomInfo, KeyErrors) {
  // The records are applied in the order given, and the error is the first one met, or "ok" when
  // none occurs.
  struct Case {
    std::vector<GocadRecord> records;
    ZMode z_mode;
    std::string error;
  };

  // The check of the z unit against ZPOSITIVE has to work whichever line comes first, so both
  // orders appear, each with its own message. The value is compared without regard to case, as
  // "elevation" shows. In the last case "a" is accepted and byte FF at index 1 can begin no
  // sequence, which gives "1 bytes from index 1".
  const Case cases[] = {
      {{entry("AXIS_UNIT", {"m", "m", "ms"})},
       kSpatialZ,
       "Feature z-axis unit (ms) is incompatible with feature class."},
      {{entry("AXIS_UNIT", {"m", "m", "m"})},
       kTemporalZ,
       "Feature z-axis unit (m) is incompatible with feature class."},
      {{entry("AXIS_UNIT", {"m", "m"})}, kAnyZ, "The geometry contains fewer than 3 axis units."},
      {{entry("ZPOSITIVE", {"Elevation"}), entry("AXIS_UNIT", {"m", "m", "ms"})},
       kAnyZ,
       "Feature ZPOSITIVE is \"Elevation\". This is incompatible with feature classes with "
       "temporal z-axis"},
      // Without a ZPOSITIVE line the elevation check does not fire.
      {{entry("AXIS_UNIT", {"m", "m", "ms"})}, kAnyZ, "ok"},
      {{entry("AXIS_UNIT", {"m", "m", "ms"}), entry("ZPOSITIVE", {"elevation"})},
       kAnyZ,
       "Feature z-axis unit is \"ms\" therefore ZPOSITIVE should be \"Depth\", but is not."},
      {{entry("ZPOSITIVE", {"Elevation"})},
       kTemporalZ,
       "Temporal z-axis is required for this feature class, therefore ZPOSITIVE should be "
       "\"Depth\", but is not."},
      // A block without a name (a well's second block, a hand-written file) is no error.
      {{header_block({{"name ", "A"}})}, kAnyZ, "ok"},
      {{header_block({{"name", "a\xff"}})},
       kAnyZ,
       "name is no valid UTF-8 sequence: invalid utf-8 sequence of 1 bytes from index 1"},
  };
  for (const Case& c : cases) {
    GocadGeomInfo info(GocadType::TSurf);
    std::string error = "ok";
    for (const GocadRecord& r : c.records) {
      // apply is called with the same z mode for each record, since a mode that conflicts with the
      // axis can be noticed at either line.
      if (auto result = info.apply(r, c.z_mode); !result) {
        error = result.error().display();
        break;
      }
    }
    EXPECT_EQ(error, c.error);
  }
}

TEST(GeomInfo, NameRegionsAndFlags) {
  // Two HEADER blocks and three REGION lines, of which one has no number and one has text in its
  // place. The first name wins, and the two odd regions are dropped without an error, which leaves
  // "Top" alone.
  auto info = geom_info_from_records(
      {header_block({{"name", "First"}}), header_block({{"name", "Second"}}),
       entry("REGION", {"Top", "2"}), entry("REGION", {"Bad", "x"}), entry("REGION", {"One"}),
       entry("FLAGS_BIT_LENGTH", {"12"}), entry("FLAGS_ESIZE", {"2"}), entry("FLAGS_OFFSET", {"0"}),
       entry("FLAGS_ARRAY_LENGTH", {"125"}), entry("FLAGS_FILE", {"f@@"}),
       entry("PROP_ALIGNMENT", {"CELLS"})},
      kAnyZ, GocadType::Voxet);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, "First");
  ASSERT_EQ(info->regions.size(), 1u);
  EXPECT_EQ(info->regions[0].second, 2);
  EXPECT_FALSE(info->prop_alignment);  // SGrid only
  // The outer result says whether the description could be judged, the value inside whether there
  // are regions; hence the dereference.
  EXPECT_TRUE(*info->has_regions());

  // The same keys do nothing on another type; REGION_FLAGS_* are the SGrid spelling.
  auto tsurf = geom_info_from_records({header_block({{"name", "A"}}), entry("FLAGS_ESIZE", {"2"})},
                                      kAnyZ, GocadType::TSurf);
  // FLAGS_ESIZE is ignored for a surface, with no error and no stored value.
  EXPECT_FALSE(tsurf->flags_esize);
  auto sgrid = geom_info_from_records(
      {header_block({{"name", "S"}}), entry("REGION_FLAGS_ESIZE", {"4"}),
       entry("FLAGS_FILE", {"nodes@@"}), entry("PROP_ALIGNMENT", {"POINTS"})},
      kAnyZ, GocadType::SGrid);
  // An SGrid takes the element size from the REGION_ spelling but still reads the file name from
  // plain FLAGS_FILE.
  EXPECT_EQ(sgrid->flags_esize, 4);
  EXPECT_EQ(sgrid->flags_file, "nodes@@");
  EXPECT_EQ(sgrid->prop_alignment, PropertyAlignment::Points);

  EXPECT_EQ(geom_info_from_records({}, kAnyZ, GocadType::TSurf).error().display(),
            "No Header found");

  // Small bit lengths and element sizes are valid (1-byte flags with 3 bits are common): the
  // description is complete whatever they are.
  for (auto [key, value] : {std::pair{"FLAGS_BIT_LENGTH", "3"}, std::pair{"FLAGS_ESIZE", "1"},
                            std::pair{"FLAGS_ESIZE", "0"}}) {
    // Each round changes its own copy, so a value from one round cannot help or hurt the next.
    GocadGeomInfo voxet = *info;
    ASSERT_TRUE(voxet.apply(entry(key, {value}), kAnyZ));
    EXPECT_TRUE(*voxet.has_regions()) << key << " " << value;
  }
}

TEST(MeshPropertyHeader, DeclarationsAndCountChecks) {
  MeshPropertyHeader header;
  ASSERT_TRUE(header.add(entry("PROPERTIES", {"a", "b"})));
  // A leading plus sign is accepted, so "+1" counts as 1.
  ASSERT_TRUE(header.add(entry("ESIZES", {"1", "+1"})));
  ASSERT_TRUE(header.add(entry("NO_DATA_VALUES", {"-99999", "1e-30"})));
  ASSERT_TRUE(header.add(entry("PROP_STORAGE_TYPES", {"Float", "Short"})));
  auto declarations = header.finish();
  ASSERT_TRUE(declarations);
  ASSERT_EQ(declarations->size(), 2u);
  // The storage type decides the column type, and the wider one is used: Float is held as 64-bit
  // float and Short as 64-bit integer.
  EXPECT_EQ((*declarations)[0].values.type(), PropertyType::Float64);
  EXPECT_EQ((*declarations)[1].values.type(), PropertyType::Int64);
  EXPECT_EQ((*declarations)[1].name, "b");

  const std::string count = "PROPERTIES, ESIZES and NO_DATA_VALUES must have same data-count!";
  // Missing ESIZES and NO_DATA_VALUES lines: one value each, no value means "no data".
  MeshPropertyHeader hand_written;
  ASSERT_TRUE(hand_written.add(entry("PROPERTIES", {"a", "b"})));
  auto hand_declarations = hand_written.finish();
  ASSERT_TRUE(hand_declarations);
  EXPECT_EQ(hand_declarations->size(), 2u);
  // finish fills in the missing lists to match the two names: an element size of 1 for each, and
  // NaN for the no-data value, which compares equal to no number.
  EXPECT_EQ(hand_written.esizes, (std::vector<std::uint8_t>{1, 1}));
  EXPECT_TRUE(std::isnan(hand_written.no_data_values.at(1)));
  // Lines that are there must agree.
  for (const auto& other : {entry("ESIZES", {"1"}), entry("NO_DATA_VALUES", {"0", "0", "0"})}) {
    // A default stands in for a missing line, not for a short one. One ESIZES value against two
    // names is an error, and so are three NO_DATA_VALUES.
    MeshPropertyHeader differs;
    ASSERT_TRUE(differs.add(entry("PROPERTIES", {"a", "b"})));
    ASSERT_TRUE(differs.add(other));
    EXPECT_EQ(differs.finish().error().display(), count) << other.text;
  }
  // Two storage types for one property. The message is the shared one, although it does not name
  // PROP_STORAGE_TYPES.
  MeshPropertyHeader storage;
  for (auto& r : {entry("PROPERTIES", {"a"}), entry("ESIZES", {"1"}),
                  entry("NO_DATA_VALUES", {"0"}), entry("PROP_STORAGE_TYPES", {"Long", "Long"})}) {
    ASSERT_TRUE(storage.add(r));
  }
  EXPECT_EQ(storage.finish().error().display(), count);

  MeshPropertyHeader bad;
  // Element sizes are stored in 8 bits, so 300 is rejected as a value that does not fit and is not
  // cut down to 44.
  EXPECT_EQ(error_of(bad.add(entry("ESIZES", {"300"}))),
            "value after ESIZE is no unsigned integer");
  // Text that is not UTF-8 gets its own message, ahead of the complaint about the number.
  EXPECT_EQ(error_of(bad.add(entry("ESIZES", {"\xff"}))), "non-utf8 property-esizes found");
  EXPECT_EQ(error_of(bad.add(entry("PROPERTIES", {"\xff"}))), "non-utf8 property-name found");
  EXPECT_EQ(error_of(bad.add(entry("NO_DATA_VALUES", {"1", "x"}))), "Failed to parse nodata value");
}

TEST(Colors, ParseColorForms) {
  struct Case {
    std::string text;
    // Alpha is the first member of Color but the fourth number in the text, so "1 0 0 0.5" is
    // written {0.5f, 1, 0, 0}.
    Color colour;
  };

  // Without a fourth number alpha is 1. Whatever follows the fourth number is ignored, and tabs
  // separate as well as blanks. In the hexadecimal form each pair of digits is divided by 255, so
  // 80 gives 128/255, and the digits may be in either case.
  const Case cases[] = {
      {"1 0 0 0.5", {0.5f, 1, 0, 0}},
      {"0.2 0.4 0.6", {1, 0.2f, 0.4f, 0.6f}},
      {"0.2\t0.4 0.6 1 trailing", {1, 0.2f, 0.4f, 0.6f}},
      {"#FF8000", {1, 1, 128.0f / 255.0f, 0}},
      {"#ffd700", {1, 1, 215.0f / 255.0f, 0}},
      // X11 names, ignoring case, blanks and underscores.
      {"green yellow", {1, 173.0f / 255.0f, 1, 47.0f / 255.0f}},
      {"light_steel_blue", {1, 176.0f / 255.0f, 196.0f / 255.0f, 222.0f / 255.0f}},
      {"Orchid", {1, 218.0f / 255.0f, 112.0f / 255.0f, 214.0f / 255.0f}},
      {"white", {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    auto colour = parse_color(c.text);
    ASSERT_TRUE(colour) << c.text;
    EXPECT_EQ(*colour, c.colour) << c.text;
  }
  // Too few numbers, wrong digits, the three-digit form, an unknown name and empty text are
  // refused. The message must quote the input, so that a user can find it in the file.
  for (std::string bad : {"", "red-ish", "#GG0000", "1 0", "#FFF"}) {
    auto colour = parse_color(bad);
    ASSERT_FALSE(colour) << bad;
    EXPECT_NE(colour.error().display().find("parse_color"), std::string::npos);
    EXPECT_NE(colour.error().display().find("'" + bad + "'"), std::string::npos);
  }
}

TEST(Colors, HeaderColourKeyByType) {
  const std::vector<GocadRecord> records = {
      header_block({{"name", "A"}, {"*line*color", "1 0 0"}, {"*solid*color", "0 1 0"}}),
      header_block({{"color", "0 0 1"}})};
  // Each type has its own key: a line takes *line*color and a surface *solid*color, so the same
  // records give red for one and green for the other.
  EXPECT_EQ(header_colour(records, GocadType::PLine)->value(), (Color{1, 1, 0, 0}));
  EXPECT_EQ(header_colour(records, GocadType::TSurf)->value(), (Color{1, 0, 1, 0}));
  // The second block does hold "color", the key a grid uses, but it is not looked at. In the next
  // check the same key stands in the first block and is found.
  EXPECT_FALSE(header_colour(records, GocadType::Voxet)->has_value());
  EXPECT_EQ(header_colour({header_block({{"color", "#0000FF"}})}, GocadType::Voxet)->value(),
            (Color{1, 0, 0, 1}));
  // No header block means success with no colour. This differs from the next line, where a colour
  // that is present but unreadable makes the whole call fail.
  EXPECT_FALSE(header_colour({}, GocadType::TSurf)->has_value());
  EXPECT_FALSE(header_colour({header_block({{"*solid*color", "nope"}})}, GocadType::TSurf));
}

TEST(RegionColours, TableRowsOrderAndErrors) {
  RegionList regions;
  std::optional<HeaderStrings> strings;
  // Both collectors see every record and pick out what concerns them, so the caller need not sort
  // the records first. REGION lines go to the list, and the strings of the HEADER block are kept
  // for the colours.
  for (const GocadRecord& r :
       {entry("REGION", {"Top", "2"}), entry("REGION", {"Base", "1"}), entry("REGION", {"One"}),
        header_block({{"name", "Obj"},
                      {"*regions*Top*solid*color", "1 0 0 1"},
                      {"*regions*Ghost*solid*color", "0 1 0"},
                      {"*regions*Base*solid*color", "bad"}})}) {
    ASSERT_TRUE(collect_region(r, regions));
    ASSERT_TRUE(collect_header_strings(r, strings));
  }
  auto table = build_region_colour_table(strings, regions);
  ASSERT_TRUE(table);
  ASSERT_TRUE(table->has_value());
  EXPECT_EQ((*table)->key, "m_regions_Obj");
  ASSERT_EQ((*table)->rows.size(), 2u);
  // Base comes before Top although it was declared later. Its colour "bad" cannot be parsed and
  // turns into white, with no error for the table.
  EXPECT_EQ((*table)->rows[0], (RegionColour{"Base", 1, "Base", {1, 1, 1}}));
  // The alpha of "1 0 0 1" is dropped, as rows hold three components. "One" has no number and
  // "Ghost" was never declared as a region, so neither gets a row.
  EXPECT_EQ((*table)->rows[1], (RegionColour{"Top", 2, "Top", {1, 0, 0}}));

  // Without a HEADER block there is no table. With a block but no regions there is a table with a
  // key and no rows, as the next check shows.
  EXPECT_FALSE(build_region_colour_table(std::nullopt, regions)->has_value());
  auto no_regions = build_region_colour_table(HeaderStrings{{"name", "X"}}, {});
  EXPECT_EQ((*no_regions)->key, "m_regions_X");
  EXPECT_TRUE((*no_regions)->rows.empty());
  // A last block without a name: the object's name.
  EXPECT_EQ((*build_region_colour_table(HeaderStrings{{"x", "y"}}, {}, "First"))->key,
            "m_regions_First");
  // Here text in place of the region number is an error, whereas GocadGeomInfo drops the same line
  // in silence.
  EXPECT_FALSE(collect_region(entry("REGION", {"Top", "x"}), regions));
}

TEST(GridHelper, PropertyHeadersAndDeclarations) {
  // The leading number ties an entry to its PROPERTY line; INTERPOLATION_METHOD alone comes
  // without one. The first PROP_FILE stands before any PROPERTY line and must not end up as the
  // file of property 1.
  auto list = grid_property_headers(
      {entry("PROP_FILE", {"1", "ignored@@"}), entry("PROPERTY", {"1", "density"}),
       entry("PROP_ESIZE", {"1", "4"}), entry("PROP_ETYPE", {"1", "IEEE"}),
       entry("PROP_FILE", {"1", "density.bin"}), entry("PROPERTY", {"2", "rock"}),
       entry("PROP_ESIZE", {"2", "2"}), entry("PROP_SIGNED", {"2", "1"}),
       entry("PROP_STORAGE_TYPE", {"2", "Short"}), entry("INTERPOLATION_METHOD", {"Block"}),
       entry("PROP_FILE", {"2", "rock.bin"}), entry("PROP_NO_DATA_VALUE", {"2", "-1"}),
       entry("PROPERTY", {"3", "wide"}), entry("PROP_ESIZE", {"3", "8"}),
       entry("PROP_FILE", {"3", "w"}), entry("PROP_ALIGNMENT", {"3", "CELLS"})},
      true);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_TRUE((*list)[0].is_valid());
  EXPECT_EQ((*list)[0].file, "density.bin");
  // Property 2 is a signed two-byte Short with Block interpolation. Such codes are read as
  // integers, so its declaration further down is Int64 and not Float32.
  EXPECT_TRUE((*list)[1].is_categorical_short());
  EXPECT_FALSE((*list)[2].is_valid());
  auto declarations = grid_property_declarations(*list, PropertyAlignment::Points);
  // The third header stays in the list but is not valid, so it gets no declaration. Positions in
  // the two lists therefore need not match.
  ASSERT_EQ(declarations.size(), 2u);
  EXPECT_EQ(declarations[0].values.type(), PropertyType::Float32);
  EXPECT_EQ(declarations[1].values.type(), PropertyType::Int64);

  // An empty list is an error here, so a grid without properties has to be recognised before the
  // declarations are used.
  EXPECT_EQ(grid_property_headers({}, true).error().display(), "No Property-Headers found");
  GocadRecord comment;
  comment.kind = RecordKind::Comment;
  EXPECT_EQ(grid_property_headers({comment}, false).error().display(),
            "Voxet did not expect Comment");
  EXPECT_EQ(grid_property_headers(
                {entry("PROPERTY", {"1", "a"}), entry("PROP_ALIGNMENT", {"1", "EDGES"})}, false)
                .error()
                .display(),
            "Unexpected value for PROP_ALIGNMENT: EDGES");
}

// In a Voxet with an ASCII data file, properties without a PROP_FILE are its columns: valid
// whatever their element keys say, and text values are read as floats.
TEST(GridHelper, AsciiDataColumns) {
  // Properties 1 and 2 name no file and so belong to the table, while 3 has a PROP_FILE of its
  // own. Property 2 repeats the keys that made an integer column in the test above.
  const std::vector<GocadRecord> records = {entry("ASCII_DATA_FILE", {"t@@"}),
                                            entry("PROPERTY", {"1", "a"}),
                                            entry("PROP_ESIZE", {"1", "4"}),
                                            entry("PROPERTY", {"2", "rock"}),
                                            entry("PROP_ESIZE", {"2", "2"}),
                                            entry("PROP_SIGNED", {"2", "1"}),
                                            entry("PROP_STORAGE_TYPE", {"2", "Short"}),
                                            entry("INTERPOLATION_METHOD", {"Block"}),
                                            entry("PROPERTY", {"3", "b"}),
                                            entry("PROP_FILE", {"3", "b@@"})};
  EXPECT_EQ(ascii_data_file(records), "t@@");
  EXPECT_FALSE(ascii_data_file({entry("PROPERTY", {"1", "a"})}));
  auto list = grid_property_headers(records, true);
  ASSERT_TRUE(list);
  // Validity changes with the marking: before it, property 1 lacks a file and is refused, and
  // after it the table counts as its source. The marking therefore has to happen before the
  // declarations are made.
  EXPECT_FALSE((*list)[0].is_valid());
  mark_ascii_data_columns(*list);
  EXPECT_TRUE((*list)[0].in_ascii_data);
  EXPECT_TRUE((*list)[0].is_valid());
  EXPECT_FALSE((*list)[2].in_ascii_data);
  EXPECT_FALSE((*list)[2].is_valid());  // a PROP_FILE without element keys, as before
  auto declarations = grid_property_declarations(*list, PropertyAlignment::Points);
  ASSERT_EQ(declarations.size(), 2u);
  EXPECT_EQ(declarations[1].name, "rock");
  // Float32 in spite of the Short keys, because a column of the text table is read as floats
  // whatever its element keys say.
  EXPECT_EQ(declarations[1].values.type(), PropertyType::Float32);
}

TEST(GridHelper, ReadPropertyFile) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vantor_grid_helper_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The inner scope closes both streams, which writes their buffers out before the files are
    // read back.
    std::ofstream f(dir / "f.bin", std::ios::binary);
    const unsigned char bytes[] = {0x3F, 0xC0, 0, 0, 0xBF, 0x80, 0, 0};  // 1.5, -1.0
    f.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    std::ofstream s(dir / "s.bin", std::ios::binary);
    // Five bytes are two shorts and one byte over. The odd byte is what separates the two reads of
    // this file below.
    const unsigned char shorts[] = {0xFF, 0xFE, 0x00, 0x07, 0x01};  // -2, 7, partial
    s.write(reinterpret_cast<const char*>(shorts), sizeof shorts);
  }
  GridPropertyHeader floats;
  floats.name = "f";
  floats.file = "f.bin";
  floats.no_data_value = -1.0;
  // No count is given, so the number of values follows from the file: 8 bytes make two floats. The
  // second equals the no-data value -1.0 and comes back empty, yet it still takes its place in the
  // column.
  auto column = read_property_file({dir, {}}, floats, std::nullopt, PropertyAlignment::Points);
  ASSERT_TRUE(column);
  EXPECT_EQ(column->values.size(), 2u);
  EXPECT_EQ(std::get<1>(column->value_at(0)), std::optional<float>(1.5f));
  EXPECT_FALSE(std::get<1>(column->value_at(1)).has_value());

  GridPropertyHeader shorts;
  shorts.name = "s";
  shorts.file = "s.bin";
  shorts.esize = 2;
  shorts.signed_ = 1;
  // Written in lower and upper case on purpose: the storage type and the interpolation method are
  // matched without regard to case.
  shorts.storage_type = "short";
  shorts.interpolation_method = "BLOCK";
  // Without a count the whole file has to divide into elements, and 5 bytes do not divide by 2.
  EXPECT_EQ(read_property_file({dir, {}}, shorts, std::nullopt, PropertyAlignment::Points)
                .error()
                .display(),
            "Failed to read property");
  // With a count of 2 the first 4 bytes are enough, so the byte left over does no harm. FF FE is
  // -2 as a signed big-endian short, and alternative 0 of the variant holds integers.
  auto two = read_property_file({dir, {}}, shorts, 2, PropertyAlignment::Points);
  ASSERT_TRUE(two);
  EXPECT_EQ(std::get<0>(two->value_at(0)), std::optional<std::int64_t>(-2));
  shorts.file = "missing.bin";
  // The message holds the folder and the name joined, not the bare name from the header.
  EXPECT_EQ(read_property_file({dir, {}}, shorts, 2, PropertyAlignment::Points).error().display(),
            "Failed to open file: " + (dir / "missing.bin").string());
  std::filesystem::remove_all(dir);
}

// Starts with two empty lines and has another one between the objects, so the offsets found cannot
// simply be 0 and the end of the object before.
constexpr const char* kTwoObjects =
    "\n\nGOCAD TSurf 1\nHEADER {\nname: Horizon A\n*solid*color:1 0 0 0.5\nsource:test\n}\n"
    "PROPERTIES depth\nESIZES 1\nNO_DATA_VALUES -99999\n# comment\nREGION Top 2\nTFACE\n"
    "VRTX 1 0 0 0 1\nEND\n\nGOCAD PLine 1\nHEADER {\nname:L\n*line*color:white\n}\nILINE\n"
    "VRTX 1 0 0 0\nEND\n";

TEST(HeaderScan, ObjectsRangesAndSelection) {
  const std::string text = kTwoObjects;
  auto all = read_object_headers(text, kAllKinds);
  ASSERT_TRUE(all) << all.error().display();
  ASSERT_EQ(all->size(), 2u);
  const auto& a = (*all)[0];
  EXPECT_EQ(a.name, "Horizon A");
  EXPECT_EQ(a.colour, (Color{0.5f, 1, 0, 0}));
  // The two empty lines take up offsets 0 and 1, so the object begins at 2, at its GOCAD line and
  // not where the text starts.
  EXPECT_EQ(a.start_offset, 2u);
  EXPECT_EQ(text.substr(a.start_offset, a.end_offset - a.start_offset).substr(0, 13),
            "GOCAD TSurf 1");
  // The end offset is one past the line end of END, so that start and end cut out the whole
  // object.
  EXPECT_EQ(text.substr(a.end_offset - 4, 4), "END\n");
  EXPECT_EQ(a.gocad_type, GocadType::TSurf);
  EXPECT_EQ(a.requested_kind, 3);
  // The name and the colour were taken from the block as well, but they have fields of their own
  // and are not repeated as metadata. This leaves "source".
  ASSERT_EQ(a.metadata.size(), 1u);
  EXPECT_EQ(a.metadata[0].first.free_name(), "source");
  ASSERT_EQ(a.properties.size(), 1u);
  EXPECT_EQ(a.properties[0].name, "depth");
  ASSERT_TRUE(a.region_colours);
  // The region table is built from the REGION line even though no colour was given for "Top".
  EXPECT_EQ(a.region_colours->rows.size(), 1u);
  EXPECT_EQ((*all)[1].name, "L");
  EXPECT_EQ((*all)[1].colour, (Color{1, 1, 1, 1}));
  EXPECT_EQ((*all)[1].requested_kind, 2);

  // The selection leaves objects out of the list; it does not change how the ones that stay are
  // read.
  auto tsurfs = read_object_headers(text, kTSurfKind);
  ASSERT_EQ(tsurfs->size(), 1u);
  EXPECT_EQ(read_object_headers(text, 7)->at(0).name, "L");
}

TEST(HeaderScan, EdgeCases) {
  // No HEADER block: empty name, no colour.
  auto nameless = read_object_headers("GOCAD TSurf 1\nTFACE\nVRTX 1 0 0 0\nEND", kAllKinds);
  ASSERT_TRUE(nameless);
  ASSERT_EQ(nameless->size(), 1u);
  EXPECT_EQ((*nameless)[0].name, "");
  EXPECT_FALSE((*nameless)[0].colour);
  // The text has 36 bytes, so 37 lies one past its end. Code that cuts with this offset must allow
  // for that when the last line has no line end.
  EXPECT_EQ((*nameless)[0].end_offset, 37u);  // one past the last line, as if it ended

  // Without a name key the object is nameless (named after its file by the file form).
  EXPECT_EQ(read_object_headers("GOCAD TSurf 1\nHEADER {\nname :A\n}\nEND\n", 0)->at(0).name, "");
  // An object without END is an error for the whole scan, not a shorter object.
  EXPECT_EQ(read_object_headers("GOCAD TSurf 1\nVRTX 1 0 0 0\n", 0).error().display(),
            "Gocad file ends with incomplete geometry.");
  // The counts are checked during the scan already, so a file with contradictory property lines
  // fails before its body is parsed.
  EXPECT_EQ(
      read_object_headers("GOCAD TSurf 1\nPROPERTIES a b\nESIZES 1\nEND\n", 0).error().display(),
      "PROPERTIES, ESIZES and NO_DATA_VALUES must have same data-count!");
  EXPECT_EQ(read_object_headers("GOCAD TSurf 1 x\nEND\n", 0).error().display(),
            "invalid syntax: 'Parser with message CrLf' ");
  // An SGrid is the type that needs PROP_ALIGNMENT, and it needs it for listing too, not just for
  // reading the grid.
  EXPECT_EQ(read_object_headers("GOCAD SGrid 1\nHEADER {\nname:s\n}\nEND\n", 0).error().display(),
            "SGrid header file should contain PROP_ALIGNMENT but it was not found.");
  // A bare CR inside a header is reported with the failing text.
  EXPECT_EQ(read_object_headers("GOCAD TSurf 1\nbad\rline\nnext\nEND\n", 0).error().display(),
            "invalid syntax: 'Parser failed at/after line/Position `bad\rline\nnext`' ");
  // Unknown object types are skipped, so the objects after them are still listed.
  auto mixed = read_object_headers(
      "GOCAD Model3d 1\nHEADER {\nname:m\n}\nEND\nGOCAD TSurf 1\nHEADER {\nname:t\n}\nEND\n", 0);
  ASSERT_TRUE(mixed);
  ASSERT_EQ(mixed->size(), 1u);
  EXPECT_EQ((*mixed)[0].name, "t");
}

// Members without a colour of their own take the nearest group's that colours their type.
TEST(HeaderScan, GroupColoursPassToMembers) {
  // The outer group colours surfaces red and lines blue. It holds the group "inner", which has no
  // colours, a point set, and the group "near", which has both a line colour and a plain "color".
  // The last surface stands after the closing END_MEMBERS and END, so it belongs to no group.
  const std::string text =
      "GOCAD HeterogeneousGroup 1\nHEADER {\nname:outer\n*solid*color:1 0 0 1\n"
      "*line*color:0 0 1 1\n}\nBEGIN_MEMBERS\n"
      "GOCAD HomogeneousGroup 1\nHEADER {\nname:inner\n}\nBEGIN_MEMBERS\n"
      "GOCAD TSurf 1\nHEADER {\nname:plain\n}\nEND\n"
      "GOCAD TSurf 1\nHEADER {\nname:own\n*solid*color:0 1 0 1\n}\nEND\n"
      "GOCAD PLine 1\nHEADER {\nname:line\n}\nEND\n"
      "GOCAD Voxet 1\nHEADER {\nname:grid\n}\nEND\n"
      "END_MEMBERS\nEND\n"
      "GOCAD VSet 1\nHEADER {\nname:atoms\n}\nEND\n"
      "GOCAD HomogeneousGroup 1\nHEADER {\nname:near\n*line*color:white\ncolor:#00ff00\n}\n"
      "BEGIN_MEMBERS\nGOCAD PLine 1\nHEADER {\nname:by_color\n}\nEND\n"
      "GOCAD Voxet 1\nHEADER {\nname:grid_by_color\n}\nEND\nEND_MEMBERS\nEND\n"
      "END_MEMBERS\nEND\n"
      "GOCAD TSurf 1\nHEADER {\nname:outside\n}\nEND\n";
  const auto headers = read_object_headers(text, kAllKinds);
  ASSERT_TRUE(headers) << headers.error().display();
  const std::optional<Color> none;
  // In the order of the text, since the loop below compares by position. The groups are not listed
  // themselves, so eight members and objects remain.
  const std::pair<const char*, std::optional<Color>> expected[] = {
      {"plain", Color{1, 1, 0, 0}},          // the outer group's, through the inner one
      {"own", Color{1, 0, 1, 0}},            // its own wins
      {"line", Color{1, 0, 0, 1}},           // a line takes *line*color
      {"grid", none},                        // grids take "color" alone
      {"atoms", none},                       // no *atoms*color anywhere
      {"by_color", Color{1, 0, 1, 0}},       // "color" wins over the type's key
      {"grid_by_color", Color{1, 0, 1, 0}},  //
      {"outside", none},
  };
  // Has to stop the test when the counts differ, because the loop indexes both lists with the same
  // i.
  ASSERT_EQ(headers->size(), std::size(expected));
  for (std::size_t i = 0; i < headers->size(); ++i) {
    EXPECT_EQ((*headers)[i].name, expected[i].first);
    EXPECT_EQ((*headers)[i].colour, expected[i].second) << expected[i].first;
  }

  // A group colour that does not parse is passed over; the member's own still fails the scan.
  vantor::parsers::testing::CapturedWarnings warnings;
  const std::string bad_group =
      "GOCAD HomogeneousGroup 1\nHEADER {\n*solid*color:nope\n}\nBEGIN_MEMBERS\n"
      "GOCAD TSurf 1\nHEADER {\nname:m\n}\nEND\nEND_MEMBERS\nEND\n";
  const auto passed_over = read_object_headers(bad_group, kAllKinds);
  ASSERT_TRUE(passed_over) << passed_over.error().display();
  // The member ends up without a colour, and the scan succeeds. The warning names the member and
  // quotes the group's text, since the fault shows up where the colour would have been used.
  EXPECT_FALSE(passed_over->at(0).colour);
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_EQ(warnings.seen[0],
            "Group colour of object m not used: parse_color failed with Char on 'nope'");
}

// The ranges found must not depend on how the bytes arrive: fed one byte at a time, every line
// is looked at; in larger chunks the finder jumps over body lines, and lines that start with E,
// hold an E, start with END without ending the object, or are cut by a chunk's end must not
// mislead it.
TEST(ObjectRanges, SameRangesForEveryChunkSize) {
  // In the first text ENDX, " END" with a leading blank, END_ME and ELEM must not end the object,
  // while "END\r" and "END\tx" do, because the word END is followed by white space there. The last
  // END has no line end at all. The second text adds lines that are a mere beginning of END, as
  // well as END_MEMBERS. The third ends inside an object, so its error has to be the same for each
  // chunk size.
  const std::string texts[] = {
      std::string("GOCAD TSurf 1\nTFACE\nVRTX 1 1E3 2.5E-1 0\nENDX\n END\nEND_ME\n"
                  "ELEM\nEND\r\nGOCAD PLine 1\nILINE\nVRTX 1 0 0 0\nEND\tx\nGOCAD VSet 1\nEND"),
      "GOCAD HomogeneousGroup 1\nZPOSITIVE Depth\nBEGIN_MEMBERS\nGOCAD TSurf 1\nVRTX 1 0 0 0\n"
      "E\nEN\nEND\nEND_MEMBERS\nEND\nGOCAD TSurf 1\nTRGL 1 2 3\nEND\n",
      "GOCAD TSurf 1\nVRTX 1 0 0 0\nENDING\n",  // ends inside the object
      // Group header lines longer than the finder's head, colours for nested members.
      "GOCAD HeterogeneousGroup 1\nHEADER {\nname:g\n*solid*color:0.100000000000001 "
      "0.200000000000002 0.300000000000003 1\n}\nBEGIN_MEMBERS\nGOCAD HomogeneousGroup 1\n"
      "HEADER {\r\n*line*color:red\r\n}\r\nBEGIN_MEMBERS\nGOCAD PLine 1\nEND\nGOCAD TSurf 1\n"
      "END\nEND_MEMBERS\nEND\nGOCAD \"VSet\" 1\nEND\nEND_MEMBERS\nEND\n",
  };
  for (const std::string& text : texts) {
    // Each chunk size gets a new finder, since a finder carries state from one feed to the next.
    // The last chunk is cut to what is left.
    auto ranges_in = [&](std::size_t chunk) {
      ObjectRangeFinder finder;
      for (std::size_t at = 0; at < text.size(); at += chunk) {
        finder.feed(text.data() + at, std::min(chunk, text.size() - at));
      }
      return finder.finish();
    };
    const auto expected = ranges_in(1);
    // Runs up to the full length of the text, so each two-part split occurs along the way and the
    // last round feeds everything at once.
    for (std::size_t chunk = 2; chunk <= text.size(); ++chunk) {
      const auto got = ranges_in(chunk);
      ASSERT_EQ(got.has_value(), expected.has_value()) << chunk;
      // Both have failed here, as the line above has made sure that they agree. The messages are
      // compared, and the ranges, which do not exist, are left alone.
      if (!expected) {
        EXPECT_EQ(got.error().display(), expected.error().display());
        continue;
      }
      ASSERT_EQ(got->size(), expected->size()) << chunk;
      for (std::size_t i = 0; i < got->size(); ++i) {
        EXPECT_EQ((*got)[i].bytes.start_offset, (*expected)[i].bytes.start_offset) << chunk;
        EXPECT_EQ((*got)[i].bytes.end_offset, (*expected)[i].bytes.end_offset) << chunk;
        EXPECT_EQ((*got)[i].group_zpositive, (*expected)[i].group_zpositive) << chunk;
        EXPECT_EQ((*got)[i].group_colour, (*expected)[i].group_colour) << chunk;
      }
    }
  }
  // The one-byte feed itself finds what the lines say.
  ObjectRangeFinder finder;
  // The loop above shows that the chunk sizes agree with each other, not that they are right, so
  // the reference itself is checked against the text here.
  for (char c : texts[0]) finder.feed(&c, 1);
  const auto ranges = finder.finish();
  ASSERT_TRUE(ranges);
  ASSERT_EQ(ranges->size(), 3u);
  EXPECT_EQ(texts[0].substr((*ranges)[0].bytes.start_offset, 5), "GOCAD");
  // The end offset includes both bytes of "\r\n". Cutting 5 bytes back from it gives the whole END
  // line.
  EXPECT_EQ(texts[0].substr((*ranges)[0].bytes.end_offset - 5, 5), "END\r\n");
  // What follows END on the same line still belongs to the object, so its range reaches to the
  // line end after "x".
  EXPECT_EQ(texts[0].substr((*ranges)[1].bytes.end_offset - 6, 6), "END\tx\n");
  ObjectRangeFinder grouped;
  for (char c : texts[3]) grouped.feed(&c, 1);
  const auto members = grouped.finish();
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 3u);
  // The finder hands the colour on as raw text; parsing it is left to the header scan, which can
  // then warn and go on. The line takes "red" from the inner group, and the surface, for which
  // that group has no colour, takes the long value of the outer one.
  EXPECT_EQ((*members)[0].group_colour, "red");
  EXPECT_EQ((*members)[1].group_colour, "0.100000000000001 0.200000000000002 0.300000000000003 1");
  EXPECT_EQ((*members)[2].group_colour, std::nullopt);  // a VSet takes *atoms*color alone
}

TEST(HeaderScan, FileForm) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vantor_header_scan_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the scan opens it.
  std::ofstream(dir / "two.ts", std::ios::binary) << kTwoObjects;
  auto headers = read_object_headers(dir, "two.ts", kAllKinds);
  ASSERT_TRUE(headers);
  EXPECT_EQ(headers->size(), 2u);
  auto in_memory = read_object_headers(std::string(kTwoObjects), kAllKinds);
  // File and memory must agree on the offsets too, because a range found by one form may be used
  // to parse the file later.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*headers)[i].name, (*in_memory)[i].name);
    EXPECT_EQ((*headers)[i].start_offset, (*in_memory)[i].start_offset);
    EXPECT_EQ((*headers)[i].end_offset, (*in_memory)[i].end_offset);
  }
  auto missing = read_object_headers(dir, "none.ts", kAllKinds);
  EXPECT_EQ(missing.error().display(), "invalid file : '" + (dir / "none.ts").string() + "'");
  // The folder is passed as if it were a file. It exists but is not a regular file, and gets the
  // same message as a missing one.
  EXPECT_EQ(
      read_object_headers(dir.parent_path(), dir.filename().string(), kAllKinds).error().display(),
      "invalid file : '" + dir.string() + "'");
  std::filesystem::remove_all(dir);
}

TEST(HeaderScan, NamelessNamesDoNotDependOnTheKindsListed) {
  // Nameless objects are numbered over every object of known type, listed or not: a TSurf
  // keeps its name whether the lines and points beside it are converted or not. A Model3d
  // counts in neither list.
  const std::string text =
      "GOCAD PLine 1\nILINE\nVRTX 1 0 0 0\nEND\n"
      "GOCAD TSurf 1\nHEADER {\nname:Top\n}\nTFACE\nEND\n"
      "GOCAD Model3d 1\nEND\n"
      "GOCAD TSurf 1\nHEADER {\nname:\n}\nTFACE\nEND\n"
      "GOCAD VSet 1\nHEADER {\n*atoms*size:3\n}\nVRTX 1 0 0 0\nEND\n"
      "GOCAD VSet 1\nHEADER {\nname:Picks\n}\nVRTX 1 0 0 0\nEND\n"
      "GOCAD TSurf 1\nTFACE\nEND\n";
  // The file name matters in this test: its stem "mnt" is what nameless objects are called after.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vantor_nameless_names_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "mnt.ts", std::ios::binary) << text;
  const auto names = [&](RequestedKind requested) {
    const auto headers = read_object_headers(dir, "mnt.ts", requested);
    std::vector<std::string> listed;
    // A failed scan comes back as a list with the message in it, so the comparison below prints
    // the reason and does not read an empty result.
    if (!headers) return std::vector<std::string>{headers.error().display()};
    for (const auto& header : *headers) listed.push_back(header.name);
    return listed;
  };
  // The nameless objects are the PLine, the surface with an empty name, the first VSet and the
  // last surface. They become mnt, mnt_2, mnt_3 and mnt_4; the first gets no number. Top and Picks
  // keep their names and use up no number, and neither does the Model3d.
  EXPECT_EQ(names(kAllKinds),
            (std::vector<std::string>{"mnt", "Top", "mnt_2", "mnt_3", "Picks", "mnt_4"}));
  // With surfaces alone there is a gap in the numbers, and that is intended: mnt and mnt_3 belong
  // to the line and the point set, which are counted though not listed.
  EXPECT_EQ(names(kTSurfKind), (std::vector<std::string>{"Top", "mnt_2", "mnt_4"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
