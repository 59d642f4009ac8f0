/*
 * Checks the built-in colour tables, which are looked up by name and hold 256 colours each. Three
 * entries per table are compared with known values, which catches a table that is wrong, reversed
 * or shifted. The other tests cover the lookup itself and make sure that no two names lead to the
 * same colours.
 */
#include "geometry/colouring/colour_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace vantor::geometry;

// round(255 x) of the published float values at entries 0, 128 and 255.
TEST(ColourTable, PublishedEntries) {
  struct Case {
    std::string_view name;
    Rgb8 first, middle, last;
  };

  // Viridis starts with red 0.267004, and 255 * 0.267004 = 68.09 gives 68. In gray, entry i is
  // simply i in all three components at the places checked.
  const Case cases[] = {
      // viridis [0.267004, 0.004874, 0.329415] [0.127568, 0.566949, 0.550556]
      // [0.993248, 0.906157, 0.143936]
      {"viridis", {68, 1, 84}, {33, 145, 140}, {253, 231, 37}},
      // cividis [0, 0.135112, 0.304751] [0.488697, 0.485318, 0.471008]
      // [0.995737, 0.909344, 0.217772]
      {"cividis", {0, 34, 78}, {125, 124, 120}, {254, 232, 56}},
      // magma [0.001462, 0.000466, 0.013866] [0.716387, 0.214982, 0.475290]
      // [0.987053, 0.991438, 0.749504]
      {"magma", {0, 0, 4}, {183, 55, 121}, {252, 253, 191}},
      // inferno [0.001462, 0.000466, 0.013866] [0.735683, 0.215906, 0.330245]
      // [0.988362, 0.998364, 0.644924]
      {"inferno", {0, 0, 4}, {188, 55, 84}, {252, 255, 164}},
      // plasma [0.050383, 0.029803, 0.527975] [0.798216, 0.280197, 0.469538]
      // [0.940015, 0.975158, 0.131326]
      {"plasma", {13, 8, 135}, {204, 71, 120}, {240, 249, 33}},
      // turbo [0.18995, 0.07176, 0.23217] [0.64362, 0.98999, 0.23356]
      // [0.47960, 0.01583, 0.01055]
      {"turbo", {48, 18, 59}, {164, 252, 60}, {122, 4, 3}},
      {"gray", {0, 0, 0}, {128, 128, 128}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const ColourTable* table = named_colour_table(c.name);
    // Must stop the test here, because the lines below dereference the pointer.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)[0], c.first);
    EXPECT_EQ((*table)[128], c.middle);
    EXPECT_EQ((*table)[255], c.last);
  }
}

// Compares addresses: both spellings must find the very same table. Case is ignored but spaces are
// not trimmed, and a name that is not found gives null instead of a default table.
TEST(ColourTable, NamesIgnoreCaseAndUnknownIsNull) {
  EXPECT_EQ(named_colour_table("ViRiDiS"), named_colour_table("viridis"));
  EXPECT_EQ(named_colour_table("GRAY"), named_colour_table("gray"));
  EXPECT_EQ(named_colour_table("jet"), nullptr);
  EXPECT_EQ(named_colour_table(""), nullptr);
  EXPECT_EQ(named_colour_table("viridis "), nullptr);
}

// Here the contents are compared, not the addresses, so a copied table under a second name would
// fail. With j below i each pair is compared once, 21 pairs for 7 names, and names[j] has already
// passed the null check in an earlier round.
TEST(ColourTable, EveryListedNameHasItsOwnTable) {
  const auto names = colour_table_names();
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names.front(), "viridis");
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_NE(named_colour_table(names[i]), nullptr) << names[i];
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(*named_colour_table(names[i]), *named_colour_table(names[j]))
          << names[i] << " " << names[j];
    }
  }
}

}  // namespace
