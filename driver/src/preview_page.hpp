#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "helper/result.hpp"

namespace vantor {

// The folder of the preview page inside an endpoint.
inline constexpr const char* kPreviewFolder = "preview";

// True when this vantor was built with the preview page (three.js was installed).
bool preview_available();

// Writes the preview page into <output_path>/preview/: the page's own files and files.json,
// which names the files of each numbered folder (`object_files`, by number). Each file is
// replaced as a whole, so an interrupted run leaves the old page or the new one. Fails with
// the I/O error, or when this vantor was built without the page.
vantor::helper::Result<void> write_preview(
    const std::filesystem::path& output_path,
    const std::vector<std::vector<std::string>>& object_files);

}  // namespace vantor
