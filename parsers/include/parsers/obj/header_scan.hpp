#pragma once

#include <filesystem>
#include <string_view>

#include "helper/result.hpp"
#include "parsers/gocad/gocad_type.hpp"
#include "parsers/obj/obj_loader.hpp"
#include "parsers/object_header.hpp"

namespace vantor::parsers::obj {

// One header per object of a loaded file (none unless `requested` is kAllKinds or kTSurfKind):
// its name; "tex_u" and "tex_v" (Float64) when its mesh has texture coordinates; the colour of
// its material (alpha = dissolve; diffuse for kTSurfKind, ambient for kAllKinds) and the
// existing texture files of that material, found in `dir`. An object whose material is
// unknown gets neither.
ObjectHeaderList obj_headers(const ObjFile& file, const std::filesystem::path& dir,
                             gocad::RequestedKind requested);

// Loads `dir / file_name` (read_obj_file) and lists its objects as obj_headers does. Fails with
// the load's error: the I/O error when the file cannot be opened, or the ObjLoadError.
vantor::helper::Result<ObjectHeaderList> read_obj_headers(const std::filesystem::path& dir,
                                                          std::string_view file_name,
                                                          gocad::RequestedKind requested);

}  // namespace vantor::parsers::obj
