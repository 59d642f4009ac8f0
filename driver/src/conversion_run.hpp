#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "args.hpp"
#include "commit_queue.hpp"
#include "helper/thread_pool.hpp"
#include "object_job.hpp"
#include "progress_line.hpp"
#include "run_record.hpp"

namespace vantor {

// The state of one run's walk, owned by the run for its whole life.
struct ConversionRun {
  // `window`: objects in flight on `pool` (CommitQueue).
  ConversionRun(const Args& run_args, vantor::helper::ThreadPool& pool, std::size_t window,
                std::ostream& console, std::ostream& errors, ProgressLine* progress_line)
      : args(run_args),
        discard(nullptr),
        record{run_args, console, errors, run_args.quiet ? discard : console, {}, {}, 0, 0,
               {},       {},      {},      {}},
        jobs{run_args, run_args.output_path / "featurefiles" / "0", pool, record},
        progress(progress_line),
        commits(pool, window, run_args.keep_going) {}

  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;

  const Args& args;
  // Where the notices of a quiet run go: a stream without a buffer writes nothing.
  std::ostream discard;
  RunRecord record;
  // What the run's object jobs share.
  JobContext jobs;
  // Folders still to be listed, last found first. Only paths are kept, not open listings, so
  // a folder with thousands of sub-folders does not hold thousands of open handles.
  std::vector<std::filesystem::path> directory_stack;
  // Folder name per folder path (keyed by path_key, path_text.hpp), filled during the walk.
  std::unordered_map<std::string, std::string> directory_names;
  // Layer folders (sub-folders of the input folder) and files handed to a reader so far: a run
  // that found none says so.
  std::int64_t layer_folders = 0;
  std::int64_t model_files = 0;
  // The progress line on a terminal; null when it is not shown.
  ProgressLine* progress;
  // The objects being converted on the pool and the walk's steps between them, committed in
  // walk order. Declared last: destroyed first, it awaits the tasks that use the members above.
  CommitQueue commits;
};

}  // namespace vantor
