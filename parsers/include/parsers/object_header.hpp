#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/color.hpp"
#include "geometry/metadata.hpp"
#include "geometry/property/property.hpp"
#include "parsers/gocad/gocad_type.hpp"
#include "parsers/gocad/region_colors.hpp"

namespace vantor::parsers {

// How the file asks to colour one property: one PROPERTY_CLASS_HEADER / PROP_UNIT of the object.
struct PropertyStyle {
  // The property (class) name it belongs to: the property's name when the header maps the class
  // to one (PROPERTY_CLASSES, PROPERTY_CLASS n), else the class name.
  std::string property;
  // "colormap: rainbow1", or the NAME of "*colormap*NAME*colors".
  std::optional<std::string> map_name;
  // The raw text of "*colormap*NAME*colors: ..." for the map named (i r g b ...).
  std::optional<std::string> control_points;
  std::optional<double> low_clip, high_clip;
  // PROP_UNIT / UNITS / PROPERTY_UNITS of the property, else the class header's "unit:".
  std::optional<std::string> unit;
};

// The summary of one object of an input file, as a header scan lists it.
struct ObjectHeader {
  // The object's name (empty when its header has none).
  std::string name;
  // The display colour of its header, if any.
  std::optional<vantor::geometry::Color> colour;
  // The other HEADER keys as (free name, text) pairs, in block order.
  vantor::geometry::Metadata metadata;
  // Its property declarations: empty columns with name, alignment and type.
  std::vector<vantor::geometry::Property> properties;
  // Its region colour table (GOCAD objects with a HEADER block).
  std::optional<gocad::RegionColourTable> region_colours;
  // The colouring its header asks for, per property (GOCAD only), in file order.
  std::vector<PropertyStyle> property_styles;
  // The HEADER's "*painted*variable" when its "painted" key is on (GOCAD only).
  std::optional<std::string> painted_variable;
  // (label, path) pairs of texture files (OBJ only).
  std::vector<std::pair<std::string, std::string>> texture_files;
  // The object's bytes in its file: [start_offset, end_offset).
  std::uint64_t start_offset = 0;
  std::uint64_t end_offset = 0;
  // For a member of a GOCAD group: the group's ZPOSITIVE value, which the member takes when it
  // has none of its own (pass it to the full parse).
  std::optional<std::string> group_zpositive;
  gocad::GocadType gocad_type = gocad::GocadType::TSurf;
  gocad::RequestedKind requested_kind = gocad::kTSurfKind;
};

using ObjectHeaderList = std::vector<ObjectHeader>;

}  // namespace vantor::parsers
