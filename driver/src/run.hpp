#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "args.hpp"
#include "helper/result.hpp"

namespace vantor {

// Where a run speaks: its progress lines, its "Skipped" lines, and, when standard error is a
// terminal of `progress_columns` columns, the progress line on `errors`. A failed run leaves in
// `failure_hint` the line that says where it failed and what next ("In ...\n", or nothing when
// that is unknown), for the caller to print after the "Error:" line.
struct RunOutput {
  std::ostream& console;
  std::ostream& errors;
  std::optional<std::size_t> progress_columns = std::nullopt;
  std::string* failure_hint = nullptr;
};

// What a finished run converted, and what it skipped with --keep-going.
struct RunSummary {
  std::int64_t converted = 0;
  std::int64_t skipped = 0;
  // Objects whose markers could not be resized to their layer with --keep-going.
  std::int64_t left_small = 0;
};

// One whole run for parsed arguments: creates <output>/api, walks the input folder and
// converts what it finds (rewriting the objects whose markers take their layer's size once
// the walk is over), writes the endpoint description and, on request, serves the output
// folder until the server ends. With --keep-going and anything skipped, "Skipped N of M
// objects" ends the run's lines on `errors` (before the server starts). Fails with the message
// that ends the run (exit status 1); what was written before stays.
vantor::helper::Result<RunSummary> run_conversion(const Args& args, const RunOutput& output);

}  // namespace vantor
