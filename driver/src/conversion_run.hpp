#pragma once

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "args.hpp"
#include "commit_queue.hpp"
#include "feature_entry.hpp"
#include "helper/thread_pool.hpp"
#include "progress_line.hpp"

namespace vantor {

// The state of one run, owned by the run for its whole life.
struct ConversionRun {
  Args args;
  // <output_path>/featurefiles/0: converted files land in its numbered sub-folders.
  std::filesystem::path feature_files_folder;
  // <output_path>/api/features
  std::filesystem::path description_path;
  // Folders still to be listed, last found first. Only paths are kept, not open listings, so
  // a folder with thousands of sub-folders does not hold thousands of open handles.
  std::vector<std::filesystem::path> directory_stack;
  // Folder name per folder path (keyed by path_key, path_text.hpp), filled during the walk.
  std::unordered_map<std::string, std::string> directory_names;
  // The entries of the endpoint description, in walk order.
  std::vector<FeatureEntry> features;
  // With --preview: the names of the files written into each numbered folder, by number.
  std::vector<std::vector<std::string>> object_files;
  // Objects converted so far: names the next output sub-folder and becomes each object's id.
  std::int64_t geometry_counter = 0;
  // Objects and files skipped with --keep-going, each reported by one line on `errors`.
  std::int64_t skipped = 0;
  // Where the run's progress lines go.
  std::ostream* console = &std::cout;
  // Where skipped objects are reported.
  std::ostream* errors = &std::cerr;
  // The progress line on a terminal; null when it is not shown.
  ProgressLine* progress = nullptr;
  // The threads that convert (-j); readers and writers split large work over them.
  vantor::helper::ThreadPool* pool = nullptr;
  // The objects being converted on the pool and the walk's steps between them, committed in
  // walk order. Declared last: destroyed first, it awaits the tasks that use the members above.
  CommitQueue commits;
};

}  // namespace vantor
