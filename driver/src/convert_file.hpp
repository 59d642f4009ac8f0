#pragma once

#include <filesystem>
#include <string>

#include "conversion_run.hpp"
#include "helper/result.hpp"
#include "reader_kind.hpp"

namespace vantor {

// Converts one recognised file `<folder>/<file_name>` into
// `<run.feature_files_folder>/<counter>` with the writers of the run's target platform,
// appends one feature per object (parent `parent_name`) and advances the counter. Fails with
// the reader's or writer's error, which ends the run.
orvela_helper::Result<void> convert_file(ConversionRun& run, const std::filesystem::path& folder,
                                         const std::string& file_name,
                                         const std::string& parent_name, ReaderKind kind);

}  // namespace vantor
