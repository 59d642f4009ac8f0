#include "commit_queue.hpp"

#include <string>
#include <system_error>
#include <utility>

#include "conversion_run.hpp"
#include "helper/file.hpp"
#include "object_step.hpp"
#include "phone_step.hpp"
#include "writers/obj_writer.hpp"
#include "writers/usd_writer.hpp"
#include "writers/writer_context.hpp"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using vantor::helper::ErrorReport;
using vantor::helper::Result;
using vantor::writers::WriterContext;

fs::path output_folder(const ConversionRun& run, std::int64_t number) {
  return run.feature_files_folder / std::to_string(number);
}

// Runs the writers of the run's target platform on `geometry` into `context` and closes the
// files, so that a failed flush or close is reported instead of leaving a short file.
Result<void> write_object(const ConversionRun& run, const vantor::geometry::Geometry& geometry,
                          WriterContext& context) {
  const TargetPlatform platform = run.args.target_platform;
  // Both writers write every vertex: its numbers are formatted once for the two.
  context.share_point_texts(writes_usd(platform) && writes_obj(platform));
  if (writes_usd(platform)) {
    VANTOR_TRY_VOID(vantor::writers::usd::write_file(geometry, context));
  }
  if (writes_obj(platform)) {
    vantor::writers::obj::ObjWriterOptions obj_options;
    obj_options.keep_z_up = false;
    obj_options.mirror = true;
    obj_options.write_normals = false;
    VANTOR_TRY_VOID(vantor::writers::obj::write_file(geometry, context, obj_options));
  }
  return context.close();
}

// `folder` and those of its parents that do not exist yet, deepest first: what the writers
// will create for an object and what its roll-back may remove again.
std::vector<fs::path> missing_folders(const fs::path& folder) {
  std::vector<fs::path> missing;
  for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(p, ec)) || p == p.parent_path()) break;
    missing.push_back(p);
  }
  return missing;
}

// The task of one object: produces its geometry (once, even when the job runs again under
// another number) and writes it into the folder of the job's number.
void run_job(const ConversionRun& run, ObjectJob& job) {
  if (job.cancelled.load(std::memory_order_relaxed)) return;
  job.ran = true;
  if (!job.geometry && !job.produce_error) {
    vantor::helper::log::ScopedCapture capture(job.produce_events);
    Result<vantor::geometry::Geometry> produced = job.order.produce();
    if (produced && prepares_for_phone(run.args)) {
      produced =
          prepare_for_phone(std::move(produced).value(), run.args, job.order.colour, job.notes);
    }
    if (produced) {
      job.geometry.emplace(std::move(produced).value());
    } else {
      job.produce_error.emplace(std::move(produced).error());
    }
  }
  if (job.produce_error) {
    job.outcome = *job.produce_error;
    return;
  }
  vantor::helper::log::ScopedCapture capture(job.write_events);
  WriterContext context(output_folder(run, job.number));
  context.set_pool(run.pool);
  job.outcome = write_object(run, *job.geometry, context);
  for (const auto& file : context.files()) {
    // A file whose naming or creation failed has no name: there is nothing of it to remove.
    if (!file->name().empty()) job.written.push_back(file->name());
  }
  // Only a rewrite under another number (--keep-going) needs the geometry again.
  if (!run.args.keep_going) job.geometry.reset();
}

// Removes the files `job` wrote and then its created folders that are left empty; a folder that
// holds anything else stays. Fails with the I/O error of a file that stays. Only while no
// object is being written: a folder shared with another object must not vanish under it.
Result<void> roll_back(const ConversionRun& run, ObjectJob& job) {
  const fs::path folder = output_folder(run, job.number);
  for (const std::string& name : job.written) {
    std::error_code ec;
    fs::remove(folder / name, ec);
    if (ec) return ErrorReport::io(ec);
  }
  job.written.clear();
  // An object written here again must get the names it would have got first.
  vantor::helper::file::forget_file_paths(folder);
  for (const fs::path& created : job.created) {
    std::error_code ec;
    if (!fs::is_empty(created, ec) || ec) break;
    fs::remove(created, ec);
  }
  return {};
}

}  // namespace

