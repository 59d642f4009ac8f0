/*
 * Checks a texture against the triangle meshes it is meant to cover, before its indices are used.
 * The parts' vertices and triangles are totalled first, then the coordinates are tested, and last
 * the counts for the texture's mode: one coordinate per vertex, or one palette index per triangle.
 */
#include "writer_helper/texture_fit.hpp"

#include <cmath>
#include <cstddef>
#include <span>
#include <string>

#include "geometry/geometry.hpp"

namespace vantor::writers::writer_helper {
namespace {

using vantor::geometry::Geometry;
using vantor::helper::ErrorReport;

}  // namespace

vantor::helper::Result<void> check_texture_fits(const SurfaceTexture& texture,
                                                const Geometry& geometry, std::string_view writer) {
  const std::string prefix = std::string(writer) + ": ";
  // A lone geometry is treated as a list of one. Only one level is unwrapped, so a collection
  // inside a collection is refused below as not being a mesh.
  std::span<const Geometry> parts(&geometry, 1);
  if (const auto* c = geometry.get_if<vantor::geometry::Collection>()) parts = c->parts;
  if (const auto* s = geometry.get_if<vantor::geometry::Subdivided>()) parts = s->parts;

  std::size_t vertices = 0;
  std::size_t triangles = 0;
  for (const Geometry& part : parts) {
    const auto* tin = part.get_if<vantor::geometry::Tin>();
    if (tin == nullptr) {
      return ErrorReport::message(prefix + "a texture needs a triangle mesh, not a " +
                                  std::string(vantor::geometry::kind_name(part.kind())));
    }
    vertices += tin->vertices.size();
    triangles += tin->triangles.size();
  }

  // Runs ahead of the split by mode, so an infinite or NaN palette entry is refused even when no
  // triangle names it.
  for (std::size_t i = 0; i < texture.st.size(); ++i) {
    if (!std::isfinite(texture.st[i][0]) || !std::isfinite(texture.st[i][1])) {
      return ErrorReport::message(prefix + "texture coordinate " + std::to_string(i) +
                                  " is not finite");
    }
  }
  if (!texture.per_face) {
    // One list serves all parts together: parts of 4 and 9 vertices need exactly 13 coordinates.
    if (texture.st.size() != vertices) {
      return ErrorReport::message(prefix + "the texture has " + std::to_string(texture.st.size()) +
                                  " coordinates for " + std::to_string(vertices) + " vertices");
    }
    return {};
  }
  if (texture.face_st.size() != triangles) {
    return ErrorReport::message(prefix + "the texture has " +
                                std::to_string(texture.face_st.size()) + " face entries for " +
                                std::to_string(triangles) + " triangles");
  }
  for (std::size_t i = 0; i < texture.face_st.size(); ++i) {
    // With a palette of 256 coordinates, 255 is the last index accepted; an empty palette passes
    // only when there are no triangles.
    if (texture.face_st[i] >= texture.st.size()) {
      return ErrorReport::message(prefix + "triangle " + std::to_string(i) + " names coordinate " +
                                  std::to_string(texture.face_st[i]) + " of a palette of " +
                                  std::to_string(texture.st.size()));
    }
  }
  return {};
}

}  // namespace vantor::writers::writer_helper
