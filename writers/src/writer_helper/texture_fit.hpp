#pragma once

#include <string_view>

#include "geometry/geometry.hpp"
#include "helper/result.hpp"
#include "writers/surface_texture.hpp"

namespace vantor::writers::writer_helper {

// Whether `texture` can be laid over `geometry` as the writers write it: the geometry is a Tin
// or a Collection (or Subdivided) of Tin parts only; per vertex, one finite st per vertex of all
// parts; per face, one entry per triangle of all parts, each naming a finite st of the palette.
// Fails with a message that starts with `writer` and says what does not fit: a caller's mistake,
// refused before any file is named.
vantor::helper::Result<void> check_texture_fits(const SurfaceTexture& texture,
                                                const vantor::geometry::Geometry& geometry,
                                                std::string_view writer);

}  // namespace vantor::writers::writer_helper