CommitQueue::~CommitQueue() {
  // Tasks hold references into their jobs: none may outlive them.
  for (Entry& entry : entries_) {
    if (entry.job && entry.job->task) entry.job->cancelled = true;
  }
  for (Entry& entry : entries_) {
    if (entry.job && entry.job->task) {
      try {
        // The queue's tasks all belong to the one pool of the run; it outlives the queue.
        pool_->wait(entry.job->task);
      } catch (...) {
      }
    }
  }
}

void CommitQueue::start(ConversionRun& run, ObjectJob& job) {
  // Only a run that may remove what an object wrote needs to know what it may remove.
  if (window_ > 0 || run.args.keep_going) {
    job.created = missing_folders(output_folder(run, job.number));
  }
  job.cancelled = false;
  job.ran = false;
  job.outcome = {};
  job.write_events.clear();
  pool_ = run.pool;
  job.task = run.pool->submit([&run, &job] { run_job(run, job); });
}

Result<void> CommitQueue::add_object(ConversionRun& run, ObjectOrder order) {
  auto job = std::make_unique<ObjectJob>();
  job->order = std::move(order);
  job->number = run.geometry_counter + static_cast<std::int64_t>(objects_);
  start(run, *job);
  entries_.push_back(Entry{std::move(job), {}});
  ++objects_;
  while (objects_ > window_) VANTOR_TRY_VOID(commit_front(run));
  return {};
}

Result<void> CommitQueue::add_step(std::function<Result<void>()> step) {
  if (entries_.empty()) return step();
  entries_.push_back(Entry{nullptr, std::move(step)});
  return {};
}

Result<void> CommitQueue::drain(ConversionRun& run) {
  while (!entries_.empty()) VANTOR_TRY_VOID(commit_front(run));
  return {};
}

Result<void> CommitQueue::commit_front(ConversionRun& run) {
  Entry entry = std::move(entries_.front());
  entries_.pop_front();
  if (!entry.job) {
    Result<void> done = entry.step();
    if (!done) VANTOR_TRY_VOID(end_run(run));
    return done;
  }
  --objects_;
  ObjectJob& job = *entry.job;
  run.pool->wait(job.task);
  job.task.reset();
  vantor::helper::log::replay(job.produce_events);
  vantor::helper::log::replay(job.write_events);
  if (!job.outcome) return commit_failure(run, job);
  *run.console << job.notes;
  const auto& colour = job.order.colour;
  run.features.push_back(file_feature(job.order.feature_name, colour.r, colour.g, colour.b,
                                      job.order.parent_name, job.number));
  run.geometry_counter = job.number + 1;
  if (run.args.preview) run.object_files.push_back(std::move(job.written));
  return {};
}

Result<void> CommitQueue::commit_failure(ConversionRun& run, ObjectJob& failed) {
  ErrorReport error = std::move(failed.outcome).error();
  const FailureSource source{failed.order.file, failed.order.object_name};
  // What the objects after this one wrote assumed it would convert.
  if (!run.args.keep_going) {
    VANTOR_TRY_VOID(end_run(run));
    return error;
  }
  VANTOR_TRY_VOID(roll_back_queued(run));
  VANTOR_TRY_VOID(roll_back(run, failed));
  VANTOR_TRY_VOID(skip_or_fail(run, source, std::move(error)));
  // Nothing runs now: each later object takes the number before its own and is written again.
  for (Entry& entry : entries_) {
    if (!entry.job) continue;
    --entry.job->number;
    start(run, *entry.job);
  }
  return {};
}

Result<void> CommitQueue::end_run(ConversionRun& run) {
  Result<void> rolled_back = roll_back_queued(run);
  entries_.clear();
  objects_ = 0;
  return rolled_back;
}

Result<void> CommitQueue::roll_back_queued(ConversionRun& run) {
  for (Entry& entry : entries_) {
    if (entry.job) entry.job->cancelled = true;
  }
  for (Entry& entry : entries_) {
    if (!entry.job) continue;
    run.pool->wait(entry.job->task);
    entry.job->task.reset();
  }
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->job && it->job->ran) VANTOR_TRY_VOID(roll_back(run, *it->job));
  }
  return {};
}

}  // namespace vantor
