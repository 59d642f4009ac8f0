#pragma once

#include <cstdint>
#include <filesystem>

#include "args.hpp"
#include "conversion_run.hpp"
#include "helper/result.hpp"

namespace vantor {

// The files a walk of the run's input would hand to convert_file, and their bytes.
struct InputTotals {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// Counts the input of a run with `args` by the walk's rules, for the progress line; entries
// that cannot be read are left out (the walk itself reports them).
InputTotals count_input(const Args& args);

// Checks that `folder` can be listed and puts it on the run's directory stack. Fails with the
// I/O error (missing folder, not a folder, no access), naming the folder.
vantor::helper::Result<void> push_directory(ConversionRun& run,
                                            const std::filesystem::path& folder);

// Walks the folders on the directory stack: records every sub-folder as a layer feature (the
// output folder excepted), reports files without extension, and hands files with a readable
// extension in sub-folders to convert_file. Fails with the first I/O error (naming the folder
// or entry), the first conversion error, or for a name that is not valid UTF-8.
vantor::helper::Result<void> walk(ConversionRun& run);

}  // namespace vantor
