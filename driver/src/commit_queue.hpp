#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "helper/error_report.hpp"
#include "helper/result.hpp"
#include "helper/thread_pool.hpp"

namespace vantor {

// One piece of work that the queue numbers, runs on a thread and commits in turn. The queue
// calls prepare and run alternately (run may be skipped when the job is cancelled), and the
// others on the queue's own thread while no run of this job is going on.
class QueuedJob {
 public:
  virtual ~QueuedJob() = default;

  // The job is to run (again) under `number`, the one it takes if every job before it commits.
  // `may_roll_back` tells whether roll_back may be asked for afterwards.
  virtual void prepare(std::int64_t number, bool may_roll_back) = 0;

  // The work itself, on a thread of the pool.
  virtual void run() = 0;

  // At the job's turn, after run: publishes what it made, or fails with the job's error.
  virtual vantor::helper::Result<void> commit() = 0;

  // Removes what run made. Fails with the I/O error of what cannot be removed.
  virtual vantor::helper::Result<void> roll_back() = 0;

  // When the queue goes on past this job's failure: reports the job as skipped.
  virtual vantor::helper::Result<void> skip(vantor::helper::ErrorReport error) = 0;
};

// A step of the walk between jobs: a console line, a feature, a "Skipped" line.
using WalkStep = std::function<vantor::helper::Result<void>()>;

// Keeps everything seen from outside in the order the walk queued it, while the jobs run on the
// pool in any order: each job runs under the number it gets if every job before it commits, and
// is committed in order on the queue's thread, together with the steps queued between jobs. At
// most `window` jobs are in flight; with 0 each one runs and commits when it is queued, as a
// sequential run does.
//
// A failed job ends the queue as it would have sequentially: the jobs after it are awaited and
// rolled back, last first, and the failure is returned. With `keep_going` the jobs after it are
// rolled back, then the failed one, which is skipped and takes no number; the jobs after it run
// again under their right number, one lower.
class CommitQueue {
 public:
  CommitQueue(vantor::helper::ThreadPool& pool, std::size_t window, bool keep_going)
      : pool_(pool), window_(window), keep_going_(keep_going) {}

  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // Awaits every job still running (their results are thrown away).
  ~CommitQueue();

  // Queues a job and starts it. Fails with the error of an earlier job or step committed
  // meanwhile, which ends the queue.
  vantor::helper::Result<void> add_job(std::unique_ptr<QueuedJob> job);

  // Queues a step: run now when nothing is waiting before it, else at its turn. Fails as add_job
  // does, or with the step's own error.
  vantor::helper::Result<void> add_step(WalkStep step);

  // Commits everything queued, in order; fails with the first error, which ends the queue.
  vantor::helper::Result<void> drain();

  // The jobs committed so far; the next job to commit takes this number.
  std::int64_t committed() const { return committed_; }

 private:
  // A job and its run; kept on the heap, where its task finds it while the queue moves.
  struct InFlight {
    std::unique_ptr<QueuedJob> job;
    std::int64_t number = 0;
    // Set when the run is to be thrown away: a run that has not started then does nothing.
    std::atomic<bool> cancelled{false};
    // Whether the run started; written by the task, read after it is awaited.
    bool ran = false;
    vantor::helper::ThreadPool::TaskHandle task;
  };

  struct Entry {
    std::unique_ptr<InFlight> job;  // a job, or
    WalkStep step;                  // a step of the walk
  };

  // Starts the job under its number.
  void start(InFlight& job);
  void await(InFlight& job);
  vantor::helper::Result<void> commit_front();
  vantor::helper::Result<void> commit_failure(InFlight& failed, vantor::helper::ErrorReport error);
  // Awaits every queued job and rolls back those that ran, last first.
  vantor::helper::Result<void> roll_back_queued();
  // After a failure that ends the queue: rolls back and forgets everything queued.
  vantor::helper::Result<void> end();

  vantor::helper::ThreadPool& pool_;
  std::size_t window_;
  bool keep_going_;
  std::deque<Entry> entries_;
  std::size_t jobs_ = 0;  // jobs among the entries
  std::int64_t committed_ = 0;
};

}  // namespace vantor
