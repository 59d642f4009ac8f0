#pragma once

#include <string>

#include "args.hpp"
#include "geometry/color.hpp"
#include "geometry/geometry.hpp"
#include "helper/result.hpp"

namespace vantor {

// True when the run asks for any of the phone options (--solid-boundary, --mesh-lines,
// --max-triangles).
bool prepares_for_phone(const Args& args);

// Makes an object's geometry one a phone can show, between producing and writing it: a solid
// becomes its outer skin, lines become tubes and point sets markers (in `colour`, the
// feature's), and meshes over the triangle budget are simplified. Appends one console line per
// object made smaller to `notes`: "Simplified {name}: {from} to {to} triangles (...)".
vantor::helper::Result<vantor::geometry::Geometry> prepare_for_phone(
    vantor::geometry::Geometry geometry, const Args& args, const vantor::geometry::Color& colour,
    std::string& notes);

// The deviation as the console shows it: three significant digits, plain decimal.
std::string deviation_text(double deviation);

}  // namespace vantor
