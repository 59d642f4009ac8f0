#include "reader_kind.hpp"

namespace vantor {

std::optional<ReaderKind> reader_kind_for_extension(std::string_view extension,
                                                    bool all_gocad_extensions) {
  if (extension == "ts" || extension == "gp") return ReaderKind::Gocad;
  if (extension == "obj") return ReaderKind::Obj;
  if (all_gocad_extensions) {
    // PLine, VSet, TSolid, Voxet, SGrid, Model3d and Well files of a GOCAD project.
    for (std::string_view gocad : {"pl", "vs", "so", "vo", "sg", "ml", "wl"}) {
      if (extension == gocad) return ReaderKind::Gocad;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> file_extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  // A leading dot marks a hidden file, not an extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return file_name.substr(dot + 1);
}

}  // namespace vantor
