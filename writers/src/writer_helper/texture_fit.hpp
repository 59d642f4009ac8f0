#pragma once

#include <string_view>

#include "geometry/geometry.hpp"
#include "helper/result.hpp"
#include "writers/surface_texture.hpp"

namespace vantor::writers::writer_helper {

// Whether `texture` fits `geometry` as SurfaceTexture describes. Fails with a message that starts
// with `writer` and says what does not fit (the first kind, count or entry found wrong): a
// caller's mistake, which the writers refuse before naming any file rather than trust.
vantor::helper::Result<void> check_texture_fits(const SurfaceTexture& texture,
                                                const vantor::geometry::Geometry& geometry,
                                                std::string_view writer);

}  // namespace vantor::writers::writer_helper
