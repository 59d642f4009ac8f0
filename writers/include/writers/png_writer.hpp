#pragma once

#include <string>

#include "geometry/colouring/colour_scale.hpp"
#include "helper/result.hpp"

namespace vantor::writers {

// False in a build without a PNG library (a cross build may lack one), where colouring by a
// property is refused.
bool png_available();

// The bytes of a PNG file holding `image` as 8-bit RGB, rows top first. Fails with a message
// for an empty image, a pixel buffer of the wrong size, an error the PNG library reports, or a
// build without PNG support (png_available()).
vantor::helper::Result<std::string> encode_png(const vantor::geometry::RampImage& image);

}  // namespace vantor::writers
