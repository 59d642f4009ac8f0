// The commit queue with fake jobs: whatever the threads and the window, what is made public
// (commits, steps, skips, in order, with contiguous numbers) and what stays written must be
// what a sequential run gives.

#include "commit_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using vantor::CommitQueue;
using vantor::helper::ErrorReport;
using vantor::helper::Result;

// What the jobs leave behind: the job written under each number, and the events of the queue's
// thread in order.
struct World {
  std::mutex mutex;
  std::map<std::int64_t, int> written;
  std::vector<std::string> events;
};

// Writes its id under its number when it runs; fails at its commit when told to.
class FakeJob final : public vantor::QueuedJob {
 public:
  FakeJob(World& world, int id, bool fails) : world_(world), id_(id), fails_(fails) {}

  void prepare(std::int64_t number, bool) override { number_ = number; }

  void run() override {
    const std::lock_guard lock(world_.mutex);
    world_.written[number_] = id_;
  }

  Result<void> commit() override {
    if (fails_) return ErrorReport::message("job " + std::to_string(id_) + " failed");
    world_.events.push_back("job " + std::to_string(id_) + " as " + std::to_string(number_));
    return {};
  }

  Result<void> roll_back() override {
    const std::lock_guard lock(world_.mutex);
    // Another job may have been written under this number since.
    if (const auto it = world_.written.find(number_);
        it != world_.written.end() && it->second == id_) {
      world_.written.erase(it);
    }
    return {};
  }

  Result<void> skip(ErrorReport error) override {
    world_.events.push_back("skipped: " + error.display());
    return {};
  }

 private:
  World& world_;
  int id_;
  bool fails_;
  std::int64_t number_ = -1;
};

struct Case {
  const char* name;
  // One letter per item, its id its position: J a job, F a failing job, S a step, E a failing
  // step.
  std::string items;
  bool keep_going;
  std::vector<std::string> events;
  std::string error;  // empty: the queue drains
  std::map<std::int64_t, int> written;
};

const Case kCases[] = {
    {"all commit",
     "JJSJ",
     false,
     {"job 0 as 0", "job 1 as 1", "step 2", "job 3 as 2"},
     "",
     {{0, 0}, {1, 1}, {2, 3}}},
    // What the failed job wrote stays, as a sequential run leaves it; later jobs are removed.
    {"failure in the middle ends the run",
     "JSJFJSJ",
     false,
     {"job 0 as 0", "step 1", "job 2 as 1"},
     "job 3 failed",
     {{0, 0}, {1, 2}, {2, 3}}},
    {"failing step ends the run",
     "JJEJJ",
     false,
     {"job 0 as 0", "job 1 as 1"},
     "step 2 failed",
     {{0, 0}, {1, 1}}},
    {"first fails", "FJJ", false, {}, "job 0 failed", {{0, 0}}},
    {"keep going: skipped jobs take no number",
     "JFJSFJ",
     true,
     {"job 0 as 0", "skipped: job 1 failed", "job 2 as 1", "step 3", "skipped: job 4 failed",
      "job 5 as 2"},
     "",
     {{0, 0}, {1, 2}, {2, 5}}},
    {"keep going: every job fails",
     "FFSF",
     true,
     {"skipped: job 0 failed", "skipped: job 1 failed", "step 2", "skipped: job 3 failed"},
     "",
     {}},
    {"keep going: a failing step still ends the run",
     "JFJEJ",
     true,
     {"job 0 as 0", "skipped: job 1 failed", "job 2 as 1"},
     "step 3 failed",
     {{0, 0}, {1, 2}}},
};

TEST(CommitQueue, OrderAndNumbersDoNotDependOnThreadsOrWindow) {
  for (const Case& c : kCases) {
    for (const unsigned threads : {1u, 2u, 4u}) {
      for (const std::size_t window :
           {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads, window " +
                     std::to_string(window));
        World world;
        vantor::helper::ThreadPool pool(threads);
        CommitQueue queue(pool, window, c.keep_going);
        Result<void> outcome;
        for (std::size_t i = 0; i < c.items.size() && outcome; ++i) {
          const int id = static_cast<int>(i);
          const char item = c.items[i];
          if (item == 'J' || item == 'F') {
            outcome = queue.add_job(std::make_unique<FakeJob>(world, id, item == 'F'));
          } else {
            outcome = queue.add_step([&world, id, fails = item == 'E']() -> Result<void> {
              if (fails) return ErrorReport::message("step " + std::to_string(id) + " failed");
              world.events.push_back("step " + std::to_string(id));
              return {};
            });
          }
        }
        if (outcome) outcome = queue.drain();
        EXPECT_EQ(outcome ? std::string() : outcome.error().display(), c.error);
        EXPECT_EQ(world.events, c.events);
        EXPECT_EQ(world.written, c.written);
        EXPECT_EQ(queue.committed(), static_cast<std::int64_t>(std::count_if(
                                         c.events.begin(), c.events.end(), [](const auto& event) {
                                           return event.rfind("job ", 0) == 0;
                                         })));
      }
    }
  }
}

TEST(CommitQueue, JobsInFlightAreAwaitedWhenTheQueueEnds) {
  World world;
  vantor::helper::ThreadPool pool(4);
  {
    CommitQueue queue(pool, 16, false);
    for (int id = 0; id < 10; ++id) {
      ASSERT_TRUE(queue.add_job(std::make_unique<FakeJob>(world, id, false)));
    }
  }
  // Nothing was committed, and no task runs any more: the world is quiet.
  const std::lock_guard lock(world.mutex);
  EXPECT_TRUE(world.events.empty());
  EXPECT_LE(world.written.size(), 10u);
}

}  // namespace
