/*
 * Runs submitted tasks on worker threads and on the threads that wait for them. submit() queues a
 * task, a worker or a waiter takes it off the queue, and run() executes it and wakes the sleepers.
 * One mutex guards the queue, the task states and the stop flag, and one condition variable
 * signals changes to them.
 */
#include "helper/thread_pool.hpp"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>

#include "helper/log.hpp"

namespace vantor::helper {

class ThreadPool::Task {
 public:
  enum class State : unsigned char { Queued, Running, Done };

  explicit Task(std::function<void()> work) : work_(std::move(work)) {}

 private:
  friend class ThreadPool;

  std::function<void()> work_;
  State state_ = State::Queued;  // guarded by the pool's mutex
  std::exception_ptr error_;
};

ThreadPool::ThreadPool(unsigned threads) {
  // The waiting thread works too, so 4 threads need 3 workers; with 0 or 1, tasks run inside
  // wait().
  const unsigned workers = threads > 1 ? threads - 1 : 0;
  workers_.reserve(workers);
  try {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work_loop(); });
  } catch (...) {
    stop_workers();  // a thread that could not start: end the ones that did
    throw;
  }
}

ThreadPool::~ThreadPool() { stop_workers(); }

void ThreadPool::stop_workers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& worker : workers_) worker.join();
}

ThreadPool::TaskHandle ThreadPool::submit(std::function<void()> work) {
  // A task's log events belong to the work that submitted it, wherever it runs.
  if (log::EventList* events = log::current_capture()) {
    // The task keeps a bare pointer to the list, so the list must outlive the task.
    work = [events, inner = std::move(work)] {
      const log::ScopedCapture capture(*events);
      inner();
    };
  }
  auto task = std::make_shared<Task>(std::move(work));
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(task);
  }
  changed_.notify_all();
  return task;
}

// Called with the lock held and the task already off the queue; returns with the lock held again.
void ThreadPool::run(std::unique_lock<std::mutex>& lock, const TaskHandle& task) {
  task->state_ = Task::State::Running;
  lock.unlock();
  try {
    task->work_();
  } catch (...) {
    task->error_ = std::current_exception();
  }
  task->work_ = nullptr;  // frees what the work captured before anyone is woken
  lock.lock();
  task->state_ = Task::State::Done;
  changed_.notify_all();
}

void ThreadPool::work_loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Checked before the queue, so workers leave tasks that are still queued at shutdown.
    if (stopping_) return;
    TaskHandle task = std::move(queue_.front());
    queue_.pop_front();
    run(lock, task);
  }
}

void ThreadPool::wait(const TaskHandle& task) {
  std::unique_lock lock(mutex_);
  while (task->state_ != Task::State::Done) {
    if (task->state_ == Task::State::Queued) {
      // Nobody has started it: take it back and run it here.
      const auto it = std::find(queue_.begin(), queue_.end(), task);
      // Leaving the queue and turning Running happen under one lock hold, so a Queued task is
      // still in the queue.
      queue_.erase(it);
      run(lock, task);
      break;
    }
    // The task runs elsewhere: help with the newest queued one instead of sleeping, so that tasks
    // waiting on their own sub-tasks cannot use up all threads.
    if (!queue_.empty()) {
      TaskHandle other = std::move(queue_.back());
      queue_.pop_back();
      run(lock, other);
      continue;
    }
    changed_.wait(lock);
  }
  if (task->error_) std::rethrow_exception(task->error_);
}

unsigned available_cores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  // hardware_concurrency() may return 0 when the count is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace vantor::helper
