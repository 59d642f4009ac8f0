#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "args.hpp"
#include "failure_hint.hpp"
#include "feature_entry.hpp"
#include "helper/error_report.hpp"
#include "helper/log.hpp"
#include "helper/result.hpp"
#include "layer_markers.hpp"

namespace vantor {

// What became of an object that holds no geometry.
enum class EmptyObject : unsigned char {
  Left,     // not converted (an OBJ object of vertices that no face uses)
  Written,  // converted all the same, into files and a feature that show nothing
};

// "No geometry in <file> (<object>), not converted\n", or ", written empty\n" for an object
// converted all the same. Fails only for a path that is not valid UTF-8 (path_text).
vantor::helper::Result<std::string> no_geometry_line(const std::filesystem::path& file,
                                                     std::string_view object, EmptyObject fate);

// What a run has made public so far, in walk order: the entries of the endpoint description,
// the files of each numbered folder, the lines it printed and what it skipped.
struct RunRecord {
  const Args& args;
  // Where the run's progress lines go.
  std::ostream& console;
  // Where skipped objects are reported.
  std::ostream& errors;
  // Where the notices about single files and objects go: the console, or nowhere with --quiet.
  std::ostream& notices;
  std::vector<FeatureEntry> features;
  // With --preview: the names of the files written into each numbered folder, by number.
  std::vector<std::vector<std::string>> object_files;
  // Objects and files skipped with --keep-going.
  std::int64_t skipped = 0;
  // With --color-by: objects coloured, and those left in their colour by reason, in the order
  // the reasons first came up.
  std::int64_t coloured = 0;
  std::vector<std::pair<std::string, std::int64_t>> left_uncoloured;
  // With --preview: the legend (JSON) of each coloured object, by number.
  std::vector<std::pair<std::int64_t, std::string>> legends;
  // Markers of lone points sized by their layer (layer_markers.hpp).
  LayerMarkers layer_markers;
  // The failure of a file or object that ends the run, with its hint line.
  std::optional<std::pair<vantor::helper::ErrorReport, std::string>> failure;

  // Counts an object left in its colour for `reason`.
  void leave_uncoloured(const std::string& reason);

  // "Not colored: 2 of 9 objects (1 without the property porosity, 1 ...)\n", or nothing when
  // every object was coloured.
  std::string uncoloured_line() const;

  // Reports `source` as skipped: `Skipped <file>[ (<object>)]: "<message>"` on `errors`, then
  // its hint line when it says more than that -k converts the rest (failure_hint.hpp), and
  // counts it. Fails only for a path that is not valid UTF-8 (path_text).
  vantor::helper::Result<void> skip(const InputSource& source,
                                    const vantor::helper::ErrorReport& error);

  // Keeps the hint line of `source`'s failure, which ends the run; returns `error`.
  vantor::helper::ErrorReport fail(const InputSource& source, vantor::helper::ErrorReport error);

  // The line to follow the "Error:" line of a run that failed with `error`: the one kept by
  // fail when it was kept for this error (a failed roll-back after it ends the run with its
  // own), else one that names the path of the error; empty when nothing is known of where.
  std::string hint_for(const vantor::helper::ErrorReport& error) const;

  // Replays the log events caught while `source`'s file or object was read and written, at its
  // turn: with --verbose each WARN and ERROR event as `Warning: <file>[, object <name>]:
  // <message>` on `errors`; to the log's sink as VANTOR_LOG asks.
  void replay(vantor::helper::log::EventList& events, const InputSource& source);
};

}  // namespace vantor
