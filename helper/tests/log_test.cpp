#include "helper/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor::helper::log;

TEST(Log, LevelsFilterAndMessagesAreOnlyBuiltWhenEnabled) {
  std::vector<std::string> seen;
  set_sink(
      [&](Level level, std::string_view target, std::string_view message) {
        seen.push_back(std::string(level_name(level)) + " " + std::string(target) + ": " +
                       std::string(message));
      },
      Level::Warn);
  int formatted = 0;
  auto count = [&] { return ++formatted; };
  VANTOR_WARN("orvela_parsers::gocad", "kept " << 1);
  VANTOR_DEBUG("orvela_parsers::gocad", "dropped " << count());
  VANTOR_ERROR("orvela_writers", "also kept");
  reset();
  EXPECT_EQ(formatted, 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "WARN orvela_parsers::gocad: kept 1");
  EXPECT_EQ(seen[1], "ERROR orvela_writers: also kept");
}

TEST(Log, LevelNames) {
  EXPECT_EQ(level_from_text("TRACE"), 5);
  EXPECT_EQ(level_from_text("warn"), 2);
  EXPECT_EQ(level_from_text("verbose"), 0);
}

}  // namespace
