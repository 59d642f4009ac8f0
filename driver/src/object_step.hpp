#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "conversion_run.hpp"
#include "geometry/geometry.hpp"
#include "helper/error_report.hpp"
#include "helper/result.hpp"

namespace vantor {

// Where a failure came from, for the "Skipped" line: the input file, and the object's name when
// the file holds several objects (empty otherwise).
struct FailureSource {
  const std::filesystem::path& file;
  std::string_view object_name = {};
};

// The feature a converted object becomes; its id is the counter value it was written under.
struct ObjectFeature {
  std::string name;
  vantor::geometry::Color colour;
  const std::string& parent_name;
};

// Produces one object's geometry ready for the writers (default colour included); called once.
using ProduceGeometry = std::function<vantor::helper::Result<vantor::geometry::Geometry>()>;

// A failure of `source`: returned as it is, which ends the run; with --keep-going instead
// reported as `Skipped <file>[ (<object>)]: "<message>"` on the run's error stream, counted as
// one skipped object, and the run goes on.
vantor::helper::Result<void> skip_or_fail(ConversionRun& run, const FailureSource& source,
                                          vantor::helper::ErrorReport error);

// Converts one object into `<feature files>/<counter>`: produces its geometry, writes it with
// the writers of the run's target platform, closes the files (a failed flush or close is a
// failure), then appends `feature` with id = counter and advances the counter. A failure of any
// of these ends the run (what was written stays); with --keep-going the files this object's
// writers created, and the folders created for them, are removed instead, the object is
// skipped (skip_or_fail) and takes no number. Fails, even with --keep-going, when those files
// cannot be removed.
vantor::helper::Result<void> convert_object(ConversionRun& run, const FailureSource& source,
                                            const ObjectFeature& feature,
                                            const ProduceGeometry& produce);

}  // namespace vantor
