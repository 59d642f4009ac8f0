#pragma once

// Where grid objects leave the mesh path. The Voxet/GSurf reader takes the object's header
// records; the SGrid reader takes the buffer right after the first line.

#include <filesystem>
#include <string_view>
#include <vector>

#include "helper/result.hpp"
#include "helper/thread_pool.hpp"
#include "parsers/file_geometries.hpp"
#include "parsers/gocad/geom_info.hpp"
#include "parsers/gocad/parse_buffer.hpp"
#include "parsers/gocad/record.hpp"
#include "parsers/side_file.hpp"

namespace vantor::parsers::gocad {

// A Voxet or GSurf2D object from its header records; side files are read from `dir`. A
// nameless object takes `fallback_name` (geom_info_from_records).
vantor::helper::Result<FileGeometries> read_voxet_or_gsurf(const std::vector<GocadRecord>& records,
                                                           GocadType type,
                                                           const SideFileFolder& dir, ZMode z_mode,
                                                           std::string_view fallback_name);

// An SGrid object from the text after its first line; side files are read from `dir`. Without
// `property_values` the property files are only checked (see GocadParseOptions). A nameless
// object takes `fallback_name`. The binary side files are read on the threads of `pool`.
vantor::helper::Result<FileGeometries> read_s_grid(ParseBuffer& buffer, const SideFileFolder& dir,
                                                   ZMode z_mode, bool property_values,
                                                   std::string_view fallback_name,
                                                   vantor::helper::ThreadPool* pool = nullptr);

}  // namespace vantor::parsers::gocad
