#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "geometry/color.hpp"
#include "helper/result.hpp"
#include "parsers/gocad/gocad_type.hpp"
#include "parsers/gocad/record.hpp"

namespace vantor::parsers::gocad {

// Reads a colour text: "r g b a", "r g b" (alpha 1), "#rrggbb" (alpha 1), or an X11 colour
// name such as "green yellow" or "light_steel_blue" (case, blanks and underscores ignored;
// alpha 1). Text after the numbers is ignored. Fails with a message naming parse_color, the
// failure kind and the text.
vantor::helper::Result<vantor::geometry::Color> parse_color(std::string_view text);

// The X11 colour of a name (case, blanks and underscores ignored), or nullopt.
std::optional<vantor::geometry::Color> named_color(std::string_view name);

// The HEADER key that holds the colour of an object of `type` when it has no "color" key:
// `*line*color` for PLine and Well, `*atoms*color` for VSet, empty for Voxet and SGrid (they
// take "color" alone), `*solid*color` otherwise.
std::string_view type_colour_key(GocadType type);

// The colour of the first HEADER block among `records`: its "color" key, else the type's key
// (type_colour_key). nullopt when there is no such block or key; fails as parse_color does.
vantor::helper::Result<std::optional<vantor::geometry::Color>> header_colour(
    const std::vector<GocadRecord>& records, GocadType type);

}  // namespace vantor::parsers::gocad
