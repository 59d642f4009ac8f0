// The PNG writer of a build without a PNG library: colouring is refused before it is needed.
#include "writers/png_writer.hpp"

namespace vantor::writers {

bool png_available() { return false; }

vantor::helper::Result<std::string> encode_png(const vantor::geometry::RampImage&) {
  return vantor::helper::ErrorReport::message("PNG: this build has no PNG library");
}

}  // namespace vantor::writers
