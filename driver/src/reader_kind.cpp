/*
 * Picks a file's reader from its name in two steps: file_extension cuts out the extension, and
 * reader_kind_for_extension compares it, byte for byte, with the known ones.
 */
#include "reader_kind.hpp"

namespace vantor {

std::optional<ReaderKind> reader_kind_for_extension(std::string_view extension,
                                                    bool all_gocad_extensions) {
  for (std::string_view gocad : kGocadExtensions) {
    if (extension == gocad) return ReaderKind::Gocad;
  }
  if (extension == "obj") return ReaderKind::Obj;
  if (all_gocad_extensions) {
    for (std::string_view gocad : kMoreGocadExtensions) {
      if (extension == gocad) return ReaderKind::Gocad;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> file_extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  // A leading dot marks a hidden file, not an extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  // For "a." this is an empty view, which matches no reader. The view points into the caller's
  // characters and must not outlive them.
  return file_name.substr(dot + 1);
}

}  // namespace vantor
