#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "commit_queue.hpp"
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

// A failure of `source`: returned as it is, which ends the run; with --keep-going instead
// reported as `Skipped <file>[ (<object>)]: "<message>"` on the run's error stream, counted as
// one skipped object, and the run goes on.
vantor::helper::Result<void> skip_or_fail(ConversionRun& run, const FailureSource& source,
                                          vantor::helper::ErrorReport error);

// The same at the failure's turn in walk order (CommitQueue::add_step): the line comes after
// those of the objects still in flight, and the error ends the run after them.
vantor::helper::Result<void> skip_or_fail_in_turn(ConversionRun& run, const FailureSource& source,
                                                  vantor::helper::ErrorReport error);

// Converts one object into `<feature files>/<counter>`: produces its geometry, writes it with
// the writers of the run's target platform, closes the files (a failed flush or close is a
// failure), then appends `feature` with id = counter and advances the counter. The work runs
// on the run's pool and is committed in walk order (CommitQueue): a failure ends the run (what
// was written stays); with --keep-going the files this object's writers created, and the
// folders created for them, are removed instead, the object is skipped (skip_or_fail) and takes
// no number. Fails, even with --keep-going, when those files cannot be removed; fails with the
// error of an earlier object committed meanwhile. `produce` is called at most once, perhaps on
// another thread, after this returns: it owns what it reads.
vantor::helper::Result<void> convert_object(ConversionRun& run, const FailureSource& source,
                                            const ObjectFeature& feature, ProduceGeometry produce);

}  // namespace vantor
