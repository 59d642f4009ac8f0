#include "commit_queue.hpp"

#include <utility>

namespace vantor {

using vantor::helper::ErrorReport;
using vantor::helper::Result;

CommitQueue::~CommitQueue() {
  // Tasks hold references to their jobs: none may outlive them.
  for (Entry& entry : entries_) {
    if (entry.job) entry.job->cancelled = true;
  }
  for (Entry& entry : entries_) {
    if (!entry.job) continue;
    try {
      await(*entry.job);
    } catch (...) {
    }
  }
}

void CommitQueue::start(InFlight& job) {
  // Only a queue that may remove what a job made has it find out what it may remove.
  job.job->prepare(job.number, window_ > 0 || keep_going_);
  job.cancelled = false;
  job.ran = false;
  job.task = pool_.submit([&job] {
    if (job.cancelled.load(std::memory_order_relaxed)) return;
    job.ran = true;
    job.job->run();
  });
}

void CommitQueue::await(InFlight& job) {
  if (!job.task) return;
  pool_.wait(job.task);
  job.task.reset();
}

Result<void> CommitQueue::add_job(std::unique_ptr<QueuedJob> job) {
  auto queued = std::make_unique<InFlight>();
  queued->job = std::move(job);
  queued->number = committed_ + static_cast<std::int64_t>(jobs_);
  start(*queued);
  entries_.push_back(Entry{std::move(queued), {}});
  ++jobs_;
  while (jobs_ > window_) VANTOR_TRY_VOID(commit_front());
  return {};
}

Result<void> CommitQueue::add_step(WalkStep step) {
  if (entries_.empty()) return step();
  entries_.push_back(Entry{nullptr, std::move(step)});
  return {};
}

Result<void> CommitQueue::drain() {
  while (!entries_.empty()) VANTOR_TRY_VOID(commit_front());
  return {};
}

Result<void> CommitQueue::commit_front() {
  Entry entry = std::move(entries_.front());
  entries_.pop_front();
  if (!entry.job) {
    Result<void> done = entry.step();
    if (!done) VANTOR_TRY_VOID(end());
    return done;
  }
  --jobs_;
  InFlight& job = *entry.job;
  await(job);
  Result<void> committed = job.job->commit();
  if (!committed) return commit_failure(job, std::move(committed).error());
  ++committed_;
  return {};
}

Result<void> CommitQueue::commit_failure(InFlight& failed, ErrorReport error) {
  // What the jobs after this one made assumed it would commit.
  if (!keep_going_) {
    VANTOR_TRY_VOID(end());
    return error;
  }
  VANTOR_TRY_VOID(roll_back_queued());
  VANTOR_TRY_VOID(failed.job->roll_back());
  VANTOR_TRY_VOID(failed.job->skip(std::move(error)));
  // Nothing runs now: each later job takes the number before its own and runs again.
  for (Entry& entry : entries_) {
    if (!entry.job) continue;
    --entry.job->number;
    start(*entry.job);
  }
  return {};
}

Result<void> CommitQueue::end() {
  Result<void> rolled_back = roll_back_queued();
  entries_.clear();
  jobs_ = 0;
  return rolled_back;
}

Result<void> CommitQueue::roll_back_queued() {
  for (Entry& entry : entries_) {
    if (entry.job) entry.job->cancelled = true;
  }
  for (Entry& entry : entries_) {
    if (entry.job) await(*entry.job);
  }
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->job && it->job->ran) VANTOR_TRY_VOID(it->job->job->roll_back());
  }
  return {};
}

}  // namespace vantor
