#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/geometry.hpp"
#include "helper/error_report.hpp"
#include "helper/log.hpp"
#include "helper/result.hpp"
#include "helper/thread_pool.hpp"

namespace vantor {

struct ConversionRun;

// Produces one object's geometry ready for the writers (default colour included); called at
// most once, possibly on a worker thread, so it holds everything it reads.
using ProduceGeometry = std::function<vantor::helper::Result<vantor::geometry::Geometry>()>;

// One object to convert, as the walk hands it over.
struct ObjectOrder {
  std::filesystem::path file;
  // Named in the "Skipped" line; empty when the file holds only this object.
  std::string object_name;
  std::string feature_name;
  vantor::geometry::Color colour;
  std::string parent_name;
  ProduceGeometry produce;
};

// An object in flight: its order, the number it takes if every object before it converts, and
// what its task left behind for the commit.
struct ObjectJob {
  ObjectOrder order;
  std::int64_t number = 0;
  // Folders missing when the job was queued, deepest first: what a roll-back may remove.
  std::vector<std::filesystem::path> created;
  // Set by the walk's thread when the job's output will be thrown away; a task that has not
  // started yet then does nothing.
  std::atomic<bool> cancelled{false};
  vantor::helper::ThreadPool::TaskHandle task;
  // Written by the task, read after it is awaited.
  bool ran = false;
  // Kept until the commit only when a rewrite under another number may need it (--keep-going).
  std::optional<vantor::geometry::Geometry> geometry;
  std::optional<vantor::helper::ErrorReport> produce_error;
  // Console lines of the phone step ("Simplified ..."), printed at the commit.
  std::string notes;
  std::vector<std::string> written;  // names of the files the writers created
  vantor::helper::Result<void> outcome;
  // Log events, replayed at the commit: those of producing are kept for a rewrite, which
  // produces nothing again; those of writing are caught anew.
  vantor::helper::log::EventList produce_events;
  vantor::helper::log::EventList write_events;
};

// Runs the run's objects on its pool while keeping everything that is seen from outside in walk
// order: each object is converted (produced, written, closed) by a task under the number it gets
// if every object before it converts, and committed (feature, counter, "Skipped" line, log
// events) in walk order on the walk's thread, together with the walk's own steps queued in
// between. At most `window` objects are in flight; with 0 each one is converted when it is
// queued, as a sequential run does.
//
// A failed object ends the run as it would have sequentially: the objects after it are awaited
// and what they wrote is removed. With --keep-going the failed object is rolled back and
// skipped, and the objects after it, numbered one too high, are rolled back and written again
// under their right number.
class CommitQueue {
 public:
  explicit CommitQueue(std::size_t window = 0) : window_(window) {}

  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;
  ~CommitQueue();

  void set_window(std::size_t window) { window_ = window; }

  // Queues the conversion of one object. Fails with the error of an earlier object or step
  // committed meanwhile, which ends the run.
  vantor::helper::Result<void> add_object(ConversionRun& run, ObjectOrder order);

  // Queues a step of the walk (a console line, a feature, a "Skipped" line): run now when
  // nothing is waiting before it, else at its turn. Fails as add_object does, or with the
  // step's own error.
  vantor::helper::Result<void> add_step(std::function<vantor::helper::Result<void>()> step);

  // Commits everything queued, in order; fails with the first error, which ends the run.
  vantor::helper::Result<void> drain(ConversionRun& run);

  // The objects queued and not committed yet.
  std::size_t objects_in_flight() const { return objects_; }

 private:
  struct Entry {
    std::unique_ptr<ObjectJob> job;                      // an object, or
    std::function<vantor::helper::Result<void>()> step;  // a step of the walk
  };

  vantor::helper::Result<void> commit_front(ConversionRun& run);
  vantor::helper::Result<void> commit_failure(ConversionRun& run, ObjectJob& failed);
  // Awaits every queued object and rolls back what it wrote, last first.
  vantor::helper::Result<void> roll_back_queued(ConversionRun& run);
  // After a failure that ends the run: rolls back and forgets everything queued.
  vantor::helper::Result<void> end_run(ConversionRun& run);
  void start(ConversionRun& run, ObjectJob& job);

  std::deque<Entry> entries_;
  std::size_t objects_ = 0;
  std::size_t window_;
  vantor::helper::ThreadPool* pool_ = nullptr;  // the run's, once an object was queued
};

}  // namespace vantor
