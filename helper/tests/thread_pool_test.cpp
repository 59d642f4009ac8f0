/*
 * Checks when work given to run_async and for_each_index runs and what comes back, for a null
 * pool, a one-thread pool and larger ones. Where tasks capture locals by reference, their futures
 * are awaited before those locals go out of scope.
 */
#include "helper/thread_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantor::helper {
namespace {

TEST(ThreadPool, OneThreadRunsTasksInTheOrderTheyAreAwaited) {
  ThreadPool pool(1);
  EXPECT_EQ(pool.threads(), 1u);
  std::vector<int> order;
  std::vector<Future<void>> futures;
  for (int i = 0; i < 5; ++i)
    futures.push_back(run_async(&pool, [&order, i] { order.push_back(i); }));
  EXPECT_TRUE(order.empty());  // nothing runs before it is awaited
  // Awaiting from last to first tells the two orders apart: following the get() calls gives 4 to
  // 0, while draining a queue in submission order would give 0 to 4.
  for (int i = 4; i >= 0; --i) futures[static_cast<std::size_t>(i)].get();
  EXPECT_EQ(order, (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(ThreadPool, WithoutAPoolTheWorkRunsInGet) {
  int calls = 0;
  Future<int> future = run_async(nullptr, [&calls] { return ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(future.get(), 1);
}

TEST(ThreadPool, ResultsComeBackInSubmissionOrder) {
  for (unsigned threads : {1u, 2u, 4u}) {
    ThreadPool pool(threads);
    std::vector<Future<std::string>> futures;
    for (int i = 0; i < 200; ++i) {
      // The index is captured by value, since the loop may have moved on by the time the task
      // runs.
      futures.push_back(run_async(&pool, [i] { return std::to_string(i * i); }));
    }
    for (int i = 0; i < 200; ++i)
      EXPECT_EQ(futures[static_cast<std::size_t>(i)].get(), std::to_string(i * i));
  }
}

// Tasks that wait for their own sub-tasks, on more levels than there are threads: the waiting
// threads run queued work, so nothing deadlocks.
long nested_sum(ThreadPool& pool, int depth) {
  // Each level above this one adds up three children, so the result is 3 to the power of depth:
  // depth 5 gives 243.
  if (depth == 0) return 1;
  std::vector<Future<long>> children;
  for (int i = 0; i < 3; ++i)
    children.push_back(run_async(&pool, [&pool, depth] { return nested_sum(pool, depth - 1); }));
  long sum = 0;
  for (auto& child : children) sum += child.get();
  return sum;
}

TEST(ThreadPool, NestedTasksDoNotDeadlock) {
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    ThreadPool pool(threads);
    EXPECT_EQ(nested_sum(pool, 5), 243) << threads << " threads";
  }
}

TEST(ThreadPool, AnExceptionReachesTheWaiter) {
  for (unsigned threads : {1u, 2u}) {
    ThreadPool pool(threads);
    // The explicit int return type is needed: a lambda that only throws would deduce void and not
    // fit Future<int>.
    Future<int> failing = run_async(&pool, []() -> int { throw std::runtime_error("boom"); });
    Future<int> fine = run_async(&pool, [] { return 7; });
    EXPECT_THROW(failing.get(), std::runtime_error);
    // The exception stays with its own future, so the task queued beside it still delivers 7.
    EXPECT_EQ(fine.get(), 7);
  }
}

TEST(ThreadPool, ForEachIndexVisitsEveryIndexOnce) {
  for (unsigned threads : {1u, 2u, 4u}) {
    ThreadPool pool(threads);
    // Elements start at zero and are atomic because several threads may write; a count, unlike a
    // flag, also exposes an index visited twice.
    std::vector<std::atomic<int>> seen(1000);
    for_each_index(&pool, seen.size(), [&seen](std::size_t i) { seen[i].fetch_add(1); });
    for (const auto& s : seen) EXPECT_EQ(s.load(), 1);
  }
  // With a null pool the indices must come one after another in ascending order; the unlocked
  // push_back relies on that.
  std::vector<std::size_t> order;
  for_each_index(nullptr, 4, [&order](std::size_t i) { order.push_back(i); });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(ThreadPool, AvailableCoresIsAtLeastOne) { EXPECT_GE(available_cores(), 1u); }

}  // namespace
}  // namespace vantor::helper
