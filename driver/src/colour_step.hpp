#pragma once

#include <optional>
#include <string>

#include "args.hpp"
#include "geometry/colouring/colour_scale.hpp"
#include "geometry/geometry.hpp"
#include "helper/result.hpp"
#include "parsers/object_header.hpp"
#include "writers/surface_texture.hpp"

namespace vantor {

// How one object is coloured: the property shown, its unit and the value-to-colour mapping.
struct ObjectColouring {
  std::string property;
  std::string unit;
  vantor::geometry::ColourScale scale;
  // The values belong to cells or voxels: one colour per triangle instead of per vertex.
  bool per_face = false;
  // Every value was no data: the object is shown in the no-data grey.
  bool no_data = false;
};

// What --color-by made of one object before its phone step.
struct ColourChoice {
  std::optional<ObjectColouring> colouring;
  // Why the object keeps its colour (empty when coloured), as the run's closing line counts
  // it: "without the property porosity", "lines or points without --mesh-lines", ...
  std::string left_out;
};

// Chooses the property of `geometry` (a read object; `header` is its GOCAD header scan, null for
// OBJ input) that the run colours by, builds its colour scale (command line, then the file's
// own map and clips, then the default) and turns the object into the triangle meshes the
// writers texture: voxets into the shown faces of their live voxels, SGrids into the faces of
// their live cells (with --grid-sections, plus planes through them as further parts), elevation
// grids into their surface. Every part then carries the shown values as a point column named
// after the property, which the phone step carries along. An object that cannot be coloured
// comes back unchanged with the reason in `choice.left_out`. A colour map or clip of the file
// that cannot be used is reported with a WARN and replaced by the default.
vantor::helper::Result<vantor::geometry::Geometry> prepare_colouring(
    vantor::geometry::Geometry geometry, const vantor::parsers::ObjectHeader* header,
    const Args& args, ColourChoice& choice);

// The texture coordinates of the prepared (and phone-ready) object `geometry`, whose parts are
// all triangle meshes: per vertex from each vertex's value, or, for cell values, one palette
// entry per triangle from its first vertex's value. `image_file` is left empty.
vantor::helper::Result<vantor::writers::SurfaceTexture> surface_texture(
    const vantor::geometry::Geometry& geometry, const ObjectColouring& colouring);

// The console line of a coloured object: "Colored {name} by {property}: {low} to {high} ({map})",
// "...: {n} categories" or "...: no data", with a line feed.
std::string coloured_line(const std::string& name, const ObjectColouring& colouring);

// The preview's legend of a coloured object whose texture is `image`: property, unit and image,
// then map, low and high, or the categories with their colours, or noData.
std::string legend_json(const ObjectColouring& colouring, const std::string& image);

}  // namespace vantor
