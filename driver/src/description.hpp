#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "feature_entry.hpp"
#include "helper/result.hpp"

namespace vantor {

// The endpoint description of `features`: compact JSON, keys in byte order,
// {"data":[...],"success":true}. Fails with the serialiser's text when a text is not valid
// UTF-8.
vantor::helper::Result<std::string> describe(const std::vector<FeatureEntry>& features);

// Replaces the file at `path` with `text` as a whole: the text goes to a temporary file
// beside it that is then renamed over it, so a failed or interrupted write leaves the old file
// (or none) rather than a truncated one. Fails with the I/O error, naming `path`.
vantor::helper::Result<void> write_description(const std::filesystem::path& path,
                                               std::string_view text);

}  // namespace vantor
