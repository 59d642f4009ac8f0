/*
 * Runs an object's geometry through up to three steps, each switched on by its own option: solid
 * to boundary, lines and points to meshes, then simplification to the triangle budget. Each step
 * consumes the geometry and hands back the next one, so the order is fixed and the first error
 * ends the chain. Steps that reduced something add a line to the caller's notes, which is not
 * printed here.
 */
#include "phone_step.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "geometry/metadata.hpp"
#include "geometry/phone/line_mesh.hpp"
#include "geometry/phone/simplify_mesh.hpp"
#include "geometry/phone/solid_boundary.hpp"

namespace vantor {

using vantor::geometry::Geometry;
using vantor::helper::Result;

bool prepares_for_phone(const Args& args) {
  return args.solid_boundary || args.mesh_lines || args.max_triangles > 0;
}

std::string deviation_text(double deviation) {
  if (!std::isfinite(deviation) || deviation <= 0) return "0";
  // Decimals follow from the power of ten: 0.01234 has exponent -2, so 4 decimals give 0.0123.
  // From 100 upwards the count is held at 0, so 123456 keeps all its digits.
  const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(deviation))));
  // Room for the longest fixed forms: the largest double has 309 digits, and the smallest needs
  // 326 decimals here.
  char text[400];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, deviation, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(text, end) : "0";
}

namespace {

void note(std::string& notes, const std::string& name, std::size_t from, std::size_t to,
          const std::string& how) {
  notes += "Simplified " + name + ": " + std::to_string(from) + " to " + std::to_string(to) +
           " triangles (" + how + ")\n";
}

}  // namespace

Result<Geometry> prepare_for_phone(Geometry geometry, const Args& args,
                                   const vantor::geometry::Color& colour, std::string& notes) {
  // Copied now, since the geometry is moved from in the steps below and the notes still need the
  // name.
  const std::string name = geometry.name();
  if (args.solid_boundary) {
    VANTOR_TRY(geometry, vantor::geometry::solid_boundary(std::move(geometry)));
  }
  if (args.mesh_lines) {
    vantor::geometry::LineMeshOptions options;
    options.radius = args.line_radius;
    options.budget = static_cast<std::size_t>(args.max_triangles);
    vantor::geometry::LineMeshes made;
    VANTOR_TRY(geometry, vantor::geometry::mesh_lines(std::move(geometry), options, made));
    if (made.any) {
      // The colour goes to one header only: that of the first part of a non-empty collection,
      // otherwise that of the geometry itself.
      vantor::geometry::Geometry* first = &geometry;
      if (auto* c = geometry.get_if<vantor::geometry::Collection>(); c && !c->parts.empty()) {
        first = &c->parts.front();
      }
      first->header().metadata.emplace_back(vantor::geometry::PropertyName::color(),
                                            vantor::geometry::MetadataValue(colour));
    }
    // At most one note comes from this step; when lines were thinned, dropped points are not
    // mentioned.
    if (made.thinned_lines) {
      std::string how = "deviation " + deviation_text(made.deviation);
      if (made.left_out_lines > 0) {
        how += ", " + std::to_string(made.left_out_lines) + " shortest lines left out";
      }
      note(notes, name, made.from, made.to, how);
    } else if (made.kept_points < made.points) {
      note(notes, name, made.from, made.to,
           "kept " + std::to_string(made.kept_points) + " of " + std::to_string(made.points) +
               " points");
    }
  }
  // Runs last, so it receives the meshes made from lines and points too. A budget of 0 turns it
  // off.
  if (args.max_triangles > 0) {
    vantor::geometry::Simplified done;
    VANTOR_TRY(geometry,
               vantor::geometry::simplify_meshes(
                   std::move(geometry), static_cast<std::size_t>(args.max_triangles), done));
    if (done.to < done.from) {
      note(notes, name, done.from, done.to, "deviation " + deviation_text(done.deviation));
    }
  }
  return geometry;
}

}  // namespace vantor
