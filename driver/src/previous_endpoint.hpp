#pragma once

#include <filesystem>

#include "helper/result.hpp"

namespace vantor {

// True when `output` holds what an earlier run wrote: an api/features file or a featurefiles/
// folder (links followed). A new run writes its files beside those, under new names.
bool holds_endpoint(const std::filesystem::path& output);

// --clean: removes <output>/api, <output>/featurefiles and <output>/preview, and nothing else;
// a link among them is removed as a link, its target untouched. Returns false when there is
// nothing to clean (no folder, an empty one, or something else than a folder, which the run
// then reports when it writes). Refuses, before removing anything, with "--clean refused: <out>
// ..." when `output` is a link, the root folder, the home folder (`home`, when known) or the
// input folder, when it is not empty but holds no endpoint, or when the input folder or the
// home folder lies inside one of the folders it would remove. Fails with the I/O error of a
// check or a removal (what was removed before it stays removed).
vantor::helper::Result<bool> remove_previous_endpoint(const std::filesystem::path& input,
                                                      const std::filesystem::path& output,
                                                      const std::filesystem::path* home);

}  // namespace vantor
