#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "helper/result.hpp"

namespace vantor {

// The folder of the preview page inside an endpoint.
inline constexpr const char* kPreviewFolder = "preview";

// True when this vantor was built with the preview page (three.js was installed).
bool preview_available();

// The page's description of the colour ramps of the coloured objects, beside files.json.
inline constexpr const char* kLegendsFile = "legends.json";

// Writes the preview page into <output_path>/preview/: the page's own files, files.json, which
// names the files of each numbered folder (`object_files`, by number), and `legends_json` as
// legends.json. An empty `legends_json` writes no legends.json and removes one left by an
// earlier run, whose legends would name images this run did not write. Each file is replaced as
// a whole, so an interrupted run leaves the old page or the new one. Fails with the I/O error
// (naming its path), or when this vantor was built without the page.
vantor::helper::Result<void> write_preview(
    const std::filesystem::path& output_path,
    const std::vector<std::vector<std::string>>& object_files, std::string_view legends_json = {});

}  // namespace vantor
