/*
 * Checks which log events reach the sink, and how captured events are kept and replayed. Each test
 * installs a ScopedSink that appends to a local vector, logs through the macros and compares the
 * vector. The capture tests add an EventList that holds events back until they are replayed or
 * emitted, one of them across the threads of a pool.
 */
#include "helper/log.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "helper/scoped_log_sink.hpp"
#include "helper/thread_pool.hpp"

namespace {

using namespace vantor::helper::log;

TEST(Log, LevelsFilterAndMessagesAreOnlyBuiltWhenEnabled) {
  std::vector<std::string> seen;
  int formatted = 0;
  {
    const ScopedSink sink(
        [&](Level level, std::string_view target, std::string_view message) {
          seen.push_back(std::string(level_name(level)) + " " + std::string(target) + ": " +
                         std::string(message));
        },
        Level::Warn);
    // Has a side effect, so formatted stays 0 only if the macro skips building the dropped
    // message.
    auto count = [&] { return ++formatted; };
    // Warn equals the sink's level and still passes: the limit is inclusive.
    VANTOR_WARN("orvela_parsers::gocad", "kept " << 1);
    VANTOR_DEBUG("orvela_parsers::gocad", "dropped " << count());
    VANTOR_ERROR("orvela_writers", "also kept");
  }
  EXPECT_EQ(formatted, 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "WARN orvela_parsers::gocad: kept 1");
  EXPECT_EQ(seen[1], "ERROR orvela_writers: also kept");
}

TEST(Log, ScopedSinksRestoreWhatWasThereBefore) {
  std::vector<std::string> outer;
  std::vector<std::string> inner;
  // Read rather than assumed, since the level outside the test is not this test's to fix.
  const bool trace_before = enabled(Level::Trace);
  {
    const ScopedSink outer_sink([&](Level, auto, auto m) { outer.emplace_back(m); }, Level::Warn);
    {
      const ScopedSink inner_sink([&](Level, auto, auto m) { inner.emplace_back(m); },
                                  Level::Trace);
      VANTOR_TRACE("t", "to inner");
    }
    // The inner sink is gone, so the outer one's Warn limit holds again.
    EXPECT_FALSE(enabled(Level::Info));
    VANTOR_WARN("t", "to outer");
  }
  EXPECT_EQ(enabled(Level::Trace), trace_before);
  EXPECT_EQ(inner, std::vector<std::string>{"to inner"});
  EXPECT_EQ(outer, std::vector<std::string>{"to outer"});
}

// Pieces of work on several threads catch their events, those of the tasks they submit
// included, and the events come out in the order of the replays, whole.
TEST(Log, CaughtEventsAreReplayedInTheCallersOrder) {
  std::vector<std::string> seen;
  const ScopedSink sink([&](Level, auto, auto m) { seen.emplace_back(m); }, Level::Info);
  constexpr int kPieces = 8;
  std::vector<std::unique_ptr<EventList>> lists;
  // Made before the pool, so the lists outlive the tasks that write to them.
  for (int i = 0; i < kPieces; ++i) lists.push_back(std::make_unique<EventList>());
  {
    vantor::helper::ThreadPool pool(4);
    std::vector<vantor::helper::ThreadPool::TaskHandle> pieces;
    for (int i = 0; i < kPieces; ++i) {
      pieces.push_back(pool.submit([&pool, &list = *lists[i], i] {
        const ScopedCapture capture(list);
        VANTOR_INFO("t", i << " begins");
        // submit() sees the active capture and ties the sub-task to the same list. While waiting,
        // this thread may run another piece, whose own ScopedCapture keeps its events apart.
        pool.wait(pool.submit([i] { VANTOR_INFO("t", i << " sub-task"); }));
        VANTOR_INFO("t", i << " ends");
      }));
    }
    // Not caught: goes straight to the sink, from this thread while the others run.
    VANTOR_INFO("t", "direct");
    // All pieces must be done before their lists are read below.
    for (const auto& piece : pieces) pool.wait(piece);
  }
  // Nothing captured has reached the sink yet.
  EXPECT_EQ(seen, std::vector<std::string>{"direct"});
  for (auto& list : lists) replay(*list);
  std::vector<std::string> expected{"direct"};
  for (int i = 0; i < kPieces; ++i) {
    for (const char* step : {" begins", " sub-task", " ends"}) {
      expected.push_back(std::to_string(i) + step);
    }
  }
  EXPECT_EQ(seen, expected);
  // Replaying empties the list.
  EXPECT_TRUE(lists[0]->empty());
}

// Asked for by a caller that reports caught events itself: they are formatted and caught, and
// the sink still gets only its own levels, replayed or not.
TEST(Log, AnEventLevelCatchesMoreThanTheSinkTakes) {
  std::vector<std::string> seen;
  const ScopedSink sink([&](Level, auto, auto m) { seen.emplace_back(m); }, Level::Error);
  EventList caught;
  {
    // Lowers the bar for building events to Warn, while the sink still takes only Error.
    const ScopedEventLevel level(Level::Warn);
    EXPECT_TRUE(enabled(Level::Warn));
    EXPECT_FALSE(enabled(Level::Info));
    {
      const ScopedCapture capture(caught);
      VANTOR_WARN("t", "caught warning");
      VANTOR_ERROR("t", "caught error");
    }
    // With no capture active this goes towards the sink, which refuses a warning.
    VANTOR_WARN("t", "not caught");
    const std::vector<Event> events = caught.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message, "caught warning");
    // Both events are offered, but only the error passes the sink's level.
    for (const Event& event : events) emit_to_sink(event.level, event.target, event.message);
  }
  EXPECT_FALSE(enabled(Level::Warn));
  EXPECT_EQ(seen, std::vector<std::string>{"caught error"});
}

TEST(Log, LevelNames) {
  // Names are read in either case, from 5 for trace down; an unknown name gives 0.
  EXPECT_EQ(level_from_text("TRACE"), 5);
  EXPECT_EQ(level_from_text("warn"), 2);
  EXPECT_EQ(level_from_text("verbose"), 0);
}

}  // namespace
