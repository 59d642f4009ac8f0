/*
 * Answers every request to read an SGrid with an error, without using the buffer, folder or z
 * mode.
 */
#include "grid_objects.hpp"

#include <string>

namespace vantor::parsers::gocad {

vantor::helper::Result<FileGeometries> read_s_grid(ParseBuffer& /*buffer*/,
                                                   const std::filesystem::path& /*dir*/,
                                                   ZMode /*z_mode*/) {
  return vantor::helper::ErrorReport::message("SGrid objects are not supported yet");
}

}  // namespace vantor::parsers::gocad
