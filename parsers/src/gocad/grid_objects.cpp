#include "grid_objects.hpp"

#include <string>

namespace orvela_parsers::gocad {

orvela_helper::Result<FileGeometries> read_voxet_or_gsurf(
    const std::vector<GocadRecord>& /*records*/, GocadType type,
    const std::filesystem::path& /*dir*/, ZMode /*z_mode*/) {
  return orvela_helper::ErrorReport::message(std::string(display(type)) +
                                             " objects are not supported yet");
}

orvela_helper::Result<FileGeometries> read_s_grid(ParseBuffer& /*buffer*/,
                                                  const std::filesystem::path& /*dir*/,
                                                  ZMode /*z_mode*/) {
  return orvela_helper::ErrorReport::message("SGrid objects are not supported yet");
}

}  // namespace orvela_parsers::gocad
