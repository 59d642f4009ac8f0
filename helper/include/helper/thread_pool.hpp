#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// A small pool of worker threads for coarse tasks (an object to convert, a few MiB of text to
// format, a range of a file to parse). Results are always collected in a fixed order by the
// caller, so a run's output does not depend on which thread did what.
//
// A thread that waits for a task never just sleeps while there is work: a task nobody has
// started yet is taken back and run by the waiter itself, and while the awaited task runs
// elsewhere the waiter runs other queued tasks, newest first (usually its own sub-tasks). So
// tasks may wait for tasks they submitted without deadlocking, and a pool of one thread (no
// workers) runs every task in the waiting thread, in the order of the waits: a sequential run.

namespace vantor::helper {

class ThreadPool {
 public:
  class Task;
  using TaskHandle = std::shared_ptr<Task>;

  // `threads` counts the threads that do work, the caller's included: `threads - 1` workers
  // are started (none for 0 or 1).
  explicit ThreadPool(unsigned threads);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  // Lets the workers finish the tasks they have started; queued tasks are dropped.
  ~ThreadPool();

  // The number of threads that do work, the caller's included (at least 1).
  unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // Queues `work`; an exception it throws is kept and rethrown by wait().
  TaskHandle submit(std::function<void()> work);

  // Returns when `task` has run: runs it here when no thread has started it yet, and runs other
  // queued tasks while it runs elsewhere. Rethrows what the task threw.
  void wait(const TaskHandle& task);

 private:
  void work_loop();
  // Wakes the workers and joins them; queued tasks are left.
  void stop_workers();
  // Runs `task` (taken from the queue) on this thread, with the lock released meanwhile.
  void run(std::unique_lock<std::mutex>& lock, const TaskHandle& task);

  // Plain threads and a flag rather than std::jthread and its stop token: MinGW's libstdc++ 12
  // waits for a stop callback with an atomic wait that can miss its wake-up (GCC bug 106183),
  // which hung pools at their end on Windows.
  std::mutex mutex_;
  std::condition_variable changed_;  // a task was queued or finished, or stopping_ was set
  std::deque<TaskHandle> queue_;
  bool stopping_ = false;  // guarded by mutex_
  std::vector<std::thread> workers_;
};

// The number of processors this process may run on (its CPU affinity), at least 1.
unsigned available_cores();

// The result of a function run as a task of a pool, or, without a pool, run by get() itself.
template <class T>
class Future {
 public:
  Future() = default;

  // Waits for the function (see ThreadPool::wait) and hands out its result; call once.
  T get() {
    if (pool_ != nullptr) pool_->wait(task_);
    if constexpr (std::is_void_v<T>) {
      if (!pool_) (*deferred_)();
    } else {
      if (!pool_) return (*deferred_)();
      return std::move(*result_->value);
    }
  }

  bool valid() const { return task_ != nullptr || deferred_ != nullptr; }

 private:
  template <class F>
  friend auto run_async(ThreadPool* pool, F&& work) -> Future<std::invoke_result_t<F>>;

  struct Slot {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  };

  ThreadPool* pool_ = nullptr;
  ThreadPool::TaskHandle task_;
  std::shared_ptr<Slot> result_;
  std::shared_ptr<std::function<T()>> deferred_;
};

// Runs `work` as a task of `pool`, or, when `pool` is null, later in the thread that calls get().
template <class F>
auto run_async(ThreadPool* pool, F&& work) -> Future<std::invoke_result_t<F>> {
  using T = std::invoke_result_t<F>;
  Future<T> future;
  if (pool == nullptr) {
    future.deferred_ = std::make_shared<std::function<T()>>(std::forward<F>(work));
    return future;
  }
  future.pool_ = pool;
  if constexpr (std::is_void_v<T>) {
    future.task_ = pool->submit(std::forward<F>(work));
  } else {
    auto slot = std::make_shared<typename Future<T>::Slot>();
    future.result_ = slot;
    future.task_ =
        pool->submit([slot, fn = std::forward<F>(work)]() mutable { slot->value.emplace(fn()); });
  }
  return future;
}

// Calls `body(i)` for every i in [0, count): on the pool's threads when there is a pool (the
// caller takes part), in order in the caller's thread otherwise. Returns when all calls ended.
template <class Body>
void for_each_index(ThreadPool* pool, std::size_t count, const Body& body) {
  if (pool == nullptr || pool->threads() == 1 || count < 2) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  std::vector<ThreadPool::TaskHandle> tasks;
  tasks.reserve(count - 1);
  for (std::size_t i = 1; i < count; ++i) tasks.push_back(pool->submit([&body, i] { body(i); }));
  body(0);
  std::exception_ptr first;
  for (const auto& task : tasks) {
    try {
      pool->wait(task);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

// Calls `body(begin, end)` for [0, count) cut into one run of about equal length per thread of
// `pool` (a single run without a pool), as for_each_index calls them.
template <class Body>
void for_each_range(ThreadPool* pool, std::size_t count, const Body& body) {
  const std::size_t runs = pool == nullptr ? 1 : pool->threads();
  for_each_index(pool, runs,
                 [&](std::size_t r) { body(count * r / runs, count * (r + 1) / runs); });
}

}  // namespace vantor::helper
