#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "helper/result.hpp"
#include "parsers/file_geometries.hpp"
#include "parsers/obj/obj_loader.hpp"

namespace vantor::parsers::obj {

// Settings of the OBJ reader; the defaults are what the converter uses.
struct ObjReaderSettings {
  // Convert only the objects with exactly this name.
  std::optional<std::string> model_name;
  // Added to every point.
  std::array<double, 3> offset{};
  // Exchange the second and third coordinate of every point.
  bool swap_yz = false;
};

// The collection every OBJ geometry lives in: named "Tin-Metadata", with one "Color" metadata
// entry, opaque green, and no part.
FileGeometries obj_collection();

// Appends `object` (consumed) to `collection` as a Tin part: its points (swapped and offset as
// `settings` say) and its triangles. Normals, texture coordinates, colours and materials are
// not carried.
void add_obj_part(FileGeometries& collection, ObjObject&& object,
                  const ObjReaderSettings& settings);

// Loads `dir / file_name` into one collection holding a Tin per object (only those named
// `settings.model_name` when it is set). Fails with ParserError::InvalidFile (with a WARN) when
// the file is missing or not a regular file, with ParserError::InvalidGeometry ("OBJ", the
// ObjLoadError's variant name) when the load fails, with the I/O error of a failed read, or with
// "Desired model is \"{name}\", but it was not found in the file.".
vantor::helper::Result<FileGeometries> parse_obj(const ObjReaderSettings& settings,
                                                 const std::filesystem::path& dir,
                                                 std::string_view file_name);

}  // namespace vantor::parsers::obj
