#pragma once

#include <filesystem>
#include <string_view>

#include "helper/result.hpp"

namespace vantor::platform {

// Replaces the file at `target` with `contents`: written to a temporary file in the same
// folder, flushed to disk, renamed over `target`, and the folder flushed too, so that after a
// crash the folder holds either the old or the new file, complete. Fails with the I/O error,
// naming `target` (or its folder when flushing that fails); the temporary file is removed then.
helper::Result<void> replace_file(const std::filesystem::path& target, std::string_view contents);

}  // namespace vantor::platform
