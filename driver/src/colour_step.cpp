/*
 * Chooses the property an object is coloured by, builds one colour scale for the whole object and
 * turns it into triangle meshes that carry the shown values. prepare_colouring runs first: the
 * first part's kind selects a route, the values of all parts give the scale, and grids are then
 * replaced by faces and sections. surface_texture later reads the values back from the point
 * column named after the property, so that column has to survive whatever happens to the meshes in
 * between. NaN means no data in the number vectors passed between the helpers.
 */
#include "colour_step.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <utility>
#include <vector>

#include "geometry/collection.hpp"
#include "geometry/colouring/colour_table.hpp"
#include "geometry/colouring/control_points.hpp"
#include "geometry/colouring/value_range.hpp"
#include "geometry/grid/regular_grid.hpp"
#include "geometry/grid/s_grid.hpp"
#include "geometry/grid/s_grid_colouring.hpp"
#include "geometry/grid/voxel_faces.hpp"
#include "geometry/property/property_numbers.hpp"
#include "helper/log.hpp"

namespace vantor {
namespace {

using vantor::geometry::ColourScale;
using vantor::geometry::Geometry;
using vantor::geometry::GeometryKind;
using vantor::geometry::Property;
using vantor::geometry::PropertyAlignment;
using vantor::geometry::Tin;
using vantor::helper::ErrorReport;
using vantor::helper::Result;

constexpr const char* kTarget = "orvela_driver::colour";
constexpr std::string_view kElevation = "elevation";
constexpr std::string_view kAuto = "auto";
// Has to be a name that named_colour_table knows, because continuous_scale dereferences the lookup
// without testing it.
constexpr std::string_view kDefaultMap = "viridis";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// How an object's kind reaches a coloured triangle mesh.
enum class Route : unsigned char { Mesh, Voxet, SGrid, ElevationGrid };

// The parts of a collection, or the geometry itself as its only part.
std::span<Geometry> parts_of(Geometry& geometry) {
  // The span looks into the geometry itself, so writing to an element changes the object. It must
  // not be used after replace_parts has run.
  if (std::vector<Geometry>* parts = vantor::geometry::part_list(geometry)) return *parts;
  return {&geometry, 1};
}

// Shares the lookup of the overload above. The cast drops const only for that call, and the caller
// gets a span of const elements.
std::span<const Geometry> parts_of(const Geometry& geometry) {
  return parts_of(const_cast<Geometry&>(geometry));
}

// The route of a part's kind, or why it cannot be coloured.
std::variant<Route, std::string> route_of(GeometryKind kind, const Args& args) {
  // Solids, lines and points count as meshes only when their option is set, because the later
  // phone step then gives them triangles. The returned reasons are worded to follow the object
  // count in the run's closing line.
  switch (kind) {
    case GeometryKind::Tin:
      return Route::Mesh;
    case GeometryKind::Tetrahedral:
      if (args.solid_boundary) return Route::Mesh;
      return std::string("solids without --solid-boundary");
    case GeometryKind::MultiLine:
    case GeometryKind::LineSet:
    case GeometryKind::PointSet:
      if (args.mesh_lines) return Route::Mesh;
      return std::string("lines and points without --mesh-lines");
    case GeometryKind::Voxet:
    case GeometryKind::PlainVoxet:
      return Route::Voxet;
    case GeometryKind::SGrid:
      return Route::SGrid;
    case GeometryKind::ElevationGrid:
      return Route::ElevationGrid;
    // The caller has already opened the outer collection through parts_of, so a collection met
    // here lies inside another one.
    case GeometryKind::Subdivided:
    case GeometryKind::Collection:
      break;
  }
  return std::string("nested collections");
}

// The first property of that name that holds numbers, or null. A text column of the same name is
// passed over, so callers may dereference numbers_of on the result. The pointer is good only while
// the property list is unchanged.
const Property* find_numeric(const std::vector<Property>& properties, std::string_view name) {
  for (const Property& property : properties) {
    if (property.name == name && vantor::geometry::holds_numbers(property.values)) return &property;
  }
  return nullptr;
}

// The property of `first` that the listed names choose; "elevation" when that is chosen.
std::optional<std::string> chosen_property(const std::vector<std::string>& names,
                                           const vantor::geometry::GeometryHeader& first,
                                           const vantor::parsers::ObjectHeader* header,
                                           Route route) {
  // The order of the names is the order of preference, and a name that does not fit is skipped.
  // With "porosity,elevation", a surface without porosity is coloured by elevation, while a voxet
  // without porosity gets nothing.
  for (const std::string& name : names) {
    // The word is reserved: it means the vertex z and is not looked up among the properties.
    // Voxets and SGrids do not offer it, so the search goes on with the next name.
    if (name == kElevation) {
      if (route == Route::Mesh || route == Route::ElevationGrid) return name;
      continue;
    }
    if (name == kAuto) {
      // The painted one, else the first that holds a value, else the first at all: a file
      // often carries columns that are no data throughout.
      if (header != nullptr && header->painted_variable) {
        // The painted property counts only when it has at least one finite value; otherwise a
        // column of pure no data would win over a usable one.
        const Property* painted = find_numeric(first.properties, *header->painted_variable);
        if (painted != nullptr && vantor::geometry::holds_finite_number(painted->values))
          return painted->name;
      }
      for (const Property& property : first.properties) {
        if (vantor::geometry::holds_finite_number(property.values)) return property.name;
      }
      // Reached when no column holds a finite value. Taking a numeric one all the same lets the
      // object be shown as no data instead of being left out.
      for (const Property& property : first.properties) {
        if (vantor::geometry::holds_numbers(property.values)) return property.name;
      }
      continue;
    }
    if (find_numeric(first.properties, name) != nullptr) return name;
  }
  return std::nullopt;
}

// Builds the reason for an object that has none of the listed names. "auto" is dropped because it
// names no property: "porosity,auto,age" gives "without the property porosity, age", and "auto"
// alone gives "without any property".
std::string left_out_text(const std::vector<std::string>& names) {
  std::string listed;
  for (const std::string& name : names) {
    if (name == kAuto) continue;
    listed += listed.empty() ? "" : ", ";
    listed += name;
  }
  if (listed.empty()) return "without any property";
  return "without the property " + listed;
}

// The file's style for a property, or null when there is no header (OBJ input) or no entry. The
// first entry wins, and the pointer refers into the header.
const vantor::parsers::PropertyStyle* style_of(const vantor::parsers::ObjectHeader* header,
                                               const std::string& property) {
  if (header == nullptr) return nullptr;
  for (const vantor::parsers::PropertyStyle& style : header->property_styles) {
    if (style.property == property) return &style;
  }
  return nullptr;
}

// A range end as the console shows it: four significant digits (all digits before the point),
// plain decimal, no trailing zeros.
std::string number_text(double value) {
  // Zero has no logarithm, so it has to leave before the digit count below.
  if (!std::isfinite(value) || value == 0) return "0";
  // Digits before the point, zero or negative for small numbers. 1234.567 gives 4 and so no
  // decimals, "1235"; 2.5 gives 1 and three decimals, "2.500", trimmed to "2.5"; 0.0123456 gives
  // -1 and five decimals, "0.01235".
  const int before_point = static_cast<int>(std::floor(std::log10(std::abs(value)))) + 1;
  const int decimals = std::max(0, 4 - before_point);
  // Fixed notation can be long: the largest double has 309 digits before the point, and the
  // smallest needs over 320 decimals here.
  char text[400];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  std::string_view digits(text, static_cast<std::size_t>(end - text));
  // Zeros are stripped only after a decimal point. Without this test "1200" would shrink to "12".
  if (digits.find('.') != std::string_view::npos) {
    while (digits.ends_with('0')) digits.remove_suffix(1);
    if (digits.ends_with('.')) digits.remove_suffix(1);
  }
  if (digits == "-0") return "0";
  return std::string(digits);
}

// The map and range of a continuous scale: the command line's, else the file's, else the
// default map over the 2nd to 98th percentile. Nothing when neither the command line nor the
// file sets either, so that whole-number values may take the categorical palette.
ColourScale continuous_scale(std::span<const double> values, const Args& args,
                             const vantor::parsers::PropertyStyle* style,
                             const std::string& object_name) {
  // Map and range are settled separately, so a map from the command line can go with clips from
  // the file, and the other way round.
  ColourScale scale;
  scale.kind = ColourScale::Kind::Continuous;
  scale.table = *vantor::geometry::named_colour_table(kDefaultMap);
  scale.map_name = std::string(kDefaultMap);
  // The dereference relies on check_map_name, which has already refused unknown names at parsing.
  // The file's names have had no such check, so they are tested below.
  if (!args.color_map.empty()) {
    scale.table = *vantor::geometry::named_colour_table(args.color_map);
    scale.map_name = args.color_map;
  } else if (style != nullptr && style->control_points) {
    // Control points win over a map name in the same style. When they cannot be used, the default
    // map stays in place and the style's map name is not tried.
    auto table = vantor::geometry::table_from_control_points(*style->control_points);
    if (table) {
      scale.table = *table;
      scale.map_name = style->map_name.value_or("file");
    } else {
      VANTOR_WARN(kTarget, object_name << ": colour map of " << style->property << " not used ("
                                       << table.error().display() << "), using " << kDefaultMap);
    }
  } else if (style != nullptr && style->map_name) {
    if (const auto* table = vantor::geometry::named_colour_table(*style->map_name)) {
      scale.table = *table;
      scale.map_name = *style->map_name;
    } else {
      VANTOR_WARN(kTarget, object_name << ": unknown colour map " << *style->map_name << " of "
                                       << style->property << ", using " << kDefaultMap);
    }
  }
  if (args.color_range) {
    scale.low = args.color_range->low;
    scale.high = args.color_range->high;
    return scale;
  }
  // Clips are used only as a pair with low below high. A single clip, equal clips or a NaN lead to
  // the warning and then to the percentiles.
  if (style != nullptr && (style->low_clip || style->high_clip)) {
    if (style->low_clip && style->high_clip && *style->low_clip < *style->high_clip) {
      scale.low = *style->low_clip;
      scale.high = *style->high_clip;
      return scale;
    }
    VANTOR_WARN(kTarget, object_name << ": clips of " << style->property
                                     << " not used (low_clip must be below high_clip), using "
                                        "the 2nd to 98th percentile");
  }
  // There may be no range, for example when no value is usable; the scale then keeps the ends it
  // was constructed with.
  if (const auto range = vantor::geometry::percentile_range(values)) {
    scale.low = range->low;
    scale.high = range->high;
  }
  return scale;
}

// The scale of one object's values (see continuous_scale); the categorical palette when
// nothing sets a map or range and the values are few whole numbers (never for elevations).
ColourScale object_scale(std::span<const double> values, const Args& args,
                         const vantor::parsers::PropertyStyle* style, bool elevation,
                         const std::string& object_name) {
  // Any one setting counts, even a single clip that continuous_scale will then reject. Whoever
  // sets a map or range expects a ramp, so the palette is ruled out.
  const bool styled = !args.color_map.empty() || args.color_range ||
                      (style != nullptr && (style->control_points || style->map_name ||
                                            style->low_clip || style->high_clip));
  if (!styled && !elevation) {
    if (auto categories = vantor::geometry::category_values(values)) {
      return vantor::geometry::categorical_scale(std::move(*categories));
    }
  }
  return continuous_scale(values, args, style, object_name);
}

// False for an empty list as well, so an object without values counts as no data. Infinities do
// not count as values here.
bool any_finite(std::span<const double> values) {
  for (double v : values) {
    if (std::isfinite(v)) return true;
  }
  return false;
}

// A point column of `values` named `name`, replacing one of that name.
void set_point_column(vantor::geometry::GeometryHeader& header, const std::string& name,
                      std::span<const double> values) {
  // Erasing comes first, so neither `name` nor `values` may refer into this header's properties.
  // Callers pass a separate string and copied numbers.
  std::erase_if(header.properties, [&](const Property& p) { return p.name == name; });
  vantor::geometry::Float64Column column;
  column.reserve(values.size());
  // NaN becomes a null entry, the column's own form of no data. Infinities are stored as they are.
  for (double v : values) column.push(std::isnan(v) ? std::nullopt : std::optional<double>(v));
  Property property;
  property.alignment = PropertyAlignment::Points;
  property.name = name;
  property.values = vantor::geometry::PropertyValues(std::move(column));
  header.properties.push_back(std::move(property));
}

// The z of each vertex in vertex order, or an empty list for a kind without a vertex list.
std::vector<double> vertex_z(const Geometry& part) {
  std::vector<double> z;
  if (const std::vector<vantor::geometry::Point>* vertices = part.vertices()) {
    z.reserve(vertices->size());
    for (const vantor::geometry::Point& p : *vertices) z.push_back(p.z);
  }
  return z;
}

// One key per value at the same index. Keys have 16 bits, which is what sizes the lookup table in
// surface_texture.
std::vector<std::uint16_t> keys_of(const ColourScale& scale, std::span<const double> values) {
  std::vector<std::uint16_t> keys(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) keys[i] = scale.key(values[i]);
  return keys;
}

// Any letter other than u and v means w; section_planes lets only these three through.
vantor::geometry::GridAxis grid_axis(char axis) {
  if (axis == 'u') return vantor::geometry::GridAxis::U;
  if (axis == 'v') return vantor::geometry::GridAxis::V;
  return vantor::geometry::GridAxis::W;
}

// Every value of every grid part under `property`, in part order.
std::vector<double> grid_values(std::span<const Geometry> parts, const std::string& property) {
  std::vector<double> all;
  // Parts without the property add nothing, so positions in the result do not map back to parts.
  // It serves the scale and the no-data test, where only the values matter.
  for (const Geometry& part : parts) {
    if (const Property* p = find_numeric(part.header().properties, property)) {
      const std::vector<double> v = *vantor::geometry::numbers_of(p->values);
      all.insert(all.end(), v.begin(), v.end());
    }
  }
  return all;
}

// Meshes (and lines, points, solids that the phone step meshes): every part gets the column, as
// numbers (NaN where a part has none), so that the phone step and the texture read one type.
// Returns every part's values in part order.
std::vector<double> prepare_meshes(std::span<Geometry> parts, const std::string& property,
                                   bool elevation) {
  std::vector<double> all;
  // Each part ends up with a column of the same name and type. With parts of 3 and 2 vertices
  // where only the first has the property, the result is three values followed by two NaN.
  for (Geometry& part : parts) {
    std::vector<double> values;
    if (elevation) {
      values = vertex_z(part);
    } else if (const Property* p = find_numeric(part.header().properties, property)) {
      values = *vantor::geometry::numbers_of(p->values);
    } else {
      // A part without the property gets one NaN per vertex, so it is drawn as no data beside its
      // coloured neighbours.
      values.assign(part.vertices() != nullptr ? part.vertices()->size() : 0, kNaN);
    }
    set_point_column(part.header(), property, values);
    all.insert(all.end(), values.begin(), values.end());
  }
  return all;
}

// Replaces the no-data grey's stand-in values of a mesh of an all-no-data object.
void clear_values(Tin& tin, const std::string& property) {
  // Writes one NaN per vertex of the finished mesh, whose vertex count differs from the number of
  // grid values.
  set_point_column(tin.header, property, std::vector<double>(tin.vertices.size(), kNaN));
}

// The parts of `geometry` replaced by `meshes` (a single geometry becomes a collection).
void replace_parts(Geometry& geometry, std::vector<Geometry> meshes) {
  // A collection keeps its header and only its part list changes. This ends the life of the old
  // parts, and of spans and references into them.
  if (std::vector<Geometry>* parts = vantor::geometry::part_list(geometry)) {
    *parts = std::move(meshes);
    return;
  }
  vantor::geometry::Collection collection;
  collection.header = geometry.header();
  // The header is copied for its name and other entries, but its properties describe the nodes or
  // cells of the old grid. The shown values now live in the parts.
  collection.header.properties.clear();
  collection.parts = std::move(meshes);
  geometry = Geometry(std::move(collection));
}

// Gives the outer faces first, then one mesh per requested section in command-line order. Values
// and keys are parallel lists, and both are needed: the value is carried by the mesh, the key
// stands for its colour.
Result<std::vector<Geometry>> voxet_meshes(const vantor::geometry::RegularGrid& grid,
                                           const std::string& property, const ColourScale& scale,
                                           bool no_data, const Args& args) {
  const Property* p = find_numeric(grid.header.properties, property);
  std::vector<double> values =
      p != nullptr ? *vantor::geometry::numbers_of(p->values) : std::vector<double>{};
  std::vector<std::uint16_t> keys = keys_of(scale, values);
  // A voxet without any value is shown whole, in the no-data grey.
  if (no_data) {
    // The zeros serve only while the meshes are built. clear_values puts no data back afterwards,
    // so surface_texture does not colour the zeros as real values.
    std::fill(values.begin(), values.end(), 0.0);
    std::fill(keys.begin(), keys.end(), std::uint16_t{0});
  }
  std::vector<Geometry> meshes;
  VANTOR_TRY(Tin faces, vantor::geometry::voxel_faces(grid, values, keys, property));
  if (no_data) clear_values(faces, property);
  meshes.emplace_back(std::move(faces));
  for (const SectionPlane& plane : args.grid_sections) {
    VANTOR_TRY(Tin section,
               vantor::geometry::grid_section(grid, values, keys, grid_axis(plane.axis),
                                              plane.fraction, property));
    // A plane may cut no live cell; dropping it keeps an empty part out of the object.
    if (section.triangles.empty()) continue;
    if (no_data) clear_values(section, property);
    meshes.emplace_back(std::move(section));
  }
  return meshes;
}

// The counterpart of voxet_meshes for curved grids. It hands over the whole property instead of
// bare numbers, since the values may belong to nodes or to cells. A part without the property is
// an error here, not a grey mesh.
Result<std::vector<Geometry>> s_grid_meshes(const vantor::geometry::SGrid& grid,
                                            const std::string& property, const ColourScale& scale,
                                            const Args& args) {
  const Property* p = find_numeric(grid.header.properties, property);
  if (p == nullptr) return ErrorReport::message("SGrid property " + property + " has no values");
  const std::vector<std::uint16_t> keys = keys_of(scale, *vantor::geometry::numbers_of(p->values));
  std::vector<Geometry> meshes;
  VANTOR_TRY(Tin faces, vantor::geometry::s_grid_coloured_faces(grid, *p, keys));
  meshes.emplace_back(std::move(faces));
  for (const SectionPlane& plane : args.grid_sections) {
    VANTOR_TRY(Tin section, vantor::geometry::s_grid_section(grid, *p, keys, grid_axis(plane.axis),
                                                             plane.fraction));
    if (section.triangles.empty()) continue;
    meshes.emplace_back(std::move(section));
  }
  return meshes;
}

}  // namespace

Result<Geometry> prepare_colouring(Geometry geometry, const vantor::parsers::ObjectHeader* header,
                                   const Args& args, ColourChoice& choice) {
  // Clears what an earlier object left, so a reused `choice` cannot mix two results. Each early
  // return below fills left_out and hands the geometry back before anything in it has changed.
  choice = {};
  std::span<Geometry> parts = parts_of(geometry);
  if (parts.empty()) {
    choice.left_out = "without geometry";
    return geometry;
  }
  // The first part decides the route and the property for the whole object.
  const auto route_or_reason = route_of(parts.front().kind(), args);
  if (const auto* reason = std::get_if<std::string>(&route_or_reason)) {
    choice.left_out = *reason;
    return geometry;
  }
  const Route route = std::get<Route>(route_or_reason);
  const std::optional<std::string> property =
      chosen_property(args.color_by, parts.front().header(), header, route);
  if (!property) {
    choice.left_out = left_out_text(args.color_by);
    return geometry;
  }
  const bool elevation = *property == kElevation;
  const std::string& name = geometry.name();

  // An elevation grid is coloured as the surface the writers would make of it.
  if (route == Route::ElevationGrid) {
    // Done before the values are collected, because prepare_meshes reads vertices and the grid has
    // to become a surface to have them.
    for (Geometry& part : parts) {
      VANTOR_TRY(Tin tin, vantor::geometry::elevation_grid_to_tin(
                              std::move(part.get_if<vantor::geometry::ElevationGrid>()->grid)));
      part = Geometry(std::move(tin));
    }
  }

  const bool already_meshes = route == Route::Mesh || route == Route::ElevationGrid;
  // Values of all parts are pooled before the scale is built, so the same value has the same
  // colour in each part. Grids have to be read now, before replace_parts discards them.
  const std::vector<double> values =
      already_meshes ? prepare_meshes(parts, *property, elevation) : grid_values(parts, *property);
  const vantor::parsers::PropertyStyle* style = style_of(header, *property);
  ObjectColouring colouring;
  colouring.property = *property;
  // Also true when no part gave a value at all. The scale is still built, but the console line and
  // the legend then leave it out.
  colouring.no_data = !any_finite(values);
  if (colouring.no_data) {
    VANTOR_WARN(kTarget, name << ": every value of " << *property << " is no data: shown in grey");
  }
  colouring.scale = object_scale(values, args, style, elevation, name);
  if (style != nullptr && style->unit) colouring.unit = *style->unit;

  switch (route) {
    // prepare_meshes has already written the columns, and lines, points and solids get their
    // triangles in the later phone step.
    case Route::Mesh:
    case Route::ElevationGrid:
      break;
    // Both voxet kinds hold a regular grid, so one function meshes either. The meshes of all parts
    // are gathered first and swapped in together, since the loop still reads the old parts.
    case Route::Voxet: {
      std::vector<Geometry> meshes;
      for (Geometry& part : parts) {
        const auto* grid = part.get_if<vantor::geometry::Voxet>();
        const auto& regular =
            grid != nullptr ? grid->grid : part.get_if<vantor::geometry::PlainVoxet>()->grid;
        VANTOR_TRY(std::vector<Geometry> made,
                   voxet_meshes(regular, *property, colouring.scale, colouring.no_data, args));
        for (Geometry& m : made) meshes.push_back(std::move(m));
      }
      replace_parts(geometry, std::move(meshes));
      colouring.per_face = true;
      break;
    }
    case Route::SGrid: {
      std::vector<Geometry> meshes;
      for (Geometry& part : parts) {
        const auto& grid = *part.get_if<vantor::geometry::SGrid>();
        const Property* p = find_numeric(grid.header.properties, *property);
        colouring.per_face = p != nullptr && p->alignment == PropertyAlignment::Cells;
        VANTOR_TRY(std::vector<Geometry> made,
                   s_grid_meshes(grid, *property, colouring.scale, args));
        for (Geometry& m : made) meshes.push_back(std::move(m));
      }
      replace_parts(geometry, std::move(meshes));
      break;
    }
  }
  // Set last, so a failure on the way leaves `choice` without a colouring.
  choice.colouring = std::move(colouring);
  return geometry;
}

// Relies on the property column that prepare_colouring wrote. Coordinates follow the order of the
// parts and of their vertices or triangles, so the writers must walk the geometry in the same
// order.
Result<vantor::writers::SurfaceTexture> surface_texture(const Geometry& geometry,
                                                        const ObjectColouring& colouring) {
  vantor::writers::SurfaceTexture texture;
  texture.per_face = colouring.per_face;
  const ColourScale& scale = colouring.scale;
  // Palette position of each key met so far (per-face texturing).
  std::vector<std::uint32_t> palette_slot;
  constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
  // One slot for each possible 16-bit key, 65536 in all, so a lookup is a plain index. The table
  // is shared by all parts, which therefore share palette entries.
  if (colouring.per_face) palette_slot.assign(std::size_t{1} << 16, kUnused);
  for (const Geometry& part : parts_of(geometry)) {
    const Tin* tin = part.get_if<Tin>();
    if (tin == nullptr) {
      return ErrorReport::message(std::string("A ") + std::string(kind_name(part.kind())) +
                                  " part cannot carry a colour texture");
    }
    const Property* p = find_numeric(tin->header.properties, colouring.property);
    // A part that lacks the column is drawn as no data.
    std::vector<double> values = p != nullptr ? *vantor::geometry::numbers_of(p->values)
                                              : std::vector<double>(tin->vertices.size(), kNaN);
    // Makes the list exactly as long as the vertex list, so coordinates stay in step and the
    // triangle indices below stay in range.
    values.resize(tin->vertices.size(), kNaN);
    if (!colouring.per_face) {
      for (double v : values) texture.st.push_back(scale.st(v));
      continue;
    }
    // Triangles with the same key share one coordinate. Keys 5, 9, 5 give two entries in `st` and
    // 0, 1, 0 in `face_st`.
    for (const vantor::geometry::Triangle& t : tin->triangles) {
      const std::uint16_t key = scale.key(values[t.vertices[0]]);
      std::uint32_t& slot = palette_slot[key];
      if (slot == kUnused) {
        slot = static_cast<std::uint32_t>(texture.st.size());
        texture.st.push_back(scale.st_of_key(key));
      }
      texture.face_st.push_back(slot);
    }
  }
  return texture;
}

// For example "Colored Top by porosity: 0.05 to 0.31 (viridis)". The range is rounded by
// number_text for reading; the legend keeps the full numbers.
std::string coloured_line(const std::string& name, const ObjectColouring& colouring) {
  std::string line = "Colored " + name + " by " + colouring.property + ": ";
  const ColourScale& scale = colouring.scale;
  // Tested before the kind of scale, because a scale built without values has no range worth
  // printing.
  if (colouring.no_data) {
    line += "no data";
  } else if (scale.kind == ColourScale::Kind::Categorical) {
    line += std::to_string(scale.categories.size()) +
            (scale.categories.size() == 1 ? " category" : " categories");
  } else {
    line += number_text(scale.low) + " to " + number_text(scale.high) + " (" + scale.map_name + ")";
  }
  line += '\n';
  return line;
}

// The keys tell the reader which form it has: "noData", "categories", or "map" with "low" and
// "high". One form is written per object.
std::string legend_json(const ObjectColouring& colouring, const std::string& image) {
  nlohmann::json legend = nlohmann::json::object();
  legend["property"] = colouring.property;
  legend["unit"] = colouring.unit;
  legend["image"] = image;
  const ColourScale& scale = colouring.scale;
  if (colouring.no_data) {
    legend["noData"] = true;
  } else if (scale.kind == ColourScale::Kind::Categorical) {
    nlohmann::json categories = nlohmann::json::array();
    for (std::size_t i = 0; i < scale.categories.size(); ++i) {
      // Colours are matched to categories by position, so the scale must hold at least as many
      // colours as categories.
      const vantor::geometry::Rgb8& c = scale.category_colours[i];
      // Room for "#", six hex digits and the closing zero. Red 255, green 128, blue 0 becomes
      // "#ff8000".
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
      // Nested pairs that each start with a string are read by the JSON library as an object, not
      // as an array of arrays.
      categories.push_back({{"color", hex}, {"value", scale.categories[i]}});
    }
    legend["categories"] = std::move(categories);
  } else {
    legend["map"] = scale.map_name;
    legend["low"] = scale.low;
    legend["high"] = scale.high;
  }
  return legend.dump();
}

}  // namespace vantor
