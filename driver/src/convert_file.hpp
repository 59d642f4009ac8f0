#pragma once

#include <filesystem>
#include <string>

#include "conversion_run.hpp"
#include "helper/result.hpp"
#include "reader_kind.hpp"

namespace vantor {

// Converts one recognised file `<folder>/<file_name>`: every listed object (a GOCAD file's TSurf
// objects, or all of its objects when it has no TSurf or with --all-objects; a "Not converted:"
// line after them names the kinds left out) is parsed by its byte range and written
// with the writers of the run's target platform into its own `<feature files>/<counter>`,
// gets one feature (parent `parent_name`, id = that counter) and advances the counter by one
// (ObjectJob, object_job.hpp). An OBJ file is loaded once; each of its objects goes into
// its own folder the same way, as a "Tin-Metadata" collection coloured by its material (a library
// that does not load gives no colour). A GOCAD file without any object is reported on the console
// and skipped. Fails with the reader's or writer's error (also a failed flush or close of an
// output file), which ends the run; with --keep-going a file whose objects cannot be listed, or
// an object that fails, is skipped instead.
vantor::helper::Result<void> convert_file(ConversionRun& run, const std::filesystem::path& folder,
                                          const std::string& file_name,
                                          const std::string& parent_name, ReaderKind kind);

}  // namespace vantor
